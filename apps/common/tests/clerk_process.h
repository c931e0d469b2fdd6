// Runs the journal_clerk helper (apps/common/tests/journal_clerk.cpp) and reads what it printed:
// a clerk's steps on a record file as another user, in a mount namespace of its own, or killed
// mid-slip, started as a program of its own rather than forked from the test's threads.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

extern char** environ;

namespace qx::apps::test {

struct ClerkRun {
  int code = -1;                   // the helper's exit code; -1 when it did not exit
  std::vector<std::string> lines;  // "<step> <answer>" and "box <text>" lines, in order
  std::string output;

  // The answer printed for the `nth` (from 0) step named `step`; -1 when none.
  int answer(const std::string& step, size_t nth = 0) const {
    for (const std::string& line : lines)
      if (line.rfind(step + " ", 0) == 0 && nth-- == 0)
        return std::stoi(line.substr(step.size() + 1));
    return -1;
  }
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      if (line.rfind("box ", 0) == 0) out.push_back(line.substr(4));
    return out;
  }
  // Whether some box holds every one of `parts`.
  bool told(const std::vector<std::string>& parts) const {
    for (const std::string& box : boxes()) {
      bool all = true;
      for (const std::string& part : parts) all = all && box.find(part) != std::string::npos;
      if (all) return true;
    }
    return false;
  }
};

inline ClerkRun RunClerk(const std::vector<std::string>& args) {
  ClerkRun run;
  std::vector<char*> argv{const_cast<char*>(QX_JOURNAL_CLERK)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, QX_JOURNAL_CLERK, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return run;
  }
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) break;
    run.output.append(buffer, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  size_t at = 0;
  for (size_t lf; (lf = run.output.find('\n', at)) != std::string::npos; at = lf + 1)
    run.lines.push_back(run.output.substr(at, lf - at));
  return run;
}

// Skips the test where the helper could not become another user or mount a file.
#define QX_SKIP_UNLESS_CLERK_RAN(run)                                                \
  if ((run).code == 3) GTEST_SKIP() << "needs root: to run a clerk as another user"; \
  if ((run).code == 4)                                                               \
  GTEST_SKIP() << "needs root and a mount namespace of its own: to mount a single file elsewhere"

}  // namespace qx::apps::test
