// The front end of runs without a person ("/make "): nobody answers, so every question gets the
// answer that stops or changes nothing and is logged, and anything that would wait for a person
// ends the run as aborted.
#pragma once

#include "generator/analysis/tool/run_log.h"
#include "platform/forms/forms.h"

namespace qx::analysis {

class BatchHost : public forms::UiHost {
 public:
  // Becomes the session's front end until destroyed.
  BatchHost(forms::Session& session, RunLog& log);
  ~BatchHost() override;
  BatchHost(const BatchHost&) = delete;
  BatchHost& operator=(const BatchHost&) = delete;

  // OK alone: OK; with Cancel: Cancel; Yes/No: No; Abort/Retry/Ignore: Abort. The box goes to
  // the log as a reporter line followed by its answer.
  int message_box(const forms::MsgBoxRequest& box) override;
  // A modal form, or an idle loop with no timer left to wait for, aborts the run.
  bool wait_for_input(forms::Form* modal) override;
  // Waits for timers take no time: the clock moves to the next tick.
  void idle_in_do_events() override;
  std::optional<text::ustring> file_dialog(const forms::FileDialogRequest& request) override;

 private:
  forms::Session& session_;
  forms::UiHost* previous_;
  RunLog& log_;
};

}  // namespace qx::analysis
