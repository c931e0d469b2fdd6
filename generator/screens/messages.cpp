/*
 * Supplies the tool's answers to the runtime's message keys, character checks and message boxes.
 * ToolMessageModule bundles the three functions for the runtime, binding the tool and the notes
 * where they are needed. Whatever the tool has no answer for goes on to the runtime's standard
 * function.
 */
#include "generator/screens/messages.h"

#include <string>

#include "generator/analysis/analyse/item_checks.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::tool_screens {

namespace {

namespace fm = qx::forms;
using std::u16string;
using std::u16string_view;

constexpr int kQuery = fm::vbOKCancel + fm::vbInformation;       // 65
constexpr int kWarnQuery = fm::vbOKCancel + fm::vbExclamation;   // 49
constexpr int kQuestionQuery = fm::vbOKCancel + fm::vbQuestion;  // 33
constexpr int kWarn = fm::vbOKOnly + fm::vbExclamation;          // 48

constexpr u16string_view kCrLf = u"\r\n";

// A confirmation: True (abandon) unless the user answers OK.
bool Confirm(analysis::Tool& tool, u16string_view text, int style) {
  // Only OK lets the step go on; every other result of the box counts as abandoning.
  return runtime::QX_MsgBox(text, style, tool.ProductTitle) != fm::vbOK;
}

// The form name is upper-cased first, so kFuncDefFormName has to be written in capitals.
bool IsFuncDefScreen(const runtime::ScreenBlock& screen) {
  return text::UCase(screen.FormName) == kFuncDefFormName;
}

// Empty when neither setting was changed. Each note starts with its own comma, so the two can be
// appended to a sentence in any combination.
u16string Notes(const ScreenNotes& notes) { return notes.OptionsNote + notes.FuncKeyNote; }

}  // namespace

// Keys are matched without regard to case, but the key is handed on as it came. SlistBack is
// cleared for every key, even those passed to the standard list.
bool ToolMessage(analysis::Tool& tool, const ScreenNotes& notes, runtime::ScreenBlock& screen,
                 u16string_view key) {
  screen.SlistBack = false;
  const u16string upper = text::UCase(key);

  if (upper == u"CANCEL") {
    screen.FocusBounce = 1;
    return Confirm(tool,
                   notes.FuncKeyDialog
                       ? u"リセットすると、インプットしたデータが捨てられて、すべて元に戻ります。"
                       : u"開始画面の復元をすると、総括表にインプットしたデータが捨てられて、"
                         u"すべて元に戻ります。",
                   kQuery);
  }
  if (upper == u"COMPLETEC") {
    if (!tool.BatchMode) return runtime::QX_StdMessage(screen, key);  // beeps itself
    fm::Beep();
    analysis::EndBatchRun(tool);
  }
  if (upper == u"CURRENT") return true;  // the screen keeps what the hook put there
  if (upper == u"CURSOR") {
    fm::Beep();
    return false;
  }
  // ENDCK speaks of the typed data in any case and adds the notes to it, while ENDCM below
  // mentions a loss only when a note is pending. The function-key screen ends unasked under both.
  if (upper == u"ENDCK") {
    if (IsFuncDefScreen(screen)) return false;
    return Confirm(tool,
                   u"終了します。こうすると、総括表にインプットしたデータ" + Notes(notes) +
                       u"が有効になりません。",
                   kWarnQuery);
  }
  if (upper == u"ENDCM") {
    if (IsFuncDefScreen(screen)) return false;
    u16string text = u"終了します。";
    if (const u16string pending = Notes(notes); !pending.empty())
      text += u"こうすると" + pending + u"が有効になりません。";
    return Confirm(tool, text, kWarnQuery);
  }
  if (upper == u"FIRSTCM" || upper == u"LASTCM") {
    analysis::MsgReport(tool, u"支援したいプロジェクトを選択してください。", kWarn);
    return false;
  }
  if (upper == u"HEADCOMPLETEC") {
    // No main screen may be attached; the message then appears without the lamp.
    if (tool.Screen) tool.Screen->Lamp(true);
    return runtime::QX_StdMessage(screen, key);  // beeps, then the message area in red
  }
  if (upper == u"RECALC") {
    analysis::MsgReport(tool,
                        u"ヘッド項目またはテール項目の値を変更したため、ボディ項目に " +
                            text::from_utf8(std::to_string(screen.ErrorCount)) +
                            u" 個のエラーが検出されました。" + u16string(kCrLf) +
                            u"カーソルをエラーの項目に移動して修正してください。",
                        kWarn);
    return false;
  }
  if (upper == u"SELECTCM") {
    return Confirm(tool,
                   u"プロジェクトの切り換えを行なうと、このプロジェクトの総括表にインプットした"
                   u"データが有効になりませんが、構いませんか？",
                   kQuestionQuery);
  }
  if (upper == u"UPDATE" || upper == u"UPDATE2") {
    // The generation runs unattended in batch runs and from its own button or menu entry.
    if (notes.FuncKeyDialog || screen.NoExecQuery || tool.BatchMode) return false;
    const bool abandon = Confirm(tool, u"生成処理を開始します。", kQuery);
    // Set whichever way the question was answered.
    screen.MoveDir = runtime::kMoveBackward;
    return abandon;
  }
  if (upper == u"UPDATEC") return false;
  return runtime::QX_StdMessage(screen, key);
}

// A single double-byte character of class B is accepted here with ch untouched; all else gets the
// standard check.
bool ToolCharOk(runtime::ScreenBlock& screen, u16string& ch, int cls) {
  const bool class_b = cls == u'B' || cls == u'b';
  if (class_b && ch.size() == 1 && text::char_bytes(ch[0]) == 2) return true;
  return runtime::QX_StdCharOk(screen, ch, cls);
}

// A missing title and the runtime's own both become the product title; any other is kept. The call
// goes to the standard box, because QX_MsgBox is the entry this function serves.
int ToolMsgBox(const analysis::Tool& tool, u16string_view prompt, int style,
               std::optional<u16string_view> title) {
  if (!title || *title == runtime::QX_Title) title = tool.ProductTitle;
  return runtime::QX_StdMsgBox(prompt, style, title);
}

// CharOk needs neither tool nor notes. The other two read them at each call, so later changes of
// title, mode or notes take effect at once.
runtime::MessageModule ToolMessageModule(analysis::Tool& tool, const ScreenNotes& notes) {
  runtime::MessageModule m;
  m.Message = [&tool, &notes](runtime::ScreenBlock& screen, u16string_view key) {
    return ToolMessage(tool, notes, screen, key);
  };
  m.MsgBox = [&tool](u16string_view prompt, int style, std::optional<u16string_view> title) {
    return ToolMsgBox(tool, prompt, style, title);
  };
  m.CharOk = ToolCharOk;
  return m;
}

}  // namespace qx::tool_screens
