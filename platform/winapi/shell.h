// Windows found by title, keys sent to them, and programs started beside the running one.
// There is no Visual Basic development environment here: the model keeps one as a transcript,
// a text file that gets a line for each activation and each key string it receives, and no key
// reaches a real window. Programs are started from an argument list with posix_spawnp, never
// through a shell, and not waited for. As the Api of winapi.h: one interface, the model, a
// recording double, and the one in use.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/text/text.h"

namespace qx::winapi {

// The titles that count as present in the model: the first of each table the hand-back tries.
inline constexpr std::u16string_view kIdeTitle = u"Vb5Starter - Microsoft Visual Basic";
inline constexpr std::u16string_view kIdeOpenProjectTitle = u"ﾌﾟﾛｼﾞｪｸﾄを開く";

class Shell {
 public:
  virtual ~Shell() = default;
  // Activates the window of that title; false, with `reason`, when there is none (the Basic
  // AppActivate's error 5).
  virtual bool AppActivate(text::ustring_view title, text::ustring* reason = nullptr) = 0;
  // Sends a key string in the SendKeys notation to the active window; false, with `reason`, when
  // it cannot be delivered. `wait` asks for the keys to be processed first.
  virtual bool SendKeys(text::ustring_view keys, bool wait = false,
                        text::ustring* reason = nullptr) = 0;
  // Starts argv[0] (looked up in PATH when it holds no "/") with the arguments as they stand,
  // without waiting. Answers the process id, or 0 with `reason` when it could not be started.
  virtual long StartProgram(const std::vector<std::string>& argv,
                            text::ustring* reason = nullptr) = 0;
};

class ModelShell : public Shell {
 public:
  // The transcript of the development environment (a host path; the tool's "<log stem>.IDE" in
  // its log folder). Empty: no environment is running, and no title is present.
  std::filesystem::path ide_transcript;
  std::vector<text::ustring> present_titles{text::ustring(kIdeTitle),
                                            text::ustring(kIdeOpenProjectTitle)};

  bool AppActivate(text::ustring_view title, text::ustring* reason = nullptr) override;
  // Keys go to the window activated last; without one, or without a transcript, they fail.
  bool SendKeys(text::ustring_view keys, bool wait = false,
                text::ustring* reason = nullptr) override;
  long StartProgram(const std::vector<std::string>& argv, text::ustring* reason = nullptr) override;

 private:
  text::ustring active_;
  std::vector<long> children_;  // started and not yet reaped
  bool note(const std::string& line, text::ustring* reason);
};

// Notes every call as a line ("AppActivate <title>", "SendKeys <keys> <wait 0/1>", "StartProgram
// <arg> <arg>...", UTF-8) and passes it on to `inner`; without one, activations and keys succeed
// and a started program answers process id 1.
class RecordingShell : public Shell {
 public:
  explicit RecordingShell(Shell* inner = nullptr) : inner(inner) {}
  Shell* inner;
  std::vector<std::string> calls;

  bool AppActivate(text::ustring_view title, text::ustring* reason = nullptr) override;
  bool SendKeys(text::ustring_view keys, bool wait = false,
                text::ustring* reason = nullptr) override;
  long StartProgram(const std::vector<std::string>& argv, text::ustring* reason = nullptr) override;
};

// The shell in use: a model without a development environment, unless a ScopedShell put another
// in place (the tool puts a model with its transcript).
Shell& shell();
class ScopedShell {
 public:
  explicit ScopedShell(Shell& s);
  ~ScopedShell();
  ScopedShell(const ScopedShell&) = delete;
  ScopedShell& operator=(const ScopedShell&) = delete;

 private:
  Shell* previous_;
};

// The calls as the programs write them.
inline bool AppActivate(text::ustring_view title, text::ustring* reason = nullptr) {
  return shell().AppActivate(title, reason);
}
inline bool SendKeys(text::ustring_view keys, bool wait = false, text::ustring* reason = nullptr) {
  return shell().SendKeys(keys, wait, reason);
}
inline long StartProgram(const std::vector<std::string>& argv, text::ustring* reason = nullptr) {
  return shell().StartProgram(argv, reason);
}

// The text as keys that type it: each of + ^ % ~ ( ) { } [ ] in braces.
text::ustring KeysLiteral(text::ustring_view text);

// Shows a log file: `viewer` (the settings key "LogViewer": one program, looked up in PATH when it
// holds no "/"), or xdg-open when that is empty, gets the file's path as its one argument.
// Answers the process id, or 0 with `reason`.
long ShowLogFile(const std::filesystem::path& log, text::ustring_view viewer,
                 text::ustring* reason = nullptr);

}  // namespace qx::winapi
