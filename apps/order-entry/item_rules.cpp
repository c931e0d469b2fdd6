// The items' rules: the slip number proposed and checked with the mode changes it asks for, the
// order date, orderers and products looked up in their files, the unit price with its typed-over
// mark, the line amount and the slip total.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "apps/common/master_record.h"
#include "apps/common/picklist.h"
#include "apps/common/slip_file.h"
#include "apps/common/slip_number.h"
#include "apps/order-entry/mefra.h"
#include "platform/basic/date.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/runtime.h"

namespace qx::order_entry {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
namespace basic = qx::basic;
using basic::Variant;
using qx::apps::SlipKey;
using qx::apps::SlipNumberText;
using rt::ItemValue;
using I = sc::ItemEvent;

namespace {

ItemValue Code(int n) { return Variant(static_cast<std::int16_t>(n)); }
ItemValue Null() { return ItemValue::null(); }
ItemValue Bool(bool b) { return Variant(b); }
bool IsNull(const ItemValue& v) { return v.is_null() || v.is_empty(); }

constexpr fm::Color kBlue = 0xFF0000;
constexpr std::u16string_view kSlipNumberName = u"受注コード";
constexpr std::u16string_view kUnitPriceName = u"商品単価";

// The number a record field holds; none for a blank or damaged one.
template <class File>
std::optional<std::int64_t> NumberIn(const File& file, Field f) {
  return qx::apps::FieldNumber(
      file.record().substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width)));
}

// A text field of the master record whose code is given; Null without a code or a record.
ItemValue MasterText(qx::apps::MasterFile& file, const ItemValue& code, Field f) {
  return qx::apps::MasterText(file, code, f.offset, f.width);
}

// The product's unit price in yen; Null without a code, a record or a readable price.
ItemValue MasterPrice(Mefra& m, const ItemValue& code) {
  using P = ProductRecord;
  if (IsNull(code) || !qx::apps::HoldsMaster(m.products, code)) return Null();
  const std::optional<std::int64_t> v = NumberIn(m.products, P::kUnitPrice);
  if (!v) {
    m.products.report_damaged_field(m.products.position(), kUnitPriceName);
    return Null();
  }
  return Variant(basic::Currency::from_units(*v));
}

}  // namespace

// The number the next new slip gets: read once, from the last physical record of the slip file
// (deleted or not), then counted up by each append. A record whose number cannot be read is
// reported and passed over; the first slip of an empty file is number 1. Nothing is proposed while
// the slip file is not open, nor while it takes no new slip (shifted: the last record would give
// a number already used).
ItemValue Proposal(Mefra& m) {
  if (!m.slips.is_open() || !m.slips.takes_new_records()) return Null();
  if (m.next_number.is_empty()) {
    // The damaged numbers passed over are told in one box, however many.
    const qx::apps::DamageTold told(m.slips);
    std::int64_t last = 0;
    for (std::int32_t n = m.slips.count(); n >= 1; --n) {
      m.slips.ReadRec(n);
      if (const auto v = NumberIn(m.slips, OrderSlipRecord::kSlipNumber)) {
        last = *v;
        break;
      }
      m.slips.report_damaged_field(n, kSlipNumberName);
    }
    m.next_number = Variant(static_cast<double>(last + 1));
  }
  return m.next_number;
}

namespace {

// Whether a new slip gets a number: none once the numbers have run out, nor while the slip file
// takes no new slip.
bool NewSlipNumbered(Mefra& m) {
  const ItemValue next = Proposal(m);
  return !IsNull(next) && qx::apps::SlipNumberLeft(next);
}

// Asks for a mode change that the screen makes once the check is over: 0, or 601 when the clerk
// declined it.
ItemValue ModeChange(sc::ItemCall& c, int mode) {
  return Code(rt::QX_ChOprtLater(c.pp, mode) ? 0 : 601);
}

// The master file read by a code item: opened at the start (a missing file reads as empty) and
// closed at the end.
void OpenAndClose(Mefra& m, std::u16string_view item, qx::apps::MasterFile& file,
                  std::u16string_view name) {
  m.hooks.on(item, I::Open, [&m, &file, name](sc::ItemCall&) {
    file.OpenFile(m.PathOf(name));
    return Bool(true);
  });
  m.hooks.on(item, I::Close, [&file](sc::ItemCall&) {
    file.CloseFile();
    return Bool(true);
  });
}

void SlipNumberRules(Mefra& m) {
  sc::Hooks& h = m.hooks;
  const std::u16string item = u"HD_受注コード";
  h.on(item, I::InitVal, [&m](sc::ItemCall& c) -> ItemValue {
    switch (c.pp.OperationMode) {
      case rt::kAppend: {
        m.slip_skipped = false;
        const ItemValue next = Proposal(m);
        // A number that no longer fits is not proposed: no slip can be stored under it.
        if (IsNull(next) || !qx::apps::SlipNumberLeft(next)) return Null();
        return ItemValue(basic::Format(next));
      }
      case rt::kSelect: {
        const ItemValue last = basic::Sub(Proposal(m), Variant(std::int16_t{1}));
        return IsNull(last) ? last : ItemValue(basic::Format(last));
      }
      default: return IsNull(c.value) ? Null() : ItemValue(basic::Format(c.value));
    }
  });
  h.on(item, I::Skip, [&m](sc::ItemCall& c) {
    // Without a proposed number the cursor stays on the item, as it does on an empty one: a
    // number proposed only after the screen was cleared (a roll-back that waited for another
    // program) is not shown yet, and the check takes it.
    if (m.slip_skipped || !NewSlipNumbered(m) || IsNull(c.value)) return Bool(false);
    m.slip_skipped = true;
    c.pp.MoveDir = rt::kMoveForward;
    return Bool(true);
  });
  h.on(item, I::Check, [&m](sc::ItemCall& c) -> ItemValue {
    // A choice from the list is taken by this check only.
    const std::int32_t listed = std::exchange(m.listed, 0);
    const int mode = c.pp.OperationMode;
    // No new slip once the numbers have run out or the file takes none: only a stored one can be
    // looked up.
    const bool new_slip =
        IsNull(c.value) || basic::Format(SlipKey(c.value)) == basic::Format(Proposal(m));
    if (new_slip && mode == rt::kAppend && !NewSlipNumbered(m)) {
      c.value = Null();
      return Code(600);
    }
    if (IsNull(c.value)) {
      c.value = Proposal(m);
      return mode == rt::kAppend ? ItemValue() : ModeChange(c, rt::kAppend);
    }
    // "000042" is slip 42.
    c.value = SlipKey(c.value);
    if (basic::Format(c.value) == basic::Format(Proposal(m)))
      return mode == rt::kAppend ? Code(0) : ModeChange(c, rt::kAppend);
    if (mode != rt::kAppend && mode != rt::kSelect) return Code(0);
    // A slip file that could not be opened is named in a box, not taken for one without the slip.
    if (!m.SlipFileUsable()) return Code(600);
    const std::int32_t place = qx::apps::FindSlip(m.slips, basic::Format(c.value), listed);
    if (place == 0) return Code(600);
    const ItemValue before = m.current_slip;
    m.current_slip = ItemValue(FieldText(m.slips, OrderSlipRecord::kSlipNumber));
    m.picked = place;
    if (mode == rt::kSelect) return Code(0);
    if (rt::QX_ChOprtLater(c.pp, rt::kDisplay)) return Code(0);
    // Declined: nothing was chosen.
    m.current_slip = before;
    m.picked = 0;
    c.value = c.item.PrevValue;
    return Code(601);
  });
  h.on(item, I::Term, [&m](sc::ItemCall& c) -> ItemValue {
    if (c.pp.OperationMode == rt::kAppend) {
      rt::QX_ShowMsg(c.pp, u"伝票を発行しました。（伝票番号 " + SlipNumberText(c.value) + u"）",
                     kBlue);
      m.next_number = basic::Add(Proposal(m), Variant(std::int16_t{1}));
      // Told now, before a slip is typed that could not be stored.
      if (!qx::apps::SlipNumberLeft(m.next_number)) m.Warn(qx::apps::NoSlipNumberLeftText());
      return m.next_number;
    }
    // An updated slip keeps its number: a second update must not renumber it.
    if (c.pp.OperationMode == rt::kUpdate)
      rt::QX_ShowMsg(c.pp, u"伝票を更新しました。（伝票番号 " + SlipNumberText(c.value) + u"）",
                     kBlue);
    return c.value;
  });
  h.on(item, I::Slist, [&m](sc::ItemCall& c) {
    m.SlipList().ShowModal();
    // The line chosen names its slip's first record, not the first slip with its number.
    m.listed = IsNull(c.pp.SlistResult) ? 0 : m.SlipList().chosen_place();
    return c.pp.SlistResult;
  });
  // Back at the start screen the cursor passes over the proposal again.
  h.on_command(u"Cancel", [&m](sc::FormCall&) {
    m.slip_skipped = false;
    // Restored, the screen shows its own slip again, not one chosen or found and declined
    // meanwhile.
    TakeShown(m);
    return Bool(true);
  });
}

void OrderDateRules(Mefra& m) {
  sc::Hooks& h = m.hooks;
  const std::u16string item = u"HD_受注日付";
  h.on(item, I::InitVal, [&m](sc::ItemCall& c) -> ItemValue {
    if (m.date_remembered) return m.remembered_date;
    return ItemValue(basic::Format(Variant(basic::Today()), c.item.Format));
  });
  h.on(item, I::Skip, [](sc::ItemCall& c) {
    // Ready for the day: "令08-12-14" has it from character 7 on.
    if (c.own && c.own->kind() == fm::Kind::TextBox) static_cast<fm::TextBox*>(c.own)->SelStart(7);
    return Bool(false);
  });
  h.on(item, I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(0);
    // A day the conversion changed or refused shows in the last two characters.
    if (!basic::IsDate(c.value) || qx::text::Right(basic::Format(c.value, u"yyyy/mm/dd"), 2) !=
                                       qx::text::Right(basic::Format(c.value), 2))
      return Code(100);
    return Code(basic::CDate(c.value) < *basic::make_date(1994, 1, 1) ? 101 : 0);
  });
  h.on(item, I::Term, [&m](sc::ItemCall& c) -> ItemValue {
    if (basic::IsDate(c.value)) {
      m.remembered_date = c.value;
      m.date_remembered = true;
    }
    // The slip stays on the screen after an update the clerk does not follow with a new one.
    return c.value;
  });
}

void OrdererRules(Mefra& m) {
  sc::Hooks& h = m.hooks;
  using O = OrdererRecord;
  OpenAndClose(m, u"HD_発注元コード", m.orderers, O::kFile);
  h.on(u"HD_発注元コード", I::Slist, [&m](sc::ItemCall& c) {
    m.OrdererList().ShowModal();
    return c.pp.SlistResult;
  });
  h.on(u"HD_発注元コード", I::Check, [&m](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(200);
    return Code(m.orderers.FindKey(basic::Format(c.value)) == qx::apps::rfDone ? 0 : 200);
  });
  h.on(u"HD_発注元名称", I::Derived, [&m](sc::ItemCall& c) {
    return MasterText(m.orderers, c.get(u"HD_発注元コード"), O::kName);
  });
}

void ProductRules(Mefra& m) {
  sc::Hooks& h = m.hooks;
  using P = ProductRecord;
  h.on(u"BD_明細番号", I::InitVal,
       [](sc::ItemCall& c) { return ItemValue(Variant(static_cast<std::int32_t>(c.line + 1))); });
  OpenAndClose(m, u"BD_商品コード", m.products, P::kFile);
  h.on(u"BD_商品コード", I::Slist, [&m](sc::ItemCall& c) {
    m.ProductList().ShowModeless();
    return c.pp.SlistResult;
  });
  h.on(u"BD_商品コード", I::Check, [&m](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(300);
    if (m.products.FindKey(basic::Format(c.value)) != qx::apps::rfDone) return Code(300);
    // Another product brings its own price: the line's typed-over price goes.
    const ItemValue& before = c.item.PrevValue;
    if (!c.pp.Rechecking && (IsNull(before) || basic::Format(before) != basic::Format(c.value)))
      sc::Set_(c.screen, u"BV_手入力", c.line, u"", 6);
    return Code(0);
  });
  h.on(u"BD_商品名称", I::Derived,
       [&m](sc::ItemCall& c) { return MasterText(m.products, c.get(u"BD_商品コード"), P::kName); });
}

void AmountRules(Mefra& m) {
  sc::Hooks& h = m.hooks;
  h.on(u"BD_受注個数", I::Skip, [](sc::ItemCall& c) {
    if (!IsNull(c.value) || !IsNull(c.get(u"BD_商品コード"))) return Bool(false);
    if (c.pp.MoveDir == rt::kMoveLineUp) c.pp.MoveDir = rt::kMoveBackward;
    return Bool(true);
  });
  h.on(u"BD_受注個数", I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(0);
    const double q = basic::CDbl(c.value);
    return Code(q == 0 ? 400 : q >= 10000 ? 401 : 0);
  });
  h.on(u"BD_商品単価", I::Skip, [](sc::ItemCall& c) {
    if (IsNull(c.get(u"BD_商品コード"))) {
      if (c.pp.MoveDir == rt::kMoveLineUp) c.pp.MoveDir = rt::kMoveBackward;
      return Bool(true);
    }
    return Bool(IsNull(c.get(u"BD_受注個数")));
  });
  h.on(u"BD_商品単価", I::Derived, [&m](sc::ItemCall& c) -> ItemValue {
    const ItemValue code = c.get(u"BD_商品コード");
    if (IsNull(code)) return Null();
    if (IsNull(c.get(u"BV_手入力"))) return MasterPrice(m, code);
    return c.get(u"BD_商品単価");
  });
  h.on(u"BD_商品単価", I::Check, [&m](sc::ItemCall& c) {
    if (IsNull(c.value) || basic::CDbl(c.value) == 0) return Code(500);
    const ItemValue code = c.get(u"BD_商品コード");
    if (IsNull(code)) return Code(0);
    const ItemValue master = MasterPrice(m, code);
    if (!IsNull(master) && basic::CDbl(master) != basic::CDbl(c.value))
      sc::Set_(c.screen, u"BV_手入力", c.line, u"1", 6);
    return Code(0);
  });
  h.on(u"BD_受注金額", I::Skip, [](sc::ItemCall& c) {
    if (IsNull(c.get(u"BD_商品コード"))) return Bool(true);
    // Without a quantity the amount is typed by hand.
    return Bool(!IsNull(c.get(u"BD_受注個数")));
  });
  h.on(u"BD_受注金額", I::Derived, [](sc::ItemCall& c) -> ItemValue {
    const ItemValue code = c.get(u"BD_商品コード");
    if (IsNull(code)) return Null();
    const ItemValue quantity = c.get(u"BD_受注個数");
    if (IsNull(quantity)) {
      // A new product without a quantity clears the amount; otherwise a hand-typed one stays.
      const ItemValue before = c.previous(u"BD_商品コード");
      const bool new_product = !IsNull(before) && basic::Format(before) != basic::Format(code);
      return new_product ? Null() : c.get(u"BD_受注金額");
    }
    return basic::Mul(quantity, c.get(u"BD_商品単価"));
  });
  h.on(u"BD_受注金額", I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(400);
    const double amount = basic::CDbl(c.value);
    return Code(amount == 0 ? 400 : amount >= 1e10 ? 402 : 0);
  });
  h.on(u"TL_受注合計金額", I::Derived, [](sc::ItemCall& c) {
    ItemValue sum, all_null;
    rt::QX_SumInit(sum, all_null);
    for (int line = 0; line < c.pp.UsedLines1; ++line)
      rt::QX_SumAdd(sum, sc::Get_(c.screen, u"BD_受注金額", line), all_null);
    return rt::QX_SumValue(sum, all_null);
  });
}

}  // namespace

void AddItemRules(Mefra& m) {
  SlipNumberRules(m);
  OrderDateRules(m);
  OrdererRules(m);
  ProductRules(m);
  AmountRules(m);
}

}  // namespace qx::order_entry
