// File calls that fail on purpose, as a disk that cannot take a write or flush it: the chosen
// call of the unit layer (undo_journal.h) answers EIO at its `nth` use (from 1), or from then on
// when `for_good`, for as long as the object lives.
#pragma once

#include <cerrno>

#include "apps/common/undo_journal.h"

namespace qx::apps::test {

class FailingCalls {
 public:
  enum Call { Write, Fsync };
  FailingCalls(Call call, int nth, bool for_good = false) : saved_(file_calls()) {
    left() = nth;
    lasting() = for_good;
    if (call == Write)
      file_calls().pwrite = [](int fd, const void* b, size_t n, off_t at) -> ssize_t {
        return fails() ? (errno = EIO, -1) : ::pwrite(fd, b, n, at);
      };
    else
      file_calls().fsync = [](int fd) { return fails() ? (errno = EIO, -1) : ::fsync(fd); };
  }
  ~FailingCalls() { file_calls() = saved_; }
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

 private:
  static int& left() {
    static int n = 0;
    return n;
  }
  static bool& lasting() {
    static bool b = false;
    return b;
  }
  static bool fails() { return --left() == 0 || (left() < 0 && lasting()); }
  FileCalls saved_;
};

}  // namespace qx::apps::test
