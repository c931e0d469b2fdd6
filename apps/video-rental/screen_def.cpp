/*
 * Assembles the definition that the rental-slip screen runs on and hands out one shared constant
 * copy of it. Build sets the constants, takes the item texts from ItemStatements, then attaches to
 * the items the steps that follow a change. Those step lists are put together from shorter ones,
 * so an edit to a shared list such as settle reaches all the items built on it.
 */
#include "apps/video-rental/screen_def.h"

#include "apps/video-rental/form.h"
#include "apps/video-rental/statements.h"

namespace qx::video_rental {

namespace sc = qx::screen;
using K = sc::DeriveStep::Kind;

namespace {

sc::DeriveStep D(const char16_t* item) { return {K::Derive, item}; }
sc::DeriveStep N(const char16_t* name) { return {K::Name, name}; }
sc::DeriveStep EachItem() { return {K::EachItem, u"", {-1, -1, -1}}; }

sc::Sequence Concat(std::initializer_list<sc::Sequence> parts) {
  sc::Sequence all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

sc::ScreenDef Build() {
  sc::ScreenDef d;
  d.title = u"レンタルビデオ";
  d.form_file = u"KOBIX.FRM";
  d.form_name = std::u16string(kFormName);
  d.screen_name = u"ビデオ貸出業務";
  d.LastLine1 = 24;
  d.LastRow1 = 9;
  d.statements = ItemStatements();
  d.FocusBackColor = 0xFFFFFF;
  d.RightCaretEnd = true;
  d.ScrollToUsed = true;
  d.timer_ms = 1;
  d.snap = sc::RowSnap{360, 345, 180};
  d.alt_key_buttons = {u"CM_Cancel", u"CM_Execute"};

  const sc::Sequence customer = {D(u"HD_顧客氏名"), D(u"HV_顧客年齢"), D(u"HV_顧客種別")};
  d.head_after_init = Concat({{EachItem()}, customer});
  d.head_after_recheck = d.head_after_init;

  // From the settlement on, every change of a line ends the same way.
  const sc::Sequence settle = {D(u"BD_精算金額"), D(u"TL_予納金額合計"), N(u"bd_精算金額"),
                               D(u"TL_精算金額合計")};
  // Six steps: the deposit and its name step, then the four of settle. The deposit comes first
  // because the amounts after it build on it.
  const sc::Sequence from_deposit = Concat({{D(u"BD_予納金額"), N(u"bd_予納金額")}, settle});
  const sc::Sequence whole_line = Concat(
      {{D(u"BD_ビデオ名称"), D(u"BD_ビデオ貸出料1"), D(u"BD_ビデオ貸出料2"), D(u"BD_予定期間"),
        N(u"bd_予定期間"), D(u"BD_返却日付"), D(u"BD_予納金額"), N(u"bd_予納金額")},
       settle});
  d.line_derive = whole_line;

  // The fees and the age check depend on the customer (video AC-00001 costs kind A 400 and kind S
  // 200), so lines already typed are recalculated too.
  d.items[u"HD_顧客コード"].changed = customer;
  d.items[u"HD_顧客コード"].recalc_lines = true;
  d.items[u"HD_貸出日付"].changed = {EachItem()};
  d.items[u"HD_貸出日付"].recalc_lines = true;
  d.items[u"BD_ビデオコード"].changed = whole_line;
  d.items[u"BD_ビデオ貸出料1"].changed = from_deposit;
  d.items[u"BD_ビデオ貸出料2"].changed = from_deposit;
  d.items[u"BD_予定期間"].changed =
      Concat({{D(u"BD_予納金額"), D(u"BD_返却日付"), N(u"bd_予納金額")}, settle});
  d.items[u"BD_予納金額"].changed = settle;
  // Marking a return leaves the deposit and its total alone, so this list has its own four steps
  // instead of settle.
  d.items[u"BD_返却チェック"].changed = {D(u"BD_精算金額"), D(u"BD_返却日付"), N(u"bd_精算金額"),
                                         D(u"TL_精算金額合計")};
  d.items[u"BD_精算金額"].changed = {D(u"TL_精算金額合計")};

  // Record fields narrower or wider than the items' display lengths.
  for (const auto& [item, width] : {std::pair{u"BD_ビデオ貸出料1", 3},
                                    {u"BD_ビデオ貸出料2", 3},
                                    {u"BD_予納金額", 5},
                                    {u"BD_精算金額", 6},
                                    {u"TL_予納金額合計", 6},
                                    {u"TL_精算金額合計", 6},
                                    {u"BD_返却日付", 10}})
    d.items[item].record_width = width;

  d.policy.start = sc::StartCommand::Append;
  d.policy.ready = sc::ReadyBy::FirstTick;
  d.policy.clear_lines = sc::ClearLines::UsedPlusOne;
  d.policy.recolour = sc::Recolour::TextAndList;
  d.policy.head_first = true;
  d.policy.record_text = sc::RecordText::Fixed;
  return d;
}

}  // namespace

const sc::ScreenDef& VideoRentalDef() {
  // Build runs on the first call; later calls return the same object, which lives until the
  // program ends.
  static const sc::ScreenDef def = Build();
  return def;
}

}  // namespace qx::video_rental
