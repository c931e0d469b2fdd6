/*
 * Takes the session's front-end place for as long as it lives, answering each box from its style,
 * moving the clock to the next timer and aborting the run through the log when only a person could
 * go on.
 */
#include "generator/analysis/run/batch_host.h"

#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

BatchHost::BatchHost(forms::Session& session, RunLog& log)
    : session_(session), previous_(session.host()), log_(log) {
  session_.host(this);
}

// Puts back the front end found at construction, so nested hosts have to be destroyed in reverse
// order.
BatchHost::~BatchHost() { session_.host(previous_); }

namespace {

ustring_view AnswerName(int answer) {
  switch (answer) {
    case forms::vbOK: return u"OK";
    case forms::vbCancel: return u"Cancel";
    case forms::vbAbort: return u"Abort";
    case forms::vbNo: return u"No";
    default: return u"?";
  }
}

}  // namespace

int BatchHost::message_box(const forms::MsgBoxRequest& box) {
  const int answer = forms::box_cancel_answer(box.style);
  LogWrite(log_, ReporterLine(box.prompt, box.style) + u" [" + ustring(AnswerName(answer)) + u"]");
  return answer;
}

bool BatchHost::wait_for_input(forms::Form* modal) {
  // A negative due time means that no timer is pending; a due time of 0 still counts as one.
  if (!modal && session_.next_timer_due() >= 0) {
    session_.set_time(session_.next_timer_due());
    return true;
  }
  if (modal) AbortRun(log_);  // ends the handler that showed the form
  // The idle loop runs outside any handler: end the program as a handler would.
  session_.call([this] { AbortRun(log_); });
  return false;
}

void BatchHost::idle_in_do_events() {
  if (const auto due = session_.next_timer_due(); due >= 0) session_.set_time(due);
}

std::optional<text::ustring> BatchHost::file_dialog(const forms::FileDialogRequest&) { return {}; }

}  // namespace qx::analysis
