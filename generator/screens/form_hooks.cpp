#include "generator/screens/form_hooks.h"

#include <cstdint>
#include <memory>
#include <string_view>

#include "generator/analysis/analyse/fill_rows.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/basic/variant.h"
#include "runtime/bytewidth.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;

namespace {

struct CodeText {
  int code;
  std::u16string_view text;
};

constexpr CodeText kCheckTexts[] = {
    {140, u"アプリの型に誤りがあります。メニュー「操作」の候補の一覧を参照してください。"},
    {150, u"ボディ部の明細行数は、1 以上にしてください。"},
    {160, u"ボディ部のデータ行数は、1 以上にしてください。"},
    {161, u"ボディ部のデータ行数は、9999 以下にしてください。"},
    {162, u"取り扱える範囲を越えるので、ボディ部のデータ行数を少なくしてください。"},
    {170, u"ボディ部のデータ行数は、明細行数 (×明細列数) 以上にしてください。"},
    {220, u"ヘッド、ボディ、テールの種別 (種) が指定されていません。"},
    {221, u"ヘッド、ボディ、テールの種別 (種) の指定に誤りがあります。"},
    {222, u"ここにバーチャルコントロールを挿入することはできません。"},
    {230, u"コントロール略称が指定されていません。"},
    {231, u"コントロールの名前の先頭の文字は英字にしてください。"},
    {232, u"コントロールの名前が短すぎます。3 文字以上にしてください。"},
    {233, u"コントロール略称が重複しています。"},
    {234, u"名前を８文字以下にするか、ﾌﾟﾛｼﾞｪｸﾄの各画面の設定で「37文字の長い名前」にしてください。"},
    {250, u"4 文字の指定をしてください。"},
    {251, u"0 1 2 3 以外の文字は指定できません。"},
    {252, u"3 桁目の文字は 0 にしてください。"},
    {253, u"ラベルコントロールは表示専用ですから、0 1 以外の文字を指定できません。"},
    {260, u"データの型に誤りがあります。メニュー「操作」の候補の一覧を参照してください。"},
    {261, u"このコントロールには、日付型を指定することはできません。"},
    {262, u"このコントロールには、時刻型を指定することはできません。"},
    {310, u"項目長の左欄には、画面上のバイト数を指定してください。"},
    {331, u"符数の場合、項目長の左欄には　2 以上の数を指定してください。"},
    {410, u"エンタ(Enter)の指定には、A (Auto) か M (Manual) が指定できます。"},
    {420, u"右詰め左詰め(Alignment)には、R (Right) か L (Left) が指定できます。"},
    {425, u"右詰め (Alignment=R) の項目は、固定カラム項目 (Fixed=Y) にできません。"},
    {426, u"数値項目は、固定カラム項目 (Fixed=Y) にできません。"},
    {427, u"日付項目は、文字セット (C 欄) に 0 または Z を指定してください。"},
    {428, u"日付項目には、フォーマット文字の指定してください。"},
    {429, u"日付項目には、項目長の右欄を指定できません。"},
    {430, u"固定カラム項目(Fixed)には、Y (Yes) か N (No)が指定できます。"},
    {437, u"時刻項目は、文字セット (C 欄) に 0 または Z を指定してください。"},
    {438, u"時刻項目には、フォーマット文字の指定してください。"},
    {439, u"時刻項目には、項目長の右欄を指定できません。"},
    {440, u"入力可文字セットには、0 1 A B C K L M N S T U W Z - が指定できます。"},
    {450, u"バーチャル項目には、Format 文字の指定ができません。"},
    {460, u"選択リストの指定には、S (Standard) か F (Floating)が指定できます。"},
    {461, u"バーチャル項目には、選択リストの指定ができません。"},
    {470, u"ボディ部の明細列数は、1 以上にしてください。"},
    {480, u"ブロック番号(Block No)は、1 以上にしてください。"},
    {481, u"ブロック番号(Block No)として数字以外のインプットは禁止です。"},
    {510, u"入力可文字セットが M の場合データ長を偶数 (文字数の２倍) にしてください。"},
    {520, u"入力チェック前処理としては、F I N が指定できます。"},
};

// What the hooks keep between calls: the long-name check runs once after each switch to update
// mode.
struct HookState {
  bool long_name_check = false;
};

// The rows from the analysed form; after a switch to update mode, the names too long for the
// short-name column open the long-name view and, unless long names are on, are reported.
int Current(analysis::Tool& tool, HookState& state) {
  const int rows = analysis::FillRows(tool, tool);
  if (!state.long_name_check) return rows;
  state.long_name_check = false;
  analysis::MainScreenPort& screen = tool.screen();
  const std::vector<analysis::Row> shown = screen.Rows();
  for (int r = 0; r < rows && r < static_cast<int>(shown.size()); ++r) {
    const ItemValue& abbr = shown[static_cast<size_t>(r)][analysis::kObjAbbr];
    if (rt::LenWid(abbr) <= 8) continue;
    screen.EnableDetailNameMenu();
    screen.DetailNameCaption(u"名前 (F5)");
    if (tool.Smr.LongItemN == u"0") {
      analysis::MsgReport(
          tool,
          u"データ項目 " + basic::CStr(abbr) +
              u" のコントロール略称の長さを８文字以下にしてください。\r\n"
              u"または､ﾌﾟﾛｼﾞｪｸﾄの各画面の設定というダイアログボックスの中の「37文字の長い名前」を指定してください。",
          fm::vbExclamation);
    }
  }
  return rows;
}

ItemValue UpdateC(analysis::Tool& tool, MainForm& main, ScreenNotes& notes, HookState& state) {
  state.long_name_check = true;
  notes.OptionsNote.clear();
  notes.FuncKeyNote.clear();
  if (!tool.BatchMode) {
    if (tool.Edition == u"hhh") {
      // The select command stays dimmed in this edition: its pressed picture is the dimmed one too.
      main.IM_SelectCm[0]->Picture(main.IM_SelectCm[2]->Picture());
      main.IM_SelectCm[1]->Picture(main.IM_SelectCm[2]->Picture());
    } else {
      main.CM_SelectCm->Picture(main.IM_SelectCm[0]->Picture());
    }
    main.CM_MenuRepl->Picture(main.IM_MenuRepl[0]->Picture());
    main.CM_Execute->Picture(main.IM_Execute[0]->Picture());
    main.CM_OptForm->Picture(main.IM_OptForm[0]->Picture());
  }
  return ItemValue(true);
}

ItemValue UpdateE(analysis::Tool& tool, MainForm& main, sc::FormCall& call) {
  if (!tool.BatchMode) call.pp.Ready = true;
  main.CS_TypeNm->Enabled(tool.Items.Total > 0);
  if (tool.AnalysisMode == u"Msg") {
    const analysis::ItemCounts& n = tool.Items;
    const int sections = (n.Head != 0) + (n.Body != 0) + (n.EBody != 0) + (n.Tail != 0);
    const bool jumps = sections >= 2 && n.Total > call.pp.LastRow1 + 1;
    main.CM_ToHead->Visible(jumps && tool.FormHeadCount > 0);
    main.CM_ToBody->Visible(jumps && tool.FormBodyCount > 0);
    main.CM_ToEBody->Visible(jumps && tool.FormEBodyCount > 0);
    main.CM_ToTail->Visible(jumps && tool.FormTailCount > 0);
  }
  tool.HelpBoxStep = 0;
  analysis::MainScreenPort& screen = tool.screen();
  screen.HelpBoxHide();
  if (screen.StartPanelVisible()) screen.StartPanelHide();
  main.FM_PictureProject->ZOrder(0);
  main.FM_ProjectLabel->ZOrder(0);
  return ItemValue();
}

ItemValue ErrorMsg(analysis::Tool& tool, sc::FormCall& call) {
  const int code = static_cast<int>(basic::CLng(call.code));
  fm::Beep();
  tool.screen().Lamp(true);
  rt::QX_ShowMsg(call.pp, CheckMessage(code), 255);
  return ItemValue();
}

// The unload query; true refuses the unload.
bool QueryUnload(analysis::Tool& tool, const ScreenNotes& notes, sc::Screen& s, int mode) {
  const bool clean = s.pp.CleanMode == s.pp.OperationMode;
  const bool noted = !notes.OptionsNote.empty() || !notes.FuncKeyNote.empty();
  std::u16string text = u"強制終了します｡";
  if (!clean)
    text += u"こうすると、総括表にインプットしたデータ" + notes.OptionsNote + notes.FuncKeyNote +
            u"が有効になりません。";
  else if (noted)
    text += u"こうすると" + notes.OptionsNote + notes.FuncKeyNote + u"が有効になりません。";

  // Gives the run up and ends the program; with `show_log` the log viewer shows the log.
  auto give_up = [&](bool show_log) {
    sc::PurgeKeyFilter(s);
    analysis::LogWrite(tool, analysis::AbortLine(tool));
    analysis::FinishRun(tool, show_log);
    fm::End();
  };
  switch (mode) {
    case 0:
    case 3:
      if (rt::QX_MsgBox(text, fm::vbCritical | fm::vbOKCancel, tool.ProductTitle) != fm::vbOK)
        return true;
      give_up(true);
      return false;
    case 2:
      // The desktop is logging out: a run with nothing to lose is given up without a question,
      // and no log viewer is started behind the log-out.
      if ((!clean || noted) &&
          rt::QX_MsgBox(text, fm::vbCritical | fm::vbOKCancel, tool.ProductTitle) != fm::vbOK)
        return true;
      give_up(false);
      return false;
    default:
      return false;
  }
}

}  // namespace

std::u16string CheckMessage(int code) {
  for (const CodeText& c : kCheckTexts)
    if (c.code == code) return std::u16string(c.text);
  return u"システムエラー!!! (登録されていないメッセージ " + text::from_utf8(std::to_string(code)) +
         u")";
}

void AddFormHooks(sc::Hooks& hooks, analysis::Tool& tool, MainForm& main, ScreenNotes& notes) {
  using sc::FormEvent;
  auto state = std::make_shared<HookState>();
  auto current = [&tool, state](sc::FormCall&) {
    return ItemValue(static_cast<std::int16_t>(Current(tool, *state)));
  };
  hooks.on(FormEvent::Current, current);
  hooks.on(FormEvent::Last, current);
  hooks.on(FormEvent::Next, current);
  hooks.on(FormEvent::UpdateC, [&tool, &main, &notes, state](sc::FormCall&) {
    return UpdateC(tool, main, notes, *state);
  });
  hooks.on(FormEvent::UpdateE,
           [&tool, &main](sc::FormCall& call) { return UpdateE(tool, main, call); });
  hooks.on(FormEvent::ErrorMsg, [&tool](sc::FormCall& call) { return ErrorMsg(tool, call); });
  hooks.on(FormEvent::Init, [](sc::FormCall&) { return ItemValue(true); });
  hooks.on(FormEvent::Batch, [&tool](sc::FormCall&) { return ItemValue(tool.BatchMode); });
  hooks.query_unload = [&tool, &notes](sc::Screen& s, int mode) {
    return QueryUnload(tool, notes, s, mode);
  };
}

}  // namespace qx::tool_screens
