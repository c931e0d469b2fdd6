// A file system that takes only so many more bytes: writes past them fail part way, as on a full
// disk. Lowers the process's file-size limit (soft only, so it can be raised again) and ignores
// the signal that limit raises.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <csignal>
#include <filesystem>

namespace qx::apps::test {

class FullDisk {
 public:
  FullDisk(const std::filesystem::path& file, off_t room) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(file) + room);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FullDisk() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, old_handler_);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  void (*old_handler_)(int) = nullptr;
};

}  // namespace qx::apps::test
