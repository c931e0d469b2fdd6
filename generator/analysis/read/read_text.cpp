/*
 * Loads a whole file into memory as bytes and cuts it into lines. The readers that take a path
 * open and close the descriptor themselves; those that take a descriptor leave it open for the
 * caller. Both routes check the file's kind on the open descriptor, and a failure comes back as -1
 * or an empty optional with its cause in `reason`.
 */
#include "generator/analysis/read/read_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/winapi/posix_io.h"

namespace qx::analysis {

namespace fs = std::filesystem;
using text::ustring;
using winapi::set_reason;
using winapi::system_reason;

ustring NotRegularReason(unsigned mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISDIR(mode)) return u"ファイルではなくフォルダです。";
  return u"通常のファイルではありません。";
}

int OpenForReading(const fs::path& file, ustring* reason) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    set_reason(reason, system_reason(errno));
    return -1;
  }
  struct stat st;
  // Asked of the descriptor, not the path, so the answer holds for the very file that will be read
  // even if the name is replaced meanwhile.
  if (::fstat(fd, &st) != 0) {
    // Saved first because close may overwrite errno.
    const int err = errno;
    ::close(fd);
    set_reason(reason, system_reason(err));
    return -1;
  }
  if (ustring why = NotRegularReason(st.st_mode); !why.empty()) {
    ::close(fd);
    set_reason(reason, std::move(why));
    return -1;
  }
  return fd;
}

std::optional<std::string> ReadAllBytes(int fd, ustring* reason) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    set_reason(reason, system_reason(errno));
    return std::nullopt;
  }
  if (ustring why = NotRegularReason(st.st_mode); !why.empty()) {
    set_reason(reason, std::move(why));
    return std::nullopt;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    // Starts at the descriptor's current offset, so one already read from yields only the rest.
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      set_reason(reason, system_reason(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    bytes.append(buf, static_cast<size_t>(n));
  }
  return bytes;
}

std::optional<std::string> ReadFileBytes(const fs::path& file, ustring* reason) {
  const int fd = OpenForReading(file, reason);
  if (fd < 0) return std::nullopt;
  auto bytes = ReadAllBytes(fd, reason);
  ::close(fd);
  return bytes;
}

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  // Empty input gives no lines, and a final LF adds no empty one: "a\r\n\r\nb\n" gives "a", "",
  // "b".
  for (size_t from = 0; from < bytes.size();) {
    const size_t end = bytes.find('\n', from);
    if (end == std::string_view::npos) {
      lines.emplace_back(bytes.substr(from));
      break;
    }
    // The test `end > from` keeps the look-back inside this line; with an LF at offset 0, `end -
    // 1` would wrap around. Only one CR goes.
    const size_t stop = end > from && bytes[end - 1] == '\r' ? end - 1 : end;
    lines.emplace_back(bytes.substr(from, stop - from));
    from = end + 1;
  }
  return lines;
}

std::optional<std::vector<std::string>> ReadByteLines(int fd, ustring* reason) {
  const auto bytes = ReadAllBytes(fd, reason);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

std::optional<std::vector<std::string>> ReadByteLines(const fs::path& file, ustring* reason) {
  const auto bytes = ReadFileBytes(file, reason);
  if (!bytes) return std::nullopt;
  return SplitLines(*bytes);
}

std::optional<std::vector<ustring>> ReadTextLines(const fs::path& file, ustring* reason) {
  const auto bytes = ReadFileBytes(file, reason);
  if (!bytes) return std::nullopt;
  std::vector<ustring> lines;
  // Splitting before decoding is sound because a CP932 trail byte is never CR or LF.
  for (const std::string& line : SplitLines(*bytes)) lines.push_back(text::from_cp932(line));
  return lines;
}

}  // namespace qx::analysis
