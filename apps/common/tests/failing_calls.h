// File calls that fail on purpose, as a disk that cannot take a write or flush it: the chosen
// calls of the unit layer (undo_journal.h) answer EIO at their `nth` use (from 1, counted over
// the chosen calls together), or from then on when `for_good`, for as long as the object lives.
// `used()` counts the chosen calls made so far.
#pragma once

#include <cerrno>

#include "apps/common/undo_journal.h"

namespace qx::apps::test {

class FailingCalls {
 public:
  enum Call { Write = 1, Fsync = 2, Truncate = 4, Any = Write | Fsync | Truncate };
  FailingCalls(Call call, int nth, bool for_good = false) : saved_(file_calls()) {
    left() = nth;
    lasting() = for_good;
    calls() = 0;
    if (call & Write)
      file_calls().pwrite = [](int fd, const void* b, size_t n, off_t at) -> ssize_t {
        return fails() ? (errno = EIO, -1) : ::pwrite(fd, b, n, at);
      };
    if (call & Fsync)
      file_calls().fsync = [](int fd) { return fails() ? (errno = EIO, -1) : ::fsync(fd); };
    if (call & Truncate)
      file_calls().ftruncate = [](int fd, off_t length) {
        return fails() ? (errno = EIO, -1) : ::ftruncate(fd, length);
      };
  }
  ~FailingCalls() { file_calls() = saved_; }
  FailingCalls(const FailingCalls&) = delete;
  FailingCalls& operator=(const FailingCalls&) = delete;

  static int used() { return calls(); }

 private:
  static int& left() {
    static int n = 0;
    return n;
  }
  static bool& lasting() {
    static bool b = false;
    return b;
  }
  static int& calls() {
    static int n = 0;
    return n;
  }
  static bool fails() {
    ++calls();
    return --left() == 0 || (left() < 0 && lasting());
  }
  FileCalls saved_;
};

}  // namespace qx::apps::test
