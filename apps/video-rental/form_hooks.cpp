// The form's hooks: the slip file read and written by whole slips, the mode colours, messages
// and help; and the copies between a slip record and the screen.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>
#include <string>

#include "apps/common/entry_program.h"
#include "apps/common/found_list.h"
#include "apps/common/picklist.h"
#include "apps/common/slip_file.h"
#include "apps/common/slip_number.h"
#include "apps/video-rental/kobix.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/modes.h"
#include "runtime/runtime.h"

namespace qx::video_rental {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using qx::apps::SlipNumberText;
using qx::basic::Variant;
using rt::ItemValue;
using R = RentalSlipRecord;
using E = sc::FormEvent;

namespace {

constexpr fm::Color kBlack = 0, kRed = 255;

ItemValue True() { return Variant(true); }
ItemValue False() { return Variant(false); }
ItemValue Int(int n) { return Variant(static_cast<std::int16_t>(n)); }

}  // namespace

// ---- copies between the record and the screen
// ----------------------------------------------------

void Kobix::ToDB(int n) {
  sc::Screen& s = *screen;
  const auto put = [&](Field f, std::u16string_view item, int line = -1) {
    std::u16string text(static_cast<size_t>(f.width), u' ');
    if (line < 0)
      sc::GetText_(s, item, text);
    else
      sc::GetText_(s, item, line, text);
    slips.set_field(f.offset, f.width, text);
  };
  put(R::kSlipNumber, u"HD_ビデオ貸出コード");
  put(R::kCustomerCode, u"HD_顧客コード");
  std::u16string kind(8, u' ');
  sc::GetText_(s, u"HV_顧客種別", kind);
  slips.set_field(R::kCustomerKind.offset, R::kCustomerKind.width, kind.substr(0, 1));
  put(R::kRentalDate, u"HD_貸出日付");
  put(R::kLineNumber, u"BD_明細番号", n);
  put(R::kVideoCode, u"BD_ビデオコード", n);
  put(R::kPeriod, u"BD_予定期間", n);
  put(R::kDeposit, u"BD_予納金額", n);
  // A mark entered since the slip was loaded is stored as returned.
  if (!sc::Get_(s, u"BD_返却チェック", n).is_null()) sc::Set_(s, u"BD_返却チェック", n, u"P");
  put(R::kReturnMark, u"BD_返却チェック", n);
  put(R::kReturnDate, u"BD_返却日付", n);
  put(R::kSettlement, u"BD_精算金額", n);
  put(R::kDepositTotal, u"TL_予納金額合計");
  put(R::kSettlementTotal, u"TL_精算金額合計");
}

void Kobix::FromDB(int n) {
  sc::Screen& s = *screen;
  const auto text = [&](Field f) { return slips.field(f.offset, f.width); };
  // A number field that is damaged shows empty instead of reaching the arithmetic.
  const auto number = [&](Field f, std::u16string_view name) {
    return NumberField(slips, slips.position(), f, name) ? text(f) : std::u16string();
  };
  sc::Set_(s, u"HD_ビデオ貸出コード", number(R::kSlipNumber, u"伝票番号"));
  sc::Set_(s, u"HD_顧客コード", text(R::kCustomerCode));
  sc::Set_(s, u"HV_顧客種別", text(R::kCustomerKind));
  sc::Set_(s, u"HD_貸出日付", text(R::kRentalDate));
  sc::Set_(s, u"BD_明細番号", n, number(R::kLineNumber, u"明細番号"));
  sc::Set_(s, u"BD_ビデオコード", n, text(R::kVideoCode));
  sc::Set_(s, u"BD_予定期間", n, number(R::kPeriod, u"予定期間"));
  sc::Set_(s, u"BD_予納金額", n, number(R::kDeposit, u"予納金額"));
  sc::Set_(s, u"BD_返却チェック", n, text(R::kReturnMark));
  // A returned line can no longer be marked.
  if (!qx::text::Trim(text(R::kReturnMark)).empty())
    rt::QX_InOutMode2(s.pp, sc::ItemOf(s, u"BD_返却チェック", n), u"0101");
  sc::Set_(s, u"BD_返却日付", n, text(R::kReturnDate));
  sc::Set_(s, u"BD_精算金額", n, number(R::kSettlement, u"精算金額"));
  sc::Set_(s, u"TL_予納金額合計", number(R::kDepositTotal, u"予納金額合計"));
  sc::Set_(s, u"TL_精算金額合計", number(R::kSettlementTotal, u"精算金額合計"));
}

std::u16string Kobix::FieldsTooWide(int n) {
  struct Amount {
    std::u16string_view item;
    Field field;
    bool line;
  };
  static constexpr Amount kAmounts[] = {{u"BD_予定期間", R::kPeriod, true},
                                        {u"BD_予納金額", R::kDeposit, true},
                                        {u"BD_精算金額", R::kSettlement, true},
                                        {u"TL_予納金額合計", R::kDepositTotal, false},
                                        {u"TL_精算金額合計", R::kSettlementTotal, false}};
  for (const Amount& a : kAmounts) {
    const ItemValue v = sc::ItemOf(*screen, a.item, a.line ? n : -1).Value;
    if (v.is_null() || v.is_empty()) continue;
    if (qx::text::byte_width(qx::basic::CStr(v)) > a.field.width)
      return u"金額が大きすぎて記録できません。（" + std::u16string(a.item.substr(3)) + u"）";
  }
  return {};
}

// ---- the slip file ------------------------------------------------------------------------------

void Kobix::OpenSlipFile() {
  short_slips.clear();
  proposal = ItemValue();
  slip_check.reset();
  slip_check_timer_->Enabled(false);
  if (!qx::apps::OpenSlipFile(slips, PathOf(R::kFile), slip_file_problem)) return;
  slip_check = std::make_unique<SlipCheck>();
  // However long the check takes, the records it finds damaged in place make one box at its end
  // (a new open forgets what was held).
  slips.HoldDamageReports();
  using Part = SlipCheck::Part;
  const std::int32_t count = slips.count();
  // A shifted file is checked up to the shift, and takes no new slip.
  if (count <= kSlipsCheckedAtOnce || slips.shifted_from() > 0) {
    slip_check->parts = {Part{0, count, SlipCheck::kEnd}};
    CheckSlips(kSlipsCheckedAtOnce + 1);
  } else {
    // The last slips first, from the first record of a slip that starts among the last records
    // on: the number proposed follows them. The part before ends with the slip that record
    // closes.
    const std::string kept(slips.record());
    std::int32_t cursor = count - kLastSlipsCheckedAtOnce;
    slips.ScanRec(cursor);
    const std::string first_key(slips.record().substr(R::kSlipNumber.offset, R::kSlipNumber.width));
    while (cursor > 0 &&
           slips.record().substr(R::kSlipNumber.offset, R::kSlipNumber.width) == first_key)
      slips.ScanRec(cursor);
    slips.set_record(kept);
    const std::int32_t from = cursor > 0 ? cursor : count + 1;
    slip_check->parts = {Part{from - 1, SlipCheck::kEnd, SlipCheck::kEnd},
                         Part{0, from - 1, from <= count ? from : SlipCheck::kEnd}};
    CheckSlips(count - from + 2);
  }
  if (slip_check) slip_check_timer_->Enabled(true);
}

void Kobix::FinishSlipCheck() {
  if (slip_check) CheckSlips(INT32_MAX);
}

namespace {

// How many of the slips that do not add up the box names: the count says the rest.
constexpr size_t kShortSlipsNamed = 10;

}  // namespace

// Every line carries its slip's totals: lines that do not add up to them are what is left of a
// slip whose write was cut short, or of a damaged one. One box gives their count and the first
// of them, however many there are. Fields that are no numbers are left to be reported when shown.
void Kobix::CheckSlips(std::int32_t records) {
  if (!slip_check) {
    slip_check_timer_->Enabled(false);
    return;
  }
  SlipCheck& c = *slip_check;
  const auto number = [&](Field f) {
    const std::string_view bytes =
        slips.record().substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
    if (bytes.find_first_not_of(' ') == std::string_view::npos) return std::int64_t{0};
    const std::optional<std::int64_t> v = qx::apps::FieldNumber(bytes);
    if (!v) c.readable = false;
    return v.value_or(0);
  };
  const auto close_slip = [&](std::int32_t closed_by) {
    if (!c.slip.empty() && c.readable &&
        (c.deposit != c.deposit_total || c.settlement != c.settlement_total)) {
      static_assert(R::kSlipNumber.width == SlipCheck::kNumberWidth);
      SlipCheck::Short& s = c.found.emplace_back(SlipCheck::Short{c.first, closed_by, {}});
      c.slip.copy(s.number.data(), SlipCheck::kNumberWidth);
      // Known at once, so no number is proposed from it.
      if (const std::optional<std::int64_t> n = qx::apps::FieldNumber(c.slip))
        short_slips.insert(static_cast<std::int32_t>(*n));
    }
    c.slip.clear();
  };
  // The program's own reads go on from its record buffer as it was.
  const std::string kept(slips.record());
  bool shifted = false;
  while (!c.parts.empty() && !shifted && records > 0) {
    SlipCheck::Part& part = c.parts.front();
    bool part_done = false;
    for (; records > 0; --records) {
      slips.ScanRec(part.cursor);
      // Shifted records add up to nothing; the shift itself is reported.
      if (part.cursor > 0 && slips.shifted_from() > 0 && part.cursor >= slips.shifted_from()) {
        shifted = true;
        break;
      }
      if (part.cursor < 0 || part.cursor > part.last) {
        part_done = true;
        break;
      }
      // A number that is none is told in this pass's box, not again by the walk back to the
      // number proposed.
      NumberField(slips, part.cursor, R::kSlipNumber, u"伝票番号");
      const std::string key(slips.record().substr(R::kSlipNumber.offset, R::kSlipNumber.width));
      if (key != c.slip) {
        close_slip(part.cursor);
        c.slip = key;
        c.first = part.cursor;
        c.deposit = c.settlement = 0;
        c.readable = true;
      }
      c.deposit += number(R::kDeposit);
      c.settlement += number(R::kSettlement);
      c.deposit_total = number(R::kDepositTotal);
      c.settlement_total = number(R::kSettlementTotal);
    }
    if (part_done) {
      close_slip(part.closed_by);
      c.parts.erase(c.parts.begin());
    }
  }
  slips.set_record(kept);
  // The check stops where a shift starts: the slip it cuts lost its lines to the shift, not to
  // a write cut short, and the shift's own report says so.
  if (!shifted && !c.parts.empty()) return;
  slip_check_timer_->Enabled(false);
  const std::unique_ptr<SlipCheck> done = std::move(slip_check);
  std::vector<SlipCheck::Short> found;
  const std::int32_t shift = slips.shifted_from();
  for (SlipCheck::Short& f : done->found)
    if (shift == 0 || f.closed_by < shift) found.push_back(f);
  // The last slips were checked first.
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  if (shift > 0) {
    short_slips.clear();
    for (const SlipCheck::Short& f : found)
      if (const std::optional<std::int64_t> n = qx::apps::FieldNumber(f.number_bytes()))
        short_slips.insert(static_cast<std::int32_t>(*n));
  }
  FollowShortSlips(*this);
  // Records damaged in place, held since the check began, are told in one box.
  slips.TellHeldDamage();
  if (found.empty()) return;
  qx::apps::FoundList named(kShortSlipsNamed);
  for (const SlipCheck::Short& f : found)
    named.AddMade([&] { return SlipNumberText(qx::text::from_cp932(f.number_bytes())); });
  const std::u16string file = u"ファイル " + PathOf(R::kFile);
  const std::u16string why =
      u"、明細が伝票の合計と合いません。書き込みが途中で止まったか、明細が壊れています。";
  if (named.count() == 1) {
    Warn(file + u" の伝票 " + named.Names() + u" は" + why + u"この番号は新しい伝票に使いません。");
    return;
  }
  Warn(file + u" の " + qx::text::from_utf8(std::to_string(named.count())) + u" 件の伝票（" +
       named.Names() + u"）は" + why + u"これらの番号は新しい伝票に使いません。");
}

bool Kobix::SlipFileUsable() const {
  return qx::apps::SlipFileUsable(slips, slip_file_problem,
                                  [this](std::u16string_view text) { Warn(text); });
}

// ---- the hooks ----------------------------------------------------------------------------------

namespace {

qx::apps::SlipFile SlipFile(Kobix& k) {
  qx::apps::SlipFile file(
      k.slips, {R::kSlipNumber.offset, R::kSlipNumber.width}, k.current_slip, k.shown, k.screen->pp,
      [&k](int n) { k.FromDB(n); }, [&k](std::u16string_view text) { k.Warn(text); });
  file.note = &k.note;
  return file;
}

// The slip file with the slip the screen shows as the current one, a choice left pending
// dropped: the moves and writes go on from it.
qx::apps::SlipFile Shown(Kobix& k) {
  k.picked = 0;
  qx::apps::SlipFile file = SlipFile(k);
  file.BackToShown();
  return file;
}

// A move's answer: the lines loaded, or False when there was no slip there.
ItemValue Moved(Kobix& k, std::optional<int> (qx::apps::SlipFile::*move)()) {
  qx::apps::SlipFile file = Shown(k);
  const std::optional<int> lines = (file.*move)();
  if (!lines) return Variant(false);
  k.note.Moved(k.screen->pp);
  return Int(*lines);
}

// The slip a choice or a typed number found, when the screen loads what was chosen; or else the
// slip shown, loaded again.
ItemValue Current(Kobix& k, bool choice) {
  // A choice whose change of mode was declined is dropped by any later one.
  if (!choice) Shown(k);
  const std::int32_t picked = k.picked;
  k.picked = 0;
  if (k.current_slip.is_null() || !k.SlipFileUsable()) return Int(0);
  qx::apps::SlipFile file = SlipFile(k);
  std::optional<int> lines = picked != 0 ? file.LoadAt(picked) : file.Reload();
  if (!lines) lines = file.Gone(picked == 0);
  if (!lines) {
    k.screen->none_told = true;
    return Int(0);
  }
  k.note.Moved(k.screen->pp);
  return Int(*lines);
}

// An amount wider than its field would be stored cut: the slip is not written.
bool AmountsFit(Kobix& k) {
  for (int n = 0; n < k.screen->pp.UsedLines1; ++n) {
    if (const std::u16string m = k.FieldsTooWide(n); !m.empty()) {
      k.Warn(m);
      return false;
    }
  }
  return true;
}

ItemValue Append(Kobix& k) {
  sc::Screen& s = *k.screen;
  k.picked = 0;
  // No slip is issued before the totals check has said which numbers are taken.
  k.FinishSlipCheck();
  if (!k.SlipFileUsable()) return Int(0);
  if (!AmountsFit(k)) return Int(0);
  const ItemValue slip = sc::ItemOf(s, u"HD_ビデオ貸出コード").Value;
  // Cut to its field, the number would be another slip's.
  if (!qx::apps::SlipNumberLeft(slip) || !qx::apps::SlipNumberLeft(Proposal(k))) {
    k.Warn(qx::apps::NoSlipNumberLeftText());
    return Int(0);
  }
  // On a failure the slip stays on the screen to be written again.
  if (!SlipFile(k).Append(slip, [&k](int n) { k.ToDB(n); })) return Int(0);
  return True();
}

// The returns marked on the screen written into the slip shown: its own records, and only while
// they are as read.
ItemValue Update(Kobix& k) {
  sc::Screen& s = *k.screen;
  qx::apps::SlipFile file = Shown(k);
  if (!k.SlipFileUsable() || !AmountsFit(k)) return Int(0);
  const size_t stored = k.shown.size();
  // Lines beyond those on the screen are deleted; the unit keeps the first refusal of any line.
  if (!file.Rewrite([&k](int line) { k.ToDB(line); })) return Int(0);
  if (stored < static_cast<size_t>(std::max(s.pp.UsedLines1, 0)))
    fm::MsgBox(u"このファイルシステムでは、更新の中でレコードの追加ができません。", fm::vbOKOnly);
  rt::QX_ShowMsg(s.pp, u"伝票を更新しました。（伝票番号 " + SlipNumberText(k.current_slip) + u"）",
                 kBlack);
  return Int(5);
}

ItemValue Delete(Kobix& k) {
  sc::Screen& s = *k.screen;
  qx::apps::SlipFile file = Shown(k);
  if (!k.SlipFileUsable() || !file.Whole()) return Int(0);
  // A video still out is one whose stored record has no mark, whatever the screen shows.
  bool out = false;
  for (int n = 0; n < s.pp.UsedLines1; ++n) {
    const ItemValue mark = sc::Get_(s, u"BD_返却チェック", n);
    out = out || mark.is_null() || qx::basic::Format(mark) == u"X";
  }
  for (size_t i = 0; i < k.shown.size(); ++i)
    out = out || k.shown[i].bytes.substr(R::kReturnMark.offset, R::kReturnMark.width) == " ";
  if (out) {
    fm::MsgBox(u"未返却があるか、または今返却されたばかりなので、削除はできません。", fm::vbOKOnly);
    // The slip stays shown: moving on would drop the returns just marked.
    return Int(0);
  }
  return Int(file.Delete() ? 4 : 0);
}

std::u16string CheckText(int code) {
  switch (code) {
    case 1: return u"インプットの必要な欄が残っています。";
    case 100: return u"日付に誤りがあります。";
    case 101: return u"１９９４年以降の日付にしてください。";
    case 111: return u"返却日は貸出日より後にしてください。";
    case 200: return u"顧客コードに誤りがあります。";
    case 300: return u"ビデオコードに誤りがあります。";
    case 301: return u"この項目より先に、正しい顧客コードをインプットしてください。";
    case 302: return u"年齢制限のために貸出しできません。";
    case 400: return u"１以上の日数にしてください。";
    case 401: return u"２０以下の日数にしてください。";
    case 600: return u"伝票番号に誤りがあります。";
    case 601: return u"動作モードの変更がキャンセルされました。";
    case 602: return u"伝票ファイルが開かれていないため、伝票を扱えません。";
  }
  return u"登録されていないメッセージ " + qx::text::from_utf8(std::to_string(code)) + u"です。";
}

// The form and the customer's name share the mode's back colour.
void ModeColour(Kobix& k, fm::Color colour) {
  if (k.form.BackColor() != colour) k.form.BackColor(colour);
  fm::Control* name = k.form.control(u"HD_顧客氏名");
  if (name && name->BackColor() != colour) name->BackColor(colour);
}

}  // namespace

void AddFormHooks(Kobix& k) {
  sc::Hooks& h = k.hooks;
  h.on(E::BeginPrg, [&k](sc::FormCall&) {
    qx::apps::EndIfAnotherCopyRuns(k.instance_lock_, k.folder, "kobix",
                                   {{qx::text::to_host(k.PathOf(R::kFile))}});
    return ItemValue();
  });
  h.on(E::Open, [&k](sc::FormCall&) {
    k.OpenSlipFile();
    k.line_ends->Start();
    return ItemValue();
  });
  h.on(E::Close, [&k](sc::FormCall&) {
    k.slip_check.reset();
    k.slips.CloseFile();
    qx::apps::QuitHelp(k.form);
    return True();
  });
  h.on_command(u"WinHelp", [&k](sc::FormCall&) {
    qx::apps::ShowHelp(k.form, k.folder, 200);
    return ItemValue();
  });
  h.on(E::AppendC, [&k](sc::FormCall& c) {
    if (!qx::apps::AppendModeAllowed(
            k.slips, c.pp.OperationMode, [&k](std::u16string_view text) { k.Warn(text); },
            !c.screen.after_write))
      return False();
    k.picked = 0;
    // No new slip without a number for it. At the start the screen stays for stored slips to be
    // looked up; the slip number then holds the cursor.
    if (!qx::apps::SlipNumberLeft(Proposal(k))) {
      k.Warn(qx::apps::NoSlipNumberLeftText());
      if (c.pp.OperationMode != rt::kAppend) return False();
    }
    ModeColour(k, 0xC0C0C0);
    k.date_remembered = false;
    c.pp.GrowLines1 = true;
    return True();
  });
  h.on(E::UpdateC, [&k](sc::FormCall& c) {
    ModeColour(k, 0xE0FFFF);
    c.pp.GrowLines1 = false;
    return True();
  });
  h.on(E::Select, [&k](sc::FormCall& c) {
    Shown(k);
    // Without the slip file the list would be empty and the slip never found: say why instead.
    if (!k.SlipFileUsable()) return Int(0);
    k.SlipList().ShowModal();
    const ItemValue picked = c.pp.SlistResult;
    c.pp.SlistResult = ItemValue::null();
    if (picked.is_null() || picked.is_empty()) return Int(0);
    k.current_slip = picked;
    // The line chosen names its slip's first record.
    k.picked = k.SlipList().chosen_place();
    if (k.picked == 0) k.picked = -1;
    return Int(4);
  });
  h.on(E::First, [&k](sc::FormCall&) { return Moved(k, &qx::apps::SlipFile::First); });
  h.on(E::Last, [&k](sc::FormCall&) { return Moved(k, &qx::apps::SlipFile::Last); });
  h.on(E::Next, [&k](sc::FormCall&) { return Moved(k, &qx::apps::SlipFile::Next); });
  h.on(E::Prev, [&k](sc::FormCall&) { return Moved(k, &qx::apps::SlipFile::Prev); });
  // Restored, the screen shows its own slip again, not one chosen and declined meanwhile.
  h.on_command(u"Cancel", [&k](sc::FormCall&) {
    Shown(k);
    return True();
  });
  h.on(E::Current, [&k](sc::FormCall& c) { return Current(k, c.screen.loading_choice); });
  h.on(E::Append, [&k](sc::FormCall&) { return Append(k); });
  h.on(E::Update, [&k](sc::FormCall&) { return Update(k); });
  h.on(E::Delete, [&k](sc::FormCall&) { return Delete(k); });
  h.on(E::ErrorMsg, [](sc::FormCall& c) {
    fm::Beep();
    rt::QX_ShowMsg(c.pp, CheckText(sc::HookInt(c.code)), kRed);
    return ItemValue();
  });
  h.on(E::EachItem, [&k](sc::FormCall& c) {
    // Lines of a stored slip can be neither deleted nor inserted.
    if (c.pp.OperationMode != rt::kAppend) {
      for (auto name : {u"MN_DeleteDE", u"MN_InsertDe"})
        if (fm::Control* m = k.form.control(name)) m->Enabled(false);
    }
    return ItemValue();
  });
}

}  // namespace qx::video_rental
