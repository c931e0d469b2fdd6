/*
 * Puts an entry screen's messages before the user, in a box or on the message line, and routes
 * message, box, character and stop requests to a program's own routines or the standard ones. The
 * four routed calls look into one shared module record and fall back on the QX_Std routine where
 * its member is empty. The standard message finds its key in a table, builds the text and opens
 * its box through QX_MsgBox, so a module that replaces only the box also shows the standard texts.
 * QX_SysError goes the same way and then stops the program.
 */
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace qx::runtime {

using std::u16string;
using std::u16string_view;

std::u16string QX_ErrText;

namespace {

// A local static is built on first use, so the record exists even when another file's static
// initialisation calls in here. Its members start empty, which selects the standard routines.
MessageModule& Module() {
  static MessageModule module;
  return module;
}

// Gives null for a negative slot, a table too short or an entry left null, so callers test the
// pointer before use. The sign is tested first because a negative slot turns into a huge size_t.
qx::forms::Control* SlotOf(const std::vector<qx::forms::Control*>& table, const ScreenBlock& s) {
  const auto slot = static_cast<size_t>(s.ScreenSlot);
  return s.ScreenSlot >= 0 && slot < table.size() ? table[slot] : nullptr;
}

// The message line is a text box on some screens and a label on others.
void SetShown(qx::forms::Control& c, u16string_view text) {
  if (c.kind() == qx::forms::Kind::TextBox)
    static_cast<qx::forms::TextBox&>(c).Text(text);
  else
    c.Caption(text);
}

constexpr Color kRed = 255;
constexpr u16string_view kCrLf = u"\r\n";

// Where a standard message goes.
enum class Shown { Box, Area, Nothing };
// The piece of the screen's state some texts carry between their two fixed parts.
enum class Fill { None, ErrText, Caption, ErrorCount };

struct StdMessageRow {
  u16string_view keys;  // one key, or several separated by "|"
  Shown where;
  int style;
  bool confirm;  // True unless the answer is OK
  u16string_view text;
  Fill fill = Fill::None;
  u16string_view after = {};  // the text after the fill
};

namespace fm = qx::forms;
constexpr int kQuery = fm::vbOKCancel + fm::vbInformation;       // 65
constexpr int kWarnQuery = fm::vbOKCancel + fm::vbExclamation;   // 49
constexpr int kQuestionQuery = fm::vbOKCancel + fm::vbQuestion;  // 33
constexpr int kCriticalQuery = fm::vbOKCancel + fm::vbCritical;  // 17
constexpr int kWarn = fm::vbOKOnly + fm::vbExclamation;          // 48
constexpr int kStop = fm::vbOKOnly + fm::vbCritical;             // 16

// "\n" in the texts stands for the line break, CR LF.
constexpr StdMessageRow StdMessageList[] = {
    {u"APPEND", Shown::Box, kQuery, true, u"伝票を発行します。"},
    {u"APPENDC", Shown::Box, kQuery, true, u"データエントリに移行します。"},
    {u"CANCEL", Shown::Box, kQuery, true,
     u"開始画面の復元をすると、インプット途中のデータが捨てられます。"},
    {u"CLEARDE", Shown::Box, kWarn, false,
     u"ボディ部に挿入されている初期化された明細行を削除してから、この操作を行ってください。"},
    {u"COMPLETEC", Shown::Box, kWarn, false,
     u"インプットの必要な項目が残っています。\nまたは、エラーの項目かインプット途中の項目が残ってい"
     u"ます。\n"
     u"インプットを完結させてください。"},
    {u"COPYDE|COPYITEM", Shown::Box, kWarn, false, u"コピーすべき前行のデータが存在しません。"},
    {u"CURRENT", Shown::Box, kWarn, false, u"データが存在しません。"},
    {u"CURSOR", Shown::Box, kWarn, false,
     u"この上に空白の明細行があるので、ここにデータをインプットすることはできません。\n"
     u"カーソルを元の位置に戻します。"},
    {u"DELETECM", Shown::Box, kQuery, true, u"伝票を削除します。"},
    {u"ENDCK", Shown::Box, kCriticalQuery, true,
     u"終了すると、インプット途中のデータが有効になりません。"},
    {u"ENDCM", Shown::Box, kWarnQuery, true, u"終了します。"},
    {u"FIRSTC", Shown::Box, kQuery, true, u"先頭のレコードに移ります。"},
    {u"FIRSTCM", Shown::Box, kWarn, false, u"データが存在しません。"},
    {u"HARDCOPY", Shown::Box, kQuery, true, u"画面のハードコピーを印刷します。"},
    {u"HARDCOPYERROR", Shown::Box, kStop, false, u"印刷の準備がなされていません。(", Fill::ErrText,
     u")"},
    {u"HEADCOMPLETEC", Shown::Area, 0, false, u"ヘッド部のインプットを完結させてください。"},
    {u"INACTIVEDE", Shown::Box, kWarn, false,
     u"ここにデータをインプットすることはできません。\n"
     u"矢印キー、またはマウス、シフト + Tab キーでカーソルを上に移動してください。"},
    {u"INDICATE", Shown::Box, kQuery, true,
     u"表示モードに変更してよいですか？ "
     u"(インプット途中のデータがあればそれは捨てられてしまいます。)"},
    {u"INSERTDE", Shown::Box, kWarn, false, u"ボディ部に余裕がないために、この操作はできません。"},
    {u"LASTC", Shown::Box, kQuery, true, u"最終のレコードに移ります。"},
    {u"LASTCM", Shown::Box, kWarn, false, u"データが存在しません。"},
    {u"NEXTC", Shown::Box, kQuery, true, u"次のレコードに移ります。"},
    {u"NEXTCM", Shown::Box, kWarn, false, u"この後ろにデータはありません。"},
    {u"OUTPUTONLY", Shown::Box, kWarn, false,
     u"この項目は出力専用ですから、データをインプットすることはできません。\n"
     u"矢印キー、またはマウス、Tab キーでカーソルを移動してください。"},
    {u"PRECHECK1", Shown::Area, 0, false, u"この項目にはインプットが必要です。"},
    {u"PRECHECK2", Shown::Area, 0, false,
     u"この項目には左端から右端まで文字をインプットしてください。"},
    {u"PREVC", Shown::Box, kQuery, true, u"一つ前のレコードに移ります。"},
    {u"PREVCM", Shown::Box, kWarn, false, u"この前にデータはありません。"},
    {u"QUERYUNLOAD", Shown::Box, kWarn, false, u"", Fill::Caption,
     u"が起動されています。\nこれを終了してから Windows を終了してください。"},
    {u"RECALC", Shown::Box, kWarn, false,
     u"ヘッド部分またはテール部分の項目が変更されました。\n"
     u"これに伴い、ボディ部分の項目を調べたところ ",
     Fill::ErrorCount,
     u" 個のエラー (または未完) の項目が検出されました。\n"
     u"カーソルをエラー (または未完) の項目に移動してインプットを完結させてください。"},
    {u"RELCHECK", Shown::Box, kWarn, false,
     u"この項目より先にデータエラーの項目を修正してください。"},
    {u"SELECTCM", Shown::Box, kQuery, true,
     u"選択モードに変更してよいですか？ "
     u"(インプット途中のデータがあればそれは捨てられてしまいます。)"},
    {u"SELECTE", Shown::Nothing, 0, false, u""},
    {u"UPDATE", Shown::Box, kQuery, true, u"伝票を更新します。"},
    {u"UPDATE2", Shown::Box, kQuestionQuery, true,
     u"何もインプットされていませんが、伝票を更新しますか？"},
    {u"UPDATEC", Shown::Box, kQuery, true,
     u"更新モードに変更してよいですか？ "
     u"(インプット途中のデータがあればそれは捨てられてしまいます。)"},
};

// Compares whole pieces between the bars, not substrings: for COPYDE|COPYITEM the key COPYITEM
// fails on the first piece, the search restarts at offset 7 and the last piece matches, while COPY
// matches neither.
bool HasKey(u16string_view keys, u16string_view key) {
  for (size_t from = 0;;) {
    const size_t bar = keys.find(u'|', from);
    if (keys.substr(from, bar == u16string_view::npos ? u16string_view::npos : bar - from) == key)
      return true;
    if (bar == u16string_view::npos) return false;
    from = bar + 1;
  }
}

u16string WithLineBreaks(u16string_view text) {
  u16string out;
  for (char16_t c : text) {
    if (c == u'\n')
      out += kCrLf;
    else
      out += c;
  }
  return out;
}

// The fill is joined as it stands; only the two fixed parts have their line feeds turned into CR
// LF. Converting the fill too would double the CR of a caption or error text that already holds CR
// LF.
u16string TextOf(const StdMessageRow& row, const ScreenBlock& screen) {
  u16string fill;
  switch (row.fill) {
    case Fill::None: break;
    case Fill::ErrText: fill = QX_ErrText; break;
    case Fill::Caption: fill = screen.Caption; break;
    case Fill::ErrorCount: fill = qx::text::from_utf8(std::to_string(screen.ErrorCount)); break;
  }
  return WithLineBreaks(row.text) + fill + WithLineBreaks(row.after);
}

}  // namespace

// Returns true only when the user declined a question, and true makes the caller give up its step.
// An unknown key, a suppressed question and a plain notice return false, so the step goes on.
bool QX_StdMessage(ScreenBlock& screen, u16string_view key) {
  screen.SlistBack = false;
  // The table keys are upper case while callers may pass mixed case, such as AppendC from
  // QX_ChOprtLater.
  const u16string upper = qx::text::UCase(key);
  const StdMessageRow* row = nullptr;
  for (const auto& r : StdMessageList) {
    if (HasKey(r.keys, upper)) {
      row = &r;
      break;
    }
  }
  if (!row) {
    QX_MsgBox(
        u"アプリケーション開発時に実施したメッセージの変更に問題があります。\r\n"
        u"メッセージコード（" +
            u16string(key) + u"）の受け口のプログラムがありません。",
        kWarn, QX_Title);
    return false;
  }
  if ((upper == u"APPEND" || upper == u"UPDATE") && screen.NoExecQuery) return false;
  // The window is being closed: the close itself already is the answer.
  if ((upper == u"ENDCK" || upper == u"ENDCM") && screen.EndReason == 11) return false;
  // Set before the box opens, because the box takes the focus away and brings it back; the answer
  // does not change it.
  if (upper == u"CANCEL") screen.FocusBounce = 1;
  if (upper == u"COMPLETEC" || upper == u"HEADCOMPLETEC") qx::forms::Beep();

  switch (row->where) {
    case Shown::Nothing: return false;
    case Shown::Area: QX_ShowMsg(screen, TextOf(*row, screen), kRed); return false;
    case Shown::Box: break;
  }
  const int answer = QX_MsgBox(TextOf(*row, screen), row->style, QX_Title);
  // With APPEND, style 65, OK gives false and Cancel gives true; rows without confirm give false
  // whatever the answer.
  return row->confirm && answer != qx::forms::vbOK;
}

// Replaces the whole record: a member left empty in the new module returns to its standard routine
// even if an earlier module had set it.
void QX_SetMessageModule(MessageModule module) { Module() = std::move(module); }

bool QX_Message(ScreenBlock& screen, u16string_view key) {
  const auto& m = Module();
  return m.Message ? m.Message(screen, key) : QX_StdMessage(screen, key);
}

// A module's MsgBox that wants the plain box has to call QX_StdMsgBox; calling QX_MsgBox from
// there would come straight back to it without end.
int QX_MsgBox(u16string_view prompt, int style, std::optional<u16string_view> title) {
  const auto& m = Module();
  return m.MsgBox ? m.MsgBox(prompt, style, title) : QX_StdMsgBox(prompt, style, title);
}

bool QX_CharOk(ScreenBlock& screen, u16string& ch, int cls) {
  const auto& m = Module();
  return m.CharOk ? m.CharOk(screen, ch, cls) : QX_StdCharOk(screen, ch, cls);
}

void QX_Stop() {
  if (const auto& m = Module(); m.Stop) m.Stop();
  // A module's stop that came back still ends the program: callers rely on it.
  QX_StdStop();
}

int QX_StdMsgBox(u16string_view prompt, int style, std::optional<u16string_view> title) {
  // No title: the toolkit puts the program's own.
  return qx::forms::MsgBox(prompt, style, title.value_or(u16string_view()));
}

void QX_StdStop() { qx::forms::End(); }

// Message2 can hold the same control as Message, so the second line is written first: the message
// then lands last and stays visible. In the other order the second value, or the empty text, would
// wipe it out.
void QX_ShowMsg(ScreenBlock& screen, u16string_view text, Color color,
                std::optional<ItemValue> second) {
  auto* line = SlotOf(ScreenObjects.Message, screen);
  auto* line2 = SlotOf(ScreenObjects.Message2, screen);
  if (line2) line2->ForeColor(color);
  if (line) line->ForeColor(color);
  if (line2)
    SetShown(*line2, second && !second->is_null() ? qx::basic::CStr(*second) : u16string());
  if (line) SetShown(*line, u16string(u" ").append(text));
}

// The colour selects which message goes: 255 clears a red one and leaves other colours alone, -1
// clears whatever is there. Without a first message control nothing happens, not even to the
// second.
void QX_ClearMsg(ScreenBlock& screen, Color color) {
  auto* line = SlotOf(ScreenObjects.Message, screen);
  if (!line || (line->ForeColor() != color && color >= 0)) return;
  if (auto* line2 = SlotOf(ScreenObjects.Message2, screen)) SetShown(*line2, u"");
  SetShown(*line, u"");
}

void QX_SysError(u16string_view place, int number) {
  // The box's answer does not matter: going on after a broken invariant would only work on
  // dummy results.
  QX_MsgBox(SysErrorText(place, number), qx::forms::vbExclamation, QX_Title);
  QX_Stop();
}

// The place is expected to end in the particle に so that the parts read as one sentence:
// "QX_ChOprtLater に" with 110 gives "QX_ChOprtLater にエラーがあります (System Error110)" and the closing
// request.
u16string SysErrorText(u16string_view place, int number) {
  return u16string(place) + u"エラーがあります (System Error" +
         qx::text::from_utf8(std::to_string(number)) + u")。ご連絡をお願いいたします。";
}

void QX_MsgHook(u16string_view) {}

}  // namespace qx::runtime
