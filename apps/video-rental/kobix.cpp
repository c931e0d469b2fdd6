#include "apps/video-rental/kobix.h"

#include "apps/video-rental/form.h"
#include "apps/video-rental/picklists.h"
#include "apps/video-rental/screen_def.h"
#include "platform/text/text.h"
#include "screen/appform.h"

namespace qx::video_rental {

namespace fm = qx::forms;
namespace sc = qx::screen;

namespace {

sc::FormBinding Binding(fm::Form& f) {
  sc::FormBinding b;
  b.form = &f;
  b.TM_StartUp = &f.get<fm::Timer>(u"TM_StartUp");
  b.TX_CursorRest = &f.get<fm::TextBox>(u"TX_CursorRest");
  b.TX_Mode = f.control(u"TX_Mode");
  b.TX_Message = f.control(u"TX_Message");
  b.VS_Scrl = &f.get<fm::VScrollBar>(u"VS_Scrl");
  for (auto name : kHeadControls) b.head.push_back(f.control(name));
  for (auto name : kBodyColumns) b.body.emplace_back(name);
  for (auto name : kTailControls) b.tail.push_back(f.control(name));
  return b;
}

}  // namespace

Kobix::Kobix(fm::Session& s, std::filesystem::path f)
    : session(s),
      folder(std::move(f)),
      window_(std::make_unique<fm::Form>(s, std::u16string(kFormName))),
      form(*window_) {
  BuildForm(form);
  // What a file module cannot say in a result code (a damaged record, a file that cannot be
  // opened or written) is shown to the clerk.
  const auto show = [this](const std::u16string& m) { Warn(m); };
  slips.on_report = show;
  customers.on_report = show;
  videos.on_report = show;
  AddFormHooks(*this);
  AddItemRules(*this);
  screen = std::make_unique<sc::Screen>(VideoRentalDef(), hooks, Binding(form));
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
  fm::MsgBox(message, fm::vbExclamation, screen->def.title);
}

std::u16string Kobix::PathOf(std::u16string_view file) const {
  return qx::text::from_utf8((folder / qx::text::to_utf8(file)).string());
}

bool Kobix::TakeInstanceLock() { return instance_lock_.Take(folder, "kobix"); }

PickList& Kobix::CustomerList() {
  if (!customer_list) customer_list = MakeCustomerList(session, screen->pp, form, customers);
  return *customer_list;
}

PickList& Kobix::VideoList() {
  if (!video_list) video_list = MakeVideoList(session, screen->pp, form, videos);
  return *video_list;
}

PickList& Kobix::SlipList() {
  if (!slip_list) slip_list = MakeSlipList(session, screen->pp, form, slips, customers);
  return *slip_list;
}

}  // namespace qx::video_rental
