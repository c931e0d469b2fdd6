// Scratch files of a fuzz run, in memory where there is one, and the input that goes into them.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/text/text.h"

namespace qx::fuzz {

// Where scratch files go: memory where there is one.
inline std::string ScratchBase() {
  return std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : P_tmpdir;
}

// A scratch folder for a whole fuzz run, for files that must lie side by side.
inline std::string ScratchFolder(std::string_view prefix) {
  std::string templ = ScratchBase() + "/" + std::string(prefix) + "_XXXXXX";
  FUZZ_CHECK(::mkdtemp(templ.data()) != nullptr);
  return templ;
}

// An input cut to a size the files read have: the programs' files are small, and a longer input
// adds nothing but time.
inline std::string_view Input(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size < 64 * 1024 ? size : 64 * 1024};
}

// One scratch file for a whole fuzz run: every input rewrites it.
class TempFile {
 public:
  explicit TempFile(std::string_view prefix) {
    std::string templ = ScratchBase() + "/" + std::string(prefix) + "_XXXXXX";
    const int fd = ::mkstemp(templ.data());
    FUZZ_CHECK(fd >= 0);
    ::close(fd);
    path_ = templ;
  }
  ~TempFile() { ::unlink(path_.c_str()); }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  void Write(std::string_view bytes) const {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    FUZZ_CHECK(fd >= 0);
    FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
  long long Size() const { return static_cast<long long>(std::filesystem::file_size(path_)); }
  std::u16string Path() const { return qx::text::from_utf8(path_); }

 private:
  std::string path_;
};

}  // namespace qx::fuzz
