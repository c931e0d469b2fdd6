// The project analysis driver and the stages of one form's analysis, run as the main screen's
// select command runs them: the log the developer reads afterwards, the progress on the main
// screen, the questions and the ways a run ends.
#include <gtest/gtest.h>

#include <cerrno>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "generator/analysis/analyse/analysis_driver.h"
#include "generator/analysis/read/settings.h"
#include "generator/analysis/tests/analysis_driver_fixture.h"
#include "platform/winapi/posix_io.h"

namespace qx::analysis {
namespace {

using namespace driver_test;

// ---- the main project ----

TEST_F(AnalysisDriverTest, TheOrderProjectLogsItsWholeAnalysisForTheDeveloper) {
  WriteOrderProject();
  // The table, the two advices and the module without Option Explicit are boxed too.
  AnswerBoxes(kOrderFormBoxes + 1 + 3);
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });  // the general routines confirmed
  Analyse(kOrder);

  // A fatal check, because the log of a run that ended early would only add a confusing difference
  // below.
  ASSERT_FALSE(driver.ended());
  // An answer or a key press left over would mean that an expected box or dialog never opened.
  EXPECT_EQ(driver.boxes_pending(), 0u);
  EXPECT_EQ(driver.modals_pending(), 0u);
  // Comparing the whole log fixes the order of the sections as well as their text. TaxOf has no
  // underscore in its name, so RoutineRegister finds no object and event in it and it appears in
  // the list of general routines.
  EXPECT_EQ(
      Log(),
      kRule + u"\r\n" + StartLine(kOrder) + u"\r\n" + kModelNotice + kOrderFormReports +
          kOrderTableReport +
          u"!0 モジュールC:\\main\\common\\QXCOMMON.BASの先頭が Option Explicit でありません。\r\n"
          u"ZORNIKA による支援モードから Visual Basic 直面モードに切り換えて、\r\n"
          u"モジュールの先頭に Option Explicit を付けてください。\r\n" +
          Advice(
              u"ORDSUB.FRS",
              u" の拡張子を \"dem\", \"dbm\" または \"frm\" に変更することをお勧めいたします。") +
          u"\r\n" + Advice(u"ORDCALC.E1X", u" の拡張子を変更することをお勧めいたします。") +
          u"\r\n" +
          u"▼▼▼ ZORNIKA の高級イベントルーチンではないものの一覧（開始）▼▼▼\r\n"
          u"-- Function TaxOf(ByVal v As Long) As Long\r\n"
          u"▲▲▲ ZORNIKA の高級イベントルーチンではないものの一覧（終了）▲▲▲\r\n"
          u"◎ C:\\main\\order\\ORDER.VBP(FR_ORDER.FRM) の解析処理が完了しました。" +
          kStamp + u"\r\n");
}

TEST_F(AnalysisDriverTest, TheOrderProjectShowsEveryStageAndGivesReadyBack) {
  WriteOrderProject();
  AnswerBoxes(kOrderFormBoxes + 4);
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });
  Analyse(kOrder);

  const std::string p = "C:\\main\\order\\ORDER.VBP";
  // Builds the text for one file and stage, for example "C:\main\order\ORDER.VBP(FR_ORDER.FRM)
  // の解析中です(20)。".
  const auto at = [&](const std::string& file, int stage) {
    return p + "(" + file + ") の解析中です(" + std::to_string(stage) + ")。";
  };
  // Each module shown passes stage 40 and then 42, while the form returns with 44 after
  // QXCOMMON.BAS and again after Kv_Model.bas. ORDSUB.FRS has no stage here, although the log of
  // the same project gives advice on it.
  EXPECT_EQ(Messages(),
            (Lines{p + " の解析中です(10)。", at("FR_ORDER.FRM", 20), at("FR_ORDER.FRM", 30),
                   at("FR_ORDER.FRM", 32), p + "(FR_ORDER.FRM) の解析中です(33)。",
                   at("FR_ORDER.FRM", 34), at("QXCOMMON.BAS", 40), at("QXCOMMON.BAS", 42),
                   at("FR_ORDER.FRM", 44), at("ORDER01.BAS", 40), at("ORDER01.BAS", 42),
                   at("Kv_Model.bas", 40), at("Kv_Model.bas", 42), at("FR_ORDER.FRM", 44),
                   at("ORDCALC.E1X", 40), at("ORDCALC.E1X", 42), at("FR_ORDER.FRM", 46),
                   at("FR_ORDER.FRM", 50)}));
  EXPECT_EQ(LastReady(), "Ready 1");
  // The order of the closing calls counts: pointer, ready flag, then the help box. Taking three
  // from end() relies on at least that many recorded calls.
  EXPECT_EQ(Lines(screen.calls.end() - 3, screen.calls.end()),
            (Lines{"Pointer 0", "Ready 1", "HelpBox hide"}));
  EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(), "ProjectLabel  ORDER.VBP"),
            screen.calls.end());
}

TEST_F(AnalysisDriverTest, TheOrderProjectLeavesItsPathsAndIsRememberedAsTheLastProject) {
  WriteOrderProject();
  AnswerBoxes(kOrderFormBoxes + 4);
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });
  Analyse(kOrder);

  // Without folder settings, the summary table and module paths are built on the form's own folder
  // and stem.
  EXPECT_EQ(tool.ProjectFolder, u"C:\\main\\order\\");
  EXPECT_EQ(tool.FormPath, u"C:\\main\\order\\FR_ORDER.FRM");
  EXPECT_EQ(tool.FormStem, u"C:\\main\\order\\FR_ORDER");
  EXPECT_EQ(tool.FormFileName, u"FR_ORDER.FRM");
  EXPECT_EQ(tool.FormFolder, u"C:\\main\\order\\");
  EXPECT_EQ(tool.SummaryTablePath, u"C:\\main\\order\\FR_ORDER.SMR");
  EXPECT_EQ(tool.SummaryModuleStem, u"C:\\main\\order\\FR_ORDER");
  EXPECT_EQ(tool.AnalysisCode, 0);
  EXPECT_EQ(tool.AnalysisMode, u"Msg");
  // Read back from the settings rather than from `tool`, which shows that the project was really
  // written there.
  EXPECT_EQ(IniGet(tool, u"Project", u"", tool.ProgramFolder), kOrder);
}

TEST_F(AnalysisDriverTest, ParsingTheFormAgainKeepsTheProjectAndStartsNoNewLogSection) {
  WriteOrderProject();
  AnswerBoxes(kOrderFormBoxes + 4);
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });
  Analyse(kOrder);
  ASSERT_FALSE(driver.ended());
  // The log is only appended to, so its length now marks where the second run begins. Clearing the
  // recorded calls does the same for the screen messages.
  const ustring before = Log();
  screen.calls.clear();

  AnswerBoxes(kOrderFormBoxes);
  // Command "2" gets no project path; the checks below show that the one from the first run is
  // kept.
  driver.run([&] { ProjectAnalyze(tool, u"2", u""); });
  ASSERT_FALSE(driver.ended());
  EXPECT_EQ(driver.boxes_pending(), 0u);
  // Only the form's own reports are added: no rule, no start line, no module reports and no
  // completion line. The single message for stage 20 agrees with that.
  EXPECT_EQ(Log().substr(before.size()), kOrderFormReports);
  EXPECT_EQ(Messages(), (Lines{"C:\\main\\order\\ORDER.VBP(FR_ORDER.FRM) の解析中です(20)。"}));
  EXPECT_EQ(tool.ProjectPath, kOrder);
  EXPECT_EQ(tool.FormPath, u"C:\\main\\order\\FR_ORDER.FRM");
  EXPECT_EQ(LastReady(), "Ready 1");
}

TEST_F(AnalysisDriverTest, TheScreenGetsBackTheReadyFlagItHadBeforeTheAnalysis) {
  Write("main");
  // Set against the usual state, so that a run which simply ended with "Ready 1" would be noticed.
  screen.ready = false;
  AnswerBoxes(kOrderFormBoxes + 3);
  Analyse(kOrder);
  ASSERT_FALSE(driver.ended());
  EXPECT_EQ(LastReady(), "Ready 0");
  // The last flag alone would not show a "Ready 1" sent and taken back during the run, so the
  // whole record is counted.
  EXPECT_EQ(std::count(screen.calls.begin(), screen.calls.end(), "Ready 1"), 0);
}

TEST_F(AnalysisDriverTest, EditionHhhNeitherRemembersTheProjectNorStartsWithAnEmptyMode) {
  Write("main");
  tool.Edition = u"hhh";
  AnswerBoxes(kOrderFormBoxes);
  // Calling ProjectAnalyze directly with "0" needs answers for the form's boxes alone; the runs
  // through Analyse also meet those of the later stages.
  driver.run([&] { ProjectAnalyze(tool, u"0", ustring(kOrder)); });
  ASSERT_FALSE(driver.ended());
  EXPECT_EQ(tool.AnalysisMode, u"hhh");
  // The default "none" comes back only if no project was stored, which an empty default would not
  // show so clearly.
  EXPECT_EQ(IniGet(tool, u"Project", u"none", tool.ProgramFolder), u"none");
}

TEST_F(AnalysisDriverTest, ANewProjectStartsWithTheFlagsOfTheFormBeforeCleared) {
  Write("main");
  // The three fields get values other than those expected afterwards; left at their defaults, they
  // would pass even if the run did not clear them.
  tool.ProjectChanged = true;
  tool.MenuReplaced = true;
  tool.GnrlRoutine = {u"Sub Old()"};
  AnswerBoxes(kOrderFormBoxes);
  driver.run([&] { ProjectAnalyze(tool, u"0", ustring(kOrder)); });
  ASSERT_FALSE(driver.ended());
  EXPECT_FALSE(tool.ProjectChanged);
  EXPECT_FALSE(tool.MenuReplaced);
  EXPECT_TRUE(tool.GnrlRoutine.empty());
}

// `keys` is the text of the settings to write, and the fields after it are the values expected in
// `tool` once the project has been analysed.
struct SettingFolders {
  std::string name, keys;
  ustring table, module_stem, doc_folder, smr_folder, mod_folder;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name in a failure instead
// of the raw bytes of the struct.
void PrintTo(const SettingFolders& c, std::ostream* os) { *os << c.name; }

struct SettingFoldersTest : AnalysisDriverTest, ::testing::WithParamInterface<SettingFolders> {};

TEST_P(SettingFoldersTest, PlaceTheSummaryTableAndModule) {
  const SettingFolders& c = GetParam();
  WriteSettings(c.keys);
  Write("main");
  AnswerBoxes(kOrderFormBoxes);
  driver.run([&] { ProjectAnalyze(tool, u"0", ustring(kOrder)); });
  EXPECT_EQ(tool.SummaryTablePath, c.table);
  EXPECT_EQ(tool.SummaryModuleStem, c.module_stem);
  EXPECT_EQ(tool.DocVbpFolder, c.doc_folder);
  // The summary writer keeps to these folders.
  EXPECT_EQ(tool.SmrPathFolder, c.smr_folder);
  EXPECT_EQ(tool.ModPathFolder, c.mod_folder);
}

// The cases show three rules: a folder not given reads as a lone "\" and leaves the output beside
// the form, "c:\smr" is upper-cased and gains its backslash, and "d:\psi\" does not gain a second
// one. The table and the module are placed independently, so setting one folder leaves the other
// path alone.
INSTANTIATE_TEST_SUITE_P(
    Settings, SettingFoldersTest,
    ::testing::Values(SettingFolders{"NoneGivenKeepsTheFormsFolder", "",
                                     u"C:\\main\\order\\FR_ORDER.SMR", u"C:\\main\\order\\FR_ORDER",
                                     u"\\", u"\\", u"\\"},
                      SettingFolders{"ASummaryFolderUpperCasedWithItsBackslash",
                                     "SmrPath=\"c:\\smr\"\nModPath=\"\"\n",
                                     u"C:\\SMR\\FR_ORDER.SMR", u"C:\\main\\order\\FR_ORDER", u"\\",
                                     u"C:\\SMR\\", u"\\"},
                      SettingFolders{"AModuleFolderEndingInABackslash",
                                     "ModPath=\"d:\\psi\\\"\nDocVbpPath=\"e:\\doc\"\n",
                                     u"C:\\main\\order\\FR_ORDER.SMR", u"D:\\PSI\\FR_ORDER",
                                     u"E:\\DOC\\", u"\\", u"D:\\PSI\\"}),
    qx::testing::ByName());

// ---- the modules of the project ----

// A project with one module of each kind the scan tells apart.
struct ModuleKindsTest : AnalysisDriverTest {
  static constexpr ustring_view kProject = u"C:\\kinds\\KINDS.VBP";
  ModuleKindsTest() {
    // Starts with Option Explicit, so a module with this text can draw a report only for its name
    // or extension.
    const std::string plain = "Attribute VB_Name = \"M\"\nOption Explicit\n";
    // GONE.BAS is named in the project but not written, which makes its opening fail. KV_GAMEN.BAS
    // is written without Option Explicit, and Z.BAS stands last to show that the scan goes on
    // after both.
    WriteProject(
        dir / "kinds",
        {{"KINDS.VBP",
          "Type=Exe\nForm=FR_K.FRM\nModule=A; A.DXX\nModule=B; B.E1X\nModule=C; C.EAX\n"
          "Module=D; D.G9X\nModule=E; E.FRS\nModule=F; F.DES\nModule=L; QX_PROC.BAS\n"
          "Module=N; GONE.BAS\nModule=K; KV_GAMEN.BAS\nModule=Z; Z.BAS\nStartup=\"FR_K\"\n"},
         {"FR_K.FRM",
          "VERSION 5.00\nBegin VB.Form FR_K\n   Begin VB.TextBox HD_Code\n      Text = \"ABC\"\n"
          "   End\nEnd\n"},
         {"FR_K.SMR", "Obj = HD_Code 3101 code 6 6 A L N A - - - -\n"},
         {"A.DXX", plain},
         {"B.E1X", plain},
         {"C.EAX", plain},
         {"D.G9X", plain},
         {"E.FRS", plain},
         {"F.DES", plain},
         {"QX_PROC.BAS", plain + "'COMMON LIBRARY 1 V5.49\n"},
         {"KV_GAMEN.BAS", "Attribute VB_Name = \"K\"\nSub X()\nEnd Sub\n"},
         {"Z.BAS", plain}});
  }
};

const ustring kRenameToDoc =
    u" の拡張子を \"dem\", \"dbm\" または \"frm\" に変更することをお勧めいたします。";
const ustring kRenameToNumbered =
    u" の拡張子を \"d01\", \"d02\" または \"d03\" などに変更することをお勧めいたします。";
const ustring kRenameAny = u" の拡張子を変更することをお勧めいたします。";
// The reason is asked from the system, so the expected text follows the platform's own wording for
// ENOENT.
ustring UnreadableModule(ustring_view path) {
  return u"!0 モジュール " + ustring(path) + u" がオープンできません。\r\n(" +
         winapi::system_reason(ENOENT) + u")\r\n";
}
const ustring kModelWithoutOptionExplicit =
    u"!0 モジュールC:\\kinds\\KV_GAMEN.BASの先頭が Option Explicit でありません。\r\n"
    u"ZORNIKA による支援モードから Visual Basic 直面モードに切り換えて、\r\n"
    u"モジュールの先頭に Option Explicit を付けてください。\r\n";

TEST_F(ModuleKindsTest, TheInteractiveAnalysisAdvisesOnExtensionsAndScansPastUnreadableModules) {
  // Five boxes for the extensions (A.DXX, B.E1X, D.G9X, E.FRS, F.DES), one for the unreadable
  // GONE.BAS and one for KV_GAMEN.BAS without Option Explicit.
  AnswerBoxes(7);
  Analyse(kProject);

  ASSERT_FALSE(driver.ended());
  EXPECT_EQ(driver.boxes_pending(), 0u);
  // C.EAX, QX_PROC.BAS and Z.BAS draw no line at all. No list of general routines appears either,
  // although KV_GAMEN.BAS declares Sub X.
  EXPECT_EQ(Log(),
            kRule + u"\r\n" + StartLine(kProject) + u"\r\n" + Advice(u"A.DXX", kRenameToNumbered) +
                u"\r\n" + Advice(u"B.E1X", kRenameAny) + u"\r\n" + Advice(u"D.G9X", kRenameAny) +
                u"\r\n" + Advice(u"E.FRS", kRenameToDoc) + u"\r\n" +
                Advice(u"F.DES", kRenameToDoc) + u"\r\n" +
                UnreadableModule(u"C:\\kinds\\GONE.BAS") + kModelWithoutOptionExplicit +
                u"◎ C:\\kinds\\KINDS.VBP(FR_K.FRM) の解析処理が完了しました。" + kStamp + u"\r\n");
  // The module after the two failures is read all the same.
  EXPECT_NE(std::find(screen.calls.begin(), screen.calls.end(),
                      "Message C:\\kinds\\KINDS.VBP(Z.BAS) の解析中です(42)。"),
            screen.calls.end());
}

TEST_F(ModuleKindsTest, TheQuietAnalysisReportsOnlyWhatFailsAndLogsNoCompletion) {
  // The interactive run comes first because FormAnalyze takes no project path and works on the one
  // already in `tool`.
  AnswerBoxes(7);
  Analyse(kProject);
  ASSERT_FALSE(driver.ended());
  const ustring before = Log();

  // Of the seven boxes, the five pieces of advice fall away and the two failures remain.
  AnswerBoxes(2);
  driver.run([&] { FormAnalyze(tool, u"MsgLess"); });
  ASSERT_FALSE(driver.ended());
  EXPECT_EQ(Log().substr(before.size()),
            UnreadableModule(u"C:\\kinds\\GONE.BAS") + kModelWithoutOptionExplicit);
  EXPECT_EQ(tool.AnalysisMode, u"MsgLess");
}

TEST_F(ModuleKindsTest, AKadeonTableTakesTheAdviceForItsOwnDocumentModules) {
  // Replaces just the summary table; the other files written by the constructor stay as they are.
  WriteProject(
      dir / "kinds",
      {{"FR_K.SMR", "SpecID = \"Kadeon\"\nObj = HD_Code 3101 code 6 6 A L N A - - - -\n"}});
  // One box fewer than in the plain project, because F.DES is no longer advised on while E.FRS
  // still is.
  AnswerBoxes(6);
  Analyse(kProject);
  ASSERT_FALSE(driver.ended());
  EXPECT_TRUE(tool.Kadeon);
  const ustring log = Log();
  // The quotation marks belong to the search, so the name is found as the advice writes it and not
  // as part of a path.
  EXPECT_NE(log.find(u"\"E.FRS\""), ustring::npos);
  EXPECT_EQ(log.find(u"\"F.DES\""), ustring::npos);
}

// ---- the project refused ----

struct RefusedProject {
  // `report` serves twice: as the prompt of the box and, after "!0 ", as the line in the log.
  std::string name;
  ustring project, report;
};
void PrintTo(const RefusedProject& c, std::ostream* os) { *os << c.name; }

struct RefusedProjectTest : AnalysisDriverTest, ::testing::WithParamInterface<RefusedProject> {};

TEST_P(RefusedProjectTest, IsReportedAndTheFileDialogOpensAgainWhoseCancelEndsTheRun) {
  const RefusedProject& c = GetParam();
  Write("bad");
  AnswerBoxes(1);
  Analyse(c.project);

  // No file is queued in screen.files, so the dialog that opens after the refusal is cancelled and
  // the run ends there.
  EXPECT_TRUE(driver.ended());
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].box.prompt, c.report);
  EXPECT_EQ(driver.boxes()[0].box.style, 48);
  EXPECT_EQ(FileDialogs(), 1);
  // The abort line is built with an empty project here, whereas a run aborted after its project
  // was accepted names the path.
  EXPECT_EQ(Log(), kRule + u"\r\n" + StartLine(c.project) + u"\r\n!0 " + c.report + u"\r\n" +
                       AbortLine(u"") + u"\r\n" + kRule + u"\r\n");
  EXPECT_FALSE(shown_log);
  EXPECT_EQ(LastReady(), "Ready 1");
}

// The four cases fail for different reasons: the file cannot be opened, it lacks the expected
// section, it names no suitable form, or its form has the wrong extension. Only the first carries
// a reason from the system.
INSTANTIATE_TEST_SUITE_P(
    Refused, RefusedProjectTest,
    ::testing::Values(
        RefusedProject{"AProjectFileThatCannotBeOpened", u"C:\\bad\\MISSING.VBP",
                       u"プロジェクトファイル C:\\bad\\MISSING.VBP がオープンできません。\r\n(" +
                           winapi::system_reason(ENOENT) + u")"},
        RefusedProject{
            "AFileWithoutThePropertySection", u"C:\\bad\\nosection\\NOSECT.VBP",
            u"C:\\bad\\nosection\\NOSECT.VBP は、プロジェクトファイルとはみなせません。"},
        RefusedProject{"AProjectWithoutAFormOfTheSystem", u"C:\\bad\\noform\\NOFORM.VBP",
                       u"生成対象のﾌｫｰﾑ系ﾓｼﾞｭｰﾙが見つかりません。\r\nプロジェクトの指定 "
                       u"C:\\bad\\noform\\NOFORM.VBP "
                       u"が誤っているかもりません。"},
        RefusedProject{"AFormUnderAnotherExtension", u"C:\\bad\\otherext\\OTHEREXT.VBP",
                       u"プロジェクトファイル C:\\bad\\otherext\\OTHEREXT.VBP の中の ZORNIKA "
                       u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ FR_ODD.TXT "
                       u"の拡張子が正しくありません。\r\n"
                       u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙとしては、拡張子が FRM のフォーム、または拡張子が DOB "
                       u"のユーザドキュメントを指定してください。\r\n\r\n"
                       u"あるいは C:\\bad\\otherext\\OTHEREXT.VBP "
                       u"がプロジェクトファイルでないというエラーも考えられます。"}),
    qx::testing::ByName());

TEST_F(AnalysisDriverTest, AnotherProjectChosenAfterARefusalIsAnalysedFromItsStart) {
  Write("bad");
  Write("main");
  // Queued for the file dialog that follows the refusal; without it the dialog would be cancelled
  // and the run would end.
  screen.files.push_back(ustring(kOrder));
  // One box for the refusal, then those of a complete analysis of the order project.
  AnswerBoxes(1 + kOrderFormBoxes + 3);
  Analyse(u"C:\\bad\\nosection\\NOSECT.VBP");

  EXPECT_FALSE(driver.ended());
  EXPECT_EQ(tool.ProjectPath, kOrder);
  EXPECT_EQ(tool.FormPath, u"C:\\main\\order\\FR_ORDER.FRM");
  const ustring log = Log();
  // The new rule and start line follow the refusal directly, so the search also shows that no
  // abort line was written in between.
  EXPECT_NE(
      log.find(u"!0 C:\\bad\\nosection\\NOSECT.VBP は、プロジェクトファイルとはみなせません。\r\n" +
               kRule + u"\r\n" + StartLine(kOrder) + u"\r\n"),
      ustring::npos);
  EXPECT_TRUE(log.ends_with(u"の解析処理が完了しました。" + kStamp + u"\r\n"));
}

// ---- the form refused ----

constexpr std::string_view kVersion4Form = "VERSION 4.00\nBegin VB.Form FR_Slip\nEnd\n";
const ustring kVersion4Report =
    u"ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ C:\\second\\FR_SLIP.FRM が Visual Basic 5.0 の形式に合っていません｡ ";

TEST_F(AnalysisDriverTest, AFormThatFailsItsParseInANewProjectOpensTheFileDialogAgain) {
  Write("second");
  // The developer rewrites the form while the form choice is open.
  driver.in_modal([&](Driver& d) {
    WriteProject(dir / "second", {{"FR_SLIP.FRM", std::string(kVersion4Form)}});
    d.key(forms::VK_RETURN);
  });
  AnswerBoxes(1);
  Analyse(u"C:\\second\\SECOND.VBP");

  EXPECT_TRUE(driver.ended());
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].box.prompt, kVersion4Report);
  EXPECT_EQ(FileDialogs(), 1);
  // The form failed before the new project was established, so the abort line has no project and
  // the log is not shown.
  EXPECT_TRUE(Log().ends_with(u"!0 " + kVersion4Report + u"\r\n" + AbortLine(u"") + u"\r\n" +
                              kRule + u"\r\n"));
  EXPECT_FALSE(shown_log);
}

TEST_F(AnalysisDriverTest, AFormThatFailsItsParseAgainAbortsTheRunWithTheLogShown) {
  Write("second");
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });
  AnswerBoxes(1);  // the missing summary table of the first analysis
  Analyse(u"C:\\second\\SECOND.VBP");
  ASSERT_FALSE(driver.ended());
  // Fatal, because the file rewritten below must be the form in hand; with another form chosen,
  // the second run would not meet the failure.
  ASSERT_EQ(tool.FormFileName, u"FR_SLIP.FRM");

  WriteProject(dir / "second", {{"FR_SLIP.FRM", std::string(kVersion4Form)}});
  AnswerBoxes(1);
  // Parsing again with "2" differs from the new project above: no file dialog opens, the abort
  // line names the project, and the log is shown to the developer.
  driver.run([&] { ProjectAnalyze(tool, u"2", u""); });

  EXPECT_TRUE(driver.ended());
  EXPECT_EQ(FileDialogs(), 0);
  EXPECT_TRUE(Log().ends_with(u"!0 " + kVersion4Report + u"\r\n" +
                              AbortLine(u"C:\\second\\SECOND.VBP") + u"\r\n" + kRule + u"\r\n"));
  EXPECT_EQ(shown_log, dir.path() / "ZORNIKA.LOG");
}

// ---- the missing summary table ----

TEST_F(AnalysisDriverTest, AMissingSummaryTableAcceptedIsMadeFromTheFormAlone) {
  Write("main");
  // Removed after the project is written, so the table is the only thing missing.
  std::filesystem::remove(dir / "main/order/FR_ORDER.SMR");
  AnswerBoxes(kOrderFormBoxes + 3);
  Analyse(kOrder);

  ASSERT_FALSE(driver.ended());
  // Fatal, because the next line indexes into the boxes. The question comes right after the form's
  // own boxes, at index kOrderFormBoxes counted from zero.
  ASSERT_EQ(driver.boxes().size(), kOrderFormBoxes + 3u);
  const forms::MsgBoxRequest& question = driver.boxes()[kOrderFormBoxes].box;
  EXPECT_EQ(question.prompt, MissingTableQuestion(u"C:\\main\\order\\FR_ORDER.SMR"));
  EXPECT_EQ(question.style, 65);
  EXPECT_EQ(question.title, u"ZORNIKA");
  // Accepting leaves the project marked as changed and the item list empty, since there was no
  // table to read items from; the analysis still finishes with code 0.
  EXPECT_TRUE(tool.ProjectChanged);
  EXPECT_TRUE(tool.ItemList.empty());
  EXPECT_EQ(tool.AnalysisCode, 0);
  EXPECT_TRUE(Log().ends_with(u"の解析処理が完了しました。" + kStamp + u"\r\n"));
}

TEST_F(AnalysisDriverTest, AMissingSummaryTableCancelledAbortsTheRun) {
  Write("main");
  std::filesystem::remove(dir / "main/order/FR_ORDER.SMR");
  AnswerBoxes(kOrderFormBoxes);
  // Answers are used in the order they are queued, so the cancel has to follow those for the
  // form's boxes to reach the question.
  driver.answer_box(forms::vbCancel);
  Analyse(kOrder);

  EXPECT_TRUE(driver.ended());
  // The abort line follows the form's reports directly, so the question itself leaves no trace in
  // the log.
  EXPECT_TRUE(Log().ends_with(kOrderFormReports + AbortLine(kOrder) + u"\r\n" + kRule + u"\r\n"));
  EXPECT_EQ(shown_log, dir.path() / "ZORNIKA.LOG");
}

// ---- the start flags ----

struct StartCase {
  std::string name;
  ustring command;
  bool external_after;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

struct StartFlagTest : AnalysisDriverTest, ::testing::WithParamInterface<StartCase> {};

TEST_P(StartFlagTest, TheAnalysisClearsTheExternalStartOnlyForAHandBack) {
  Write("main");
  Command(GetParam().command);
  // Starts as true in each case, so a false afterwards can only come from the analysis.
  tool.ExternalStart = true;
  AnswerBoxes(kOrderFormBoxes + 3);
  Analyse(kOrder);
  ASSERT_FALSE(driver.ended());
  EXPECT_EQ(tool.ExternalStart, GetParam().external_after);
}

// The switch is read without regard to case: "/tovb" and "/TOVB" both clear the flag, while
// "/tool" and "/adin" leave it set.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartFlagTest,
    ::testing::Values(StartCase{"ToVbHandsBack", u"/tovb C:\\main\\order\\ORDER.VBP", false},
                      StartCase{"ToVbInCapitals", u"/TOVB C:\\main\\order\\ORDER.VBP", false},
                      StartCase{"ToolDoesNot", u"/tool C:\\main\\order\\ORDER.VBP", true},
                      StartCase{"AddInDoesNot", u"/adin C:\\main\\order\\ORDER.VBP", true}),
    qx::testing::ByName());

}  // namespace
}  // namespace qx::analysis
