#include "apps/customer/screen_def.h"

#include "apps/customer/statements.h"
#include "platform/forms/forms.h"

namespace qx::customer {

namespace sc = qx::screen;
namespace fm = qx::forms;

namespace {

sc::ScreenDef Build() {
  sc::ScreenDef d;
  d.title = u"得意先管理";
  d.form_file = u"WALNU.FRM";
  d.form_name = u"FR_WALNU";
  d.screen_name = u"WALNU";
  d.statements = ItemStatements();
  d.FocusBackColor = 0xFFFFFF;
  // The caret option concerns right-aligned items only; every item here is left-aligned.
  d.RightCaretEnd = true;
  d.ScrollToUsed = false;
  d.timer_ms = 5;
  d.alt_key_buttons = {u"CM_Execute", u"CM_First",  u"CM_FirstS", u"CM_Help",
                       u"CM_Last",    u"CM_NextCm", u"CM_Prev",   u"Cm_PrevS"};
  // F5 to F8 and F12 reach their buttons through the menus; these three have no menu entry.
  d.keys = {{fm::VK_F9, u"CM_FirstS"}, {fm::VK_F10, u"Cm_PrevS"}, {fm::VK_F11, u"CM_Help"}};
  // The customer name feeds its reading as it is typed and converted.
  d.reading = sc::ReadingDef{u"HD_WalnuNm", u"HD_WALNUKN"};

  d.policy.start = sc::StartCommand::Append;
  d.policy.ready = sc::ReadyBy::FirstTick;
  d.policy.recolour = sc::Recolour::Always;
  d.policy.code2_display = true;
  d.policy.record_text = sc::RecordText::Fixed;
  return d;
}

}  // namespace

const sc::ScreenDef& CustomerDef() {
  static const sc::ScreenDef def = Build();
  return def;
}

}  // namespace qx::customer
