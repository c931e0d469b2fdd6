#include "apps/video-rental/kobix.h"

#include "apps/common/entry_program.h"
#include "apps/common/picklist.h"
#include "apps/video-rental/form.h"
#include "apps/video-rental/picklists.h"
#include "apps/video-rental/screen_def.h"
#include "screen/appform.h"

namespace qx::video_rental {

namespace fm = qx::forms;
namespace sc = qx::screen;

Kobix::Kobix(fm::Session& s, std::filesystem::path f)
    : session(s),
      folder(std::move(f)),
      window_(std::make_unique<fm::Form>(s, std::u16string(kFormName))),
      form(*window_) {
  BuildForm(form);
  slip_check_timer_ = &form.add<fm::Timer>(u"TM_SlipCheck");
  slip_check_timer_->Interval(1);
  slip_check_timer_->Enabled(false);
  slip_check_timer_->on_timer = [this] { CheckSlips(kSlipsCheckedPerTick); };
  // What a file module cannot say in a result code (a damaged record, a file that cannot be
  // opened or written) is shown to the clerk.
  const auto show = [this](const std::u16string& m) { Warn(m); };
  slips.on_report = show;
  customers.on_report = show;
  videos.on_report = show;
  qx::apps::KeepDrawnWhileLocked(session, slips);
  line_ends = std::make_unique<qx::apps::LineEndChecks>(
      form, std::vector{qx::apps::LineEndsOf(slips), qx::apps::LineEndsOf(customers),
                        qx::apps::LineEndsOf(videos)});
  AddFormHooks(*this);
  AddItemRules(*this);
  screen = std::make_unique<sc::Screen>(
      VideoRentalDef(), hooks, sc::BindAppForm(form, kHeadControls, kBodyColumns, kTailControls));
  sc::WireForm(*screen);
  sc::WireAppForm(*screen);
  // Without the slip file no slip can be stored or shown: execute says why at once, before the
  // whole screen is checked.
  for (const char16_t* name : {u"CM_Execute", u"MN_Execute"}) {
    fm::Control* execute = form.control(name);
    if (!execute) continue;
    execute->on_click = [this, wired = execute->on_click](int index) {
      if (SlipFileUsable()) wired(index);
    };
  }
}

Kobix::~Kobix() = default;

void Kobix::Show() { form.Show(); }

void Kobix::Warn(std::u16string_view message) const {
  qx::apps::ReportBox(message, screen->def.title);
}

std::u16string Kobix::PathOf(std::u16string_view file) const {
  return qx::apps::PathIn(folder, file);
}

qx::apps::PickList& Kobix::CustomerList() {
  if (!customer_list) customer_list = MakeCustomerList(session, screen->pp, form, customers);
  return *customer_list;
}

qx::apps::PickList& Kobix::VideoList() {
  if (!video_list) video_list = MakeVideoList(session, screen->pp, form, videos);
  return *video_list;
}

qx::apps::PickList& Kobix::SlipList() {
  if (!slip_list) slip_list = MakeSlipList(session, screen->pp, form, slips, customers);
  return *slip_list;
}

}  // namespace qx::video_rental
