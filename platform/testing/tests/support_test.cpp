// The test helpers' own rules: a test forks only a process that runs no other thread.
#include "platform/testing/tests/support.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qx::testing {
namespace {

TEST(ForkAlone, ForksAProcessOfOneThread) {
  ASSERT_EQ(ThreadCount(), 1);
  const pid_t pid = ForkAlone();
  ASSERT_GE(pid, 0);
  if (pid == 0) ::_exit(7);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7);
}

// Another thread holding a lock, as a key index's build may: a forked child would wait on it for
// ever, so nothing is forked and the test fails saying why.
TEST(ForkAlone, RefusesAProcessWithAnotherThreadAndSaysSo) {
  std::mutex held;
  std::condition_variable cv;
  bool locked = false, release = false;
  std::thread other([&] {
    std::unique_lock lock(held);
    locked = true;
    cv.notify_all();
    cv.wait(lock, [&] { return release; });
  });
  {
    std::unique_lock lock(held);
    cv.wait(lock, [&] { return locked; });
  }
  pid_t pid = 0;
  EXPECT_NONFATAL_FAILURE(pid = ForkAlone(), "would fork a process of 2 threads");
  {
    const std::lock_guard lock(held);
    release = true;
  }
  cv.notify_all();
  other.join();
  EXPECT_EQ(pid, -1);
}

}  // namespace
}  // namespace qx::testing
