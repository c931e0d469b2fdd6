/*
 * Drives the analysis of one form of a project, with a single Tool carrying the state between
 * steps. ProjectAnalyze takes a project and a form, derives the paths and parses the form module,
 * looping until a form is accepted; FormAnalyze then runs the numbered stages on the result. The
 * reading stages report failure through AnalysisCode, which is compared with kFatalCode after them
 * and set back to 0 where work is to go on. ProjectAnalyze has to run first, since it saves the
 * Ready state that ClosingA and ClosingB put back.
 */
#include "generator/analysis/analyse/analysis_driver.h"

#include <algorithm>
#include <string>

#include "generator/analysis/analyse/module_reader.h"
#include "generator/analysis/analyse/routine_list.h"
#include "generator/analysis/analyse/routine_params.h"
#include "generator/analysis/analyse/routine_table.h"
#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/form_reader.h"
#include "generator/analysis/read/item_list.h"
#include "generator/analysis/read/project_choice.h"
#include "generator/analysis/read/project_file.h"
#include "generator/analysis/read/settings.h"
#include "generator/analysis/read/summary_table.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/basic/date.h"
#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::analysis {
namespace {

using text::LCase;
using text::Left;
using text::UCase;

// Codes from here on are fatal for the form or the project.
constexpr int kFatalCode = 16384;
constexpr int kFormExtensionWrong = 16388;

// Pads with zeros on the left and does not cut longer numbers: Digits(7, 2) gives "07",
// Digits(123, 2) gives "123".
ustring Digits(int value, size_t width) {
  const ustring digits = text::from_utf8(std::to_string(value));
  // The widths are compared before subtracting because size_t is unsigned: 2 - 3 would wrap to a
  // huge count of zeros.
  return ustring(width > digits.size() ? width - digits.size() : 0, u'0') + digits;
}

// The stamp of the log's start and completion lines: "yyyy年mm月dd日hh:mm".
ustring Stamp() {
  // The clock is read once, so that the date and the time in the stamp belong to the same moment
  // even around midnight.
  const basic::Date now = basic::Now();
  return Digits(basic::Year(now), 4) + u"年" + Digits(basic::Month(now), 2) + u"月" +
         Digits(basic::Day(now), 2) + u"日" + Digits(basic::Hour(now), 2) + u":" +
         Digits(basic::Minute(now), 2);
}

ustring AnalysingText(const StartSettings& settings, const ProjectInHand& project) {
  return ShownPath(settings, project.ProjectPath) + u"(" + project.FormFileName +
         u") の構成要素を解析しています。";
}

// The progress of a stage: the help box's line while the start-up panel is hidden, and the stage
// number with file `f` in the message area.
void Progress(RunLog& log, ScreenState& state, int stage, const ustring& f) {
  MainScreenPort& screen = log.screen();
  if (!screen.StartPanelVisible())
    HelpMsgShow(log, state, AnalysingText(log.Settings, log.Project), log.Settings.ProductTitle);
  screen.ShowMessage(ShownPath(log.Settings, log.Project.ProjectPath) + u"(" + f +
                     u") の解析中です(" + Digits(stage, 1) + u")。");
}
void Progress(RunLog& log, ScreenState& state, int stage) {
  Progress(log, state, stage, log.Project.FormFileName);
}

// Does not save the Ready state it overwrites. That was done once in ProjectAnalyze, so this can
// be called repeatedly and a closing helper still restores the right value.
void Busy(MainScreenPort& screen) {
  screen.Ready(false);
  screen.Pointer(forms::vbHourglass);
}

// Before a report: the screen as the developer left it, the help box and message area cleared.
void ClosingA(const RunLog& log) {
  MainScreenPort& screen = log.screen();
  screen.Pointer(forms::vbDefault);
  screen.Ready(log.Project.SavedReady);
  screen.HelpBoxHide();
  screen.ClearMessage();
}

// At the end of a step: the screen as the developer left it, the help box hidden unless the
// start-up panel stands in front.
void ClosingB(const RunLog& log) {
  MainScreenPort& screen = log.screen();
  screen.Pointer(forms::vbDefault);
  screen.Ready(log.Project.SavedReady);
  if (!screen.StartPanelVisible()) screen.HelpBoxHide();
}

// Another project file from the dialog; cancelling there ends the program.
void ChooseAgain(RunLog& log, StartSettings& settings, ProjectInHand& project) {
  // The path is emptied before the call because ProjectChoose is handed the project too, and would
  // otherwise see the refused path.
  project.ProjectPath.clear();
  project.ProjectPath = ProjectChoose(log, settings, project, true);
}

// A settings folder: upper-cased and ending in "\" ("\" alone when not given).
ustring SettingFolder(StartSettings& settings, ustring_view key) {
  ustring folder = UCase(IniGet(settings, key, u"", settings.ProgramFolder));
  if (!folder.ends_with(u'\\')) folder += u'\\';
  return folder;
}

// Steps of a newly chosen project up to the form's paths. False when the project was refused
// and another one chosen: the caller starts again.
bool StartProject(Tool& tool) {
  MainScreenPort& screen = tool.screen();
  // ProjectAnalyze comes back here after a refusal, so the lists and titles of the refused project
  // are dropped before the next one is read.
  RoutineListClear(tool);
  tool.ProjectTitle.clear();
  tool.Smr.TitleStr.clear();
  tool.ProjectFileList.clear();

  LogWrite(tool, ustring(80, u'-'));
  LogWrite(tool, u"◎ " + ShownPath(tool, tool.ProjectPath) +
                     u" の構成要素の解析処理を開始します。" + Stamp());
  LetEventsRun();
  const ustring project_file = FileNameGet(tool.ProjectPath);
  if (tool.Screen) tool.Screen->ProjectLabel(u" " + text::UCase(project_file));
  // Cutting the file name's length off the end keeps the trailing separator: "C:\APP\A.VBP" has 12
  // characters, less 5 for "A.VBP", leaving "C:\APP\".
  tool.ProjectFolder =
      Left(tool.ProjectPath, text::Len(tool.ProjectPath) - text::Len(project_file));

  tool.AnalysisCode = 0;
  VbpRead(tool, tool, tool);
  if (tool.AnalysisCode >= kFatalCode) {
    ClosingA(tool);
    MsgReport(tool, tool.AnalysisMessage, forms::vbExclamation);
    // The abort comes before the chooser, so a batch run ends here instead of asking for another
    // project.
    if (tool.BatchMode) AbortRun(tool);
    ChooseAgain(tool, tool, tool);
    return false;
  }
  // A project that was read without a fatal code can still offer no form. This is tested before
  // the selection is set up, because an item is fetched at its cursor below.
  if (FormSlctCount(tool) == 0) {
    ClosingA(tool);
    MsgReport(tool,
              u"生成対象のﾌｫｰﾑ系ﾓｼﾞｭｰﾙが見つかりません。\r\nプロジェクトの指定 " +
                  ShownPath(tool, tool.ProjectPath) + u" が誤っているかもりません。",
              forms::vbExclamation);
    if (tool.BatchMode) AbortRun(tool);
    ChooseAgain(tool, tool, tool);
    return false;
  }
  FormSlctInit(tool, tool, tool);

  // The form's own state from any earlier form.
  tool.ProjectChanged = false;
  tool.MenuReplaced = false;
  RoutineTableClear(tool);
  tool.CtlTable.clear();
  // A code below kFatalCode passes the test after VbpRead; zeroing it keeps it out of the form's
  // own result.
  tool.AnalysisCode = 0;
  // This holds only until FormAnalyze, which overwrites AnalysisMode with its own mode.
  tool.AnalysisMode = tool.Edition == u"hhh" ? u"hhh" : u"";

  tool.FormPath = FormSlctGetItem(tool, tool, tool.FormSlctCursor);
  tool.FormStem = PathNoExt(tool.FormPath);
  tool.FormFileName = FileNameGet(tool.FormPath);
  tool.FormFolder = Left(tool.FormPath, text::Len(tool.FormPath) - text::Len(tool.FormFileName));

  screen.Ready(false);
  screen.Pointer(forms::vbHourglass);
  if (!screen.StartPanelVisible())
    HelpMsgShow(tool, tool, AnalysingText(tool, tool), tool.ProductTitle);
  screen.Lamp(false);
  screen.ShowMessage(ShownPath(tool, tool.ProjectPath) + u" の解析中です(10)。");

  const ustring ext = UCase(FileExtGet(tool.FormPath));
  if (ext == u"FRM" || ext == u"DOB") {
    const ustring modules = SettingFolder(tool, u"ModPath");
    const ustring tables = SettingFolder(tool, u"SmrPath");
    tool.DocVbpFolder = SettingFolder(tool, u"DocVbpPath");
    tool.SmrPathFolder = tables;
    tool.ModPathFolder = modules;
    tool.SummaryTablePath = tool.FormStem + u".SMR";
    // A lone "\" means the setting was empty, and the table then stays beside the form. With the
    // stem "C:\APP\ORDER" that is "C:\APP\ORDER.SMR"; with the tables folder "D:\SMR\" it becomes
    // "D:\SMR\ORDER.SMR". The module stem below follows the same rule without an extension.
    if (tables != u"\\") tool.SummaryTablePath = tables + FileNameGet(tool.SummaryTablePath);
    tool.SummaryModuleStem = tool.FormStem;
    if (modules != u"\\") tool.SummaryModuleStem = modules + FileNameGet(tool.SummaryModuleStem);
    return true;
  }

  tool.AnalysisCode = kFormExtensionWrong;
  tool.AnalysisMessage = u"プロジェクトファイル " + ShownPath(tool, tool.ProjectPath) +
                         u" の中の " + tool.ProductName + u" ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ " + tool.FormFileName +
                         u" の拡張子が正しくありません。\r\n"
                         u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙとしては、拡張子が FRM のフォーム、または拡張子が DOB "
                         u"のユーザドキュメントを指定してください。\r\n\r\n"
                         u"あるいは " +
                         ShownPath(tool, tool.ProjectPath) +
                         u" がプロジェクトファイルでないというエラーも考えられます。";
  ClosingB(tool);
  MsgReport(tool, tool.AnalysisMessage, forms::vbExclamation);
  ChooseAgain(tool, tool, tool);  // even in batch mode, where the front end cancels it
  return false;
}

// Parses the form module. False when the form was refused and another project chosen.
bool ParseForm(Tool& tool, const ustring& mode) {
  MainScreenPort& screen = tool.screen();
  LetEventsRun();
  screen.Ready(false);
  screen.Pointer(forms::vbHourglass);
  if (!screen.StartPanelVisible())
    HelpMsgShow(tool, tool, AnalysingText(tool, tool), tool.ProductTitle);
  screen.ShowMessage(ShownPath(tool, tool.ProjectPath) + u"(" + tool.FormFileName +
                     u") の解析中です(20)。");

  // These are reset here and not in StartProject, because mode "2" parses the form again without
  // passing through StartProject.
  tool.SSTabItemList.clear();
  tool.SSTabItemList.reserve(10);
  tool.FormClientHeight = 0;
  tool.FormClientWidth = 0;
  tool.AnalysisCode = 0;
  FrmAnalyze(tool, tool, tool);
  if (tool.AnalysisCode >= kFatalCode) {
    ClosingB(tool);
    MsgReport(tool, tool.AnalysisMessage, forms::vbExclamation);
    // Outside mode "0" the loop in ProjectAnalyze skips StartProject, so a newly chosen project
    // would not be read; the run is aborted instead.
    if (mode != u"0" || tool.BatchMode) AbortRun(tool);
    ChooseAgain(tool, tool, tool);
    return false;
  }
  // Written after the parse succeeded, so a refused project does not replace the remembered one.
  if (tool.Edition != u"hhh")
    IniPut(tool, u"Project", ShownPath(tool, tool.ProjectPath), tool.ProgramFolder);
  ClosingB(tool);
  return true;
}

// Extensions of modules that the scan passes over.
bool NotScanned(ustring_view ext) {
  // The comparison is exact, so the caller must pass the extension in upper case, as ScanModules
  // does. The same holds for the name lists below.
  static constexpr ustring_view kPassed[] = {u"FRM", u"DOB", u"DBM", u"DEM",
                                             u"FPR", u"PSI", u"OCX", u"VBX"};
  return std::find(std::begin(kPassed), std::end(kPassed), ext) != std::end(kPassed);
}

bool IsRuntimeLibrary(ustring_view name) {
  static constexpr ustring_view kLibraries[] = {u"QX_PROC.BAS", u"QX_PROC.IOS", u"QX_PROC.OLD",
                                                u"QX_RSMR.BAS", u"QX_RSMR.IOS", u"QX_RSMR.OLD"};
  return std::find(std::begin(kLibraries), std::end(kLibraries), name) != std::end(kLibraries);
}

// The model modules whose library version must suit the tool's.
bool IsVersionedModel(ustring_view name) {
  static constexpr ustring_view kModels[] = {u"QD_STEP2.BAS", u"QD_TAN2.BAS", u"KV_GAMEN.BAS",
                                             u"KV_TANTA.BAS"};
  return std::find(std::begin(kModels), std::end(kModels), name) != std::end(kModels);
}

// E or G, a digit, X: the extensions of generated modules.
bool IsGeneratedExtension(ustring_view ext) {
  // "E1X" and "G9X" match; "EXX" and "E10" do not. The length is tested first, which keeps the
  // three index accesses in range.
  return ext.size() == 3 && (ext[0] == u'E' || ext[0] == u'G') && ext[1] >= u'0' &&
         ext[1] <= u'9' && ext[2] == u'X';
}

// The advice to rename a module whose extension a generation would overwrite.
ustring RenameAdvice(const ustring& file_name, ustring_view middle) {
  return u"総括表が表示されたら、今回は生成の指示をせずに終了させて、モジュール \r\n\"" +
         file_name + u"\"" + ustring(middle) +
         u"\r\nこうしないと、ひな形生成されたモジュールへの手修正が消されてしまいます。";
}

// A warning given with the screen out of its busy state.
void AdviseIdle(RunLog& log, const ustring& advice, bool report = true) {
  // ClosingA also hides the help box and clears the message area, and Busy brings neither back.
  // The callers therefore go on to a Progress call, which writes the stage again.
  ClosingA(log);
  if (report) MsgReport(log, advice, forms::vbExclamation);
  Busy(log.screen());
}

// Stage 34: every module of the project that the scan takes, in project-file order.
void ScanModules(Tool& tool, bool with_messages) {
  Progress(tool, tool, 34);
  RoutineTableClear(tool);
  // A copy, so that the loop stays valid if ProjectFileList changes while the stages or
  // LetEventsRun are running.
  const std::vector<ustring> files = tool.ProjectFileList;
  for (const ustring& path : files) {
    const ustring f = FileNameGet(path);
    const ustring x = UCase(FileExtGet(path));
    if (NotScanned(x)) continue;
    // Modules with these extensions are left out of the scan even when no messages are wanted.
    // Those advised on below, "DXX" and the generated ones, are still scanned.
    if (x == u"FRS" || x == u"DBS" || x == u"DES") {
      if (with_messages)
        AdviseIdle(
            tool,
            RenameAdvice(
                f,
                u" の拡張子を \"dem\", \"dbm\" または \"frm\" に変更することをお勧めいたします。"),
            !(x == u"DES" && tool.Kadeon));
      Progress(tool, tool, 44);
      continue;
    }
    if (x == u"DXX" && with_messages)
      AdviseIdle(tool, RenameAdvice(f,
                                    u" の拡張子を \"d01\", \"d02\" または \"d03\" "
                                    u"などに変更することをお勧めいたします。"));
    if (IsGeneratedExtension(x) && with_messages)
      AdviseIdle(tool, RenameAdvice(f, u" の拡張子を変更することをお勧めいたします。"));

    Progress(tool, tool, 40, f);
    LetEventsRun();
    const ustring name = UCase(f);
    if (IsRuntimeLibrary(name)) {
      LibVersionCheck(tool, tool, tool, path, f);
    } else {
      if (IsVersionedModel(name)) LibVersionCheck(tool, tool, tool, path, f);
      // A model module that failed the check has been reported for by it already.
      if (tool.AnalysisCode < kFatalCode) BasAnalyze(tool, tool, tool, tool, path, f);
    }
    // A failed module is reported and the code cleared, so the scan goes on with the next one and
    // the failure does not reach the test after DerivedMake.
    if (tool.AnalysisCode >= kFatalCode) {
      AdviseIdle(tool, tool.AnalysisMessage);
      Progress(tool, tool, 44);
      tool.AnalysisCode = 0;
    }
  }
}

// The prefix is folded to upper case because an item already taken by a statement no longer has
// its prefix in capitals.
bool IsVirtualControl(const CtlRecord& record) {
  const ustring prefix = UCase(Left(record.Name, 3));
  return prefix == u"HV_" || prefix == u"BV_" || prefix == u"EV_" || prefix == u"TV_";
}

ustring CommandLine() { return forms::Session::has_current() ? forms::App().Command : ustring(); }

}  // namespace

void ProjectAnalyze(Tool& tool, const ustring& mode, const ustring& project_file) {
  // Must be read before a stage sets Ready to false; saved later, the closing helpers would
  // restore the busy state.
  tool.SavedReady = tool.screen().Ready();
  if (mode == u"0") tool.ProjectPath = project_file;
  for (;;) {
    // On a refusal ChooseAgain has already put the new path into ProjectPath, so the next turn
    // starts with it. That is why project_file is copied before the loop and not inside it.
    if (mode == u"0" && !StartProject(tool)) continue;
    if (ParseForm(tool, mode)) return;
  }
}

void FormAnalyze(Tool& tool, const ustring& mode) {
  MainScreenPort& screen = tool.screen();
  const bool with_messages = mode == u"Msg";
  tool.AnalysisMode = mode;
  Busy(tool.screen());

  Progress(tool, tool, 30);
  std::erase_if(tool.CtlTable, IsVirtualControl);

  Progress(tool, tool, 32);
  LetEventsRun();
  MakeErDi(tool, tool, tool, tool, tool.FormItemTotal, tool.AnalysisCode);
  if (tool.AnalysisCode >= kFatalCode) {
    ClosingB(tool);
    const int answer = runtime::QX_MsgBox(
        u"総括表(SMR) " + ShownPath(tool, tool.SummaryTablePath) +
            u" が、まだ作成されていないので、これから作成します。\r\n\r\n"
            u"「OK」をクリックすると、表示例を参考にご意向を推測の上、総括表に仮の値を設定いたしま"
            u"す。"
            u"ただし、的外れの場合もありますから、仮の設定値のチェックをお願いいたします。\r\n\r\n"
            u"情報源となる表示例をまだ設定なさっていないときには､「ｷｬﾝｾﾙ」をクリックしてください。"
            u"そして、一つ前の開発段階に戻って、表示例の設定をなさるようにお願いいたします。",
        forms::vbOKCancel + forms::vbInformation, tool.ProductTitle);
    if (answer != forms::vbOK) AbortRun(tool);
    // Left at a fatal code, the scan would pass over BasAnalyze and report a failure for the
    // modules that follow.
    tool.AnalysisCode = 0;
    tool.ProjectChanged = true;
  }

  ScanModules(tool, with_messages);

  Progress(tool, tool, 46);
  ClosingB(tool);
  screen.ClearMessage();
  OtrListSub(tool, tool);
  Busy(tool.screen());

  Progress(tool, tool, 50);
  // The blank is part of the six characters compared: "/ToVB x" matches, "/tovb" alone does not.
  if (Left(LCase(CommandLine()), 6) == u"/tovb ") tool.ExternalStart = false;
  DerivedMake(tool, tool, tool);
  if (tool.AnalysisCode < kFatalCode) {
    RelCheckPrmCheck(tool, tool);
    // True means that wrong names were found. The successful path returns inside this block; wrong
    // names fall through to the fatal code, which is how the caller learns of them.
    if (!ItemNameCheck(tool, tool)) {
      LetEventsRun();
      ClosingB(tool);
      if (with_messages)
        LogWrite(tool, u"◎ " + ShownPath(tool, tool.ProjectPath) + u"(" + tool.FormFileName +
                           u") の解析処理が完了しました。" + Stamp());
      return;
    }
    tool.AnalysisCode = kFatalCode;
  }
  ClosingB(tool);
}

}  // namespace qx::analysis
