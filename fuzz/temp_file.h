// One scratch file for a whole fuzz run, in memory where there is one: every input rewrites it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "platform/text/text.h"

namespace qx::fuzz {

class TempFile {
 public:
  explicit TempFile(std::string_view prefix) {
    const char* dir = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : P_tmpdir;
    std::string templ = std::string(dir) + "/" + std::string(prefix) + "_XXXXXX";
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
