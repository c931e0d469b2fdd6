// The parameter checks of the event routines, the relation-check parameters and the derivation
// graph with its loop check.
#include "generator/analysis/analyse/routine_params.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/analysis/read/ctl_table.h"
#include "generator/analysis/read/item_list.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/paths.h"

namespace qx::analysis {
namespace {

using qx::testing::ByName;
using qx::testing::TempFolder;
using text::from_utf8;
using text::to_utf8;

// Tail of the expected reports for a missing ByVal, a parameter written wrongly and a faulty short
// form. The reports built by NoControl and OldClass end without it. It brings its own leading
// CRLF, so it is appended directly to the sentence.
const std::string kMayNotCompile =
    "\r\n★このために、文法エラーが含まれたプログラムを生成する場合があります。";
// Stands after the "?" in each RoutineTable entry. RelCheckPrmCheck repeats it in its reports, so
// those tests expect it in the log text.
const ustring kModulePath = u"Z:\\p\\URIAGE.BAS";

// A batch-mode tool of the form QXVB whose reports land in a log of its own, with a driver that
// sees the program end.
struct RoutineParamsTest : ::testing::Test {
  // Declared first and so destroyed last: the folder outlives the tool that writes its log there.
  // In the same way s must precede d, whose initializer refers to it.
  TempFolder dir;
  Tool tool;
  forms::Session s;
  qx::testing::Driver d{s};
  // Collects what the ShowLog callback is given, so that a test can prove that no log was shown.
  std::vector<std::filesystem::path> shown;

  RoutineParamsTest() {
    tool.BatchMode = true;
    tool.Paths.start_folder = dir.path();
    // The conversion is handed tool.Paths, so start_folder has to be set before this line. The log
    // lands in the temporary folder, where Log() reads it back.
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.ShowLog = [this](const std::filesystem::path& log) { shown.push_back(log); };
    tool.FormBaseName = u"QXVB";
    tool.FormObjectName = u"FR_QXVB";
    // The prefixes matter to the expectations. LB_Kingaku shares its abbreviation with BD_Kingaku,
    // yet derivations on Kingaku are expected to relate to BD_Kingaku only. CM_Exec is accepted as
    // a parameter in a derivation or in the form's UPDATE, but not in an item's CHECK.
    for (const char* name :
         {"FR_QXVB", "HD_Tokui", "BD_Kingaku", "BD_Suryo", "BD_Tanka", "CM_Exec", "LB_Kingaku"})
      Control(name);
    // RoutinePrmCheck reports its faults only in this mode among those tried here. Tests of
    // silence or of mode-independent reports overwrite it.
    tool.AnalysisMode = u"Msg";
  }

  // Registers a control under its full prefixed name. Class, module and container are the same for
  // all of them, the form object included, so a test can tell its controls apart by name alone.
  void Control(const std::string& name) {
    CtlRecord r;
    r.Name = from_utf8(name);
    r.Module = u"QXVB.frm";
    r.Class = u"TEXTBOX";
    r.Container = u"FR_QXVB";
    ObjAppendSub(tool, tool, r);
  }
  // A recognised routine: its entry and its declared name.
  void Routine(const std::string& object, const std::string& event, const std::string& key,
               const std::string& name = "") {
    // For example, Kingaku with RELCHECK and "PP,Suryo," becomes "f_Kingaku;RELCHECK:PP,Suryo,?"
    // followed by the module path. The key must keep the comma after its last parameter, as
    // RoutinePrmCheck returns it.
    tool.RoutineTable.push_back(u"f_" + from_utf8(object) + u";" + from_utf8(event) + u":" +
                                from_utf8(key) + u"?" + kModulePath);
    // Pushed together with the table entry so that both lists keep the same index for one routine.
    // Without a given name the declared name is object_event, such as Kingaku_DERIVED.
    tool.RoutineNameList.push_back(from_utf8(name.empty() ? object + "_" + event : name));
  }
  // Keeps the order of the list, so comparisons with it also check the sorting. The conversion to
  // UTF-8 allows plain string literals as expected values.
  std::vector<std::string> Derived() const {
    std::vector<std::string> out;
    for (const ustring& r : tool.DerivedList) out.push_back(to_utf8(r));
    return out;
  }
  // Closes the log before reading, so that everything written is in the file, then decodes its
  // CP932 bytes. Call it last in a test: any check on the log's open or closed state must come
  // before it.
  std::string Log() {
    tool.Log.Close();
    return to_utf8(text::from_cp932(dir.read("ZORNIKA.LOG")));
  }
};

// The log lines of reports, each with its style's mark.
std::string Logged(const std::vector<std::pair<std::string, int>>& reports) {
  std::string log;
  // The mark comes from ReporterLine itself, so these tests check which style a report has, not
  // how that style is printed.
  for (const auto& [report, style] : reports)
    log += to_utf8(ReporterLine(from_utf8(report), style)) + "\r\n";
  return log;
}

// ---- RoutinePrmCheck ----

struct ParamCase {
  // Becomes part of the test's name, so it must be unique in its suite and consist of letters,
  // digits or underscores, as GoogleTest requires.
  const char* name;
  // In params each parameter ends with a comma, and an empty list is a comma alone. variant goes
  // into tool.LibVariant and decides which class names are accepted for the PP and CP_ parameters.
  std::string params, object, event, variant;
  // event_after is separate from event because RoutinePrmCheck may rewrite the event it is given.
  std::string key, event_after, report;  // report: "" for none
};
// GoogleTest finds this by argument-dependent lookup and prints the case name on a failure,
// instead of the bytes of the struct.
void PrintTo(const ParamCase& c, std::ostream* os) { *os << c.name; }

// Common beginning of the parameter reports. The routine is quoted as object_event unless the
// caller passes a declared name.
std::string Head(const std::string& routine, const std::string& p) {
  return "高級イベントルーチン \"" + routine + "\" のパラメタ \"" + p + "\"";
}
// p is the parameter as written but without ByVal: "ByVal EX_Exec" is quoted as EX_Exec, while
// "CP_Exec As clsCP" is quoted whole.
std::string NoControl(const std::string& routine, const std::string& p) {
  return Head(routine, p) + " に対応するコントロールがありません。";
}
// Here p is the bare parameter name, since the classes are named separately. The text ends in a
// half-width full stop and a blank, and both must stay because the log is compared exactly.
std::string OldClass(const std::string& routine, const std::string& p, const std::string& from,
                     const std::string& to) {
  return "申しわけありませんが、" + Head(routine, p) + " の中の As " + from + " を As " + to +
         " に変更してください。\r\nこの変更をしないと、プログラムは正しく動作しません｡ ";
}

// The fixture derives from plain ::testing::Test, so the parameter interface is mixed in to make
// GetParam available.
struct ParameterTable : RoutineParamsTest, ::testing::WithParamInterface<ParamCase> {};

TEST_P(ParameterTable, GivesTheKeyTheEventAndTheReport) {
  const ParamCase& c = GetParam();
  tool.LibVariant = from_utf8(c.variant);
  // Pairs the two spellings of one item, so a parameter called 単価 has to come back as Tanka in the
  // key.
  tool.EquateTable.push_back({u"Tanka", u"単価"});
  // Needs to be a variable of its own: the check takes it by reference and may change it, for
  // example from CHECK to CheckSet.
  ustring event = from_utf8(c.event);
  const ustring key = RoutinePrmCheck(tool, tool, from_utf8(c.params), from_utf8(c.object), event);
  EXPECT_EQ(to_utf8(key), c.key);
  EXPECT_EQ(to_utf8(event), c.event_after);
  // No case expects more than one report, and each expected report has style 48.
  EXPECT_EQ(Log(), c.report.empty() ? "" : Logged({{c.report, 48}}));
}

// An item's own value taken by reference turns CHECK into CheckSet and CHECKC into CheckCS; with
// ByVal the event stays. Outside those checks, or for another item, a missing ByVal is reported.
// With variant "old" the classes are QX_PP and QX_CP; with "bas" or "ios" they are clsPP and
// clsCP, and the old names still give a normal key plus a request to change them. A parameter with
// a wrong As clause stays in the key as written. DE_INDEX, CD_ERROR and JI_FURIGANA are special in
// certain events only and are otherwise looked up as item names.
INSTANTIATE_TEST_SUITE_P(
    Lists, ParameterTable,
    ::testing::Values(
        ParamCase{"NoParametersGiveACommaAlone", ",", "Kingaku", "CHECK", "bas", ",", "CHECK", ""},
        ParamCase{"ItemValuesByVal", "ByVal Suryo,byval 単価,", "Kingaku", "DERIVED", "bas",
                  "Suryo,Tanka,", "DERIVED", ""},
        ParamCase{"OwnItemByReferenceMakesCheckSet", "Kingaku,PP As clsPP,", "Kingaku", "CHECK",
                  "bas", "Kingaku,PP,", "CheckSet", ""},
        ParamCase{"OwnItemMarkedByRefMakesCheckCS", "ByRef kingaku,", "Kingaku", "CHECKC", "bas",
                  "kingaku,", "CheckCS", ""},
        ParamCase{"OwnItemByValKeepsCheck", "ByVal Kingaku,PP As clsPP,", "Kingaku", "CHECK", "bas",
                  "Kingaku,PP,", "CHECK", ""},
        ParamCase{
            "OwnItemByReferenceOutsideCheckWantsByVal", "Kingaku,", "Kingaku", "TERM", "bas",
            "Kingaku,", "TERM",
            Head("Kingaku_TERM", "Kingaku") + " に ByVal の指定が足りません。" + kMayNotCompile},
        ParamCase{
            "OtherItemByReferenceWantsByVal", "Suryo,", "Kingaku", "CHECK", "bas", "Suryo,",
            "CHECK",
            Head("Kingaku_CHECK", "Suryo") + " に ByVal の指定が足りません。" + kMayNotCompile},
        ParamCase{"ByValWithATypeClauseQuotesTheWholeList", "ByVal Suryo As Long,PP As clsPP,",
                  "Kingaku", "CHECK", "bas", "Suryo As Long,PP,", "CHECK",
                  Head("Kingaku_CHECK", "ByVal Suryo As Long,PP As clsPP") +
                      " の書き方に誤りがあります。" + kMayNotCompile},
        ParamCase{"MeFormAndMeUserDocument", "Me_Form As Form,ME_USERDOCUMENT AS USERDOCUMENT,",
                  "QXVB", "OPEN", "bas", "Me_Form,Me_UserDocument,", "OPEN", ""},
        ParamCase{"KeyCodeAndShift", "Pm_KeyCode As Integer,Pm_Shift As Integer,", "QXVB",
                  "KEYPREVIEW", "bas", "Pm_KeyCode,Pm_Shift,", "KEYPREVIEW", ""},
        ParamCase{"ScreenBlockAsClsPP", "PR_PROP As clsPP,", "Kingaku", "TERM", "ios", "PP,",
                  "TERM", ""},
        ParamCase{"ScreenBlockAsQxPPAsksForClsPP", "PP As QX_PP,", "Kingaku", "TERM", "bas", "PP,",
                  "TERM", OldClass("Kingaku_TERM", "PP", "QX_PP", "clsPP")},
        ParamCase{"ScreenBlockAsQxPPWithTheOldLibrary", "PP As QX_PP,", "Kingaku", "TERM", "old",
                  "PP,", "TERM", ""},
        ParamCase{
            "ScreenBlockAsClsPPWithTheOldLibrary", "PP As clsPP,", "Kingaku", "TERM", "old",
            "PP As clsPP,", "TERM",
            Head("Kingaku_TERM", "PP As clsPP") + " の書き方に誤りがあります。" + kMayNotCompile},
        ParamCase{
            "ScreenBlockWithTwoBlanksIsWrittenWrongly", "PP As  clsPP,", "Kingaku", "TERM", "bas",
            "PP As  clsPP,", "TERM",
            Head("Kingaku_TERM", "PP As  clsPP") + " の書き方に誤りがあります。" + kMayNotCompile},
        ParamCase{"ItemObjectAsClsCP", "CP_Suryo As clsCP,", "Kingaku", "TERM", "bas", "CP_Suryo,",
                  "TERM", ""},
        ParamCase{"ItemObjectAsQxCPAsksForClsCP", "詳_Suryo As QX_CP,", "Kingaku", "TERM", "bas",
                  "CP_Suryo,", "TERM", OldClass("Kingaku_TERM", "詳_Suryo", "QX_CP", "clsCP")},
        ParamCase{"ItemObjectAsQxCPWithTheOldLibrary", "CP_Suryo As QX_CP,", "Kingaku", "TERM",
                  "old", "CP_Suryo,", "TERM", ""},
        ParamCase{"ItemObjectAsClsCPWithTheOldLibrary", "CP_Suryo As clsCP,", "Kingaku", "TERM",
                  "old", "CP_Suryo As clsCP,", "TERM",
                  Head("Kingaku_TERM", "CP_Suryo As clsCP") + " に As QX_CP の指定がありません。" +
                      kMayNotCompile},
        ParamCase{"ItemObjectOfNoItem", "CP_Exec As clsCP,", "Kingaku", "TERM", "bas", "CP_Exec,",
                  "TERM", NoControl("Kingaku_TERM", "CP_Exec As clsCP")},
        ParamCase{"ShortItemObjectIsFaulty", "CP_Sur,", "Kingaku", "TERM", "bas", "CP_Sur,", "TERM",
                  Head("Kingaku_TERM", "CP_Sur") + " が異常です。" + kMayNotCompile},
        ParamCase{"ControlAsControl", "項_単価 As Control,", "Kingaku", "TERM", "bas", "CT_Tanka,",
                  "TERM", ""},
        ParamCase{"ControlWithoutAsControl", "CT_Suryo As Object,", "Kingaku", "TERM", "bas",
                  "CT_Suryo As Object,", "TERM",
                  Head("Kingaku_TERM", "CT_Suryo As Object") +
                      " に As Control の指定がありません。" + kMayNotCompile},
        ParamCase{"ShortControlIsFaulty", "CT_Suryo,", "Kingaku", "TERM", "bas", "CT_Suryo,",
                  "TERM", Head("Kingaku_TERM", "CT_Suryo") + " が異常です。" + kMayNotCompile},
        ParamCase{"ItemFormsInBothSpellings",
                  "ByVal 前_Suryo,ByVal 計_単価,ByVal CX_Tokui,ByVal su_Kingaku,", "Kingaku",
                  "TERM", "bas", "EX_Suryo,SU_Tanka,CX_Tokui,SU_Kingaku,", "TERM", ""},
        ParamCase{"ItemFormOfNoItem", "ByVal EX_Exec,", "Kingaku", "TERM", "bas", "EX_Exec,",
                  "TERM", NoControl("Kingaku_TERM", "EX_Exec")},
        ParamCase{"UnknownNameIsReported", "ByVal Nedan,", "Kingaku", "TERM", "bas", "Nedan,",
                  "TERM", NoControl("Kingaku_TERM", "Nedan")},
        ParamCase{"CommandInADerivation", "ByVal Exec,", "Kingaku", "DERIVEDC", "bas", "Exec,",
                  "DERIVEDC", ""},
        ParamCase{"CommandInAFormRoutine", "ByVal Exec,", "QXVB", "UPDATE", "bas", "Exec,",
                  "UPDATE", ""},
        ParamCase{"CommandInAnItemCheck", "ByVal Exec,", "Kingaku", "CHECK", "bas", "Exec,",
                  "CHECK", NoControl("Kingaku_CHECK", "Exec")},
        ParamCase{"AnyNameInTheFormsKeyPreview", "ByVal KeyAscii,", "QXVB", "KEYPREVIEW", "bas",
                  "KeyAscii,", "KEYPREVIEW", ""},
        ParamCase{"AnyNameIsNoItemInAnItemsKeyPreview", "ByVal KeyAscii,", "Kingaku", "KEYPREVIEW",
                  "bas", "KeyAscii,", "KEYPREVIEW", NoControl("Kingaku_KEYPREVIEW", "KeyAscii")},
        ParamCase{"DetailIndexInAnItemCheck", "ByVal DE_INDEX,", "Kingaku", "CHECK", "bas",
                  "DE_INDEX,", "CHECK", ""},
        ParamCase{"DetailIndexInAnItemsOpenIsAnItemName", "ByVal DE_INDEX,", "Kingaku", "OPEN",
                  "bas", "DE_INDEX,", "OPEN", NoControl("Kingaku_OPEN", "DE_INDEX")},
        ParamCase{"DetailIndexInTheFormsDeletedr", "ByVal DE_INDEX,", "QXVB", "DELETEDR", "bas",
                  "DE_INDEX,", "DELETEDR", ""},
        ParamCase{"DetailIndexInARelationCheck", "ByVal DE_INDEX,", "Kingaku", "RELCHECK", "bas",
                  "DE_INDEX,", "RELCHECK", ""},
        ParamCase{"DetailIndexInTheFormsUpdateIsAnItemName", "ByVal DE_INDEX,", "QXVB", "UPDATE",
                  "bas", "DE_INDEX,", "UPDATE", NoControl("QXVB_UPDATE", "DE_INDEX")},
        ParamCase{"ErrorCodeInTheFormsErrorMsg", "ByVal CD_ERROR,", "QXVB", "ERRORMSG", "bas",
                  "CD_ERROR,", "ERRORMSG", ""},
        ParamCase{"ErrorCodeElsewhereIsAnItemName", "ByVal CD_ERROR,", "Kingaku", "CHECK", "bas",
                  "CD_ERROR,", "CHECK", NoControl("Kingaku_CHECK", "CD_ERROR")},
        ParamCase{"ReadingInAnItemsFurigana", "ByVal JI_FURIGANA,", "Kingaku", "FURIGANA", "bas",
                  "JI_FURIGANA,", "FURIGANA", ""},
        ParamCase{"ReadingElsewhereIsAnItemName", "ByVal JI_FURIGANA,", "Kingaku", "TERM", "bas",
                  "JI_FURIGANA,", "TERM", NoControl("Kingaku_TERM", "JI_FURIGANA")}),
    ByName());

// The optional last argument replaces the composed name: the report quotes 金額_入力チェック where it
// would otherwise say Kingaku_CHECK.
TEST_F(RoutineParamsTest, ReportsQuoteTheDeclaredNameWhenTheRecogniserGivesIt) {
  ustring event = u"CHECK";
  RoutinePrmCheck(tool, tool, u"ByVal Nedan,", u"Kingaku", event, u"金額_入力チェック");
  EXPECT_EQ(Log(), Logged({{NoControl("金額_入力チェック", "Nedan"), 48}}));
}

TEST_F(RoutineParamsTest, ParameterFaultsAreSilentOutsideTheInteractiveAnalysis) {
  // "MsgLess" begins with "Msg", so it also shows that the mode is compared as a whole and not by
  // its beginning.
  for (const char* mode : {"", "MsgLess", "hhh"}) {
    tool.AnalysisMode = from_utf8(mode);
    // Set anew in each pass because the call may rewrite it. The returned key must be the same as
    // in the reporting mode, even though both parameters are faulty.
    ustring event = u"CHECK";
    EXPECT_EQ(RoutinePrmCheck(tool, tool, u"ByVal Nedan,Suryo,", u"Kingaku", event),
              u"Nedan,Suryo,")
        << mode;
  }
  // Read once after the loop, because Log() closes the log that all three passes share.
  EXPECT_EQ(Log(), "");
}

// ---- RelCheckPrmCheck ----

TEST_F(RoutineParamsTest, ARelationCheckOnTheFormObjectIsReportedInEveryMode) {
  // With this mode RoutinePrmCheck stays silent, whereas RelCheckPrmCheck must still report.
  tool.AnalysisMode = u"";
  // The declared name differs from object_event, which shows that the report takes it from
  // RoutineNameList. The text after the sentence is the entry's part behind the colon, module path
  // included.
  Routine("Kingaku", "RELCHECK", "Me_Form,", "Kingaku_関係チェック");
  RelCheckPrmCheck(tool, tool);
  EXPECT_EQ(
      Log(),
      Logged(
          {{"高級イベントルーチン \"Kingaku_関係チェック\" のパラメタに誤りがあります。Me_Form,?" +
                to_utf8(kModulePath),
            48}}));
}

TEST_F(RoutineParamsTest, ARelationCheckOnItemsAndTheScreenBlockIsFine) {
  Routine("Kingaku", "RELCHECK", "PP,Suryo,EX_Tanka,CT_Tokui,DE_INDEX,");
  Routine("QXVB", "RELCHECK", "PP,CP_Kingaku,");
  Routine("Kingaku", "CHECK", "Me_Form,Exec,");  // another event is not looked at
  RelCheckPrmCheck(tool, tool);
  EXPECT_EQ(Log(), "");
}

TEST_F(RoutineParamsTest, ARelationCheckOnACommandIsReportedOncePerFaultyParameter) {
  // Exec is a command and Nedan matches no control, while Suryo is a valid item, so two of the
  // three parameters are faulty.
  Routine("Kingaku", "RELCHECK", "Exec,Suryo,Nedan,");
  RelCheckPrmCheck(tool, tool);
  const std::string report =
      "高級イベントルーチン \"Kingaku_RELCHECK\" のパラメタに誤りがあります。Exec,Suryo,Nedan,?" +
      to_utf8(kModulePath);
  // Both lines are identical because the report quotes the whole parameter list and not the
  // parameter at fault.
  EXPECT_EQ(Log(), Logged({{report, 48}, {report, 48}}));
}

// ---- DerivedMake ----

TEST_F(RoutineParamsTest, ADerivationGivesARelationFromEachParameterToItsItem) {
  Routine("Kingaku", "DERIVED", "Suryo,Tanka,");
  // Run through the driver because DerivedMake can end the program when it finds a loop; d.ended()
  // then tells whether it did.
  d.run([&] { DerivedMake(tool, tool, tool); });
  // A relation reads source,target: the parameter's control first, the derived item second.
  EXPECT_EQ(Derived(), (std::vector<std::string>{"BD_Suryo,BD_Kingaku", "BD_Tanka,BD_Kingaku"}));
  EXPECT_EQ(tool.AnalysisCode, 0);
  EXPECT_EQ(Log(), "");
  EXPECT_FALSE(d.ended());
}

TEST_F(RoutineParamsTest, ItemFormsCountAsTheirItemsAndSelfRelationsAndRepeatsGo) {
  Control("HD_Kingaku");  // an abbreviation on two item controls: a relation from each
  // EX_Suryo and CT_Tanka count as BD_Suryo and BD_Tanka, and the later Suryo is a repeat. Kingaku
  // stands for two controls: BD_Kingaku to itself is dropped, HD_Kingaku to BD_Kingaku stays.
  // DE_INDEX, PP and CP_Tokui give no relation.
  Routine("Kingaku", "DERIVEDC", "EX_Suryo,DE_INDEX,PP,CT_Tanka,Suryo,Kingaku,CP_Tokui,");
  // The SU_ form works for a command as well: SU_Exec leads to CM_Exec as the source for HD_Tokui.
  Routine("Tokui", "DERIVED", "SU_Exec,");
  d.run([&] { DerivedMake(tool, tool, tool); });
  EXPECT_EQ(Derived(), (std::vector<std::string>{"BD_Suryo,BD_Kingaku", "BD_Tanka,BD_Kingaku",
                                                 "CM_Exec,HD_Tokui", "HD_Kingaku,BD_Kingaku"}));
  EXPECT_EQ(Log(), "");
}

TEST_F(RoutineParamsTest, AFormDerivationTargetsTheFormObject) {
  // Written in lower case on purpose: the object is matched with FormBaseName "QXVB" regardless of
  // case, and the relation then names FR_QXVB.
  Routine("qxvb", "DERIVED", "Kingaku,");
  d.run([&] { DerivedMake(tool, tool, tool); });
  EXPECT_EQ(Derived(), (std::vector<std::string>{"BD_Kingaku,FR_QXVB"}));
  EXPECT_EQ(tool.AnalysisCode, 0);
}

TEST_F(RoutineParamsTest, ATargetThatIsNoItemFailsTheForm) {
  // A value already present must survive, so the fault has to add its bit to the code and not
  // replace it: 4 becomes 16388.
  tool.AnalysisCode = 4;
  Routine("Nedan", "DERIVED", "Suryo,");
  d.run([&] { DerivedMake(tool, tool, tool); });
  EXPECT_EQ(tool.AnalysisCode, 16384 + 4);
  // The relation is still recorded, with the unresolved name as its target.
  EXPECT_EQ(Derived(), (std::vector<std::string>{"BD_Suryo,Nedan"}));
  EXPECT_EQ(Log(), Logged({{"派生先の項目名 Nedan が誤っています。", 48}}));
  EXPECT_FALSE(d.ended());
}

TEST_F(RoutineParamsTest, AReadingOfNoItemFailsTheForm) {
  // A valid reading routine beside the faulty one: only Kana, which has no control, may be
  // reported.
  Routine("Kingaku", "FURIGANA", "JI_FURIGANA,");
  Routine("Kana", "FURIGANA", "JI_FURIGANA,");
  d.run([&] { DerivedMake(tool, tool, tool); });
  EXPECT_EQ(tool.AnalysisCode, 16384);
  EXPECT_EQ(Log(), Logged({{"振り仮名の項目名 Kana が誤っています。", 48}}));
}

// Adding the value twice would give 32768, so the expected 16384 shows that the second fault
// leaves the bit as it is. The empty parameter list of Nedan shows that the target is checked even
// when there is no source.
TEST_F(RoutineParamsTest, BothFaultsSetTheBitOnce) {
  Routine("Nedan", "DERIVED", ",");
  Routine("Kana", "FURIGANA", "JI_FURIGANA,");
  d.run([&] { DerivedMake(tool, tool, tool); });
  EXPECT_EQ(tool.AnalysisCode, 16384);
}

// A loop: the warning, each relation of the walked path from the one closing the loop back to the
// walk's start, the critical report, the run finished and the program ended.
struct LoopCase {
  const char* name;
  std::vector<std::vector<std::string>> routines;  // object, key: DERIVED routines
  // The expected steps in report order, each as "source から target"; the test puts the common
  // beginning in front.
  std::vector<std::string> chain;
};
void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

struct DerivationLoop : RoutineParamsTest, ::testing::WithParamInterface<LoopCase> {};

TEST_P(DerivationLoop, IsReportedAlongItsPathAndEndsTheProgram) {
  // Used by the second case only. The first works with the fixture's own items, and unused
  // controls add no relations.
  for (const char* name : {"BD_P", "BD_Q", "BD_R", "BD_S"}) Control(name);
  for (const auto& r : GetParam().routines) Routine(r[0], "DERIVED", r[1]);
  d.run([&] { DerivedMake(tool, tool, tool); });
  std::vector<std::pair<std::string, int>> reports{
      {"派生関係が無限ループにおちいっています。\r\n以下の派生系列の中に無限ループを検出しました。",
       48}};
  // The steps have style 64, between the opening report with 48 and the closing one with 16.
  for (const std::string& step : GetParam().chain) reports.push_back({"派生関係 " + step, 64});
  reports.push_back({"以上の派生系列の中に無限ループを検出しました。", 16});
  EXPECT_TRUE(d.ended());
  // Must come before Log(), which closes the log itself and would make this check pass in any
  // case.
  EXPECT_EQ(tool.Log.state(), RunLogFile::State::Closed);
  // The line of eighty dashes follows the reports when the run is finished.
  EXPECT_EQ(Log(), Logged(reports) + std::string(80, '-') + "\r\n");
  EXPECT_TRUE(shown.empty());  // batch mode shows no log
}

// In the second case P leads to Q, Q to R, and R and S lead to each other. The path starts at
// BD_Q, goes to BD_R and BD_S, and closes with the relation from BD_S back to BD_R, which is
// printed first. BD_Q to BD_R is printed although it lies outside the loop; BD_P to BD_Q is not
// part of the path.
INSTANTIATE_TEST_SUITE_P(
    Derivations, DerivationLoop,
    ::testing::Values(LoopCase{"TwoItemsDerivedFromEachOther",
                               {{"Kingaku", "Suryo,Tanka,"}, {"Suryo", "Kingaku,"}},
                               {"BD_Kingaku から BD_Suryo", "BD_Suryo から BD_Kingaku"}},
                      LoopCase{"ALoopBehindTheWalksStart",
                               {{"Q", "P,"}, {"R", "Q,S,"}, {"S", "R,"}},
                               {"BD_S から BD_R", "BD_R から BD_S", "BD_Q から BD_R"}}),
    ByName());

TEST_F(RoutineParamsTest, AChainThroughACommandAnItemAndTheFormIsNoLoop) {
  // Removes the fixture's controls so that only the form, one item and one command remain. Both
  // form names are changed as well, so they agree with the new FR_Base.
  tool.CtlTable.clear();
  tool.FormBaseName = u"Base";
  tool.FormObjectName = u"FR_Base";
  for (const char* name : {"FR_Base", "HD_A", "CM_X"}) Control(name);
  tool.ItemList = {ItemEntry(1, u"", u"HD_A")};
  Routine("A", "DERIVED", "X,");
  Routine("Base", "DERIVED", "A,");
  d.run([&] { DerivedMake(tool, tool, tool); });
  // The item is the target of one relation and the source of the next, and the form ends the
  // chain, so nothing leads back.
  EXPECT_EQ(Derived(), (std::vector<std::string>{"CM_X,HD_A", "HD_A,FR_Base"}));
  EXPECT_FALSE(d.ended());
  EXPECT_EQ(Log(), "");
}

// Each item is derived from both items of the layer below, so the number of paths doubles with
// every layer, up to 2^39 from one bottom item to the top layer. The loop check finishes only if
// it does not walk every path again, and reaching an item a second time by another path must not
// count as a loop.
TEST_F(RoutineParamsTest, ALatticeOfFortyLayersIsNoLoop) {
  const auto item = [](int layer, char side) { return "L" + std::to_string(layer) + side; };
  for (int layer = 0; layer < 40; ++layer) {
    for (const char side : {'a', 'b'}) {
      Control("BD_" + item(layer, side));
      // The bottom layer has no sources, so only 39 of the 40 layers get routines.
      if (layer > 0)
        Routine(item(layer, side), "DERIVED",
                item(layer - 1, 'a') + "," + item(layer - 1, 'b') + ",");
    }
  }
  d.run([&] { DerivedMake(tool, tool, tool); });
  // 39 layers of two items with two sources each make 156 relations, none of them dropped as a
  // repeat.
  EXPECT_EQ(tool.DerivedList.size(), 39u * 4u);
  EXPECT_FALSE(d.ended());
  EXPECT_EQ(Log(), "");
}

TEST_F(RoutineParamsTest, TheListStaysInCaseBlindOrder) {
  // Added out of order, and with mixed case, so that each insertion has to find its own place.
  for (const char* r : {"BD_b,HD_X", "bd_A,HD_X", "BD_a,HD_Y", "BD_C,HD_X"})
    DerivedListAdd(tool, from_utf8(r));
  // A plain byte comparison would put BD_C before BD_a and bd_A at the end. Ignoring case, bd_A
  // and BD_a are equal and the targets HD_X and HD_Y decide. The entries keep their spelling.
  EXPECT_EQ(Derived(),
            (std::vector<std::string>{"bd_A,HD_X", "BD_a,HD_Y", "BD_b,HD_X", "BD_C,HD_X"}));
}

}  // namespace
}  // namespace qx::analysis
