#include "apps/personnel/screen_def.h"

#include <utility>

#include "apps/personnel/form.h"
#include "apps/personnel/statements.h"

namespace qx::personnel {

namespace sc = qx::screen;
using K = sc::DeriveStep::Kind;

namespace {

sc::DeriveStep D(const char16_t* item) { return {K::Derive, item}; }

sc::ScreenDef Build() {
  sc::ScreenDef d;
  d.title = u"異動情報";
  d.form_file = u"DERVALT.FRM";
  d.form_name = u"FR_DERVALT";
  d.screen_name = u"DERVALT";
  d.statements = ItemStatements();
  d.FocusBackColor = 0xFFFFFF;
  d.RightCaretEnd = false;
  d.ScrollToUsed = false;
  d.timer_ms = 5;
  d.alt_key_buttons = {u"CM_Execute"};

  // Each code names its item on both sides of the change; a re-check names all eight again.
  for (const auto& [code, name] : {std::pair{u"HD_ButencA", u"HD_ButennA"},
                                   {u"HD_SikakucA", u"HD_SikakunA"},
                                   {u"HD_SyokucA", u"HD_SyokunA"},
                                   {u"HD_YakucA", u"HD_YakunA"},
                                   {u"HD_ButencB", u"HD_ButennB"},
                                   {u"HD_SikakucB", u"HD_SikakunB"},
                                   {u"HD_SyokucB", u"HD_SyokunB"},
                                   {u"HD_YakucB", u"HD_YakunB"}})
    d.items[code].changed = {D(name)};
  d.head_after_recheck = {D(u"HD_ButennA"), D(u"HD_ButennB"), D(u"HD_SikakunA"), D(u"HD_SikakunB"),
                          D(u"HD_SyokunA"), D(u"HD_SyokunB"), D(u"HD_YakunA"),   D(u"HD_YakunB")};
  // The qualification, grade and post after the change must go together.
  d.relations = {{u"Dervalt", {u"HD_SikakucB", u"HD_SyokucB", u"HD_YakucB"}}};

  // The amounts' record fields hold their 7 digits, not the 10 places they are shown in.
  for (const char16_t* amount : {u"HD_Syokunou", u"HD_Honnin", u"HD_Yakufu"})
    d.items[amount].record_width = 7;

  d.policy.start = sc::StartCommand::Select;
  d.policy.ready = sc::ReadyBy::FirstTick;
  d.policy.recolour = sc::Recolour::TextAndList;
  d.policy.record_text = sc::RecordText::Fixed;
  return d;
}

}  // namespace

const sc::ScreenDef& PersonnelDef() {
  static const sc::ScreenDef def = Build();
  return def;
}

}  // namespace qx::personnel
