#include "apps/order-entry/screen_def.h"

#include "apps/order-entry/form.h"
#include "apps/order-entry/statements.h"

namespace qx::order_entry {

namespace sc = qx::screen;
using K = sc::DeriveStep::Kind;

namespace {

sc::DeriveStep D(const char16_t* item) { return {K::Derive, item}; }
sc::DeriveStep N(const char16_t* name) { return {K::Name, name}; }

sc::ScreenDef Build() {
  sc::ScreenDef d;
  d.title = u"受注管理";
  d.form_file = u"MEFRA.FRM";
  d.form_name = std::u16string(kFormName);
  d.screen_name = u"受注業務";
  d.LastLine1 = 24;
  d.LastRow1 = 7;
  d.statements = ItemStatements();
  d.FocusBackColor = 0xFFFF;
  d.RightCaretEnd = true;
  d.ScrollToUsed = false;
  d.timer_ms = 1;
  d.snap = sc::RowSnap{360, 345, 180};
  d.alt_key_buttons = {u"CM_AppendC",     u"CM_Cancel",  u"CM_ClearDe", u"CM_DeleteCm",
                       u"CM_DeleteDe",    u"CM_Execute", u"CM_First",   u"CM_Indicate",
                       u"CM_InsertDe",    u"CM_Last",    u"CM_NextCm",  u"CM_Prev",
                       u"CM_SelectCm",    u"CM_UndoDe",  u"CM_UpdateC", u"CS_商品コード",
                       u"CS_発注元コード"};
  // The list buttons send the cursor to these items, whose arrival then opens the list.
  d.slist_on_arrival = {u"HD_受注コード", u"HD_発注元コード", u"BD_商品コード"};

  d.head_after_init = {D(u"HD_発注元名称")};
  d.head_after_recheck = d.head_after_init;

  // The total always comes last, from the current line's amount; a new product re-prices the
  // line before it names it, and the amount learns the product's previous code.
  const sc::Sequence amount = {D(u"BD_受注金額"), N(u"bd_受注金額"), D(u"TL_受注合計金額")};
  d.line_derive = {D(u"BD_商品単価"), N(u"bd_商品単価"),     D(u"BD_受注金額"),
                   N(u"bd_受注金額"), D(u"TL_受注合計金額"), D(u"BD_商品名称")};
  d.items[u"HD_発注元コード"].changed = {D(u"HD_発注元名称")};
  d.items[u"BD_商品コード"].changed = {D(u"BD_商品単価"), D(u"BD_商品名称"), N(u"bd_商品単価"),
                                       D(u"BD_受注金額"), N(u"bd_受注金額"), D(u"TL_受注合計金額")};
  d.items[u"BD_受注個数"].changed = amount;
  d.items[u"BD_商品単価"].changed = amount;
  d.items[u"BD_受注金額"].changed = {D(u"TL_受注合計金額")};

  // Record fields narrower than the items' display lengths, and the remark's, which has none.
  for (const auto& [item, width] : {std::pair{u"BD_受注個数", 4},
                                    {u"BD_商品単価", 6},
                                    {u"BD_受注金額", 10},
                                    {u"TL_注釈", 50},
                                    {u"TL_受注合計金額", 12}})
    d.items[item].record_width = width;

  d.policy.start = sc::StartCommand::Append;
  d.policy.ready = sc::ReadyBy::FirstTick;
  d.policy.clear_lines = sc::ClearLines::UsedPlusOne;
  d.policy.recolour = sc::Recolour::Always;
  d.policy.code2_display = true;
  d.policy.colour_focused_item = true;
  d.policy.head_first = true;
  d.policy.record_text = sc::RecordText::Fixed;
  return d;
}

}  // namespace

const sc::ScreenDef& OrderEntryDef() {
  static const sc::ScreenDef def = Build();
  return def;
}

}  // namespace qx::order_entry
