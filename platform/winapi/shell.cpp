#include "platform/winapi/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "platform/winapi/posix_io.h"

extern char** environ;

namespace qx::winapi {

using text::from_utf8;
using text::to_utf8;
using text::ustring;
using text::ustring_view;

namespace {

Shell*& current_shell() {
  static ModelShell model;
  static Shell* in_use = &model;
  return in_use;
}

// Whether a folder of PATH holds an executable file of that name, as the spawn's search finds it.
bool InPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t from = 0;
  for (;;) {
    const size_t to = folders.find(':', from);
    std::string folder =
        folders.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (folder.empty()) folder = ".";
    const std::string file = folder + "/" + name;
    struct stat st {};
    if (::stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(file.c_str(), X_OK) == 0)
      return true;
    if (to == std::string::npos) return false;
    from = to + 1;
  }
}

}  // namespace

// ---- ModelShell ---------------------------------------------------------------------------------

bool ModelShell::note(const std::string& line, ustring* reason) {
  // The transcript sits beside the tool's log and reads like it: CP932 lines ending in CR LF.
  const std::string bytes = text::to_cp932_lossy(from_utf8(line)) + "\r\n";
  const int fd = ::open(ide_transcript.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    set_reason(reason, system_reason(errno));
    return false;
  }
  const bool ok = write_all(fd, bytes);
  const int err = errno;
  ::close(fd);
  if (!ok) set_reason(reason, system_reason(err));
  return ok;
}

bool ModelShell::AppActivate(ustring_view title, ustring* reason) {
  const bool present =
      !ide_transcript.empty() &&
      std::find(present_titles.begin(), present_titles.end(), title) != present_titles.end();
  if (!present) {
    set_reason(reason, u"ウィンドウ " + ustring(title) + u" が見つかりません。");
    return false;
  }
  if (!note("AppActivate " + to_utf8(text::escaped(title)), reason)) return false;
  active_ = title;
  return true;
}

bool ModelShell::SendKeys(ustring_view keys, bool, ustring* reason) {
  if (ide_transcript.empty() || active_.empty()) {
    set_reason(reason, u"キーを送るウィンドウがありません。");
    return false;
  }
  return note("SendKeys " + to_utf8(text::escaped(keys)), reason);
}

long ModelShell::StartProgram(const std::vector<std::string>& argv, ustring* reason) {
  // Programs started earlier and ended since are reaped here, so none is left a zombie for long.
  std::erase_if(children_,
                [](long pid) { return ::waitpid(static_cast<pid_t>(pid), nullptr, WNOHANG) != 0; });
  if (argv.empty() || argv[0].empty()) {
    set_reason(reason, u"起動するプログラムがありません。");
    return 0;
  }
  // The search's own error names whatever it met last (a folder it could not read gives "access
  // denied"): a program in no folder of PATH is said to be missing.
  if (argv[0].find('/') == std::string::npos && !InPath(argv[0])) {
    set_reason(
        reason,
        u"プログラム " + from_utf8(argv[0]) +
            u" が見つかりません (インストールされていないか、PATH のどのフォルダにもありません)。");
    return 0;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int err = ::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
  if (err != 0) {
    set_reason(reason, u"プログラム " + from_utf8(argv[0]) + u" を起動できません (" +
                           system_reason(err) + u")。");
    return 0;
  }
  children_.push_back(pid);
  return pid;
}

// ---- RecordingShell -----------------------------------------------------------------------------

bool RecordingShell::AppActivate(ustring_view title, ustring* reason) {
  calls.push_back("AppActivate " + to_utf8(title));
  return inner ? inner->AppActivate(title, reason) : true;
}

bool RecordingShell::SendKeys(ustring_view keys, bool wait, ustring* reason) {
  calls.push_back("SendKeys " + to_utf8(keys) + (wait ? " 1" : " 0"));
  return inner ? inner->SendKeys(keys, wait, reason) : true;
}

long RecordingShell::StartProgram(const std::vector<std::string>& argv, ustring* reason) {
  std::string line = "StartProgram";
  for (const std::string& a : argv) line += " " + a;
  calls.push_back(line);
  return inner ? inner->StartProgram(argv, reason) : 1;
}

// ---- in use -------------------------------------------------------------------------------------

Shell& shell() { return *current_shell(); }

ScopedShell::ScopedShell(Shell& s) : previous_(current_shell()) { current_shell() = &s; }
ScopedShell::~ScopedShell() { current_shell() = previous_; }

// ---- helpers ------------------------------------------------------------------------------------

ustring KeysLiteral(ustring_view text) {
  ustring out;
  for (char16_t c : text) {
    if (ustring_view(u"+^%~(){}[]").find(c) != ustring_view::npos) {
      out += u'{';
      out += c;
      out += u'}';
    } else {
      out += c;
    }
  }
  return out;
}

long ShowLogFile(const std::filesystem::path& log, ustring_view viewer, ustring* reason) {
  const ustring named = text::Trim(viewer);
  const std::string program = named.empty() ? std::string("xdg-open") : to_utf8(named);
  // Absolute, so that no name of a log reads as an option of the viewer.
  std::error_code ec;
  std::filesystem::path file = std::filesystem::absolute(log, ec);
  if (ec) file = log;
  return StartProgram({program, file.string()}, reason);
}

}  // namespace qx::winapi
