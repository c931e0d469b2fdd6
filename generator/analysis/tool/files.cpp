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

bool ReplaceFile(const fs::path& file, std::string_view bytes, ustring* reason) {
  const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
  // The old file's bits carry over; a link or a new file gets the usual ones (0666 less umask).
  std::optional<mode_t> keep_mode;
  struct stat old;
  if (::lstat(file.c_str(), &old) == 0 && S_ISREG(old.st_mode)) keep_mode = old.st_mode & 0777;
  remove_leftover_temps(folder, file);
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = temp_name(file.parent_path().empty() ? fs::path(".") / file : file);
    // An old file's copy starts private: its bits may be narrower than the umask allows.
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                keep_mode ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  // Held while the file is written, so another run's clean-up leaves it alone.
  if (fd >= 0) ::flock(fd, LOCK_EX | LOCK_NB);
  if (fd < 0) {
    const int err = errno;
    set_reason(reason, u"一時ファイルを " + name_of(folder) + u" に作れません (" +
                           system_reason(err) + u")。");
    return false;
  }
  // Each step's errno is taken before anything else can change it.
  const auto fail = [&](int err, const char16_t* what, const fs::path& which) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    set_reason(reason, ustring(what) + name_of(which) + u" (" + system_reason(err) + u")。");
    return false;
  };
  if (!write_all(fd, bytes)) return fail(errno, u"一時ファイルに書き込めません: ", temp);
  if (keep_mode && ::fchmod(fd, *keep_mode) != 0)
    return fail(errno, u"一時ファイルの属性を設定できません: ", temp);
  if (::fsync(fd) != 0) return fail(errno, u"一時ファイルをディスクに書き出せません: ", temp);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return fail(errno, u"一時ファイルを閉じられません: ", temp);
  if (::rename(temp.c_str(), file.c_str()) != 0)
    return fail(errno, u"ファイルを置き換えられません: ", file);
  // The new name must survive a crash too. The data is on disk already; a folder that cannot be
  // synced (some file systems refuse) does not undo the replacement, so it is not a failure.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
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
