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
      analysis::MsgReport(tool,
                          u"データ項目 " + basic::CStr(abbr) +
                              u" のコントロール略称の長さを８文字以下にしてください。\r\n"
                              u"または､ﾌﾟﾛｼﾞｪｸﾄの各画面の設定というダイアログボックスの中の「37文字"
                              u"の長い名前」を指定してください。",
                          fm::vbExclamation);
    }
  }
  return rows;
}

ItemValue UpdateC(analysis::Tool& tool, ScreenNotes& notes, HookState& state) {
  state.long_name_check = true;
  notes.OptionsNote.clear();
  notes.FuncKeyNote.clear();
  if (!tool.BatchMode) tool.screen().ReleaseToolButtons();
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
    default: return false;
  }
}

}  // namespace

void AddFormHooks(sc::Hooks& hooks, analysis::Tool& tool, MainForm& main, ScreenNotes& notes) {
  using sc::FormEvent;
  auto state = std::make_shared<HookState>();
  auto current = [&tool, state](sc::FormCall&) {
    return ItemValue(static_cast<std::int16_t>(Current(tool, *state)));
  };
  hooks.on(FormEvent::Current, current);
  hooks.on(FormEvent::Last, current);
  hooks.on(FormEvent::Next, current);
  hooks.on(FormEvent::UpdateC,
           [&tool, &notes, state](sc::FormCall&) { return UpdateC(tool, notes, *state); });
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
