// Benchmarks only: runs another program the way a shell user would, so that its time can sit
// beside ours in the same run.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>

#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace qx::bench {

// Starts the program (looked up in PATH) with its output thrown away and `settings`
// ("NAME=value") added to its environment: its process, or -1 when it could not be started.
inline pid_t StartProgram(std::vector<std::string> argv, std::vector<std::string> settings = {}) {
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  std::vector<char*> env;
  for (std::string& s : settings) env.push_back(s.data());
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int started = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

// Runs the program to its end, as StartProgram starts it. Its exit status, or -1 when it could
// not be started.
inline int RunProgram(std::vector<std::string> argv, std::vector<std::string> settings = {}) {
  const pid_t pid = StartProgram(std::move(argv), std::move(settings));
  if (pid < 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// As many busy processes as the machine has cores, for as long as it lives: the load a clerk's
// machine may carry beside the program.
class BusyLoad {
 public:
  BusyLoad() {
    const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < cores; ++i)
      if (const pid_t pid = StartProgram({"sh", "-c", "while :; do :; done"}); pid > 0)
        pids_.push_back(pid);
    // Timed beside a load as it stands, not as it starts: new processes are spread over the
    // processors within some tens of milliseconds, and until then crowd the ones they began on.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ~BusyLoad() {
    for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  BusyLoad(const BusyLoad&) = delete;
  BusyLoad& operator=(const BusyLoad&) = delete;

 private:
  std::vector<pid_t> pids_;
};

}  // namespace qx::bench
