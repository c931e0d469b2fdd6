// The form's hooks: the window centred, the customer file browsed, chosen, appended, updated and
// deleted with the page label and the write messages, the mode colours, the check messages, the
// A and B boxes and help; and the copies between a customer record and the screen.
#include <cstdint>
#include <string>
#include <string_view>

#include "apps/common/entry_program.h"
#include "apps/common/slip_number.h"
#include "apps/customer/walnu.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::customer {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using qx::basic::Variant;
using rt::ItemValue;
using R = CustomerRecord;
using E = sc::FormEvent;

namespace {

constexpr fm::Color kBlack = 0;
constexpr fm::Color kRed = 255;

ItemValue True() { return Variant(true); }
ItemValue Int(int n) { return Variant(static_cast<std::int16_t>(n)); }
bool IsNull(const ItemValue& v) { return v.is_null() || v.is_empty(); }

struct Copied {
  std::u16string_view item;
  Field field;
};

// The items a write takes from the screen, in the order they are copied; the date is not stored.
constexpr Copied kCopied[] = {
    {u"HD_WalnuCd", R::kCode},   {u"HD_WALNUKN", R::kReading},   {u"HD_WalnuNm", R::kName},
    {u"HD_WALNUUB", R::kPostal}, {u"HD_WALNUJU1", R::kAddress1}, {u"HD_WALNUJU2", R::kAddress2},
    {u"HD_TANTOU", R::kTantou},  {u"HD_WALNUTEL", R::kTel},      {u"HD_WALNUFAX", R::kFax}};

struct Help {
  std::u16string_view item;
  std::u16string_view text;
};
constexpr Help kHelps[] = {
    {u"HD_WalnuCd", u"得意先コードは４桁の数字です。"},
    {u"HD_WalnuNm", u"得意先の名前は、32バイト（全角の16文字分）です。"},
    {u"HD_WALNUKN", u"得意先の名前を半角カタカナでインプットしてください。"},
    {u"HD_WALNUUB", u"郵便番号の下２桁は省略できます。"},
    {u"HD_WALNUJU1", u"住所をインプットしてください。"},
    {u"HD_WALNUJU2", u"ビルの名前をインプットしてください。これは省略可能です。"},
    {u"HD_TANTOU", u"担当者の氏名をインプットしてください。"},
    {u"HD_WALNUTEL", u"電話番号を数字とハイフンでインプットしてください。"},
    {u"HD_WALNUFAX", u"FAX番号を数字とハイフンでインプットしてください。これは省略可能です。"}};

std::u16string CheckText(const ItemValue& code) {
  struct Text {
    int code;
    std::u16string_view text;
  };
  static constexpr Text kTexts[] = {{1, u"エラーメッセージのサンプル。"},
                                    {600, u"この得意先コードは既に登録されています。"},
                                    {601, u"得意先コードは見つかりません。"},
                                    {602, u"得意先コードが指定されていません。"},
                                    {603, u"得意先ファイルが正しく読めないため、登録できません。"},
                                    {700, u"郵便番号の形をしていません。"},
                                    {800, u"電話番号の形をしていません。"},
                                    {801, u"電話番号が指定されていません。"},
                                    {900, u"FAX番号の形をしていません。"},
                                    {1000, u"得意先の読み方「ｶﾅ」が指定されていません。"},
                                    {1100, u"得意名が指定されていません。"},
                                    {1200, u"住所が指定されていません。"},
                                    {1300, u"担当者が指定されていません。"}};
  if (qx::basic::IsNumeric(code)) {
    const double n = qx::basic::CDbl(code);
    for (const Text& t : kTexts)
      if (n == t.code) return std::u16string(t.text);
  }
  return u"システムエラー。登録されていないメッセージ " + qx::basic::CStr(code);
}

// The place of record `n` among the live records, counted from 1. The scan leaves record n in the
// buffer again.
std::int32_t LivePlace(qx::apps::RecordFile& file, std::int32_t n) {
  std::int32_t place = 0;
  std::int32_t cursor = 0;
  for (;;) {
    file.ScanRec(cursor);
    if (cursor <= 0 || cursor > n) break;
    ++place;
  }
  file.ReadRec(n);
  return place;
}

std::int32_t LiveCount(qx::apps::RecordFile& file) {
  // The whole file is read at the start: its damaged records are one box, however many.
  const qx::apps::DamageTold told(file);
  std::int32_t live = 0;
  qx::apps::ForEachActive(file, [&live] { ++live; });
  return live;
}

void ModeColour(Walnu& w, fm::Color colour) {
  if (w.form.BackColor() != colour) w.form.BackColor(colour);
}

void WriteMessage(Walnu& w, std::u16string_view done, const ItemValue& code) {
  rt::QX_ShowMsg(w.screen->pp,
                 u"伝票を" + std::u16string(done) + u"しました。(伝票番号" +
                     qx::basic::Format(code, u"0") + u")",
                 kBlack);
}

// The customer's code as the boxes name it, from a record's bytes.
std::u16string CodeOf(std::string_view bytes) {
  return qx::text::RTrim(qx::text::from_cp932(
      bytes.substr(static_cast<size_t>(R::kCode.offset), static_cast<size_t>(R::kCode.width))));
}

std::u16string GoneText(const std::u16string& code) {
  return u"得意先が見つかりません。（得意先コード " + code + u"）";
}

// The customer shown is told gone, or changed by someone else (`what`: the write refused); the
// note of a delete goes with it.
void SayNotAsRead(Walnu& w, std::u16string_view what) {
  const std::u16string code = CodeOf(w.shown[0].bytes);
  if (w.shown.Look(w.customers) == qx::apps::ShownRecords::State::Gone) {
    w.note.Drop(w.screen->pp);
    w.Warn(GoneText(code));
    return;
  }
  w.Warn(u"得意先がほかで変更されたため、" + std::u16string(what) + u"できません。（得意先コード " +
         code + u"）");
}

// The record in the buffer, at the file's position, is shown; a note of a write goes once the
// write's own step has shown what followed it.
void ShowRead(Walnu& w) {
  w.note.Moved(w.screen->pp);
  w.shown.Clear();
  w.shown.Add(w.customers.position(), w.customers.record());
  w.FromDB();
}

// Next and previous go on from the customer shown, whatever was read or found since.
std::int32_t FromShown(Walnu& w) {
  w.picked = 0;
  if (!w.shown.empty()) {
    w.customers.set_position(w.shown.first());
    w.page = LivePlace(w.customers, w.shown.first());
    w.customers.set_position(w.shown.first());
  }
  return w.page;
}

// A move over the customer file: the customer reached is shown with its place.
ItemValue Moved(Walnu& w, int result, std::int32_t page) {
  if (result != qx::apps::rfDone) return Int(0);
  ShowRead(w);
  w.page = page;
  w.ShowPage();
  return Int(1);
}

// Record n, when it is still a live record of `code`, is shown.
bool ShowAt(Walnu& w, std::int32_t n, const std::u16string& code) {
  if (n < 1 || n > w.customers.count()) return false;
  w.customers.ReadRec(n);
  if (w.customers.record().substr(0, 1) != "1" || CodeOf(w.customers.record()) != code)
    return false;
  w.customers.set_position(n);
  ShowRead(w);
  return true;
}

// The customer a choice or a code check found, or else the customer shown, read again from its
// own record. One gone is told in a box: no other is shown in its place.
ItemValue Current(Walnu& w, bool choice) {
  // A choice is shown only by the change of mode it asked for: declined, it is dropped.
  const std::int32_t picked = choice ? w.picked : 0;
  w.picked = 0;
  if (picked == 0 && w.shown.empty()) {
    if (w.customers.CurrentRec() != qx::apps::rfDone) return Int(0);
    ShowRead(w);
    return Int(1);
  }
  const std::int32_t n = picked != 0 ? picked : w.shown.first();
  const std::u16string code =
      picked != 0 ? qx::text::RTrim(qx::basic::Format(w.picked_code)) : CodeOf(w.shown[0].bytes);
  if (ShowAt(w, n, code)) {
    if (picked == 0) return Int(1);
    // Taken: the chosen code names the customer in the write messages, and the label counts it
    // as browsing counts (deleted records before it do not count).
    w.chosen_code = w.picked_code;
    w.page = LivePlace(w.customers, n);
    w.ShowPage();
    return Int(1);
  }
  w.note.Drop(w.screen->pp);
  w.Warn(GoneText(code));
  w.screen->none_told = true;
  return Int(0);
}

ItemValue Select(Walnu& w, sc::FormCall& c) {
  FromShown(w);
  w.List().ShowModal();
  const ItemValue picked = c.pp.SlistResult;
  c.pp.SlistResult = ItemValue::null();
  if (IsNull(picked)) {
    w.chosen_code = ItemValue::null();
    return Int(0);
  }
  // The line chosen names its record; a customer deleted meanwhile (or a line of an empty list)
  // names none: the screen stays rather than show whatever the old position holds. Nothing of
  // the choice (the code, the label) counts until the change of mode shows it.
  std::int32_t n = w.List().chosen_place();
  if (n == 0) n = w.customers.FindKeyRecord(qx::basic::CStr(picked));
  if (n < 1 || n > w.customers.count()) return Int(0);
  w.customers.ReadRec(n);
  if (w.customers.record().substr(0, 1) != "1") return Int(0);
  w.picked = n;
  w.picked_code = picked;
  return Int(4);
}

// The customer shown, rewritten from the screen or marked deleted: its own record, and only
// while it is as read; else a box, and nothing is written. The write's answer.
int WriteShown(Walnu& w, bool remove, std::u16string_view what) {
  w.picked = 0;
  if (w.shown.empty()) {
    w.Warn(GoneText(qx::text::Trim(qx::basic::Format(sc::ItemOf(*w.screen, u"HD_WalnuCd").Value))));
    return qx::apps::rfChanged;
  }
  int r;
  if (remove) {
    r = w.shown.Delete(w.customers, 0);
  } else {
    w.shown.Begin(w.customers, 0);
    w.ToDB();
    r = w.shown.Rewrite(w.customers, 0);
  }
  if (r == qx::apps::rfDone) {
    w.shown.Written();
    return r;
  }
  w.shown.NotWritten();
  if (r == qx::apps::rfChanged) SayNotAsRead(w, what);
  return r;
}

ItemValue Update(Walnu& w) {
  if (WriteShown(w, false, u"更新") != qx::apps::rfDone) return Int(0);
  WriteMessage(w, u"更新", w.chosen_code);
  return Int(4);
}

ItemValue Append(Walnu& w) {
  w.picked = 0;
  w.ToDB();
  // A failure has been reported by the file; the customer stays on the screen to be written
  // again.
  if (w.customers.AppendRec() != qx::apps::rfDone) return Int(0);
  WriteMessage(w, u"発行", w.chosen_code);
  ++w.count;
  ++w.page;
  w.ShowPage();
  return Int(5);
}

ItemValue Delete(Walnu& w) {
  if (WriteShown(w, true, u"削除") != qx::apps::rfDone) {
    w.chosen_code = ItemValue::null();
    return Int(0);
  }
  // The message names the customer deleted, whichever code was chosen last.
  const std::u16string code = w.customers.field(R::kCode.offset, R::kCode.width);
  w.chosen_code = Variant(code);
  w.note.Show(w.screen->pp,
              u"伝票を削除しました。(伝票番号" +
                  qx::basic::Format(Variant(qx::text::RTrim(code)), u"0") + u")",
              kBlack);
  --w.count;
  --w.page;
  w.ShowPage();
  return Int(4);
}

}  // namespace

// ---- copies between the record and the screen -------------------------------------------------

void Walnu::ToDB() {
  for (const Copied& c : kCopied) {
    std::u16string text = customers.field(c.field.offset, c.field.width);
    sc::GetText_(*screen, c.item, text);
    customers.set_field(c.field.offset, c.field.width, text);
  }
}

void Walnu::FromDB() {
  for (const Copied& c : kCopied)
    sc::Set_(*screen, c.item, customers.field(c.field.offset, c.field.width));
}

void Walnu::ShowPage() {
  form.get<fm::Label>(u"PageIndi")
      .Caption(qx::text::from_utf8(std::to_string(page)) + u"/" +
               qx::text::from_utf8(std::to_string(count)));
}

// ---- the hooks ----------------------------------------------------------------------------------

void AddFormHooks(Walnu& w) {
  sc::Hooks& h = w.hooks;
  h.on(E::BeginPrg, [&w](sc::FormCall&) {
    qx::apps::EndIfAnotherCopyRuns(w.instance_lock_, w.folder, "walnu",
                                   {{qx::text::to_host(w.PathOf(R::kFile))}});
    w.form.Move((w.session.ScreenWidth() - w.form.Width()) / 2,
                (w.session.ScreenHeight() - w.form.Height()) / 2);
    return True();
  });
  // A missing file is created empty; the label counts the live customers from the start.
  h.on(E::Open, [&w](sc::FormCall&) {
    w.customers.OpenFile(w.PathOf(R::kFile));
    w.count = LiveCount(w.customers);
    w.line_ends->Start();
    return True();
  });
  // The help stand-in leaves no window behind to close.
  h.on(E::Close, [&w](sc::FormCall&) {
    w.customers.CloseFile();
    return True();
  });
  h.on(E::AppendC, [&w](sc::FormCall& c) {
    if (!qx::apps::AppendModeAllowed(
            w.customers, c.pp.OperationMode, [&w](std::u16string_view text) { w.Warn(text); },
            !c.screen.after_write))
      return ItemValue(Variant(false));
    w.picked = 0;
    ModeColour(w, 0xC0C0C0);
    w.form.get<fm::Label>(u"PageIndi").Caption(u"");
    return True();
  });
  h.on(E::Indicate, [&w](sc::FormCall&) {
    ModeColour(w, 0xC0FFFF);
    return True();
  });
  h.on(E::UpdateC, [&w](sc::FormCall&) {
    ModeColour(w, 0xFFC0C0);
    return True();
  });
  h.on(E::Current, [&w](sc::FormCall& c) { return Current(w, c.screen.loading_choice); });
  h.on(E::First, [&w](sc::FormCall&) {
    w.picked = 0;
    return Moved(w, w.customers.FirstRec(), 1);
  });
  h.on(E::Last, [&w](sc::FormCall&) {
    w.picked = 0;
    return Moved(w, w.customers.LastRec(), w.count);
  });
  h.on(E::Prev, [&w](sc::FormCall&) {
    const std::int32_t page = FromShown(w);
    return Moved(w, w.customers.PrevRec(), page - 1);
  });
  h.on(E::Next, [&w](sc::FormCall&) {
    const std::int32_t page = FromShown(w);
    return Moved(w, w.customers.NextRec(), page + 1);
  });
  h.on(E::Select, [&w](sc::FormCall& c) { return Select(w, c); });
  // Restored, the screen shows its own customer again, not one chosen and declined meanwhile.
  h.on_command(u"Cancel", [&w](sc::FormCall&) {
    FromShown(w);
    w.ShowPage();
    return True();
  });
  h.on(E::Update, [&w](sc::FormCall&) { return Update(w); });
  h.on(E::Append, [&w](sc::FormCall&) { return Append(w); });
  h.on(E::Delete, [&w](sc::FormCall&) { return Delete(w); });
  h.on(E::ErrorMsg, [](sc::FormCall& c) {
    fm::Beep();
    rt::QX_ShowMsg(c.pp, CheckText(c.code), kRed);
    return True();
  });
  h.on_command(u"FirstS", [](sc::FormCall&) {
    fm::MsgBox(u"Ａボタンが押されました。", fm::vbOKOnly);
    return ItemValue();
  });
  h.on_command(u"PrevS", [](sc::FormCall&) {
    fm::MsgBox(u"Ｂボタンが押されました。", fm::vbOKOnly);
    return ItemValue();
  });
  h.on_command(u"WinHelp", [&w](sc::FormCall&) {
    qx::apps::ShowHelp(w.form, w.folder, 300);
    return ItemValue();
  });
  for (const Help& help : kHelps)
    h.on(help.item, sc::ItemEvent::Help, [text = help.text](sc::ItemCall&) {
      fm::MsgBox(text, fm::vbOKOnly);
      return True();
    });
}

}  // namespace qx::customer
