// What the entry programs do alike around their screens: one copy a folder, the help file beside
// the program, the box that shows a file's report, and data files named in the program folder.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/common/record_file.h"
#include "platform/forms/forms.h"
#include "platform/winapi/system.h"

namespace qx::apps {

// The start step (BEGINPRG): takes the program's instance lock in its folder and on the data
// files it writes (`files`, whatever folder their names reach them from), or ends the program
// (qx::forms::End) when another copy already holds it, before the screen is shown, with a box
// that names the file the other copy holds; when no lock can be taken at all a box says why
// before the end. The lock is held for as long as `lock`
// lives. `program` is the lock's plain name ("kobix").
void EndIfAnotherCopyRuns(qx::winapi::InstanceLock& lock, const std::filesystem::path& folder,
                          std::string_view program,
                          const std::vector<qx::winapi::InstanceLock::DataFile>& files = {});

// A file's full name in the program folder.
std::u16string PathIn(const std::filesystem::path& folder, std::u16string_view file);

// The help command: context `context` of "AppOprtH.hlp" in the program folder, over `form`.
void ShowHelp(const qx::forms::Form& form, const std::filesystem::path& folder, long context);
// At the end: closes the help window the program opened over `form`.
void QuitHelp(const qx::forms::Form& form);

// The append-mode command of a program that appends to `file`: true when append mode may go on.
// A file that takes no new record refuses the command, `warn` saying why, before anything is
// typed. At the start (`mode` is append already), where a refusal would end the program, append
// mode stays without a second box, the open's report having said it once: the program's key item
// then takes no new record, so stored ones are still looked up and shown. When the clerk did not
// ask (`asked` false: the screen's own step after a write, whose box or an earlier one told the
// shift), the refusal adds no box either.
bool AppendModeAllowed(const RecordFile& file, int mode,
                       const std::function<void(std::u16string_view)>& warn, bool asked = true);

// A box with the warning sign and the screen's title: a file's report, or a refusal.
void ReportBox(std::u16string_view message, std::u16string_view title);

// The reports a file makes while this lives are held, not shown: the step that read says what
// became of the record in one box, the file's reasons in it. The file reports as before after.
class ReportsHeld {
 public:
  explicit ReportsHeld(std::function<void(const std::u16string&)>& on_report)
      : on_report_(on_report), shown_(std::move(on_report)) {
    on_report_ = [this](const std::u16string& m) { held_.push_back(m); };
  }
  ~ReportsHeld() { on_report_ = std::move(shown_); }
  ReportsHeld(const ReportsHeld&) = delete;
  ReportsHeld& operator=(const ReportsHeld&) = delete;

  // The reports held so far, each after a blank line: to follow the step's own text.
  std::u16string Reasons() const {
    std::u16string out;
    for (const std::u16string& m : held_) out += u"\r\n\r\n" + m;
    return out;
  }
  // Shows what is held as it would have been shown, and holds it no more.
  void Show() {
    for (const std::u16string& m : held_)
      if (shown_) shown_(m);
    held_.clear();
  }

 private:
  std::function<void(const std::u16string&)>& on_report_;
  std::function<void(const std::u16string&)> shown_;
  std::vector<std::u16string> held_;
};

// The line ends of a program's large files checked after their opens, a part at each tick of a
// timer of its own once the window is up, so the start does not wait for them; a shift is told
// when reached. A roll-back an open left waiting for another program's lock is tried again at
// each tick too, a few times a second once the line ends are done. The timer stops when every
// file is checked and no roll-back waits.
class LineEndChecks {
 public:
  // How a file's checks after its open stand.
  enum class Part { More, Done, Waits };
  // Each of `files` checks a part of its file (LineEndsOf).
  LineEndChecks(qx::forms::Form& form, std::vector<std::function<Part(size_t)>> files);
  // After the files are opened (the form's open step).
  void Start();

 private:
  void Tick();

  qx::forms::Timer* timer_;
  std::vector<std::function<Part(size_t)>> files_;
};

// A file's part check for LineEndChecks: RecordFile::CheckLineEnds, and RollBackWaits where the
// file writes.
template <class File>
std::function<LineEndChecks::Part(size_t)> LineEndsOf(File& file) {
  return [&file](size_t bytes) {
    using Part = LineEndChecks::Part;
    const bool checked = file.CheckLineEnds(bytes);
    bool waits = false;
    if constexpr (requires(File & f) { f.RollBackWaits(); }) waits = file.RollBackWaits();
    return !checked ? Part::More : waits ? Part::Waits : Part::Done;
  };
}

// Keeps the program's windows drawn while a unit of any of `files` waits for another program's
// lock; Esc gives the wait up.
template <class... Files>
void KeepDrawnWhileLocked(qx::forms::Session& session, Files&... files) {
  ((files.while_locked = [&session] { return session.KeepDrawn(); }), ...);
}

}  // namespace qx::apps
