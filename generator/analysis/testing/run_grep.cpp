/*
 * Starts grep through the PATH without a shell, so arguments reach it unexpanded, then waits for
 * it to end. A grep killed by a signal gives -1, the same as a failed start.
 */
#include "generator/analysis/testing/run_grep.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace qx::analysis::testing {

int RunGrep(std::vector<std::string> args) {
  args.insert(args.begin(), "grep");
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which must not change until the spawn.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, "grep", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (started != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace qx::analysis::testing
