// The form's hooks: the change file browsed, appended, updated and deleted, the messages of the
// check codes, the relation of qualification, grade and post, help; and the copies between a
// change record and the screen.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "apps/common/entry_program.h"
#include "apps/personnel/dervalt.h"
#include "platform/basic/date.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::personnel {

namespace fm = qx::forms;
namespace sc = qx::screen;
using qx::basic::Variant;
using qx::runtime::ItemValue;
using R = PersonnelRecord;
using E = sc::FormEvent;

namespace {

constexpr fm::Color kRed = 255;

ItemValue True() { return Variant(true); }
ItemValue False() { return Variant(false); }
ItemValue Int(int n) { return Variant(static_cast<std::int16_t>(n)); }

struct Copied {
  std::u16string_view item;
  Field field;
};

// The 26 items a write takes from the screen, in record order.
constexpr Copied kWritten[] = {
    {u"HD_Oprname", R::kOprname},   {u"HD_Syokuban", R::kSyokuban}, {u"HD_Simei", R::kSimei},
    {u"HD_ButencA", R::kButencA},   {u"HD_ButennA", R::kButennA},   {u"HD_SikakucA", R::kSikakucA},
    {u"HD_SikakunA", R::kSikakunA}, {u"HD_SyokucA", R::kSyokucA},   {u"HD_SyokunA", R::kSyokunA},
    {u"HD_YakucA", R::kYakucA},     {u"HD_YakunA", R::kYakunA},     {u"HD_IdoucB", R::kIdoucB},
    {u"HD_IdounB", R::kIdounB},     {u"HD_ButencB", R::kButencB},   {u"HD_ButennB", R::kButennB},
    {u"HD_SikakucB", R::kSikakucB}, {u"HD_SikakunB", R::kSikakunB}, {u"HD_SyokucB", R::kSyokucB},
    {u"HD_SyokunB", R::kSyokunB},   {u"HD_YakucB", R::kYakucB},     {u"HD_YakunB", R::kYakunB},
    {u"HD_Syokunou", R::kSyokunou}, {u"HD_Honnin", R::kHonnin},     {u"HD_Yakufu", R::kYakufu},
    {u"HD_MongonA", R::kMongonA},   {u"HD_MongonB", R::kMongonB}};

constexpr Copied kDates[] = {{u"HD_Sysday", R::kSysday}, {u"HD_Idouday", R::kIdouday}};

struct Amount {
  std::u16string_view item;
  std::u16string_view name;  // as the clerk knows the amount, for a report
};
constexpr Amount kAmounts[] = {
    {u"HD_Syokunou", u"職能給"}, {u"HD_Honnin", u"本人給"}, {u"HD_Yakufu", u"役職手当"}};

std::u16string_view AmountName(std::u16string_view item) {
  for (const Amount& a : kAmounts)
    if (a.item == item) return a.name;
  return item;
}

std::string_view FieldBytes(const Dervalt& d, Field f) {
  return d.changes.record().substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
}

bool Blank(std::u16string_view text) { return qx::text::Trim(text).empty(); }

std::u16string TodayText() { return qx::basic::Format(Variant(qx::basic::Today()), u"yyyy/mm/dd"); }

// Puts the screen's date into the record's date field.
void WriteDate(Dervalt& d, const Copied& date) {
  std::u16string text(static_cast<size_t>(date.field.width), u' ');
  sc::GetText_(*d.screen, date.item, text);
  // A date the screen does not hold is never stored blank: a blank required date refuses every
  // later update of the record.
  if (Blank(text)) text = TodayText();
  d.changes.set_field(date.field.offset, date.field.width, text);
}

// The staff number of the record in the buffer, as stored: every digit, a leading zero too, so
// the box names the very record.
std::u16string StaffNumber(const Dervalt& d) {
  return qx::text::RTrim(FieldText(d.changes, R::kSyokuban));
}

// `reasons`: what the file told while the write went on (a shift it met), in the same box.
void ResultBox(const Dervalt& d, std::u16string_view done, const std::u16string& reasons = {}) {
  fm::MsgBox(u"伝票を" + std::u16string(done) + u"しました。（伝票番号 " + StaffNumber(d) + u"）" +
                 reasons,
             fm::vbOKOnly);
}

// The staff number of a record's bytes, as the boxes name it.
std::u16string StaffNumberOf(std::string_view bytes) {
  return qx::text::RTrim(qx::text::from_cp932(bytes.substr(
      static_cast<size_t>(R::kSyokuban.offset), static_cast<size_t>(R::kSyokuban.width))));
}

std::u16string GoneText(const std::u16string& number) {
  if (number.empty()) return u"異動情報が見つかりません。";
  return u"異動情報が見つかりません。（行員番号 " + number + u"）";
}

// A move over the change file: the record reached is shown.
ItemValue Shown(Dervalt& d, int result) {
  d.picked = 0;
  if (result != qx::apps::rfDone) {
    d.shown.Clear();
    return False();
  }
  d.shown.Clear();
  d.shown.Add(d.changes.position(), d.changes.record());
  d.FromDB();
  return True();
}

// A move over the change file. A move that found no record because its read met something the
// file reported (a shift, a file cut short) has been told by that box: the screen's own box that
// there is none would be a second one for the same key.
ItemValue Move(Dervalt& d, int (qx::apps::RecordFile::*move)()) {
  const size_t reports = d.changes.reports().size();
  const ItemValue shown = Shown(d, (d.changes.*move)());
  // After a delete the delete's box was the key's one box.
  if (!sc::HookTrue(shown) && (d.screen->after_write || d.changes.reports().size() > reports))
    d.screen->none_told = true;
  return shown;
}

// Next and previous go on from the record shown.
ItemValue Step(Dervalt& d, int (qx::apps::RecordFile::*move)()) {
  if (!d.shown.empty()) d.changes.set_position(d.shown.first());
  return Move(d, move);
}

// The record the start's select step points at, or else the record shown read again from its own
// place (the next live one when it is gone, as browsing goes on): what is shown is what was read.
ItemValue Current(Dervalt& d, bool choice) {
  // The select step's record is shown only by the change of mode it asked for.
  if (!choice) d.picked = 0;
  bool told = false;
  const std::int32_t place = d.shown.first();
  if (d.picked != 0) {
    d.changes.set_position(d.picked);
  } else if (!d.shown.empty()) {
    // The next record takes the place of one another program removed, and one box says so, with
    // the file's reason when it gave one (one this screen deleted was told by its own box).
    if (d.shown[0].bytes.substr(0, 1) == "1") {
      qx::apps::ReportsHeld reasons(d.changes.on_report);
      if (d.shown.Look(d.changes) == qx::apps::ShownRecords::State::Gone) {
        d.Warn(GoneText(StaffNumberOf(d.shown[0].bytes)) + reasons.Reasons());
        told = true;
      } else {
        reasons.Show();
      }
    }
    d.changes.set_position(d.shown.first());
  }
  ItemValue shown = Shown(d, d.changes.CurrentRec());
  // None after it: the one before, as the file holds it, rather than an empty screen.
  if (told && !sc::HookTrue(shown)) {
    d.changes.set_position(place);
    shown = Shown(d, d.changes.PrevRec());
  }
  if (told && !sc::HookTrue(shown)) d.screen->none_told = true;
  return shown;
}

// The record shown, rewritten from the screen or marked deleted: its own place, and only while
// it is as read; else a box naming its staff number, and nothing is written. What the file tells
// meanwhile (a shift the write met) goes into the step's one box: `reasons` of a write done, a
// refusal's own box, or the file's box alone when that is all there is to say.
bool WriteShown(Dervalt& d, bool remove, std::u16string_view what, std::u16string& reasons) {
  d.picked = 0;
  qx::apps::ReportsHeld held(d.changes.on_report);
  if (d.shown.empty()) {
    // Nothing shown over a file that takes no writes: the box says why, not a blank number.
    const std::u16string refused = d.changes.new_records_refused();
    d.Warn(!refused.empty() ? refused
                            : GoneText(qx::text::Trim(
                                  qx::basic::Format(sc::ItemOf(*d.screen, u"HD_Syokuban").Value))));
    return false;
  }
  int r;
  if (remove) {
    r = d.shown.Delete(d.changes, 0);
  } else {
    d.shown.Begin(d.changes, 0);
    d.ToDB();
    // The record keeps its own dates; a blank one takes the date shown for it.
    for (const Copied& date : kDates)
      if (Blank(FieldText(d.changes, date.field))) WriteDate(d, date);
    r = d.shown.Rewrite(d.changes, 0);
  }
  if (r == qx::apps::rfDone) {
    d.shown.Written();
    reasons = held.Reasons();
    return true;
  }
  d.shown.NotWritten();
  if (r != qx::apps::rfChanged) {
    held.Show();
    return false;
  }
  const std::u16string number = StaffNumberOf(d.shown[0].bytes);
  if (d.shown.Look(d.changes) == qx::apps::ShownRecords::State::Gone)
    d.Warn(GoneText(number) + held.Reasons());
  else
    d.Warn(u"異動情報がほかで変更されたため、" + std::u16string(what) + u"できません。（行員番号 " +
           number + u"）" + held.Reasons());
  return false;
}

ItemValue Append(Dervalt& d) {
  d.picked = 0;
  d.ToDB();
  for (const Copied& date : kDates) WriteDate(d, date);
  // A failure has been reported by the file; the screen keeps the record to be written again.
  if (d.changes.AppendRec() != qx::apps::rfDone) return False();
  ResultBox(d, u"発行");
  return True();
}

ItemValue Update(Dervalt& d) {
  std::u16string reasons;
  if (!WriteShown(d, false, u"更新", reasons)) return False();
  ResultBox(d, u"更新", reasons);
  return Int(4);
}

// A delete goes on in append mode; a file that takes no new record (its shift told once) goes on
// with the next record instead, the last one when none follows, rather than with a second box
// refusing the append mode the clerk did not ask for.
ItemValue Delete(Dervalt& d) {
  std::u16string reasons;
  if (!WriteShown(d, true, u"削除", reasons)) return False();
  ResultBox(d, u"削除", reasons);
  return d.changes.takes_new_records() ? True() : Int(4);
}

std::u16string CheckText(const ItemValue& code) {
  if (qx::basic::IsNumeric(code)) {
    const double n = qx::basic::CDbl(code);
    struct Text {
      int code;
      std::u16string_view text;
    };
    static constexpr Text kTexts[] = {
        {1, u"インプットの必要な欄が残っています。"},
        {110, u"部店コードが正しくありません。"},
        {120, u"資格コードが正しくありません。"},
        {130, u"職級職種コードが正しくありません。"},
        {140, u"役職コードが正しくありません。"},
        {210, u"職能給が正しくありません。 \\100,000 以上にしてください。"},
        {211, u"職能給が正しくありません。 \\300,000 以下にしてください。"},
        {220, u"本人給が正しくありません。 \\100,000 以上にしてください。"},
        {221, u"本人給が正しくありません。 \\300,000 以下にしてください。"},
        {230, u"役職手当が正しくありません。 \\100,000 以上にしてください。"},
        {231, u"役職手当が正しくありません。 \\300,000 以下にしてください。"},
        {900, u"資格、職級職種、役職の関係が正しくありません。"}};
    for (const Text& t : kTexts)
      if (n == t.code) return std::u16string(t.text);
  }
  return u"登録されていないメッセージ " + qx::basic::CStr(code) + u"です。";
}

// Whether `code` lies from `low` to `high`, both included, compared as the values they are.
bool Within(const ItemValue& code, std::u16string_view low, std::u16string_view high) {
  const auto above_low = qx::basic::Compare(code, Variant(std::u16string(low)));
  const auto below_high = qx::basic::Compare(code, Variant(std::u16string(high)));
  return above_low && below_high && *above_low >= 0 && *below_high <= 0;
}

bool NotAbove(const ItemValue& code, std::u16string_view limit) {
  const auto c = qx::basic::Compare(code, Variant(std::u16string(limit)));
  return c && *c <= 0;
}

// The qualification after the change chooses the grades and posts that go with it.
ItemValue RelCheck(const ItemValue& q, const ItemValue& g, const ItemValue& p) {
  if (q.is_null() || g.is_null() || p.is_null()) return Int(0);
  struct Ranges {
    std::u16string_view grade_low, grade_high, post_low, post_high;
  };
  const Ranges r = NotAbove(q, u"19")   ? Ranges{u"10", u"19", u"100", u"199"}
                   : NotAbove(q, u"29") ? Ranges{u"20", u"29", u"300", u"399"}
                   : NotAbove(q, u"39") ? Ranges{u"30", u"39", u"400", u"499"}
                                        : Ranges{u"40", u"49", u"600", u"699"};
  const bool fits = Within(g, r.grade_low, r.grade_high) && Within(p, r.post_low, r.post_high);
  return Int(fits ? 0 : 900);
}

}  // namespace

// ---- copies between the record and the screen -------------------------------------------------

void Dervalt::ToDB() {
  for (const Copied& c : kWritten) {
    std::u16string text = FieldText(changes, c.field);
    sc::GetText_(*screen, c.item, text);
    changes.set_field(c.field.offset, c.field.width, text, c.field.right_aligned);
  }
}

void Dervalt::FromDB() {
  sc::Screen& s = *screen;
  const auto text = [&](Field f) { return FieldText(changes, f); };
  sc::Set_(s, u"HD_Oprname", text(R::kOprname));
  for (const Copied& date : kDates) {
    // A record without its date shows today's, which the next write stores.
    const std::u16string stored = text(date.field);
    sc::Set_(s, date.item, Blank(stored) ? TodayText() : stored);
  }
  for (const Copied& c : kWritten) {
    if (c.item == u"HD_Oprname") continue;
    std::u16string shown = text(c.field);
    const bool damaged = c.field.right_aligned && !Blank(shown) &&
                         !qx::apps::FieldNumber(FieldBytes(*this, c.field));
    if (damaged) {
      // Not a number: reported, and shown empty rather than carried into the next write.
      changes.report_damaged_field(changes.position(), AmountName(c.item));
      shown.clear();
    }
    sc::Set_(s, c.item, shown);
  }
}

// ---- the hooks ----------------------------------------------------------------------------------

void AddFormHooks(Dervalt& d) {
  sc::Hooks& h = d.hooks;
  h.on(E::BeginPrg, [&d](sc::FormCall&) {
    qx::apps::EndIfAnotherCopyRuns(d.instance_lock_, d.folder, "dervalt",
                                   {{qx::text::to_host(d.PathOf(R::kFile))}});
    // The change colour's table entry is the program's own; nothing else in it uses entry 1.
    qx::runtime::StatusColors.Back[kChangeCode] = kChangeBack;
    return ItemValue();
  });
  // A missing file is created empty and an empty one is simply a file without changes: the
  // browsing hooks then find nothing.
  h.on(E::Open, [&d](sc::FormCall&) {
    d.changes.OpenFile(d.PathOf(R::kFile));
    d.line_ends->Start();
    return ItemValue();
  });
  h.on(E::Close, [&d](sc::FormCall&) {
    d.changes.CloseFile();
    qx::apps::QuitHelp(d.form);
    return True();
  });
  h.on(E::AppendC, [&d](sc::FormCall& c) {
    return ItemValue(Variant(qx::apps::AppendModeAllowed(
        d.changes, c.pp.OperationMode, [&d](std::u16string_view text) { d.Warn(text); },
        !c.screen.after_write)));
  });
  h.on(E::UpdateC, [](sc::FormCall&) { return True(); });
  // No choice by key: the screen starts on the first live record, in update mode.
  h.on(E::Select, [&d](sc::FormCall&) {
    d.picked = 1;
    return Int(4);
  });
  h.on(E::Current, [&d](sc::FormCall& c) { return Current(d, c.screen.loading_choice); });
  // Restored, the screen shows its own record again, not the one the select step moved to.
  h.on_command(u"Cancel", [&d](sc::FormCall&) {
    d.picked = 0;
    return True();
  });
  h.on(E::First, [&d](sc::FormCall&) { return Move(d, &qx::apps::RecordFile::FirstRec); });
  h.on(E::Last, [&d](sc::FormCall&) { return Move(d, &qx::apps::RecordFile::LastRec); });
  h.on(E::Next, [&d](sc::FormCall&) { return Step(d, &qx::apps::RecordFile::NextRec); });
  h.on(E::Prev, [&d](sc::FormCall&) { return Step(d, &qx::apps::RecordFile::PrevRec); });
  h.on(E::Append, [&d](sc::FormCall&) { return Append(d); });
  h.on(E::Update, [&d](sc::FormCall&) { return Update(d); });
  h.on(E::Delete, [&d](sc::FormCall&) { return Delete(d); });
  h.on(E::ErrorMsg, [&d](sc::FormCall& c) {
    fm::Beep();
    const bool unreadable =
        qx::basic::IsNumeric(c.code) && qx::basic::CDbl(c.code) == kUnreadableCode;
    // A record shown (at the start, by a move) whose codes lie past a code file's shift: the
    // shift's box has told it once, so each such code is marked and named in the message line,
    // not a box apiece. Entered by the clerk, the code is a box of its own.
    if (unreadable && c.pp.Rechecking) {
      qx::runtime::QX_ShowMsg(c.pp, d.unreadable_code_line, kRed);
      return ItemValue();
    }
    fm::MsgBox(unreadable ? d.unreadable_code : CheckText(c.code), fm::vbOKOnly);
    return ItemValue();
  });
  h.on_relation(u"Dervalt", [](sc::FormCall& c) {
    return RelCheck(c.get(u"HD_SikakucB"), c.get(u"HD_SyokucB"), c.get(u"HD_YakucB"));
  });
  h.on_command(u"WinHelp", [&d](sc::FormCall&) {
    qx::apps::ShowHelp(d.form, d.folder, 400);
    return ItemValue();
  });
  // Each new entry is dated today: both dates are required and nothing else fills them.
  for (const Copied& date : kDates)
    h.on(date.item, sc::ItemEvent::InitVal,
         [](sc::ItemCall&) -> ItemValue { return Variant(qx::basic::Today()); });
}

}  // namespace qx::personnel
