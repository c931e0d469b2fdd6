// The generation command and the end of a run: what the generation refuses before writing, when it
// analyses the form again, and how the project goes back to the development environment.
#include "generator/analysis/tool/tool.h"
#include "generator/analysis/write/generation.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "generator/analysis/analyse/fill_rows.h"
#include "generator/analysis/read/project_choice.h"
#include "generator/analysis/run/project_commands.h"
#include "generator/analysis/tests/project_tool.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/winapi/shell.h"
#include "platform/winapi/system.h"
#include "platform/winapi/winapi.h"

namespace qx::analysis {
namespace {

namespace fs = std::filesystem;
using testing::ProjectTool;
using testing::WriteProject;
using Lines = std::vector<std::string>;

constexpr ustring_view kOrder = u"C:\\main\\order\\ORDER.VBP";
// UTF-8 copies of the window titles, to compare with recorded calls; kIdeTitle and kDialogTitle
// below hold the same texts in UTF-16 for the model environment.
const std::string kIde = "Vb5Starter - Microsoft Visual Basic";
const std::string kDialog = "ﾌﾟﾛｼﾞｪｸﾄを開く";
// Closes a run's part of the log, so the tests take its presence as the sign that the run ended.
const ustring kRule(80, u'-');
const ustring kArrayRefusal =
    u"ヘッドまたはテールの項目をコントロール配列にすることは禁止ですので、修正してください。";
// The platform answers the tests set. With 2 the hand-back types the project path in one piece,
// with 1 folder by folder.
constexpr long kWin95 = 2, kOtherWindows = 1;

// The lines of a CP932 file with CR LF; none when it is missing.
Lines FileLines(const fs::path& file) {
  Lines lines;
  if (!fs::exists(file)) return lines;
  std::string all = text::to_utf8(text::from_cp932(qx::testing::ReadBytes(file)));
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find("\r\n", at);
    // On the last line without CR LF, end is npos and substr stops at the end of the text. A
    // closing CR LF adds no empty line: "a\r\nb\r\n" gives two lines.
    lines.push_back(all.substr(at, end - at));
    at = end == std::string::npos ? all.size() : end + 2;
  }
  return lines;
}

// Picks the lengths out of the recorded calls in their order: "Pause 800" gives 800, and other
// calls are passed over.
std::vector<int> Pauses(const Lines& calls) {
  std::vector<int> pauses;
  for (const std::string& c : calls)
    if (c.starts_with("Pause ")) pauses.push_back(std::stoi(c.substr(6)));
  return pauses;
}

bool Contains(const Lines& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The platform answer as the tool found it, given back after each test that sets one.
struct PlatformKept {
  // Read when the object is made, so it must be constructed before a test sets its own platform.
  long before = winapi::GetWinPlatform();
  ~PlatformKept() { winapi::SetWinPlatform(before); }
};

// The order project analysed by the select command and its rows filled, the development
// environment running as a transcript beside the log.
struct GenerationTest : ::testing::Test, ProjectTool {
  // Declared ahead of the constructor's body, which changes the platform. Each model also stands
  // before the scope object that puts it in use, so the scopes end first.
  PlatformKept platform;
  winapi::ModelShell ide;
  winapi::ScopedShell use_ide{ide};
  winapi::RecordingApi help;
  winapi::ScopedApi use_help{help};
  std::vector<fs::path> shown;

  GenerationTest() {
    tool.ProgramFolder = u"C:\\prog";
    WriteProject(dir / "prog", {{"ZORNIKA.INI", "[ZORNIKA]\n"}});
    screen.ready = true;
    // A recognisable window handle: it comes back as the 7 in the WinHelpA call expected after a
    // close.
    screen.form_hwnd = 7;
    // Set by hand because these tests do not run QXVB_Open; it sends QXVB_Select down its
    // first-choice path.
    tool.FirstChoice = true;
    tool.ShowLog = [this](const fs::path& log) { shown.push_back(log); };
    ide.ide_transcript = dir / "ZORNIKA.IDE";
    winapi::SetWinPlatform(kWin95);
  }

  // Starts the tool with `command` and has the order project chosen (from the file dialog when the
  // command names none), analysed and shown in rows. Every box is answered OK.
  void Prepare(const ustring& command) {
    // Answers are set up in advance for the boxes of the select, the fill and whatever the test
    // does next; how many are used is not checked.
    for (int i = 0; i < 40; ++i) driver.answer_box(forms::vbOK);
    screen.files.push_back(ustring(kOrder));
    driver.run([&] {
      forms::App().Command = command;
      QXVB_Select(tool);
      FillRows(tool, tool);
    });
    ASSERT_FALSE(driver.ended());
    // The order form's body control array BD_Qty fills two rows, which the generation refuses:
    // the developer has taken the second one away.
    const auto second = std::find_if(screen.rows.begin() + 1, screen.rows.end(), [&](const Row& r) {
      // Looks back at the row before, which works because rows lie side by side in the vector and
      // the search starts at the second one. The match is therefore the second of two neighbouring
      // "Qty" rows.
      return r[kObjAbbr] == ItemValue(u"Qty") && (&r)[-1][kObjAbbr] == ItemValue(u"Qty");
    });
    ASSERT_NE(second, screen.rows.end());
    screen.rows.erase(second);
    // The screen's completion checks ask for the basic format the form does not give; the
    // developer fills it in.
    for (Row& r : screen.rows)
      if (r[kClass].is_null()) r[kClass] = ItemValue(u"A");
    // From here on the recorded calls and the log offset cover only what the test itself does, so
    // messages of the first analysis cannot be mistaken for a second one.
    screen.calls.clear();
    logged_before = Log().size();
  }
  void Generate() {
    driver.run([&] { QXVB_Update(tool); });
  }
  // What the run logged after Prepare.
  ustring LoggedSince() { return Log().substr(logged_before); }
  // The progress message appears only when the form is analysed again, since Prepare has emptied
  // the call list. The text must match in full, the (30) included.
  bool Reanalysed() const {
    return Contains(screen.calls,
                    "Message C:\\main\\order\\ORDER.VBP(FR_ORDER.FRM) の解析中です(30)。");
  }
  std::string Table() const { return dir.read("main/order/FR_ORDER.SMR"); }
  fs::path Module() const { return dir / "main/order/FR_ORDER.PSI"; }

  size_t logged_before = 0;
};

// ---- refused before anything is written ----

struct RefusedCase {
  std::string name;
  // Edits the filled rows before the generation starts. The expected line is worked out from the
  // rows after this edit, because inserting a row moves the ones below it.
  std::function<void(std::vector<Row>&)> change;
  ustring report;  // the first line the refusal logs
  // The line and the column the cursor goes to, the line found in the changed rows.
  std::function<int(const std::vector<Row>&)> line;
  Column column;
};

int LastLine(const std::vector<Row>& rows) { return static_cast<int>(rows.size()) - 1; }
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

// Works on a copy and returns it, so calls can be nested to change several columns while the
// source row stays as it was.
Row With(Row row, Column column, ustring_view value) {
  row[column] = ItemValue(ustring(value));
  return row;
}

struct RefusedGenerationTest : GenerationTest, ::testing::WithParamInterface<RefusedCase> {};

// The developer is asked to correct a row: the run goes on with the screen as it was, ready, its
// buttons up again and the cursor on the cell the report names.
TEST_P(RefusedGenerationTest, KeepsTheScreenWithItsCursorOnTheRowAndWritesNeitherFile) {
  Write("main");
  Prepare(u"");
  tool.ProjectChanged = true;  // else a reason to analyse again
  const std::string table = Table();
  GetParam().change(screen.rows);
  // Copied after the change and before the run, to show that the refusal leaves the screen's rows
  // exactly as the developer had them.
  const std::vector<Row> rows = screen.rows;
  ItemValue answer;
  driver.run([&] { answer = QXVB_Update(tool); });

  EXPECT_FALSE(driver.ended());
  EXPECT_EQ(basic::CLng(answer), 0);
  EXPECT_EQ(screen.rows, rows);
  EXPECT_TRUE(screen.ready);
  EXPECT_EQ(Table(), table);
  EXPECT_FALSE(fs::exists(Module()));
  // ProjectChanged alone would cause a new analysis, so its absence shows that the refusal comes
  // before that step.
  EXPECT_FALSE(Reanalysed());
  EXPECT_TRUE(shown.empty());
  const std::string cell = "RefuseCell " + std::to_string(GetParam().line(rows)) + " " +
                           std::to_string(GetParam().column);
  EXPECT_TRUE(Contains(screen.calls, cell)) << cell << ::testing::PrintToString(screen.calls);
  // Being ready again has to be the last thing the screen is told, after the cursor has been
  // placed.
  EXPECT_EQ(screen.calls.back(), "Ready 1");
  const ustring logged = LoggedSince();
  EXPECT_TRUE(logged.starts_with(GetParam().report)) << text::to_utf8(logged);
  // No rule in the log means that the run goes on; a finished or aborted one would have written
  // it.
  EXPECT_EQ(logged.find(kRule), ustring::npos) << "the run ended";
}

// Cases that append a row expect the cursor on the appended one, and cases that edit a row in
// place expect it on that row. In the reports "X0" is an error box and "!0" a warning, both with
// OK alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedGenerationTest,
    ::testing::Values(
        RefusedCase{"TwoRowsOfOneHeadItem", [](std::vector<Row>& rows) { rows.push_back(rows[0]); },
                    u"X0 " + kArrayRefusal + u"\r\n(項目 HD_Code の名前)", LastLine, kObjAbbr},
        RefusedCase{"TheOrderFormsBodyArrayAsFilled",
                    [](std::vector<Row>& rows) {
                      // Finds the one "Qty" row that Prepare left, so that doubling it restores
                      // the control array as the form first filled it.
                      const auto qty = std::find_if(rows.begin(), rows.end(), [](const Row& r) {
                        return r[kObjAbbr] == ItemValue(u"Qty");
                      });
                      // Inserting before the found row leaves two equal neighbours; vector's
                      // insert copes with a value taken from the vector itself.
                      rows.insert(qty, *qty);
                    },
                    u"X0 " + kArrayRefusal + u"\r\n(項目 BD_Qty の名前)",
                    [](const std::vector<Row>& rows) {
                      for (size_t k = 0; k < rows.size(); ++k)
                        if (rows[k][kObjAbbr] == ItemValue(u"Qty")) return static_cast<int>(k) + 1;
                      return -1;
                    },
                    kObjAbbr},
        RefusedCase{
            "AbbreviationsDifferingInCaseOnly",
            [](std::vector<Row>& rows) { rows.push_back(With(rows[0], kObjAbbr, u"CODE")); },
            u"X0 " + kArrayRefusal + u"\r\n(項目 HD_CODE の名前)", LastLine, kObjAbbr},
        RefusedCase{"OneAbbreviationUnderTwoPrefixes",
                    [](std::vector<Row>& rows) {
                      // Differs from HD_Code in prefix as well as case, so it is reported as a
                      // clash of abbreviations and not as a control array.
                      rows.push_back(With(With(rows[0], kPrefix, u"TL"), kObjAbbr, u"code"));
                    },
                    u"X0 項目名（略称）が重なっています。(HD_Code, TL_code)\r\n"
                    u"★このために、文法エラーが含まれたプログラムを生成する場合があります。",
                    LastLine, kObjAbbr},
        RefusedCase{"ARowThatWouldNotReadBack",
                    [](std::vector<Row>& rows) { rows[0] = With(rows[0], kFormatCh, u"#,##0 円"); },
                    u"!0 項目 HD_Code のフォーマットに空白または改行があります。",
                    [](const std::vector<Row>&) { return 0; }, kFormatCh},
        RefusedCase{
            "ARowWithACharacterTheCodePageLacks",
            [](std::vector<Row>& rows) { rows[2] = With(rows[2], kObjAbbr, u"Amount€"); },
            u"!0 項目 HD_Amount? の略称にシフトJIS (CP932) にない文字があります。",  // the log has
                                                                                     // no "€"
            [](const std::vector<Row>&) { return 2; }, kObjAbbr}),
    qx::testing::ByName());

TEST_F(GenerationTest, RowsWithoutAnAbbreviationClashWithNothing) {
  Write("main");
  Prepare(u"");
  std::vector<Row> rows = screen.rows;
  // The copy appended next has the same prefix and a null abbreviation too, the pair that must not
  // be taken for a duplicate.
  rows[0][kObjAbbr] = ItemValue::null();
  rows.push_back(rows[0]);
  screen.rows = rows;
  bool after = false;
  // Calls the check directly, without the rest of the generation. The flag after it shows that the
  // check returned instead of leaving the handler.
  driver.run([&] {
    HeadTailArrayCheck(tool);
    after = true;
  });
  EXPECT_TRUE(after);
  EXPECT_EQ(LoggedSince(), u"");
}

// ---- the generation ----

struct ReanalysisCase {
  std::string name;
  // In the cases 0 stands for an item changed since the analysis and 1 for none changed.
  int clean_mode;
  // The expected result is true as soon as one condition calls for it; each case below sets at
  // most one, so each is shown to be enough alone.
  bool menu_replaced, project_changed, reanalysed;
};
void PrintTo(const ReanalysisCase& c, std::ostream* os) { *os << c.name; }

struct ReanalysisTest : GenerationTest, ::testing::WithParamInterface<ReanalysisCase> {};

TEST_P(ReanalysisTest, WritesBothFilesAndAnalysesAgainOnlyWhenSomethingChangedQuietly) {
  const ReanalysisCase& c = GetParam();
  Write("main");
  // A routine the recogniser advises on in the interactive analysis.
  WriteProject(
      dir / "main",
      {{"order/ORDER01.BAS",
        "Attribute VB_Name = \"ORDER01\"\nOption Explicit\nPublic Sub Code_CHECK()\nEnd Sub\n"}});
  Prepare(u"");
  const ustring advice = u"Sub Code_CHECK を Function に変更してください。";
  // Makes sure that the first analysis did give the advice; otherwise its absence after the
  // generation would prove nothing.
  ASSERT_NE(Log().find(advice), ustring::npos);
  screen.clean_mode = c.clean_mode;
  tool.MenuReplaced = c.menu_replaced;
  tool.ProjectChanged = c.project_changed;
  Generate();

  EXPECT_TRUE(driver.ended());
  // Guards the range below, which takes the first two calls and would run past the end of a
  // shorter list.
  ASSERT_GE(screen.calls.size(), 2u);
  EXPECT_EQ(Lines(screen.calls.begin(), screen.calls.begin() + 2),
            (Lines{"Ready 0", "DimToolButtons"}));
  EXPECT_EQ(Reanalysed(), c.reanalysed);
  // The second analysis runs in "MsgLess" mode, so it repeats neither the advice nor the
  // completion message, and RoutineAppend adds nothing to the list. Without a second analysis the
  // mode stays "Msg".
  EXPECT_EQ(tool.AnalysisMode, c.reanalysed ? u"MsgLess" : u"Msg");
  const ustring logged = LoggedSince();
  EXPECT_EQ(logged.find(advice), ustring::npos);
  EXPECT_EQ(logged.find(u"の解析処理が完了しました。"), ustring::npos);
  EXPECT_TRUE(logged.ends_with(kRule + u"\r\n")) << text::to_utf8(logged);
  EXPECT_TRUE(shown.empty()) << text::to_utf8(logged);
  // Both files, the table now with a statement per row.
  EXPECT_NE(Table().find("Obj = HD_Code "), std::string::npos);
  EXPECT_NE(Table().find("Obj = TL_"), std::string::npos);
  EXPECT_TRUE(
      dir.read("main/order/FR_ORDER.PSI")
          .starts_with("Attribute VB_Name = \"" + text::to_utf8(tool.FormBaseName) + "0002\"\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(Module().c_str(), &st), 0);
  // No write bit may be set for owner, group or others: the generated module is left read-only.
  EXPECT_EQ(st.st_mode & 0222, 0u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReanalysisTest,
                         ::testing::Values(ReanalysisCase{"NothingChanged", 1, false, false, false},
                                           ReanalysisCase{"AnItemChanged", 0, false, false, true},
                                           ReanalysisCase{"MenusReplaced", 1, true, false, true},
                                           ReanalysisCase{"ProjectChanged", 1, false, true, true}),
                         qx::testing::ByName());

// ---- how the run ends, by how the tool was started ----

struct StartCase {
  std::string name;
  ustring command;
  // What the start command should lead to: whether the project goes back to the development
  // environment, and whether the run counts as unattended.
  bool hands_back, batch;
};
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }
enum class End { Generation, Close };
void PrintTo(End e, std::ostream* os) { *os << (e == End::Generation ? "Generation" : "Close"); }

using EndCase = std::tuple<StartCase, End>;

struct RunEndTest : GenerationTest, ::testing::WithParamInterface<EndCase> {};

TEST_P(RunEndTest, HandsBackOnlyToTheEnvironmentThatStartedTheToolAndShowsTheLogOnlyAfterAClose) {
  const auto& [start, end] = GetParam();
  Write("main");
  Prepare(start.command);
  // Checks that the select took the mode from the command before the end of the run is judged by
  // it.
  ASSERT_EQ(tool.BatchMode, start.batch);
  if (end == End::Generation) {
    Generate();
    EXPECT_TRUE(driver.ended());
  } else {
    bool answer = false;
    driver.run([&] { answer = QXVB_Close(tool); });
    EXPECT_TRUE(answer);
    // Closing also shuts the help: 7 is the form's handle and 2 is HELP_QUIT, which takes no data,
    // hence the 0.
    EXPECT_EQ(help.calls, Lines{"WinHelpA 7 Dummy 2 0"});
    // Closing without a generation counts as giving up, so the log gets the abort line before its
    // rule.
    EXPECT_TRUE(LoggedSince().ends_with(
        u"● C:\\main\\order\\ORDER.VBP に関する処理が中断されました。\r\n" + kRule + u"\r\n"));
  }
  // What the environment received: found, its project reloaded, the open dialog given the path.
  const Lines handed_back = {
      "AppActivate " + kIde, "AppActivate " + kIde,    "SendKeys %RE",
      "AppActivate " + kIde, "SendKeys %FO",           "AppActivate " + kDialog,
      "SendKeys %I%N",       "AppActivate " + kDialog, "SendKeys %I%NC:\\main\\order\\ORDER.VBP"};
  EXPECT_EQ(FileLines(ide.ide_transcript), start.hands_back ? handed_back : Lines{});
  // The log is shown only after a close, and not in batch mode, where nobody would read it.
  const bool viewer = end == End::Close && !start.batch;
  EXPECT_EQ(shown, viewer ? std::vector<fs::path>{dir / "ZORNIKA.LOG"} : std::vector<fs::path>{});
}

// Of these starts, a bare folder and "/tovb" hand the project back, and "/make" alone is a batch
// run. The others do neither.
const StartCase kStarts[] = {
    {"NoCommand", u"", false, false},
    {"BareFolder", u"C:\\main\\order", true, false},
    {"Tool", u"/tool C:\\main\\order\\ORDER.VBP", false, false},
    {"ToVb", u"/tovb C:\\main\\order\\ORDER.VBP", true, false},
    {"Make", u"/make C:\\main\\order\\ORDER.VBP", false, true},
    {"AddIn", u"/adin C:\\main\\order\\ORDER.VBP", false, false},
};

INSTANTIATE_TEST_SUITE_P(Starts, RunEndTest,
                         ::testing::Combine(::testing::ValuesIn(kStarts),
                                            ::testing::Values(End::Generation, End::Close)),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                           // Joins the two parameters into one name, such as "MakeClose", as each
                           // test in the suite needs a name of its own.
                           return std::get<0>(info.param).name +
                                  (std::get<1>(info.param) == End::Generation ? "Generation"
                                                                              : "Close");
                         });

// ---- the hand-back's keys ----

// An environment that takes every activation and no key.
struct KeysRefused : winapi::ModelShell {
  // Activation still works through the base class, so the hand-back gets as far as its first keys
  // and fails there with this reason.
  bool SendKeys(ustring_view, bool, ustring* reason) override {
    if (reason) *reason = u"キーを受け付けません。";
    return false;
  }
};

struct HandBackCase {
  std::string name;
  long platform;
  std::vector<ustring> titles;  // present in the environment
  ustring path;
  // Failed activations are listed too. The closing number is the wait flag, so "SendKeys %RE 1"
  // waits and "SendKeys %FO 0" does not.
  Lines calls;  // every activation tried and every key string sent, "wait" flag last
  std::vector<int> pauses;
  ustring report;  // "" none
  // Has a default, so that only the case that needs it has to name it.
  bool keys_refused = false;
};
void PrintTo(const HandBackCase& c, std::ostream* os) { *os << c.name; }

const ustring kIdeTitle = u"Vb5Starter - Microsoft Visual Basic";
const ustring kDialogTitle = u"ﾌﾟﾛｼﾞｪｸﾄを開く";
// The environment found, its project reloaded, its open dialog asked for.
const Lines kUpToDialog = {"AppActivate " + kIde, "AppActivate " + kIde, "SendKeys %RE 1",
                           "AppActivate " + kIde, "SendKeys %FO 0"};

Lines Join(std::initializer_list<Lines> parts) {
  Lines all;
  for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// The pieces typed into the dialog, each after activating it.
Lines Typed(std::initializer_list<std::string> pieces) {
  // Two calls for each piece, because the dialog is activated again before every key string: "C:"
  // and "\A.vbp" give four lines.
  Lines lines;
  for (const std::string& p : pieces)
    lines.insert(lines.end(), {"AppActivate " + kDialog, "SendKeys " + p + " 0"});
  return lines;
}
// Each attempt opens the dialog and tries its Japanese title, then the English one. The
// environment is activated again between attempts but not after the last, which makes 3 + 12 * 4 +
// 11 = 62 calls.
Lines TwelveFailedAttempts() {
  Lines lines = {"AppActivate " + kIde, "AppActivate " + kIde, "SendKeys %RE 1"};
  for (int attempt = 1; attempt <= 12; ++attempt) {
    lines.insert(lines.end(), {"AppActivate " + kIde, "SendKeys %FO 0", "AppActivate " + kDialog,
                               "AppActivate Open Project"});
    if (attempt < 12) lines.push_back("AppActivate " + kIde);
  }
  return lines;
}
// The first 800 and 200 belong to finding the environment and reloading its project. Eleven failed
// attempts add 200 and 100 each and the twelfth only 200, so there are 25 pauses.
std::vector<int> TwelveFailedPauses() {
  std::vector<int> pauses = {800, 200};
  for (int attempt = 1; attempt < 12; ++attempt) pauses.insert(pauses.end(), {200, 100});
  pauses.push_back(200);
  return pauses;
}

// Runs the end of a run by itself, with no project analysed: the tool has just a log folder, a
// recording screen and a project path.
struct HandBackTest : ::testing::Test, ::testing::WithParamInterface<HandBackCase> {
  qx::testing::TempFolder dir{"qx_handback"};
  testing::RecordingScreen screen;
  forms::Session session;
  qx::testing::Driver driver{session};
  PlatformKept platform;
  Tool tool;

  HandBackTest() {
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.Screen = &screen;
  }
};

TEST_P(HandBackTest, ActivatesAndTypesAsTheEnvironmentNeedsAndWarnsOnceWhenItCannot) {
  const HandBackCase& c = GetParam();
  winapi::SetWinPlatform(c.platform);
  KeysRefused refusing;
  winapi::ModelShell model;
  // Both choices are existing objects, so the reference binds to the chosen one without copying
  // and the overridden SendKeys stays in effect.
  winapi::ModelShell& ide = c.keys_refused ? refusing : model;
  ide.ide_transcript = dir / "ZORNIKA.IDE";
  ide.present_titles = c.titles;
  // Wraps the model, so each call is noted and the model still decides whether it succeeds.
  winapi::RecordingShell recording(&ide);
  winapi::ScopedShell use(recording);
  tool.ProjectPath = c.path;
  // Only a case with a report expects a box; the others must raise none, which the count of boxes
  // confirms.
  if (!c.report.empty()) driver.answer_box(forms::vbOK);
  driver.run([&] {
    // "/tovb" is a start that hands the project back, so FinishRun goes on to the environment
    // after closing the log's entry.
    forms::App().Command = u"/tovb " + c.path;
    FinishRun(tool, false);
  });

  EXPECT_EQ(recording.calls, c.calls);
  EXPECT_EQ(Pauses(screen.calls), c.pauses);
  const ustring log = text::from_cp932(dir.read("ZORNIKA.LOG"));
  // The warning stands after the rule because the hand-back begins once the run's part of the log
  // is finished.
  EXPECT_EQ(log, kRule + u"\r\n" + (c.report.empty() ? u"" : u"!0 " + c.report + u"\r\n"));
  ASSERT_EQ(driver.boxes().size(), c.report.empty() ? 0u : 1u);
  if (!c.report.empty()) {
    EXPECT_EQ(driver.boxes()[0].box.prompt, c.report);
  }
}

// On platform 1 the path is split before each backslash and pieces over 12 characters are cut,
// backslash included: "\Projects2026Sales" becomes "\Projects202" and "6Sales". The count is taken
// before special characters are put in braces, so "\Sales(2026)", exactly 12 long, stays whole
// although 16 characters are typed. Platform 2 types the path at once. The number in a warning
// tells how far the hand-back came: 1 when no environment was found, 3 when its dialog did not
// appear.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandBackTest,
    ::testing::Values(
        HandBackCase{"APathInPiecesOutsideWindows95",
                     kOtherWindows,
                     {kIdeTitle, kDialogTitle},
                     u"C:\\VB\\Sales\\Order.vbp",
                     Join({kUpToDialog,
                           {"AppActivate " + kDialog, "SendKeys %N 0"},
                           Typed({"C:", "\\VB", "\\Sales", "\\Order.vbp"})}),
                     {800, 200, 200, 100},
                     u""},
        HandBackCase{"AFolderNameOver12CharactersCut",
                     kOtherWindows,
                     {kIdeTitle, kDialogTitle},
                     u"C:\\Projects2026Sales\\A.vbp",
                     Join({kUpToDialog,
                           {"AppActivate " + kDialog, "SendKeys %N 0"},
                           Typed({"C:", "\\Projects202", "6Sales", "\\A.vbp"})}),
                     {800, 200, 200, 100},
                     u""},
        HandBackCase{"BracketsAndPercentTypedAsThemselves",
                     kOtherWindows,
                     {kIdeTitle, kDialogTitle},
                     u"C:\\Sales(2026)\\100%.vbp",
                     Join({kUpToDialog,
                           {"AppActivate " + kDialog, "SendKeys %N 0"},
                           Typed({"C:", "\\Sales{(}2026{)}", "\\100{%}.vbp"})}),
                     {800, 200, 200, 100},
                     u""},
        HandBackCase{"Windows95TakesThePathInOnePiece",
                     kWin95,
                     {kIdeTitle, kDialogTitle},
                     u"C:\\Sales(2026)\\100%.vbp",
                     Join({kUpToDialog,
                           {"AppActivate " + kDialog, "SendKeys %I%N 0", "AppActivate " + kDialog,
                            "SendKeys %I%NC:\\Sales{(}2026{)}\\100{%}.vbp 0"}}),
                     {800, 200, 200, 100},
                     u""},
        HandBackCase{"TheEnglishDialogIsTriedSecond",
                     kOtherWindows,
                     {kIdeTitle, u"Open Project"},
                     u"C:\\A.vbp",
                     Join({kUpToDialog,
                           {"AppActivate " + kDialog, "AppActivate Open Project", "SendKeys %N 0",
                            "AppActivate Open Project", "SendKeys C: 0", "AppActivate Open Project",
                            "SendKeys \\A.vbp 0"}}),
                     {800, 200, 200, 100},
                     u""},
        HandBackCase{"AnOlderEnvironmentFoundByItsLaterTitle",
                     kWin95,
                     {u"@Start16 - Microsoft Visual Basic", kDialogTitle},
                     u"C:\\A.vbp",
                     {"AppActivate " + kIde, "AppActivate @Start16 - Microsoft Visual Basic",
                      "AppActivate @Start16 - Microsoft Visual Basic", "SendKeys %RE 1",
                      "AppActivate @Start16 - Microsoft Visual Basic", "SendKeys %FO 0",
                      "AppActivate " + kDialog, "SendKeys %I%N 0", "AppActivate " + kDialog,
                      "SendKeys %I%NC:\\A.vbp 0"},
                     {800, 200, 200, 100},
                     u""},
        HandBackCase{"NoEnvironmentWarnsWithTheFirstMarkAndSendsNothing",
                     kWin95,
                     {},
                     u"C:\\A.vbp",
                     {"AppActivate " + kIde, "AppActivate @Start16 - Microsoft Visual Basic",
                      "AppActivate @Starter - Microsoft Visual Basic", "AppActivate "},
                     {800},
                     u"Visual Basic をアクティベートできません(1)。"},
        HandBackCase{"NoDialogIn12AttemptsWarnsWithTheMarkReached",
                     kWin95,
                     {kIdeTitle},
                     u"C:\\A.vbp",
                     TwelveFailedAttempts(),
                     TwelveFailedPauses(),
                     u"Visual Basic をアクティベートできません(3)。"},
        HandBackCase{"KeysRefusedAreReportedWithTheSystemsReason",
                     kWin95,
                     {kIdeTitle, kDialogTitle},
                     u"C:\\A.vbp",
                     {"AppActivate " + kIde, "AppActivate " + kIde, "SendKeys %RE 1"},
                     {800},
                     u"以下の問題があるため、Visual Basic "
                     u"をアクティベートできません。\r\n(キーを受け付けません。)",
                     true}),
    qx::testing::ByName());

}  // namespace
}  // namespace qx::analysis
