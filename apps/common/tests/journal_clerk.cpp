// A clerk's writes to a record file, in a process of its own: the tests of files several users
// share start it as another user, in a mount namespace of its own where a single file is mounted
// into another folder, or to be killed mid-slip, without forking a process of threads.
//
//   journal_clerk [--as UID[,GROUP...]] [--umask MASK] [--bind FROM TO] [--no-marks] STEP...
//
// --as runs the steps as user UID (its group UID, and the GROUPs besides); --bind mounts FROM on
// TO first, seen by this process alone; --no-marks runs as on a file system that keeps no user
// attributes (unit_mark.h). Each STEP opens FILE anew, as a program's start does:
//   open FILE             only opens it
//   slip FILE KEY         appends slip KEY (two lines, "x1" and "x2") as one unit
//   killed FILE KEY       the same, the process dying once the slip's records are in the file
//   cut FILE PLACE UNIT   on a file of slips A and B, writes UNIT as one unit ("append-c": slip C
//                         of three lines; "delete-b": slip B's three lines; "rewrite-b-append-c":
//                         B's first line renamed "new" and a line of C), the process dying halfway
//                         through its first write to PLACE ("journal", or "file" for the file)
//   plant FILE RECORD     puts beside FILE a journal whose roll-back makes RECORD its first
//                         record (a unit written on a copy, its journal moved beside FILE, or
//                         written over the journal there where this user may), and sets FILE's
//                         mark to vouch for it where the system lets this user
// Every step prints "<step> <answer>" and each box of the file as "box <text>" (line breaks as
// blanks). Exit codes: 0 done, 9 killed, 2 wrong use, 3 cannot become the user, 4 cannot mount,
// 7 a cut that never came.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/common/undo_journal.h"
#include "apps/common/unit_mark.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace {

using qx::apps::RecordFile;
namespace fs = std::filesystem;

// status 0:1, key 1:4, name 5:5, CR LF 10:2
const qx::apps::RecordLayout kLayout{12, {1, 4}, u"伝票番号"};

std::u16string u(const std::string& utf8) { return qx::text::from_utf8(utf8); }

void tell(const std::string& step, int answer, const RecordFile& file) {
  std::cout << step << ' ' << answer << '\n';
  for (const std::u16string& box : file.reports()) {
    std::string text = qx::text::to_utf8(box);
    for (char& c : text)
      if (c == '\r' || c == '\n') c = ' ';
    std::cout << "box " << text << '\n';
  }
  std::cout.flush();
}

int append_slip(RecordFile& file, const std::string& key) {
  file.BeginUnit();
  for (const char16_t* line : {u"x1", u"x2"}) {
    file.set_field(1, 4, u(key));
    file.set_field(5, 5, line);
    if (file.AppendRec() != qx::apps::rfDone) return qx::apps::rfFailed;
  }
  return file.CommitUnit();
}

ino_t& data_inode() {
  static ino_t ino = 0;
  return ino;
}
ssize_t die_after_data_write(int fd, const void* bytes, size_t n, off_t at) {
  const ssize_t w = ::pwrite(fd, bytes, n, at);
  struct stat st {};
  if (::fstat(fd, &st) == 0 && st.st_ino == data_inode()) ::_exit(9);
  return w;
}

bool& cut_in_journal() {
  static bool in_journal = false;
  return in_journal;
}
// Half of the write the cut falls on goes out, then the process dies. In the data file a kill
// stops a write only between the pages it copies, so what goes out there ends at a sector's end
// (512 bytes in the file): all of a write that ends in its first sector.
ssize_t cut_write(int fd, const void* bytes, size_t n, off_t at) {
  struct stat st {};
  ::fstat(fd, &st);
  if ((st.st_ino == data_inode()) != cut_in_journal()) {
    size_t out = n / 2;
    if (!cut_in_journal()) {
      const off_t sector_end = (at + static_cast<off_t>(out)) / 512 * 512;
      out = sector_end > at ? static_cast<size_t>(sector_end - at) : n;
    }
    const ssize_t half = ::pwrite(fd, bytes, out, at);
    ::_exit(half >= 0 ? 9 : 10);
  }
  return ::pwrite(fd, bytes, n, at);
}

// The units a cut falls in, on a file of slips A (two lines) and B (three lines).
bool write_unit(RecordFile& file, const std::string& unit) {
  if (unit == "append-c") {
    file.BeginUnit();
    for (const char16_t* name : {u"c1", u"c2", u"c3"}) {
      file.set_field(1, 4, u"C");
      file.set_field(5, 5, name);
      if (file.AppendRec() != qx::apps::rfDone) return false;
    }
  } else if (unit == "delete-b") {
    if (file.FindKey(u"B") != qx::apps::rfDone) return false;
    file.BeginUnit();
    for (int n = 3; n <= 5; ++n) {
      file.ReadRec(n);
      file.set_position(n);
      if (file.DeleteRec() != qx::apps::rfDone) return false;
    }
  } else if (unit == "rewrite-b-append-c") {
    if (file.FindKey(u"B") != qx::apps::rfDone) return false;
    file.BeginUnit();
    file.set_field(5, 5, u"new");
    if (file.RewriteRec() != qx::apps::rfDone) return false;
    file.set_field(1, 4, u"C");
    if (file.AppendRec() != qx::apps::rfDone) return false;
  } else {
    return false;
  }
  file.CommitUnit();
  return true;
}

// A unit on a copy of `file` whose first record is `record`, that writes the file's own first
// record over it and is cut off before its journal goes: moved beside `file`, that journal's
// roll-back writes `record` there.
int plant(const fs::path& file, const std::string& record) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < static_cast<size_t>(kLayout.length) ||
      record.size() != static_cast<size_t>(kLayout.length - 2))
    return 1;
  std::string folder = (file.parent_path() / ".plant-XXXXXX").string();
  if (!::mkdtemp(folder.data())) return 2;
  const fs::path copy = fs::path(folder) / file.filename();
  const std::string own = bytes.substr(0, static_cast<size_t>(kLayout.length));
  const std::string forged = record + "\r\n";
  {
    std::ofstream out(copy, std::ios::binary);
    out << forged << bytes.substr(static_cast<size_t>(kLayout.length));
  }
  // As open as the file itself, so the journal is made as a unit on the file would make it.
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || ::chmod(copy.c_str(), st.st_mode & 0666) != 0) return 5;
  RecordFile unit(kLayout);
  if (unit.OpenFile(u(copy.string())) == qx::apps::rfFailed) return 3;
  qx::apps::file_calls().unlink = [](const char*) { return 0; };  // cut off before the journal goes
  qx::apps::file_calls().fremovexattr = [](int, const char*) { return 0; };
  unit.ReadRec(1);
  unit.set_record(own);
  const int answer = unit.RewriteRecAt(1, forged);
  qx::apps::file_calls().unlink = ::unlink;
  qx::apps::file_calls().fremovexattr = ::fremovexattr;
  const std::string journal = "." + file.filename().string() + ".undo";
  const fs::path made = fs::path(folder) / journal;
  const std::string beside = qx::apps::UndoJournal(file.string()).path();
  if (answer != qx::apps::rfDone) return 4;
  std::ifstream made_in(made, std::ios::binary);
  const std::string forged_journal((std::istreambuf_iterator<char>(made_in)),
                                   std::istreambuf_iterator<char>());
  // Over a journal left there, where its access list lets this user write it.
  const int over = ::open(beside.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  const bool written = over >= 0 && ::write(over, forged_journal.data(), forged_journal.size()) ==
                                        static_cast<ssize_t>(forged_journal.size());
  if (over >= 0) ::close(over);
  if (!written) {
    if (::rename(made.c_str(), beside.c_str()) != 0) return 4;
    // Open to the file's users as a unit on the file itself makes it.
    const int moved = ::open(beside.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (moved < 0) return 4;
    const int data = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    qx::winapi::share_like(moved, st);
    if (data >= 0) qx::apps::ShareAccessList(moved, data, st);
    if (data >= 0) ::close(data);
    ::close(moved);
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 6;
  qx::apps::SetMark(fd, {beside, static_cast<unsigned long long>(st.st_ino),
                         qx::apps::JournalDigest(forged_journal)});
  ::close(fd);
  return 0;
}

bool become(const std::string& who) {
  std::vector<gid_t> groups;
  size_t at = 0;
  const uid_t user = static_cast<uid_t>(std::stoul(who, &at));
  while (at < who.size() && who[at] == ',') {
    size_t used = 0;
    groups.push_back(static_cast<gid_t>(std::stoul(who.substr(at + 1), &used)));
    at += used + 1;
  }
  return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(user) == 0 &&
         ::setuid(user) == 0 && ::geteuid() == user;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  std::string who;
  for (; i + 1 < args.size() && args[i].rfind("--", 0) == 0; i += 2) {
    if (args[i] == "--as") {
      who = args[i + 1];
    } else if (args[i] == "--umask") {
      ::umask(static_cast<mode_t>(std::stoul(args[i + 1], nullptr, 8)));
    } else if (args[i] == "--bind" && i + 2 < args.size()) {
      if (::unshare(CLONE_NEWNS) != 0 ||
          ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          ::mount(args[i + 1].c_str(), args[i + 2].c_str(), nullptr, MS_BIND, nullptr) != 0) {
        std::perror("journal_clerk: mount");
        return 4;
      }
      ++i;
    } else if (args[i] == "--no-marks") {
      qx::apps::FileCalls& calls = qx::apps::file_calls();
      calls.fgetxattr = [](int, const char*, void*, size_t) -> ssize_t {
        return errno = ENOTSUP, -1;
      };
      calls.fsetxattr = [](int, const char*, const void*, size_t, int) {
        return errno = ENOTSUP, -1;
      };
      calls.fremovexattr = [](int, const char*) { return errno = ENOTSUP, -1; };
      --i;
    } else {
      return 2;
    }
  }
  if (!who.empty() && !become(who)) return 3;
  for (; i + 1 < args.size(); i += 2) {
    const std::string& step = args[i];
    const fs::path file = args[i + 1];
    if (step == "plant") {
      if (i + 2 >= args.size()) return 2;
      std::cout << "plant " << plant(file, args[i + 2]) << '\n' << std::flush;
      ++i;
      continue;
    }
    if (step == "cut") {
      if (i + 3 >= args.size() || (args[i + 2] != "journal" && args[i + 2] != "file")) return 2;
      struct stat st {};
      if (::stat(file.c_str(), &st) != 0) return 5;
      data_inode() = st.st_ino;
      cut_in_journal() = args[i + 2] == "journal";
      qx::apps::file_calls().pwrite = cut_write;
      RecordFile records(kLayout);
      if (records.OpenFile(u(file.string())) == qx::apps::rfFailed) return 6;
      // Back here only when the unit never reached the place of its cut.
      return write_unit(records, args[i + 3]) ? 7 : 2;
    }
    RecordFile records(kLayout);
    const int opened = records.OpenFile(u(file.string()));
    if (step == "open") {
      tell(step, opened, records);
      continue;
    }
    if (i + 2 >= args.size() || (step != "slip" && step != "killed")) return 2;
    const std::string key = args[i + 2];
    ++i;
    if (step == "killed") {
      struct stat st {};
      if (::stat(file.c_str(), &st) != 0) return 5;
      data_inode() = st.st_ino;
      qx::apps::file_calls().pwrite = die_after_data_write;
    }
    const int answer = append_slip(records, key);
    tell(step, answer, records);
  }
  return i == args.size() ? 0 : 2;
}
