// The form's hooks: the slip file read and written by whole slips, the striped lines, the mode
// colours and buttons, messages and help; and the copies between a slip record and the screen.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "apps/common/entry_program.h"
#include "apps/common/picklist.h"
#include "apps/common/slip_file.h"
#include "apps/common/slip_number.h"
#include "apps/order-entry/mefra.h"
#include "platform/basic/date.h"
#include "platform/basic/format.h"
#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/modes.h"
#include "runtime/runtime.h"

namespace qx::order_entry {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using qx::apps::SlipNumberText;
using qx::basic::Variant;
using rt::ItemValue;
using R = OrderSlipRecord;
using E = sc::FormEvent;

namespace {

constexpr fm::Color kBlack = 0, kRed = 255;
constexpr fm::Color kStripe = 0xFFFFC0;

ItemValue True() { return Variant(true); }
ItemValue False() { return Variant(false); }
ItemValue Int(int n) { return Variant(static_cast<std::int16_t>(n)); }

// The number in a field of the slip record in the buffer: blank reads as empty, anything that is
// not a number is reported once and read as empty, so no arithmetic of the screen ever sees it.
std::u16string NumberText(qx::apps::RecordFile& slips, Field f, std::u16string_view name) {
  const std::string_view bytes =
      slips.record().substr(static_cast<size_t>(f.offset), static_cast<size_t>(f.width));
  if (bytes.find_first_not_of(' ') == std::string_view::npos) return {};
  const std::optional<std::int64_t> v = qx::apps::FieldNumber(bytes);
  if (v) return FieldText(slips, f);
  slips.report_damaged_field(slips.position(), name);
  return {};
}

}  // namespace

// ---- copies between the record and the screen ------------------------------------------------

void Mefra::ToDB(int n) {
  sc::Screen& s = *screen;
  const auto put = [&](Field f, std::u16string_view item, int line = -1) {
    std::u16string text(static_cast<size_t>(f.width), u' ');
    if (line < 0)
      sc::GetText_(s, item, text);
    else
      sc::GetText_(s, item, line, text);
    slips.set_field(f.offset, f.width, text, f.right_aligned);
  };
  put(R::kSlipNumber, u"HD_受注コード");
  put(R::kOrderDate, u"HD_受注日付");
  put(R::kOrdererCode, u"HD_発注元コード");
  put(R::kLineNumber, u"BD_明細番号", n);
  put(R::kProductCode, u"BD_商品コード", n);
  put(R::kQuantity, u"BD_受注個数", n);
  put(R::kUnitPrice, u"BD_商品単価", n);
  put(R::kAmount, u"BD_受注金額", n);
  put(R::kRemark, u"TL_注釈");
}

void Mefra::FromDB(int n) {
  sc::Screen& s = *screen;
  const auto text = [&](Field f) { return FieldText(slips, f); };
  sc::Set_(s, u"HD_受注コード", text(R::kSlipNumber));
  // Stored as "YYYY/MM/DD", shown in the item's era form, as it is typed.
  const std::u16string date = text(R::kOrderDate);
  const Variant stored(date);
  sc::Set_(s, u"HD_受注日付",
           qx::basic::IsDate(stored) ? qx::basic::Format(Variant(qx::basic::CDate(stored)),
                                                         sc::ItemOf(s, u"HD_受注日付").Format)
                                     : date);
  sc::Set_(s, u"HD_発注元コード", text(R::kOrdererCode));
  sc::Set_(s, u"BD_商品コード", n, text(R::kProductCode));
  sc::Set_(s, u"BD_受注個数", n, NumberText(slips, R::kQuantity, u"受注個数"));
  sc::Set_(s, u"BD_商品単価", n, NumberText(slips, R::kUnitPrice, u"商品単価"));
  sc::Set_(s, u"BD_受注金額", n, NumberText(slips, R::kAmount, u"受注金額"));
  sc::Set_(s, u"TL_注釈", text(R::kRemark));
}

// ---- the slip file ------------------------------------------------------------------------------

void Mefra::OpenSlipFile() { qx::apps::OpenSlipFile(slips, PathOf(R::kFile), slip_file_problem); }

bool Mefra::SlipFileUsable() const {
  return qx::apps::SlipFileUsable(slips, slip_file_problem,
                                  [this](std::u16string_view text) { Warn(text); });
}

// ---- the hooks ----------------------------------------------------------------------------------

namespace {

qx::apps::SlipFile SlipFile(Mefra& m) {
  qx::apps::SlipFile file(
      m.slips, {R::kSlipNumber.offset, R::kSlipNumber.width}, m.current_slip, m.shown, m.screen->pp,
      [&m](int n) { m.FromDB(n); }, [&m](std::u16string_view text) { m.Warn(text); });
  file.note = &m.note;
  return file;
}

}  // namespace

void TakeShown(Mefra& m) {
  m.picked = 0;
  SlipFile(m).BackToShown();
}

namespace {

// A move over the slip file (First, Last, Next, Prev): the lines loaded, or 0 when there is no
// slip there; then none is current.
ItemValue Move(Mefra& m, std::optional<int> (qx::apps::SlipFile::*move)()) {
  if (!m.SlipFileUsable()) {
    m.current_slip = ItemValue::null();
    m.shown.Clear();
    return Int(0);
  }
  TakeShown(m);
  qx::apps::SlipFile file = SlipFile(m);
  const std::optional<int> lines = (file.*move)();
  if (!lines) return Int(0);
  m.note.Moved(m.screen->pp);
  return Int(*lines);
}

// The slip a choice or a typed number found, or else the slip shown, loaded again. One no longer
// stored is told in a box: nothing is loaded in its place.
ItemValue Current(Mefra& m, bool choice) {
  // A choice whose change of mode was declined is dropped by any later one.
  if (!choice) TakeShown(m);
  const std::int32_t picked = m.picked;
  m.picked = 0;
  if (m.current_slip.is_null()) return Int(0);
  if (!m.SlipFileUsable()) return Int(0);
  qx::apps::SlipFile file = SlipFile(m);
  std::optional<int> lines = picked != 0 ? file.LoadAt(picked) : file.Reload();
  if (!lines) lines = file.Gone(picked == 0);
  if (!lines) {
    m.screen->none_told = true;
    return Int(0);
  }
  m.note.Moved(m.screen->pp);
  return Int(*lines);
}

// A number wider than its record field would be stored cut: the slip is not written.
bool NumbersFit(Mefra& m) {
  struct Number {
    std::u16string_view item;
    Field field;
  };
  static constexpr Number kNumbers[] = {{u"BD_受注個数", R::kQuantity},
                                        {u"BD_商品単価", R::kUnitPrice},
                                        {u"BD_受注金額", R::kAmount}};
  sc::Screen& s = *m.screen;
  for (int n = 0; n < s.pp.UsedLines1; ++n) {
    for (const Number& x : kNumbers) {
      const ItemValue v = sc::Get_(s, x.item, n);
      if (v.is_null() || v.is_empty()) continue;
      if (qx::text::byte_width(qx::basic::CStr(v)) <= x.field.width) continue;
      m.Warn(u"数が大きすぎて記録できません。（" + std::u16string(x.item.substr(3)) + u"）");
      return false;
    }
  }
  return true;
}

ItemValue Append(Mefra& m) {
  sc::Screen& s = *m.screen;
  m.picked = 0;
  if (!m.SlipFileUsable()) return Int(0);
  if (!NumbersFit(m)) return Int(0);
  const ItemValue slip = sc::ItemOf(s, u"HD_受注コード").Value;
  // Cut to its field, the number would be another slip's.
  if (!qx::apps::SlipNumberLeft(slip) || !qx::apps::SlipNumberLeft(Proposal(m))) {
    m.Warn(qx::apps::NoSlipNumberLeftText());
    return Int(0);
  }
  // On a failure the slip stays on the screen to be written again.
  if (!SlipFile(m).Append(slip, [&m](int n) { m.ToDB(n); })) return Int(0);
  rt::QX_ShowMsg(s.pp, u"伝票を発行しました。(伝票番号" + qx::basic::Format(slip, u"0") + u")",
                 kBlack);
  return Int(5);
}

// The slip shown rewritten from the screen: its own records, and only while they are as read.
ItemValue Update(Mefra& m) {
  sc::Screen& s = *m.screen;
  TakeShown(m);
  if (!m.SlipFileUsable()) return Int(0);
  qx::apps::SlipFile file = SlipFile(m);
  if (!file.ShownThere(u"更新")) return Int(0);
  // Records are never moved, so a slip cannot grow: rather than lose the lines beyond its
  // records, nothing is written and the slip stays on the screen.
  if (m.shown.size() < static_cast<size_t>(std::max(s.pp.UsedLines1, 0))) {
    m.Warn(u"このファイルシステムでは、更新の中でレコードの追加ができません。");
    return Int(0);
  }
  if (!NumbersFit(m)) return Int(0);
  if (!file.Rewrite([&](int line) {
        // The slip keeps its number whatever the screen shows by now.
        const std::u16string key = file.Key();
        m.ToDB(line);
        m.slips.set_field(R::kSlipNumber.offset, R::kSlipNumber.width, key);
      }))
    return Int(0);
  rt::QX_ShowMsg(s.pp,
                 u"伝票を更新しました。(伝票番号" + qx::basic::Format(m.current_slip, u"0") + u")",
                 kBlack);
  return Int(4);
}

ItemValue Delete(Mefra& m) {
  TakeShown(m);
  if (!m.SlipFileUsable()) return Int(0);
  return Int(SlipFile(m).Delete() ? 2 : 0);
}

ItemValue Select(Mefra& m, sc::FormCall& c) {
  TakeShown(m);
  if (!m.SlipFileUsable()) return Int(0);
  m.SlipList().ShowModal();
  const ItemValue picked = c.pp.SlistResult;
  c.pp.SlistResult = ItemValue::null();
  if (picked.is_null() || picked.is_empty()) return Int(0);
  // The line chosen names its slip's first record; its number as stored is the current slip.
  const ItemValue key = qx::apps::SlipKey(picked);
  m.picked = m.SlipList().chosen_place();
  if (m.picked == 0) m.picked = m.slips.FindKeyRecord(qx::basic::Format(key));
  if (m.picked > 0) m.slips.ReadRec(m.picked);
  m.current_slip = m.picked > 0 ? ItemValue(SlipFile(m).Key()) : key;
  // A choice of a slip stored no more shows none, not the slip shown before.
  if (m.picked == 0) m.picked = -1;
  return Int(2);
}

std::u16string CheckText(int code) {
  switch (code) {
    case 100: return u"日付に誤りがあります。";
    case 101:
      return qx::basic::Format(Variant(*qx::basic::make_date(1994, 1, 1)), u"ggee-MM-DD") +
             u"以降の日付にしてください。";
    case 200: return u"発注元コードに誤りがあります。";
    case 300: return u"商品コードに誤りがあります。";
    case 301: return u"この項目より先に、正しい発注元コードをインプットしてください。";
    case 400: return u"１以上の数にしてください。";
    case 401: return u"１０、０００より小さい数にしてください。";
    case 402: return u"１０、０００、０００、０００より小さい数にしてください。";
    case 500: return u"商品単価に誤りがあります。";
    case 600: return u"受注コードに誤りがあります。";
    case 601: return u"動作モードの変更がキャンセルされました。";
  }
  return u"登録されていないメッセージ " + qx::text::from_utf8(std::to_string(code)) + u"です。";
}

// The eight buttons the mode hooks switch, in the order of the flags given.
constexpr std::u16string_view kModeButtons[] = {u"CM_AppendC",  u"CM_DeleteCm", u"CM_First",
                                                u"CM_Indicate", u"CM_Last",     u"CM_NextCm",
                                                u"CM_Prev",     u"CM_UpdateC"};

void ModeLook(Mefra& m, fm::Color colour, std::u16string_view on) {
  // Setting the colour repaints the form.
  if (m.form.BackColor() != colour) m.form.BackColor(colour);
  for (size_t i = 0; i < std::size(kModeButtons); ++i)
    if (fm::Control* b = m.form.control(kModeButtons[i])) b->Enabled(on[i] == u'1');
}

}  // namespace

void AddFormHooks(Mefra& m) {
  sc::Hooks& h = m.hooks;
  h.on(E::BeginPrg, [&m](sc::FormCall& c) {
    qx::apps::EndIfAnotherCopyRuns(m.instance_lock_, m.folder, "mefra",
                                   {{qx::text::to_host(m.PathOf(R::kFile))}});
    // Every second detail line on a light background, from the first load on.
    rt::StatusColors.Back[1] = kStripe;
    for (int pos = c.pp.Body1Pos; pos < c.pp.TailPos; ++pos)
      if ((pos - c.pp.Body1Pos) / c.pp.LineItems1 % 2 == 1)
        c.screen.ColorCodes.at(static_cast<size_t>(pos)) = 1;
    return True();
  });
  h.on(E::Open, [&m](sc::FormCall&) {
    m.OpenSlipFile();
    m.line_ends->Start();
    return True();
  });
  h.on(E::Close, [&m](sc::FormCall&) {
    m.slips.CloseFile();
    qx::apps::QuitHelp(m.form);
    return True();
  });
  h.on_command(u"WinHelp", [&m](sc::FormCall&) {
    qx::apps::ShowHelp(m.form, m.folder, 100);
    return True();
  });
  h.on(E::AppendC, [&m](sc::FormCall& c) {
    if (!qx::apps::AppendModeAllowed(
            m.slips, c.pp.OperationMode, [&m](std::u16string_view text) { m.Warn(text); },
            !c.screen.after_write))
      return False();
    m.picked = 0;
    // No new slip without a number for it. At the start the screen stays for stored slips to be
    // looked up; the slip number then holds the cursor.
    if (!qx::apps::SlipNumberLeft(Proposal(m))) {
      m.Warn(qx::apps::NoSlipNumberLeftText());
      if (c.pp.OperationMode != rt::kAppend) return False();
    }
    ModeLook(m, 0xC0C0C0, u"00000000");
    m.date_remembered = false;
    return True();
  });
  h.on(E::Indicate, [&m](sc::FormCall& c) {
    if (c.pp.OperationMode == rt::kAppend && m.current_slip.is_null()) return False();
    ModeLook(m, 0xC0FFFF, u"10101111");
    return True();
  });
  h.on(E::UpdateC, [&m](sc::FormCall&) {
    ModeLook(m, 0xFFC0C0, u"11111110");
    return True();
  });
  h.on(E::Select, [&m](sc::FormCall& c) { return Select(m, c); });
  h.on(E::First, [&m](sc::FormCall&) { return Move(m, &qx::apps::SlipFile::First); });
  h.on(E::Last, [&m](sc::FormCall&) { return Move(m, &qx::apps::SlipFile::Last); });
  h.on(E::Next, [&m](sc::FormCall&) { return Move(m, &qx::apps::SlipFile::Next); });
  h.on(E::Prev, [&m](sc::FormCall&) { return Move(m, &qx::apps::SlipFile::Prev); });
  h.on(E::Current, [&m](sc::FormCall& c) { return Current(m, c.screen.loading_choice); });
  h.on(E::Append, [&m](sc::FormCall&) { return Append(m); });
  h.on(E::Update, [&m](sc::FormCall&) { return Update(m); });
  h.on(E::Delete, [&m](sc::FormCall&) { return Delete(m); });
  h.on(E::ErrorMsg, [](sc::FormCall& c) {
    fm::Beep();
    rt::QX_ShowMsg(c.pp, CheckText(sc::HookInt(c.code)), kRed);
    return True();
  });
}

}  // namespace qx::order_entry
