#include "tools/item-dictionary/screen_def.h"

#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/statements.h"

namespace qx::item_dictionary {

namespace sc = qx::screen;

namespace {

sc::ScreenDef Build() {
  sc::ScreenDef d;
  d.title = std::u16string(kTitle);
  d.form_file = u"HOVAK.FRM";
  d.form_name = u"FR_HOVAK";
  d.screen_name = u"HOVAK";
  d.statements = ItemStatements();
  d.FocusBackColor = 0xFFFFFF;
  // The caret option concerns right-aligned items only; every item here is left-aligned.
  d.RightCaretEnd = true;
  d.ScrollToUsed = false;
  d.timer_ms = 1;
  // Every command is a menu entry with its shortcut: no Alt keys, no function-key buttons.

  // The first tick's select command shows the first line's entry in update mode.
  d.policy.start = sc::StartCommand::Select;
  d.policy.ready = sc::ReadyBy::FirstTick;
  d.policy.recolour = sc::Recolour::TextAndList;
  d.policy.record_text = sc::RecordText::Whole;
  return d;
}

}  // namespace

const sc::ScreenDef& DictionaryDef() {
  static const sc::ScreenDef def = Build();
  return def;
}

}  // namespace qx::item_dictionary
