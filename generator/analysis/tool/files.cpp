#include "generator/analysis/tool/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "platform/winapi/posix_io.h"

namespace qx::analysis {

namespace fs = std::filesystem;

namespace {

using winapi::set_reason;
using winapi::system_reason;
using winapi::write_all;

ustring name_of(const fs::path& p) { return text::from_host(p.native()); }

// A temporary name beside `file`, hidden, unlikely to be taken; O_EXCL settles the rest.
fs::path temp_name(const fs::path& file) {
  static std::atomic<unsigned> counter{0};
  const auto tick = std::chrono::steady_clock::now().time_since_epoch().count();
  const unsigned long long mix = static_cast<unsigned long long>(tick) * 2654435761u ^
                                 (static_cast<unsigned long long>(::getpid()) << 20) ^
                                 counter.fetch_add(1);
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, ".%012llx~", mix & 0xFFFFFFFFFFFFull);
  std::string name = ".";
  name.append(file.filename().string()).append(suffix);
  return file.parent_path() / name;
}

// Whether `name` is one temp_name gives for a file named `file_name`.
bool is_temp_name(const std::string& name, const std::string& file_name) {
  const std::string stem = "." + file_name + ".";
  if (name.size() != stem.size() + 13 || name.compare(0, stem.size(), stem) != 0 ||
      name.back() != '~')
    return false;
  for (size_t i = stem.size(); i + 1 < name.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

// Temporary files a killed run left beside `file`. One another run is writing holds its lock and
// stays.
void remove_leftover_temps(const fs::path& folder, const fs::path& file) {
  std::error_code ec;
  const std::string file_name = file.filename().string();
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (!is_temp_name(entry.path().filename().string(), file_name)) continue;
    const int fd = ::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlink(entry.path().c_str());
    ::close(fd);
  }
}

}  // namespace

std::string TextBytes(const std::vector<ustring>& lines) {
  std::string out;
  for (const ustring& line : lines) {
    out += text::to_cp932_lossy(line);
    out += "\r\n";
  }
  return out;
}

namespace {

// A file's new text, written and synced beside it under a temporary name, and where its old
// file is kept while the new ones go in.
struct Prepared {
  fs::path folder, temp, aside;
  bool had_old = false;
};

ustring Failed(const char16_t* what, const fs::path& which, int err) {
  return ustring(what) + name_of(which) + u" (" + system_reason(err) + u")。";
}

bool Prepare(const Replacement& r, Prepared& p, ustring& reason) {
  p.folder = r.file.parent_path().empty() ? fs::path(".") : r.file.parent_path();
  // The old file's bits carry over; a link or a new file gets the usual ones (0666 less umask).
  std::optional<mode_t> keep_mode;
  struct stat old;
  if (::lstat(r.file.c_str(), &old) == 0) {
    p.had_old = true;
    // Renamed aside, a folder would go with everything in it.
    if (S_ISDIR(old.st_mode)) {
      reason = Failed(u"ファイルを置き換えられません: ", r.file, EISDIR);
      return false;
    }
    if (S_ISREG(old.st_mode)) keep_mode = old.st_mode & 0777;
  }
  remove_leftover_temps(p.folder, r.file);
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    p.temp = temp_name(r.file.parent_path().empty() ? fs::path(".") / r.file : r.file);
    // An old file's copy starts private: its bits may be narrower than the umask allows.
    fd = ::open(p.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                keep_mode ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    p.temp.clear();
    reason =
        u"一時ファイルを " + name_of(p.folder) + u" に作れません (" + system_reason(err) + u")。";
    return false;
  }
  // Held while the file is written, so another run's clean-up leaves it alone.
  ::flock(fd, LOCK_EX | LOCK_NB);
  // Each step's errno is taken before anything else can change it.
  const auto fail = [&](int err, const char16_t* what) {
    if (fd >= 0) ::close(fd);
    ::unlink(p.temp.c_str());
    reason = Failed(what, p.temp, err);
    p.temp.clear();
    return false;
  };
  if (!write_all(fd, r.bytes)) return fail(errno, u"一時ファイルに書き込めません: ");
  struct stat made;
  if (!keep_mode && ::fstat(fd, &made) == 0) keep_mode = made.st_mode & 0777;
  if (keep_mode && r.read_only) *keep_mode &= ~mode_t(0222);
  if (keep_mode && ::fchmod(fd, *keep_mode) != 0)
    return fail(errno, u"一時ファイルの属性を設定できません: ");
  if (::fsync(fd) != 0) return fail(errno, u"一時ファイルをディスクに書き出せません: ");
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno, u"一時ファイルを閉じられません: ");
  return true;
}

// Puts an old file set aside back in its place; says where it stayed when it cannot.
void PutBack(const fs::path& file, Prepared& p, ustring& reason) {
  if (p.aside.empty()) return;
  if (::rename(p.aside.c_str(), file.c_str()) != 0)
    reason += u"\r\n元のファイルは " + name_of(p.aside) + u" に残っています。";
  p.aside.clear();
}

}  // namespace

bool ReplaceFiles(const std::vector<Replacement>& files, ustring* reason, size_t* failed) {
  std::vector<Prepared> prepared(files.size());
  ustring why;
  const auto fail = [&](size_t at) {
    for (Prepared& p : prepared)
      if (!p.temp.empty()) ::unlink(p.temp.c_str());
    set_reason(reason, why);
    if (failed) *failed = at;
    return false;
  };
  for (size_t i = 0; i < files.size(); ++i)
    if (!Prepare(files[i], prepared[i], why)) return fail(i);
  // Each old file aside: what keeps a file in its place refuses here, before anything is new.
  for (size_t i = 0; i < files.size(); ++i) {
    Prepared& p = prepared[i];
    if (!p.had_old) continue;
    p.aside = p.temp;
    p.aside += "old";
    if (::rename(files[i].file.c_str(), p.aside.c_str()) == 0) continue;
    const int err = errno;
    p.aside.clear();
    why = Failed(u"ファイルを置き換えられません: ", files[i].file, err);
    for (size_t j = 0; j < i; ++j) PutBack(files[j].file, prepared[j], why);
    return fail(i);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    if (::rename(prepared[i].temp.c_str(), files[i].file.c_str()) == 0) {
      prepared[i].temp.clear();
      continue;
    }
    why = Failed(u"ファイルを置き換えられません: ", files[i].file, errno);
    for (size_t j = 0; j < files.size(); ++j) {
      if (j < i && prepared[j].aside.empty()) ::unlink(files[j].file.c_str());
      PutBack(files[j].file, prepared[j], why);
    }
    return fail(i);
  }
  for (size_t i = 0; i < files.size(); ++i) {
    Prepared& p = prepared[i];
    if (!p.aside.empty()) ::unlink(p.aside.c_str());
    // The new name must survive a crash too. The data is on disk already; a folder that cannot
    // be synced (some file systems refuse) does not undo the replacement.
    const int dir = ::open(p.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  return true;
}

bool ReplaceFile(const fs::path& file, std::string_view bytes, ustring* reason) {
  return ReplaceFiles({{file, bytes, false}}, reason);
}

bool InsideFolders(const fs::path& path, const std::vector<fs::path>& folders) {
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) return false;
  for (const fs::path& folder : folders) {
    std::error_code fec;
    const fs::path base = fs::weakly_canonical(fs::absolute(folder, fec), fec);
    if (fec || base.empty()) continue;
    auto b = base.begin(), t = target.begin();
    for (; b != base.end() && t != target.end() && *b == *t; ++b, ++t) {
    }
    // All of the folder matched (a trailing separator leaves an empty last part), and more follows.
    while (b != base.end() && b->empty()) ++b;
    if (b == base.end() && t != target.end() && !t->empty()) return true;
  }
  return false;
}

std::optional<bool> IsReadOnly(const fs::path& file, ustring* reason) {
  struct stat st;
  if (::lstat(file.c_str(), &st) != 0) {
    set_reason(reason, system_reason(errno));
    return std::nullopt;
  }
  if (S_ISLNK(st.st_mode)) {
    set_reason(reason, u"リンクです。");
    return std::nullopt;
  }
  return (st.st_mode & S_IWUSR) == 0;
}

bool SetReadOnly(const fs::path& file, bool read_only, ustring* reason) {
  // Changed through a descriptor opened without following a link, so a link put in the file's
  // place is refused rather than followed.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int err = errno;
    set_reason(reason, err == ELOOP ? ustring(u"リンクです。") : system_reason(err));
    return false;
  }
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    const mode_t bits =
        read_only ? (st.st_mode & 07777 & ~mode_t(0222)) : ((st.st_mode & 07777) | S_IWUSR);
    ok = ::fchmod(fd, bits) == 0;
  }
  const int err = errno;
  ::close(fd);
  if (!ok) set_reason(reason, system_reason(err));
  return ok;
}

// ---- OpenFiles ----------------------------------------------------------------------------------

int OpenFiles::FreeFile() const {
  for (int n = 1; n <= kNumbers; ++n)
    if (entries_[n].fd < 0) return n;
  return 0;
}

bool OpenFiles::IsOpen(int number) const { return Descriptor(number) >= 0; }

int OpenFiles::Descriptor(int number) const {
  return number >= 1 && number <= kNumbers ? entries_[number].fd : -1;
}

std::optional<fs::path> OpenFiles::PathOf(int number) const {
  if (!IsOpen(number)) return std::nullopt;
  return entries_[number].path;
}

int OpenFiles::Count() const {
  int count = 0;
  for (int n = 1; n <= kNumbers; ++n) count += entries_[n].fd >= 0 ? 1 : 0;
  return count;
}

std::optional<int> OpenFiles::NumberOf(const fs::path& file) const {
  struct stat st;
  if (::stat(file.c_str(), &st) != 0) return std::nullopt;
  for (int n = 1; n <= kNumbers; ++n) {
    const Entry& e = entries_[n];
    if (e.fd >= 0 && e.dev == static_cast<unsigned long long>(st.st_dev) &&
        e.ino == static_cast<unsigned long long>(st.st_ino))
      return n;
  }
  return std::nullopt;
}

int OpenFiles::Open(const fs::path& file, Mode mode, int number, ustring* reason) {
  if (number < 1 || number > kNumbers) {
    set_reason(reason,
               u"ファイル番号 " + text::from_utf8(std::to_string(number)) + u" は使えません。");
    return kBadFileNumber;
  }
  if (entries_[number].fd >= 0) {
    set_reason(reason,
               u"ファイル番号 " + text::from_utf8(std::to_string(number)) + u" は使用中です。");
    return kFileAlreadyOpen;
  }
  const bool writes = mode == Mode::Output || mode == Mode::Append;
  if (const auto other = NumberOf(file)) {
    if (writes || entries_[*other].mode == Mode::Output || entries_[*other].mode == Mode::Append) {
      set_reason(reason, u"ファイル " + name_of(file) + u" は既に開かれています。");
      return kFileAlreadyOpen;
    }
  }
  int flags = O_CLOEXEC;
  switch (mode) {
    case Mode::Input: flags |= O_RDONLY; break;
    case Mode::Output: flags |= O_WRONLY | O_CREAT | O_TRUNC; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; break;
    case Mode::Random:
    case Mode::Binary: flags |= O_RDWR | O_CREAT; break;
  }
  int fd = ::open(file.c_str(), flags, 0666);
  if (fd < 0 && (mode == Mode::Random || mode == Mode::Binary) &&
      (errno == EACCES || errno == EROFS))
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
    const int err = fd >= 0 && S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    fd = -1;
    errno = err;
  }
  if (fd < 0) {
    const int err = errno;
    set_reason(reason, system_reason(err));
    if (err == ENOENT) {
      std::error_code ec;
      const fs::path parent = file.parent_path();
      return parent.empty() || fs::is_directory(parent, ec) ? kFileNotFound : kPathNotFound;
    }
    if (err == ENOTDIR) return kPathNotFound;
    if (err == EMFILE || err == ENFILE) return kTooManyFiles;
    return kPathFileAccess;
  }
  entries_[number] = Entry{fd, mode, file, static_cast<unsigned long long>(st.st_dev),
                           static_cast<unsigned long long>(st.st_ino)};
  return 0;
}

bool OpenFiles::Write(int number, std::string_view bytes, ustring* reason) {
  const int fd = Descriptor(number);
  if (fd < 0) {
    set_reason(reason, u"ファイルが開かれていません。");
    return false;
  }
  if (!write_all(fd, bytes)) {
    set_reason(reason, system_reason(errno));
    return false;
  }
  return true;
}

void OpenFiles::Close(int number) {
  if (!IsOpen(number)) return;
  ::close(entries_[number].fd);
  entries_[number] = Entry{};
}

void OpenFiles::CloseAll() {
  for (int n = 1; n <= kNumbers; ++n) Close(n);
}

}  // namespace qx::analysis
