// The items' rules: the slip number proposed and checked, customers and videos looked up in
// their files, fees, deposit, returns and settlement.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "apps/common/master_record.h"
#include "apps/common/picklist.h"
#include "apps/common/slip_file.h"
#include "apps/common/slip_number.h"
#include "apps/video-rental/kobix.h"
#include "platform/basic/date.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/runtime.h"

namespace qx::video_rental {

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
bool IsNull(const ItemValue& v) { return v.is_null() || v.is_empty(); }

// A field of the customer (video) whose code is given; Null without a code or a record.
ItemValue MasterField(qx::apps::MasterFile& file, const ItemValue& code, Field f) {
  return qx::apps::MasterText(file, code, f.offset, f.width);
}

// A number field of the customer (video) whose code is given; Null without a code or a record,
// or when the field is damaged.
ItemValue MasterNumber(qx::apps::MasterFile& file, const ItemValue& code, Field f,
                       std::u16string_view name) {
  if (IsNull(code) || !qx::apps::HoldsMaster(file, code)) return Null();
  // The buffer may come from a pass over the file: a damaged field is named by its own record.
  if (!qx::apps::FieldNumber(file.record().substr(f.offset, f.width)))
    file.FindKey(qx::text::RTrim(basic::Format(code)));
  const std::optional<std::int32_t> v = NumberField(file, file.position(), f, name);
  return v ? ItemValue(Variant(*v)) : Null();
}

// The sum of a column over the lines in use; Null when every value is Null.
ItemValue ColumnSum(sc::ItemCall& c, std::u16string_view item) {
  ItemValue sum, all_null;
  rt::QX_SumInit(sum, all_null);
  for (int line = 0; line < c.pp.UsedLines1; ++line)
    rt::QX_SumAdd(sum, sc::Get_(c.screen, item, line), all_null);
  return rt::QX_SumValue(sum, all_null);
}

void CaretAtMonth(fm::Control* c) {
  if (c && c->kind() == fm::Kind::TextBox) static_cast<fm::TextBox*>(c)->SelStart(5);
}

constexpr std::u16string_view kSlipNumberName = u"伝票番号";

// The first number from `n` on that no slip cut short holds: a new slip under such a number
// would be found as that one.
std::int32_t FreeNumber(const Kobix& k, std::int32_t n) {
  while (k.short_slips.count(n)) ++n;
  return n;
}

}  // namespace

// The proposed number, read from the last record of the slip file (deleted or not) once.
// Nothing is proposed while the slip file is not open, nor while it takes no new slip (shifted:
// the last record would give a number already used).
ItemValue Proposal(Kobix& k) {
  if (!k.slips.is_open() || !k.slips.takes_new_records()) return Null();
  if (k.proposal.is_empty()) {
    // A damaged number and a slip cut short are skipped: the last whole slip follows on. The
    // damaged ones are told in one box, however many.
    const qx::apps::DamageTold told(k.slips);
    std::int32_t last = 0;
    for (std::int32_t n = k.slips.count(); n >= 1; --n) {
      k.slips.ReadRec(n);
      const auto v = NumberField(k.slips, n, RentalSlipRecord::kSlipNumber, kSlipNumberName);
      if (v && !k.short_slips.count(*v)) {
        last = *v;
        break;
      }
    }
    k.proposal = Variant(FreeNumber(k, last + 1));
  }
  return k.proposal;
}

void FollowShortSlips(Kobix& k) {
  if (k.proposal.is_empty() || IsNull(k.proposal) ||
      !k.short_slips.count(static_cast<std::int32_t>(basic::CLng(k.proposal))))
    return;
  const ItemValue was = k.proposal;
  k.proposal = ItemValue();
  const ItemValue next = Proposal(k);
  sc::Screen& s = *k.screen;
  const ItemValue shown = sc::ItemOf(s, u"HD_ビデオ貸出コード").Value;
  if (s.pp.OperationMode == rt::kAppend && !IsNull(shown) &&
      basic::Format(shown) == basic::Format(was))
    sc::Set_(s, u"HD_ビデオ貸出コード", qx::apps::SlipNumberLeft(next) ? basic::Format(next) : u"");
}

namespace {

// Whether a new slip gets a number: none once the numbers have run out, nor while the slip file
// is not open or takes no new slip.
bool NewSlipNumbered(Kobix& k) {
  const ItemValue next = Proposal(k);
  return !IsNull(next) && qx::apps::SlipNumberLeft(next);
}

// The master file read by a code item: opened at the start (a missing file reads as empty) and
// closed at the end.
void OpenAndClose(Kobix& k, std::u16string_view item, qx::apps::MasterFile& file,
                  std::u16string_view name) {
  k.hooks.on(item, I::Open, [&k, &file, name](sc::ItemCall&) {
    file.OpenFile(k.PathOf(name));
    return ItemValue();
  });
  k.hooks.on(item, I::Close, [&file](sc::ItemCall&) {
    file.CloseFile();
    return ItemValue(Variant(true));
  });
}

void SlipNumberRules(Kobix& k) {
  sc::Hooks& h = k.hooks;
  const std::u16string item = u"HD_ビデオ貸出コード";
  h.on(item, I::InitVal, [&k](sc::ItemCall& c) -> ItemValue {
    if (c.pp.OperationMode != rt::kAppend) return c.value;
    k.slip_skipped = false;
    // A number that no longer fits is not proposed: no slip can be stored under it.
    const ItemValue next = Proposal(k);
    return qx::apps::SlipNumberLeft(next) ? next : Null();
  });
  h.on(item, I::Skip, [&k](sc::ItemCall& c) {
    // Without a proposed number the cursor stays on the item, as it does on an empty one: a
    // number proposed only after the screen was cleared (a roll-back that waited for another
    // program) is not shown yet, and the check takes it.
    if (k.slip_skipped || !NewSlipNumbered(k) || IsNull(c.value)) return ItemValue(Variant(false));
    k.slip_skipped = true;
    return ItemValue(Variant(true));
  });
  h.on(item, I::Check, [&k](sc::ItemCall& c) {
    // A choice from the list is taken by this check only.
    const std::int32_t listed = std::exchange(k.listed, 0);
    // The open's box was shown at the start; the message line says why at every Enter.
    if (!k.slips.is_open()) return Code(602);
    if (IsNull(c.value)) return Code(600);
    c.value = SlipKey(c.value);
    if (basic::Format(c.value) == basic::Format(Proposal(k))) {
      // No new slip once the numbers have run out: only a stored one can be looked up.
      if (!qx::apps::SlipNumberLeft(Proposal(k))) {
        c.value = Null();
        return Code(600);
      }
      if (c.pp.OperationMode != rt::kAppend) rt::QX_ChOprtLater(c.pp, rt::kAppend);
      return Code(0);
    }
    if (c.pp.OperationMode != rt::kAppend) return Code(0);
    const std::int32_t place = qx::apps::FindSlip(k.slips, basic::Format(c.value), listed);
    if (place == 0) return Code(600);
    const ItemValue before = k.current_slip;
    k.current_slip = c.value;
    k.picked = place;
    if (rt::QX_ChOprtLater(c.pp, rt::kUpdate)) return Code(0);
    // Declined: nothing was chosen.
    k.current_slip = before;
    k.picked = 0;
    c.value = c.item.PrevValue;
    return Code(601);
  });
  h.on(item, I::Term, [&k](sc::ItemCall& c) -> ItemValue {
    // An update rewrites a slip that has its number already.
    if (c.pp.OperationMode != rt::kAppend) return c.value;
    rt::QX_ShowMsg(c.pp, u"伝票を発行しました．（伝票番号 " + SlipNumberText(c.value) + u"）", 0);
    k.proposal = Variant(FreeNumber(k, static_cast<std::int32_t>(basic::CLng(Proposal(k)) + 1)));
    // Told now, before a slip is typed that could not be stored.
    if (!qx::apps::SlipNumberLeft(k.proposal)) k.Warn(qx::apps::NoSlipNumberLeftText());
    return k.proposal;
  });
  h.on(item, I::Slist, [&k](sc::ItemCall& c) {
    k.SlipList().ShowModal();
    // The line chosen names its slip's first record, not the first slip with its number.
    k.listed = IsNull(c.pp.SlistResult) ? 0 : k.SlipList().chosen_place();
    return c.pp.SlistResult;
  });
}

void CustomerRules(Kobix& k) {
  sc::Hooks& h = k.hooks;
  using C = RenterRecord;
  OpenAndClose(k, u"HD_顧客コード", k.customers, C::kFile);
  h.on(u"HD_顧客コード", I::Check, [&k](sc::ItemCall& c) {
    return Code(!IsNull(c.value) && k.customers.FindKey(basic::Format(c.value)) == qx::apps::rfDone
                    ? 0
                    : 200);
  });
  h.on(u"HD_顧客コード", I::Slist, [&k](sc::ItemCall& c) {
    k.CustomerList().ShowModal();
    return c.pp.SlistResult;
  });
  h.on(u"HD_顧客氏名", I::Derived, [&k](sc::ItemCall& c) {
    return MasterField(k.customers, c.get(u"HD_顧客コード"), C::kName);
  });
  h.on(u"HV_顧客年齢", I::Derived, [&k](sc::ItemCall& c) {
    return MasterField(k.customers, c.get(u"HD_顧客コード"), C::kAge);
  });
  h.on(u"HV_顧客種別", I::Derived, [&k](sc::ItemCall& c) {
    return MasterField(k.customers, c.get(u"HD_顧客コード"), C::kKind);
  });
}

void RentalDateRules(Kobix& k) {
  sc::Hooks& h = k.hooks;
  h.on(u"HD_貸出日付", I::InitVal, [&k](sc::ItemCall&) -> ItemValue {
    if (k.date_remembered) return k.remembered_date;
    return Variant(basic::Today());
  });
  h.on(u"HD_貸出日付", I::Skip, [](sc::ItemCall& c) {
    CaretAtMonth(c.own);
    return ItemValue(Variant(false));
  });
  h.on(u"HD_貸出日付", I::Check, [](sc::ItemCall& c) {
    const std::u16string date =
        basic::IsDate(c.value) ? basic::Format(c.value, u"yyyy/mm/dd") : u"";
    const std::u16string typed = basic::Format(c.value);
    // A day the conversion changed or refused shows in the last two characters.
    if (qx::text::Right(date, 2) != qx::text::Right(typed, 2)) return Code(100);
    const auto earliest = basic::make_date(1994, 1, 1);
    return Code(basic::CDate(c.value) < *earliest ? 101 : 0);
  });
  h.on(u"HD_貸出日付", I::Term, [&k](sc::ItemCall& c) -> ItemValue {
    if (basic::IsDate(c.value)) {
      k.remembered_date = c.value;
      k.date_remembered = true;
    }
    return c.value;
  });
}

constexpr std::u16string_view kFee1Name = u"貸出料1", kFee2Name = u"貸出料2";

void VideoRules(Kobix& k) {
  sc::Hooks& h = k.hooks;
  using V = VideoRecord;
  h.on(u"BD_明細番号", I::InitVal,
       [](sc::ItemCall& c) { return ItemValue(Variant(static_cast<std::int32_t>(c.line + 1))); });
  OpenAndClose(k, u"BD_ビデオコード", k.videos, V::kFile);
  h.on(u"BD_ビデオコード", I::Check, [&k](sc::ItemCall& c) {
    const ItemValue age = c.get(u"HV_顧客年齢");
    if (IsNull(age)) return Code(301);
    if (IsNull(c.value)) return Code(300);
    if (k.videos.FindKey(basic::Format(c.value)) != qx::apps::rfDone) return Code(300);
    // A video whose fees cannot be read is not rented: no deposit could be worked out.
    for (auto [f, name] : {std::pair{V::kFee1, kFee1Name}, std::pair{V::kFee2, kFee2Name}})
      if (!NumberField(k.videos, k.videos.position(), f, name)) return Code(300);
    if (k.videos.field(V::kRestriction.offset, 1) != u"A") return Code(0);
    // An age that cannot be read cannot show the customer old enough.
    const ItemValue years =
        MasterNumber(k.customers, c.get(u"HD_顧客コード"), RenterRecord::kAge, u"年齢");
    return Code(IsNull(years) || basic::CLng(years) < 18 ? 302 : 0);
  });
  h.on(u"BD_ビデオコード", I::Slist, [&k](sc::ItemCall& c) {
    k.VideoList().ShowModeless();
    return c.pp.SlistResult;
  });
  h.on(u"BD_ビデオ名称", I::Derived, [&k](sc::ItemCall& c) {
    return MasterField(k.videos, c.get(u"BD_ビデオコード"), V::kTitle);
  });
  h.on(u"BD_ビデオ貸出料2", I::Derived, [&k](sc::ItemCall& c) {
    return MasterNumber(k.videos, c.get(u"BD_ビデオコード"), V::kFee2, kFee2Name);
  });
  h.on(u"BD_ビデオ貸出料1", I::Derived, [&k](sc::ItemCall& c) -> ItemValue {
    const ItemValue fee = MasterNumber(k.videos, c.get(u"BD_ビデオコード"), V::kFee1, kFee1Name);
    if (IsNull(fee)) return fee;
    const std::u16string kind = qx::text::Left(basic::Format(c.get(u"HV_顧客種別")), 1);
    const int off = kind == u"S" ? 200 : kind == u"T" ? 100 : 0;
    return Variant(static_cast<std::int32_t>(basic::CLng(fee) - off));
  });
  for (auto fee : {u"BD_ビデオ貸出料1", u"BD_ビデオ貸出料2"})
    h.on(fee, I::Check, [](sc::ItemCall&) { return Code(0); });
}

void PeriodRules(Kobix& k) {
  sc::Hooks& h = k.hooks;
  h.on(u"BD_予定期間", I::Derived, [](sc::ItemCall& c) -> ItemValue {
    if (IsNull(c.get(u"BD_ビデオコード"))) return Null();
    const ItemValue period = c.get(u"BD_予定期間");
    if (c.pp.OperationMode == rt::kAppend && IsNull(period)) return Variant(std::int32_t{3});
    return period;
  });
  h.on(u"BD_予定期間", I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(0);
    const double days = basic::CDbl(c.value);
    return Code(days == 0 ? 400 : days >= 21 ? 401 : 0);
  });
  h.on(u"BD_予納金額", I::Derived, [](sc::ItemCall& c) {
    // fee 1 + (period - 1) x fee 2; Null when any is Null.
    return basic::Add(c.get(u"BD_ビデオ貸出料1"),
                      basic::Mul(basic::Sub(c.get(u"BD_予定期間"), Variant(std::int16_t{1})),
                                 c.get(u"BD_ビデオ貸出料2")));
  });
  (void)k;
}

void ReturnRules(Kobix& k) {
  sc::Hooks& h = k.hooks;
  h.on(u"BD_返却チェック", I::Skip, [](sc::ItemCall& c) {
    if (basic::Format(c.value) != u"P") return ItemValue(Variant(false));
    rt::QX_InOutMode2(c.pp, c.item, u"0101");
    return ItemValue(Variant(true));
  });
  h.on(u"BD_返却チェック", I::Check, [](sc::ItemCall& c) {
    if (IsNull(c.get(u"BD_ビデオコード")))
      c.value = Null();
    else if (!IsNull(c.value) && basic::Format(c.value) != u"P")
      c.value = ItemValue(u"X");
    return Code(0);
  });
  h.on(u"BD_返却日付", I::Skip, [](sc::ItemCall& c) {
    CaretAtMonth(c.control(u"BD_返却日付"));
    return ItemValue(Variant(false));
  });
  h.on(u"BD_返却日付", I::Derived, [](sc::ItemCall& c) -> ItemValue {
    if (IsNull(c.get(u"BD_ビデオコード"))) return Null();
    const ItemValue mark = c.get(u"BD_返却チェック");
    if (IsNull(mark)) {
      const ItemValue rented = c.get(u"HD_貸出日付"), period = c.get(u"BD_予定期間");
      if (!basic::IsDate(rented) || IsNull(period)) return Null();
      const auto due = basic::add_days(basic::CDate(rented), basic::CLng(period));
      return due ? ItemValue(Variant(*due)) : Null();
    }
    if (basic::Format(mark) != u"P") return Variant(basic::Today());
    return c.get(u"BD_返却日付");
  });
  h.on(u"BD_精算金額", I::Derived, [](sc::ItemCall& c) -> ItemValue {
    const ItemValue mark = c.get(u"BD_返却チェック");
    if (IsNull(mark)) return Null();
    // A line returned before keeps the settlement stored with it.
    if (basic::Format(mark) == u"P") return c.get(u"BD_精算金額");
    const ItemValue rented = c.get(u"HD_貸出日付");
    if (!basic::IsDate(rented)) return Null();
    const double days = std::max(1.0, std::floor(basic::to_serial(basic::Today())) -
                                          std::floor(basic::to_serial(basic::CDate(rented))));
    const Variant extra(static_cast<std::int32_t>(days - 1));
    return basic::Sub(
        basic::Add(c.get(u"BD_ビデオ貸出料1"), basic::Mul(extra, c.get(u"BD_ビデオ貸出料2"))),
        c.get(u"BD_予納金額"));
  });
  h.on(u"TL_予納金額合計", I::Derived,
       [](sc::ItemCall& c) { return ColumnSum(c, u"BD_予納金額"); });
  h.on(u"TL_精算金額合計", I::Derived,
       [](sc::ItemCall& c) { return ColumnSum(c, u"BD_精算金額"); });
  (void)k;
}

}  // namespace

void AddItemRules(Kobix& k) {
  SlipNumberRules(k);
  CustomerRules(k);
  RentalDateRules(k);
  VideoRules(k);
  PeriodRules(k);
  ReturnRules(k);
}

}  // namespace qx::video_rental
