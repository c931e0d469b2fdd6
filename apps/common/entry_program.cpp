#include "apps/common/entry_program.h"

#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"

namespace qx::apps {

namespace fm = qx::forms;

namespace {

// The box of a copy that ends because another copy holds `in_use`: the folder's lock file, or a
// data file another folder's copy reaches by a link or a mount, or a copy that only reads it.
std::u16string another_copy_text(const std::filesystem::path& in_use,
                                 const std::filesystem::path& folder, std::string_view program) {
  const std::u16string name = qx::text::from_host(in_use.native());
  if (in_use == folder / ("." + std::string(program) + ".lock"))
    return u"ほかのコピーがこのフォルダでロックファイル " + name +
           u" を使っているため、終了します。このフォルダでは、このプログラムを同時に一つしか動かせ"
           u"ません。";
  return u"ほかのコピーがデータファイル " + name +
         u" を使っているため、終了します。同じデータファイルを使うプログラムは、別のフォルダからリ"
         u"ンクやマウントで使うものも、"
         u"読むだけのものも含めて、同時に一つしか動かせません。";
}

}  // namespace

void EndIfAnotherCopyRuns(qx::winapi::InstanceLock& lock, const std::filesystem::path& folder,
                          std::string_view program,
                          const std::vector<qx::winapi::InstanceLock::DataFile>& files) {
  std::u16string reason;
  if (lock.Take(folder, program, &reason, files)) return;
  // Without a lock a second copy could issue the same numbers: say so and end.
  if (!reason.empty())
    fm::MsgBox(reason, fm::vbCritical);
  else if (!lock.in_use().empty())
    fm::MsgBox(another_copy_text(lock.in_use(), folder, program), fm::vbExclamation);
  fm::End();
}

std::u16string PathIn(const std::filesystem::path& folder, std::u16string_view file) {
  return qx::text::from_host((folder / qx::text::to_host(file)).native());
}

void ShowHelp(const fm::Form& form, const std::filesystem::path& folder, long context) {
  qx::winapi::WinHelpHost(form.hwnd(), folder / "AppOprtH.hlp", qx::winapi::HELP_CONTEXT, context);
}

void QuitHelp(const fm::Form& form) {
  qx::winapi::WinHelpA(form.hwnd(), u"Dummy", qx::winapi::HELP_QUIT, 0);
}

bool AppendModeAllowed(const RecordFile& file, int mode,
                       const std::function<void(std::u16string_view)>& warn, bool asked) {
  if (file.takes_new_records() || mode == qx::runtime::kAppend) return true;
  if (asked) warn(file.new_records_refused());
  return false;
}

void ReportBox(std::u16string_view message, std::u16string_view title) {
  fm::MsgBox(message, fm::vbExclamation, title);
}

namespace {

// A part small enough that a tick is never felt at the keyboard.
constexpr size_t kLineEndBytesPerTick = 256 * 1024;
// How often a roll-back waiting for another program's lock is tried again.
constexpr int kRollBackTryMs = 250;

}  // namespace

LineEndChecks::LineEndChecks(fm::Form& form, std::vector<std::function<Part(size_t)>> files)
    : timer_(&form.add<fm::Timer>(u"TM_LineEnds")), files_(std::move(files)) {
  timer_->Interval(1);
  timer_->Enabled(false);
  timer_->on_timer = [this] { Tick(); };
}

void LineEndChecks::Start() { timer_->Enabled(true); }

void LineEndChecks::Tick() {
  bool more = false, waits = false;
  for (const auto& check : files_) {
    const Part part = check(kLineEndBytesPerTick);
    more = more || part == Part::More;
    waits = waits || part == Part::Waits;
  }
  const int interval = more ? 1 : kRollBackTryMs;
  if (!more && !waits)
    timer_->Enabled(false);
  else if (timer_->Interval() != interval)
    timer_->Interval(interval);
}

}  // namespace qx::apps
