// Small POSIX helpers shared by the stand-ins and the tool's file layer.
#pragma once

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/text.h"

namespace qx::winapi {

// The system's text for an errno value, as the boxes show it: in Japanese, as the boxes around it
// are. The system's own where a Japanese locale with its messages is installed, else ours for the
// errors a file meets, else the system's text as it stands.
inline text::ustring system_reason(int err) {
  static const locale_t japanese = [] {
    for (const char* name : {"ja_JP.UTF-8", "ja_JP.utf8"})
      if (locale_t l = ::newlocale(LC_ALL_MASK, name, locale_t(0))) return l;
    return locale_t(0);
  }();
  static const locale_t plain = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
  if (japanese && plain) {
    const std::string own = ::strerror_l(err, japanese);
    // A locale without the system's translations answers in English.
    if (own != ::strerror_l(err, plain)) return text::from_utf8(own);
  }
  switch (err) {
    case EPERM: return u"その操作は許可されていません";
    case ENOENT: return u"ファイルまたはフォルダがありません";
    case EIO: return u"入出力エラーが起きました";
    case EACCES: return u"アクセスが拒否されました";
    case EBUSY: return u"デバイスまたはリソースが使用中です";
    case EEXIST: return u"ファイルが既にあります";
    case ENOTDIR: return u"フォルダではありません";
    case EISDIR: return u"フォルダです";
    case EINVAL: return u"引数が正しくありません";
    case ENFILE:
    case EMFILE: return u"開いているファイルが多すぎます";
    case ETXTBSY: return u"ファイルが使用中です";
    case EFBIG: return u"ファイルが大きすぎます";
    case ENOSPC: return u"ディスクに空きがありません";
    case EROFS: return u"読み取り専用のファイルシステムです";
    case ENAMETOOLONG: return u"ファイル名が長すぎます";
    case ELOOP: return u"シンボリックリンクの段数が多すぎます";
    case EDQUOT: return u"ディスクの使用量の制限を超えました";
    case ESTALE: return u"ファイルが古くなっています (ネットワーク上で消されました)";
    default: return text::from_utf8(std::strerror(err));
  }
}

// Puts `text` where the caller asked for a reason (none: dropped).
inline void set_reason(text::ustring* reason, text::ustring text) {
  if (reason) *reason = std::move(text);
}

// Writes all of `bytes`, again after an interrupted or short write. False on an error (errno).
inline bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Reads up to `bytes` at `at`, again after an interrupted or short read: the bytes read (fewer
// only at the file's end), or -1 on an error (errno).
inline ssize_t read_all_at(int fd, void* dest, size_t bytes, off_t at) {
  size_t got = 0;
  while (got < bytes) {
    const ssize_t n =
        ::pread(fd, static_cast<char*>(dest) + got, bytes - got, at + static_cast<off_t>(got));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// The access a new file gives, taken from `like` (the folder it is made in, or the data file a
// journal keeps the bytes of): the owner reads and writes, the group and the others read and write
// as `like` lets them. The umask never narrows it, so a file one user makes in a shared folder is
// every such user's. Group bits count only when the file is in `like`'s group; elsewhere the group
// gets what the others get.
inline void share_like(int fd, const struct stat& like) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  // Only a member of that group may give it: a user who is not reaches the file as the others do.
  if (st.st_gid != like.st_gid && ::fchown(fd, static_cast<uid_t>(-1), like.st_gid) == 0)
    st.st_gid = like.st_gid;
  const mode_t others = like.st_mode & 0006;
  const mode_t group = st.st_gid == like.st_gid ? (like.st_mode & 0060) : (others << 3);
  ::fchmod(fd, 0600 | group | others);
}

// The folder a file at `path` lies in.
inline std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Whether `folder` gives the files made in it their access by a default access list (ACL): the
// system then gives a new file what the folder says, to every program alike (the umask does not
// count there), and nothing here may narrow or widen that.
inline bool folder_gives_access(const std::string& folder) {
  return ::getxattr(folder.c_str(), "system.posix_acl_default", nullptr, 0) > 0;
}

// Makes the new file `path` (O_CREAT | O_EXCL with `flags`) open to the users the folder is open
// to: in a folder with a default access list, as the system makes any program's file there (asked
// for as 0666); elsewhere as share_like says, like `like` (the folder when none). The descriptor,
// or -1 (errno) as open gives it.
inline int create_like_folder(const std::string& path, int flags,
                              const struct stat* like = nullptr) {
  const std::string folder = folder_of(path);
  if (folder_gives_access(folder)) return ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
  struct stat dir {};
  if (!like && ::stat(folder.c_str(), &dir) != 0) return -1;
  const int fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) share_like(fd, like ? *like : dir);
  return fd;
}

// The user's name for a box ("u61001" when the system knows none).
inline text::ustring user_name(uid_t uid) {
  std::vector<char> buffer(4096);
  struct passwd entry {
  }, *found = nullptr;
  if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_name)
    return text::from_host(found->pw_name);
  return u"u" + text::from_utf8(std::to_string(uid));
}

// The processes that hold a flock on the file open at `fd`, as the system lists them
// (/proc/locks, /proc/PID/comm): "プロセス番号 1234 の flock", several joined by "、"; "" where the
// system names none.
inline text::ustring flock_holders(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  std::ifstream locks("/proc/locks");
  std::vector<std::string> seen;
  text::ustring named;
  for (std::string line; std::getline(locks, line);) {
    std::istringstream in(line);
    std::string id, type, advisory, access, place;
    long pid = 0;
    // A waiter's line ("-> FLOCK ...") holds nothing.
    if (!(in >> id >> type) || type != "FLOCK" || !(in >> advisory >> access >> pid >> place) ||
        pid <= 0)
      continue;
    unsigned int major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(place.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3 ||
        major != ::major(st.st_dev) || minor != ::minor(st.st_dev) || inode != st.st_ino)
      continue;
    const std::string number = std::to_string(pid);
    if (std::find(seen.begin(), seen.end(), number) != seen.end()) continue;
    seen.push_back(number);
    std::ifstream comm("/proc/" + number + "/comm");
    std::string name;
    std::getline(comm, name);
    if (!named.empty()) named += u"、";
    named += u"プロセス番号 " + text::from_utf8(number) +
             (name.empty() ? text::ustring() : u" の " + text::from_host(name));
  }
  return named;
}

}  // namespace qx::winapi
