#include "generator/analysis/tool/tool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <stdexcept>
#include <system_error>


namespace qx::analysis {

RunLogFile::~RunLogFile() {
  if (fd_ >= 0) ::close(fd_);
}

namespace {

// The log file open for writing; -1 when it is no regular file. Opened without waiting, so that
// a FIFO in its place never holds the run.
int OpenLog(const std::filesystem::path& file, int flags) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | flags, 0666);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

bool RunLogFile::Open(const std::filesystem::path& file, bool append) {
  path_ = file;
  // Not truncated before it is known to be a regular file.
  fd_ = OpenLog(file, O_CREAT | (append ? O_APPEND : 0));
  if (fd_ >= 0 && !append && ::ftruncate(fd_, 0) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  state_ = fd_ >= 0 ? State::Open : State::Failed;
  return fd_ >= 0;
}

namespace {

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // log errors never stop the tool
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

void RunLogFile::Write(std::string_view bytes) {
  if (state_ == State::Open) {
    WriteAll(fd_, bytes);
  } else if (state_ == State::Closed) {
    // A line after the end of the run joins the log; a log removed meanwhile stays removed.
    const int fd = OpenLog(path_, O_APPEND);
    if (fd < 0) return;
    WriteAll(fd, bytes);
    ::close(fd);
  }
}

void RunLogFile::Close() {
  if (state_ != State::Open) return;
  ::close(fd_);
  fd_ = -1;
  state_ = State::Closed;
}

MainScreenPort& Tool::screen() const {
  if (!Screen) throw std::logic_error("the tool has no main screen");
  return *Screen;
}

}  // namespace qx::analysis
