// Choosing the project (command line, last project, file dialog), the select and open hooks, the
// form-selection dialog as the analysis uses it, and the general-routine list after an analysis.
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "generator/analysis/analyse/routine_list.h"
#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/read/project_choice.h"
#include "generator/analysis/read/project_file.h"
#include "generator/analysis/run/project_commands.h"
#include "generator/analysis/tests/project_tool.h"
#include "generator/analysis/tool/command_line.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {
namespace {

using qx::testing::Driver;
using testing::ProjectTool;
using testing::RecordingScreen;
using testing::WriteProject;
using Texts = std::vector<ustring>;

constexpr ustring_view kSecond = u"C:\\second\\SECOND.VBP";
// An entry joins the form's name and its full path with "; ". FormSlctGetItem answers just the
// path, so kSlip yields C:\second\FR_SLIP.FRM.
const ustring kMemo = u"FR_Memo; C:\\second\\FR_MEMO.DOB";
const ustring kSlip = u"FR_Slip; C:\\second\\FR_SLIP.FRM";

// The recording main screen, keeping each file-dialog request whole.
struct ChoiceScreen : RecordingScreen {
  std::vector<forms::FileDialogRequest> requests;
  std::optional<ustring> ChooseFile(const forms::FileDialogRequest& request) override {
    // The request is stored before the base class answers, so a dialog that is then cancelled
    // still counts as one request.
    requests.push_back(request);
    return RecordingScreen::ChooseFile(request);
  }
  bool Called(const std::string& call) const {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
  }
};

ustring Rule() { return ustring(80, u'-') + u"\r\n"; }
// With an empty project the two blanks around the name stay next to each other after the bullet.
// The tests that cancel before any project is known compare exactly that text.
ustring AbortedLog(ustring_view project) {
  return u"● " + ustring(project) + u" に関する処理が中断されました。\r\n" + Rule();
}

// The fixture's temporary folder is what the tool sees as drive C:, so a file written under dir /
// "second" is C:\second to the code under test. Each test gets its own tool, driver and folder.
struct ProjectChoiceTest : ::testing::Test, ProjectTool {
  ChoiceScreen choice;
  // Filled by the ShowLog hook below. It tells a run that merely ends (empty) from one that also
  // puts its log before the user (one entry).
  std::vector<std::filesystem::path> shown_logs;

  ProjectChoiceTest() {
    // The tool holds a plain pointer to this member, so the screen has to be exchanged here,
    // before a test runs anything that calls it.
    tool.Screen = &choice;
    tool.ProgramFolder = u"C:\\prog";
    std::filesystem::create_directories(dir / "prog");
    tool.CurrentDrive = u"C:";
    tool.CurrentFolder = u"C:\\";
    tool.ShowLog = [this](const std::filesystem::path& log) { shown_logs.push_back(log); };
  }
  // The settings file with the last analysed project.
  void LastProject(std::string_view project) {
    // The file goes into the folder that ProgramFolder names, C:\prog, and the path is written in
    // quotes.
    WriteProject(dir / "prog",
                 {{"ZORNIKA.INI", "[ZORNIKA]\nProject=\"" + std::string(project) + "\"\n"}});
  }
  void Command(ustring_view command) { session.app().Command = ustring(command); }
  // Answers are queued in the order the dialogs will ask for them. std::nullopt is a cancelled
  // dialog, which differs from an empty file name.
  void Answer(std::optional<ustring> file) { choice.files.push_back(std::move(file)); }
  ustring Ask(bool dialog_only = false) {
    // The marker survives when ProjectChoose does not return, as it may not when the run ends
    // inside it. It therefore can't be mistaken for the empty text of a cancelled later choice.
    ustring path = u"(none)";
    driver.run([&] { path = ProjectChoose(tool, tool, tool, dialog_only); });
    return path;
  }
  int Select() {
    // The -1 stays if the hook doesn't get to answer, so a real 0, meaning nothing was selected,
    // can be told apart from it.
    int answer = -1;
    driver.run([&] { answer = QXVB_Select(tool).as_integer(); });
    return answer;
  }
  // The two-form project read as the analysis reads it, ready for the form choice.
  void ReadSecond() {
    Write("second");
    Choose(ustring(kSecond));
    driver.run([&] { VbpRead(tool, tool, tool); });
    // A failed ASSERT leaves just this helper and the calling test goes on. The order checked here
    // is what gives index 0 (kSlip) and index 1 (kMemo) their meaning in the tests below.
    ASSERT_EQ(FormEntries(), (Texts{kSlip, kMemo}));
  }
  void Init() {
    driver.run([&] { FormSlctInit(tool, tool, tool); });
  }
  std::vector<bool> Selection() const {
    std::vector<bool> selected;
    for (const Tool::FormChoice& e : tool.FormList) selected.push_back(e.selected);
    return selected;
  }
  ustring LogText() {
    // The log must be closed before its file is read back. Call this after the last step of a test
    // that may still write to the log.
    tool.Log.Close();
    // The file is in code page 932, so it is decoded before the tests compare it with their UTF-16
    // texts.
    return text::from_cp932(dir.read(text::to_utf8(LogName(tool))));
  }
};

// ---- the project file ----

TEST_F(ProjectChoiceTest, TheFirstChoiceAsksForTheLastProjectInItsFolder) {
  Write("second");
  LastProject("C:\\second\\SECOND.VBP");
  Answer(u"C:\\second\\SECOND.VBP");
  EXPECT_EQ(Ask(), kSecond);
  ASSERT_EQ(choice.requests.size(), 1u);
  const forms::FileDialogRequest& r = choice.requests[0];
  EXPECT_EQ(r.title, u"プロジェクトの支援 <支援プロジェクトを指定してください>（ZORNIKA）");
  EXPECT_EQ(r.filter, u"ﾌﾟﾛｼﾞｪｸﾄ(*.VBP)|*.VBP|");
  EXPECT_EQ(r.default_ext, u"VBP");
  EXPECT_EQ(r.flags, 1579012);
  EXPECT_EQ(r.file_name, kSecond);
  // The starting folder is derived from the last project's path: C:\second\SECOND.VBP gives
  // C:\second, although the tool itself stands in C:\.
  EXPECT_EQ(r.InitDir, u"C:\\second");
  EXPECT_FALSE(tool.BatchMode || tool.ExternalStart || tool.AddInStart);
  // An empty command line is an interactive start. It turns OmitInfo on while the other three
  // flags stay off, which matters later for what the routine list logs.
  EXPECT_TRUE(tool.OmitInfo);
  EXPECT_FALSE(choice.Called("HideSelectCommand"));
}

TEST_F(ProjectChoiceTest, TheTitleCarriesTheEditionsProductTitle) {
  tool.ProductTitle = u"ｕｋｚ";
  // No such file exists on the drive. The answer just lets the choice finish, because a cancel
  // before any project is known would end the run.
  Answer(u"C:\\p.vbp");
  Ask();
  ASSERT_EQ(choice.requests.size(), 1u);
  EXPECT_EQ(choice.requests[0].title,
            u"プロジェクトの支援 <支援プロジェクトを指定してください>（ｕｋｚ）");
}

TEST_F(ProjectChoiceTest, WithoutALastProjectTheDialogOpensInTheCommandLinesFolderWithNoName) {
  Write("second");
  struct Case {
    ustring command, folder;
  };
  // The blanks around the first command must be trimmed before it is looked up as a folder. The
  // other rows name no existing folder and so must leave the dialog in C:\, where the tool stands.
  const Case cases[] = {
      {u"  C:\\second  ", u"C:\\second"},
      {u"", u"C:\\"},                        // nothing named: where the tool stands
      {u"C:\\nothere", u"C:\\"},             // a folder that is not there changes nothing
      {u"Q:\\second", u"C:\\"},              // nor does a drive that is not there
      {u"C:\\second\\SECOND.VBP", u"C:\\"},  // a file is no folder
  };
  for (const Case& c : cases) {
    // Put back for each row, so that a folder taken over from one command can't turn up as the
    // starting folder of the next.
    tool.CurrentFolder = u"C:\\";
    choice.requests.clear();
    Command(c.command);
    Answer(u"C:\\p.vbp");
    Ask();
    ASSERT_EQ(choice.requests.size(), 1u) << text::to_utf8(c.command);
    EXPECT_EQ(choice.requests[0].file_name, u"") << text::to_utf8(c.command);
    EXPECT_EQ(choice.requests[0].InitDir, c.folder) << text::to_utf8(c.command);
  }
}

TEST_F(ProjectChoiceTest, TheDialogsAnswerFromTheHostBecomesAWindowsText) {
  Write("second");
  Answer(text::from_utf8((dir / "second" / "SECOND.VBP").string()));
  EXPECT_EQ(Ask(), kSecond);
}

TEST_F(ProjectChoiceTest, ALaterChoiceOffersNoNameAndItsCancelAnswersNothing) {
  LastProject("C:\\second\\SECOND.VBP");
  // A project that is already loaded makes this a later choice: the name in the settings file is
  // not offered, and a cancel answers an empty text instead of ending the run.
  tool.ProjectPath = u"C:\\main\\order\\ORDER.VBP";
  Answer(std::nullopt);
  EXPECT_EQ(Ask(), u"");
  ASSERT_EQ(choice.requests.size(), 1u);
  EXPECT_EQ(choice.requests[0].file_name, u"");
  EXPECT_FALSE(driver.ended());
  EXPECT_EQ(LogText(), u"");
}

TEST_F(ProjectChoiceTest, CancellingBeforeAnyProjectEndsTheRunWithoutShowingTheLog) {
  Answer(std::nullopt);
  Ask();
  EXPECT_TRUE(driver.ended());
  // ProjectPath was still empty when the run ended, so the abort line names no project.
  EXPECT_EQ(LogText(), AbortedLog(u""));
  EXPECT_TRUE(shown_logs.empty());
}

TEST_F(ProjectChoiceTest, TheDialogAloneLeavesTheCommandLineAndTheLastProjectAside) {
  LastProject("C:\\second\\SECOND.VBP");
  Command(u"/tool C:\\second\\SECOND.VBP");
  // The settings and the command line both name SECOND.VBP, so ORDER.VBP can have come from
  // nowhere but the dialog.
  Answer(u"C:\\main\\order\\ORDER.VBP");
  EXPECT_EQ(Ask(true), u"C:\\main\\order\\ORDER.VBP");
  ASSERT_EQ(choice.requests.size(), 1u);
  EXPECT_EQ(choice.requests[0].file_name, u"");
  EXPECT_FALSE(tool.ExternalStart);
  EXPECT_FALSE(choice.Called("HideSelectCommand"));
}

struct Start {
  std::string name;
  ustring command;
  std::optional<ustring> dialog;  // the dialog's answer; none: no dialog expected
  ustring project;
  // The flags expected after the choice, then whether HideSelectCommand reached the screen. A
  // /make start is external like the other options but does not hide the command.
  bool batch, external, add_in, omit_info, hidden;
};
// googletest finds this overload by argument-dependent lookup and prints the case's name on a
// failure instead of dumping the struct's bytes.
void PrintTo(const Start& c, std::ostream* os) { *os << c.name; }

struct StartTest : ProjectChoiceTest, ::testing::WithParamInterface<Start> {};

TEST_P(StartTest, SetsTheStartFlagsAndAnswersTheProject) {
  const Start& c = GetParam();
  Write("second");
  // No row expects ORDER.VBP, so a choice that took its project from the settings instead of the
  // command line or the dialog would fail.
  LastProject("C:\\main\\order\\ORDER.VBP");
  Command(c.command);
  // Queued just for rows that expect the dialog; the request count below then checks that the
  // others don't open one.
  if (c.dialog) Answer(*c.dialog);
  EXPECT_EQ(Ask(), c.project);
  EXPECT_EQ(choice.requests.size(), c.dialog ? 1u : 0u);
  EXPECT_EQ(tool.BatchMode, c.batch);
  EXPECT_EQ(tool.ExternalStart, c.external);
  EXPECT_EQ(tool.AddInStart, c.add_in);
  EXPECT_EQ(tool.OmitInfo, c.omit_info);
  EXPECT_EQ(choice.Called("HideSelectCommand"), c.hidden);
  EXPECT_FALSE(driver.ended());
}

// The blank after an option decides whether it counts. "/tool " is an external start with an empty
// argument and so asks for a project, while "/tool" is not recognised and leaves external off and
// OmitInfo on. The /TOOL row also shows that case doesn't matter and that quotes around the path
// are removed.
INSTANTIATE_TEST_SUITE_P(
    Starts, StartTest,
    ::testing::Values(
        Start{"MakeTakesTheProjectWithoutDialog", u"/make C:\\second\\SECOND.VBP", std::nullopt,
              ustring(kSecond), true, true, false, false, false},
        Start{"AnEmptyMakeArgumentAnswersNoProject", u"/make ", std::nullopt, u"", true, true,
              false, false, false},
        Start{"ToolHidesTheSelectCommand", u"/TOOL /OMITINF \"C:\\second\\SECOND.VBP\"",
              std::nullopt, ustring(kSecond), false, true, false, true, true},
        Start{"ToVbHidesTheSelectCommand", u"/tovb C:\\second\\SECOND.VBP", std::nullopt,
              ustring(kSecond), false, true, false, false, true},
        Start{"AddInHidesTheSelectCommand", u"/adin C:\\second\\SECOND.VBP", std::nullopt,
              ustring(kSecond), false, true, true, false, true},
        Start{"AToolStartWithoutProjectAsksForTheLastOne", u"/tool ", u"C:\\second\\SECOND.VBP",
              ustring(kSecond), false, true, false, false, true},
        Start{"AnOptionWithoutItsBlankIsAnInteractiveStart", u"/tool", u"C:\\second\\SECOND.VBP",
              ustring(kSecond), false, false, false, true, false}),
    qx::testing::ByName());

TEST_F(ProjectChoiceTest, AnOptionsHostPathBecomesAWindowsTextAndItsFolderIsLeftAlone) {
  Write("second");
  Command(u"/tool " + text::from_utf8((dir / "second" / "SECOND.VBP").string()));
  EXPECT_EQ(Ask(), kSecond);
  EXPECT_EQ(tool.CurrentFolder, u"C:\\");  // a file is no folder
}

TEST_F(ProjectChoiceTest, AToolStartGetsTheSameProjectAtEverySelect) {
  Write("second");
  Command(u"/tool C:\\second\\SECOND.VBP");
  EXPECT_EQ(Ask(), kSecond);
  // A loaded project would normally make the second call ask again. With an option on the command
  // line the same project is answered without a dialog, and the select command is hidden a second
  // time.
  tool.ProjectPath = ustring(kSecond);
  EXPECT_EQ(Ask(), kSecond);
  EXPECT_TRUE(choice.requests.empty());
  EXPECT_EQ(std::count(choice.calls.begin(), choice.calls.end(), "HideSelectCommand"), 2);
}

// ---- the select and open hooks ----

TEST_F(ProjectChoiceTest, ALaterSelectCancelledKeepsTheLoadedProject) {
  tool.ProjectPath = ustring(kSecond);
  // This is the state of an earlier analysis. A cancelled select has to leave all of it in place,
  // so nothing may be cleared before the dialog has been answered.
  tool.FormList = {{kSlip, true}, {kMemo, false}};
  tool.FormSlctCursor = 0;
  tool.GnrlRoutine = {u"Sub Helper()"};
  Answer(std::nullopt);
  EXPECT_EQ(Select(), 0);
  EXPECT_EQ(tool.ProjectPath, kSecond);
  EXPECT_EQ(FormEntries(), (Texts{kSlip, kMemo}));
  EXPECT_EQ(tool.GnrlRoutine, (Texts{u"Sub Helper()"}));
  // The whole call list is compared, so a cancelled select may do nothing on the screen besides
  // asking for the file: no StartMsgShow and no HideSelectCommand.
  EXPECT_EQ(choice.calls,
            (std::vector<std::string>{
                "ChooseFile プロジェクトの支援 <支援プロジェクトを指定してください>（ZORNIKA） | "
                "ﾌﾟﾛｼﾞｪｸﾄ(*.VBP)|*.VBP| | VBP |  | 1579012"}));
  EXPECT_FALSE(driver.ended());
}

// The open hook loads the help box unseen and fixes the drag limit from the screen's rows.
TEST_F(ProjectChoiceTest, OpeningLoadsTheHelpBoxAndFixesTheDragLimit) {
  choice.drag_limit = 5115;
  driver.run([&] { QXVB_Open(tool); });
  EXPECT_EQ(tool.DragLimit, 5115);
  EXPECT_TRUE(choice.Called("HelpBox load"));
  EXPECT_FALSE(choice.Called("HelpBox show"));
}

TEST_F(ProjectChoiceTest, CancellingTheRunsFirstSelectEndsTheRun) {
  bool opened = false;
  driver.run([&] { opened = QXVB_Open(tool); });
  EXPECT_TRUE(opened);
  Answer(std::nullopt);
  Select();
  EXPECT_TRUE(driver.ended());
  EXPECT_EQ(LogText(), AbortedLog(u""));
  EXPECT_TRUE(shown_logs.empty());
}

TEST_F(ProjectChoiceTest, AFirstSelectWithAnEmptyMakeArgumentSelectsNothing) {
  Command(u"/make ");
  driver.run([&] { QXVB_Open(tool); });
  EXPECT_EQ(Select(), 0);
  // The first choice is used up even though no project came of it, so the next select counts as a
  // later one.
  EXPECT_FALSE(tool.FirstChoice);
  EXPECT_TRUE(choice.requests.empty());
  EXPECT_FALSE(choice.Called("StartMsgShow"));
}

TEST_F(ProjectChoiceTest, TheOpenHookMakesTheNextSelectTheFirstAndEmptiesTheFormChoice) {
  ReadSecond();
  tool.FormSlctCursor = 1;
  // Accepting the dialog once leaves it loaded with both entries, so that the open hook has a
  // filled list box to empty and not just a fresh one.
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });
  Init();
  // The reference is taken before the hook and read after it: the hook hides this form and empties
  // its list, and the form object stays in use.
  forms::Form& dialog = FormSlctDialog(tool, tool);
  bool opened = false;
  driver.run([&] { opened = QXVB_Open(tool); });
  EXPECT_TRUE(opened);
  EXPECT_TRUE(tool.FirstChoice);
  EXPECT_EQ(FormSlctCount(tool), 0);
  EXPECT_EQ(tool.FormSlctCursor, 0);
  EXPECT_FALSE(dialog.Visible());
  EXPECT_EQ(dialog.get<forms::ListBox>(u"FormList").ListCount(), 0);
}

struct SelectRun {
  std::string name;
  bool first;                                // the run's first select, after the open hook
  std::vector<std::string> before_analysis;  // the screen's calls up to the form choice
};
void PrintTo(const SelectRun& c, std::ostream* os) { *os << c.name; }

struct SelectTest : ProjectChoiceTest, ::testing::WithParamInterface<SelectRun> {};

TEST_P(SelectTest, PreparesTheScreenAndHasTheProjectAnalysed) {
  const SelectRun& c = GetParam();
  Write("second");
  // Both rows start with /tool, so the project comes from the command line and no file dialog has
  // to be answered.
  Command(u"/tool C:\\second\\SECOND.VBP");
  if (c.first) {
    // The open hook raises FirstChoice. Without it, and with a project already loaded, the select
    // counts as a later one and adds CursorRest to the calls.
    driver.run([&] { QXVB_Open(tool); });
  } else {
    tool.ProjectPath = u"C:\\main\\order\\ORDER.VBP";
    // Left over from another project on purpose: by the time the form choice opens, the form list
    // must have been replaced and the old routine emptied.
    tool.FormList = {{u"FR_Order; C:\\main\\order\\FR_ORDER.FRM", true}};
    tool.GnrlRoutine = {u"Sub Old()"};
  }
  std::vector<std::string> calls;
  // The script runs while the form choice is open. Copying the calls here fixes what the select
  // had done up to that point, and Esc then ends the run before any analysis.
  driver.in_modal([&](Driver& d) {
    calls = choice.calls;
    EXPECT_TRUE(tool.GnrlRoutine.empty());
    EXPECT_EQ(FormEntries(), (Texts{kSlip, kMemo}));
    d.key(forms::VK_ESCAPE);  // the run ends here
  });
  Select();
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(tool.FirstChoice);
  EXPECT_TRUE(choice.requests.empty());
  // Other calls, such as the pointer and help box ones, come from steps this test does not check.
  // They are dropped, and the order of the remaining three is compared.
  std::vector<std::string> own;
  for (const std::string& call : calls)
    if (call == "HideSelectCommand" || call == "StartMsgShow" || call == "CursorRest")
      own.push_back(call);
  EXPECT_EQ(own, c.before_analysis);
  // Just the end is compared, because reading the project may have logged something before the
  // abort line.
  EXPECT_TRUE(LogText().ends_with(AbortedLog(kSecond)));
}

INSTANTIATE_TEST_SUITE_P(
    Selects, SelectTest,
    ::testing::Values(SelectRun{"TheFirstSelect", true, {"HideSelectCommand", "StartMsgShow"}},
                      SelectRun{"ALaterSelectParksTheCursor",
                                false,
                                {"HideSelectCommand", "StartMsgShow", "CursorRest"}}),
    qx::testing::ByName());

// ---- the form choice ----

TEST_F(ProjectChoiceTest, TheTwoFormProjectShowsTheDialogWithTheFirstEntrySelected) {
  ReadSecond();
  // The dialog gives this value back to the screen while it is open, which shows up below as
  // "Ready 1".
  tool.SavedReady = true;
  // Set inside the script, so a dialog that doesn't open leaves it false. The pending count below
  // catches the same failure.
  bool shown = false;
  driver.in_modal([&](Driver& d) {
    forms::Form& f = FormSlctDialog(tool, tool);
    auto& list = f.get<forms::ListBox>(u"FormList");
    shown = f.Visible();
    EXPECT_EQ(d.focus(), &list);
    ASSERT_EQ(list.ListCount(), 2);
    EXPECT_EQ(list.List(0), kSlip);
    EXPECT_EQ(list.List(1), kMemo);
    EXPECT_TRUE(list.Selected(0));
    EXPECT_FALSE(list.Selected(1));
    d.click(f.get<forms::CommandButton>(u"OkBtm"));
  });
  Init();
  EXPECT_TRUE(shown);
  EXPECT_EQ(driver.modals_pending(), 0u);
  EXPECT_EQ(Selection(), (std::vector<bool>{true, false}));
  EXPECT_TRUE(tool.FormSlctAccepted);
  // The screen as the dialog meets it: ready as the driver found it, the normal pointer, and the
  // progress box gone behind no start-up panel.
  EXPECT_EQ(choice.calls, (std::vector<std::string>{"Ready 1", "Pointer 0", "HelpBox hide"}));
  // The search starts at the first entry. As that one is selected, its path is answered.
  int cursor = 0;
  EXPECT_EQ(FormSlctGetItem(tool, tool, cursor), u"C:\\second\\FR_SLIP.FRM");
}

struct Picking {
  std::string name;
  // The dialog opens with entry 0 selected, and each script builds on that selection.
  std::function<void(Driver&, forms::Form&)> script;  // ends with the dialog left with OK
  std::vector<bool> selection;
};
void PrintTo(const Picking& c, std::ostream* os) { *os << c.name; }

forms::ListBox& ListOf(forms::Form& f) { return f.get<forms::ListBox>(u"FormList"); }
void ClickOk(Driver& d, forms::Form& f) { d.click(f.get<forms::CommandButton>(u"OkBtm")); }

struct PickingTest : ProjectChoiceTest, ::testing::WithParamInterface<Picking> {};

TEST_P(PickingTest, TheSelectionLeftWithOkIsTheChoice) {
  ReadSecond();
  // The dialog is looked up when the script runs, not when it is queued, because Init is what
  // fills and shows it.
  driver.in_modal([this](Driver& d) { GetParam().script(d, FormSlctDialog(tool, tool)); });
  Init();
  EXPECT_EQ(driver.modals_pending(), 0u);
  EXPECT_EQ(Selection(), GetParam().selection);
  EXPECT_FALSE(driver.ended());
}

INSTANTIATE_TEST_SUITE_P(
    Picks, PickingTest,
    ::testing::Values(Picking{"APlainPickSelectsJustThatEntry",
                              [](Driver& d, forms::Form& f) {
                                // A plain pick drops the initial selection of entry 0, so {true,
                                // false} becomes {false, true}.
                                d.pick(ListOf(f), 1);
                                ClickOk(d, f);
                              },
                              {false, true}},
                      Picking{"CtrlAddsAnEntry",
                              [](Driver& d, forms::Form& f) {
                                // Entry 0 is still selected from the opening, so adding entry 1
                                // gives {true, true}.
                                d.pick(ListOf(f), 1, forms::CtrlMask);
                                ClickOk(d, f);
                              },
                              {true, true}},
                      Picking{"CtrlTakesAnEntryAway",
                              [](Driver& d, forms::Form& f) {
                                d.pick(ListOf(f), 1, forms::CtrlMask);
                                // The first Ctrl pick led to {true, true}; this one switches entry
                                // 0 off again and leaves {false, true}.
                                d.pick(ListOf(f), 0, forms::CtrlMask);
                                ClickOk(d, f);
                              },
                              {false, true}},
                      Picking{"ShiftExtendsFromTheLastPick",
                              [](Driver& d, forms::Form& f) {
                                d.pick(ListOf(f), 1);
                                // The plain pick before it made entry 1 the anchor, so Shift
                                // extends the selection back over entries 0 to 1.
                                d.pick(ListOf(f), 0, forms::ShiftMask);
                                ClickOk(d, f);
                              },
                              {true, true}},
                      Picking{"CtrlASelectsEveryEntry",
                              [](Driver& d, forms::Form& f) {
                                // Moves the selection to entry 1 first, so that Ctrl+A has to
                                // bring entry 0 back and can't pass on the initial state.
                                d.pick(ListOf(f), 1);
                                d.key('A', forms::CtrlMask);
                                EXPECT_EQ(d.focus(), &ListOf(f));
                                ClickOk(d, f);
                              },
                              {true, true}},
                      Picking{"TheAllButtonSelectsEveryEntryAndGivesTheListTheFocus",
                              [](Driver& d, forms::Form& f) {
                                d.click(f.get<forms::CommandButton>(u"AllBtn"));
                                EXPECT_EQ(d.focus(), &ListOf(f));
                                ClickOk(d, f);
                              },
                              {true, true}},
                      Picking{"EnterAccepts",
                              [](Driver& d, forms::Form&) { d.key(forms::VK_RETURN); },
                              {true, false}},
                      Picking{"ADoubleClickAccepts",
                              [](Driver& d, forms::Form& f) { d.dbl_pick(ListOf(f), 1); },
                              {false, true}}),
    qx::testing::ByName());

TEST_F(ProjectChoiceTest, F1AndTheHelpButtonShowTheHelpBoxTitledByEdition) {
  struct Case {
    ustring edition, title;
  };
  const Case cases[] = {{u"", u"ZORNIKA のヘルプメッセージ"},
                        {u"dwf", u"ZORNIKA のヘルプメッセージ"},
                        {u"ukz", u"ｕｋｚ のヘルプメッセージ"},
                        {u"hhh", u"ｕｋｚ のヘルプメッセージ"}};
  ReadSecond();
  for (const Case& c : cases) {
    tool.Edition = c.edition;
    // The driver keeps its boxes across the loop, so each edition is checked against the count at
    // its start. F1 and the button add one box each.
    const size_t before = driver.boxes().size();
    driver.in_modal([&](Driver& d) {
      forms::Form& f = FormSlctDialog(tool, tool);
      // The answer is queued before the key that raises the box, since the key press does not
      // return until the box has been answered.
      d.answer_box(forms::vbOK).key(forms::VK_F1);
      EXPECT_EQ(d.focus(), &ListOf(f));
      d.answer_box(forms::vbOK).click(f.get<forms::CommandButton>(u"HelpBtn"));
      // The click would leave the focus on the button, so this checks that the dialog hands it
      // back to the list.
      EXPECT_EQ(d.focus(), &ListOf(f));
      ClickOk(d, f);
    });
    Init();
    ASSERT_EQ(driver.boxes().size(), before + 2) << text::to_utf8(c.edition);
    for (size_t i = before; i < before + 2; ++i) {
      const forms::MsgBoxRequest& box = driver.boxes()[i].box;
      EXPECT_EQ(box.style, forms::vbInformation);
      EXPECT_EQ(box.title, c.title);
      // The text is the same for all four editions and keeps naming ZORNIKA; the edition changes
      // just the title.
      EXPECT_EQ(
          box.prompt,
          u"生成処理の対象となるフォーム類(一つまたは複数個)を選択してください。\r\n\r\n"
          u"矢印キーの押下やマウスでクリックする操作などで、フォーム類の名前を反転状態にすることで"
          u"選択できます。\r\n"
          u"Shift キーを押しながら操作すると複数の選択が簡単にできます。\r\n"
          u"Ctrl＋ A で全てを選択することができます。\r\n\r\n"
          u"注意事項：一般ルーチンの宣言部の一覧（ZORNIKA "
          u"イベントルーチン以外）を表示してチェックするには、全てを選択することが必要です。");
    }
  }
}

TEST_F(ProjectChoiceTest, OkWithNothingSelectedReportsAndShowsTheDialogAgain) {
  ReadSecond();
  driver.in_modal([&](Driver& d) {
    forms::Form& f = FormSlctDialog(tool, tool);
    // Ctrl takes away entry 0, which the dialog had selected on opening, and so leaves nothing
    // selected.
    d.pick(ListOf(f), 0, forms::CtrlMask);
    d.answer_box(forms::vbOK);
    ClickOk(d, f);
  });
  // A second script is needed because the refused OK shows the dialog again. If it were not shown
  // again, this script would stay pending and fail the check after Init.
  driver.in_modal([&](Driver& d) {
    forms::Form& f = FormSlctDialog(tool, tool);
    // The empty selection is kept when the dialog comes back; entry 0 is not selected afresh.
    EXPECT_EQ(ListOf(f).SelCount(), 0);
    d.pick(ListOf(f), 1);
    ClickOk(d, f);
  });
  Init();
  EXPECT_EQ(driver.modals_pending(), 0u);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].box.style, forms::vbExclamation);
  EXPECT_EQ(driver.boxes()[0].box.title, u"ZORNIKA");
  const ustring report =
      u"生成対象のフォーム類が選択されていません。\r\n\r\n生成処理の対象となるフォーム類("
      u"一つまたは複数個)を選択してください。";
  EXPECT_EQ(driver.boxes()[0].box.prompt, report);
  // The log gets the same text as the box, line breaks included, so this one message covers
  // several lines of the file.
  EXPECT_EQ(LogText(), u"!0 " + report + u"\r\n");
  EXPECT_EQ(Selection(), (std::vector<bool>{false, true}));
}

// A way of leaving a dialog without OK.
struct Leaving {
  std::string name;
  std::function<void(Driver&, forms::Form&)> script;
};
void PrintTo(const Leaving& c, std::ostream* os) { *os << c.name; }

struct FormSlctCancelTest : ProjectChoiceTest, ::testing::WithParamInterface<Leaving> {};

TEST_P(FormSlctCancelTest, EndsTheRunWithoutShowingTheLog) {
  ReadSecond();
  driver.in_modal([this](Driver& d) { GetParam().script(d, FormSlctDialog(tool, tool)); });
  Init();
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(tool.FormSlctAccepted);
  // The project has already been read here, so the abort line carries its path, unlike a cancel in
  // the first file dialog.
  EXPECT_EQ(LogText(), AbortedLog(kSecond));
  EXPECT_TRUE(shown_logs.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Leavings, FormSlctCancelTest,
    ::testing::Values(Leaving{"TheCancelButton",
                              [](Driver& d, forms::Form& f) {
                                d.click(f.get<forms::CommandButton>(u"CanBtn"));
                              }},
                      Leaving{"Esc", [](Driver& d, forms::Form&) { d.key(forms::VK_ESCAPE); }}),
    qx::testing::ByName());

TEST_F(ProjectChoiceTest, AOneFormProjectShowsNoDialog) {
  Write("main");
  Choose(u"C:\\main\\order\\ORDER.VBP");
  driver.run([&] { VbpRead(tool, tool, tool); });
  ASSERT_EQ(FormSlctCount(tool), 1);
  Init();
  EXPECT_EQ(Selection(), (std::vector<bool>{true}));
  // A null form means the dialog was not even loaded, which is stronger than its being hidden.
  EXPECT_EQ(forms::Session::current().form(kFormSlctForm), nullptr);
  EXPECT_TRUE(choice.calls.empty());
}

TEST_F(ProjectChoiceTest, BatchModeSelectsEveryFormWithoutTheDialog) {
  ReadSecond();
  // Set after the project has been read, so it affects just the form choice: both entries are
  // selected, where an interactive run would open with the first one alone.
  tool.BatchMode = true;
  Init();
  EXPECT_EQ(Selection(), (std::vector<bool>{true, true}));
  int cursor = 0;
  EXPECT_EQ(FormSlctGetItem(tool, tool, cursor), u"C:\\second\\FR_SLIP.FRM");
  EXPECT_EQ(forms::Session::current().form(kFormSlctForm), nullptr);
}

TEST_F(ProjectChoiceTest, AnEmptyFormListAsksNothing) {
  // No script is queued for a dialog here, and Init has to return on its own.
  Init();
  EXPECT_EQ(FormSlctCount(tool), 0);
  EXPECT_TRUE(driver.boxes().empty());
}

// ---- the general-routine list ----

struct RoutineListCase {
  std::string name;
  ustring mode;
  // Either 1 or 2. With 2 the second form is added unselected, so the analysis covers a part of
  // the project and neither a log entry nor a dialog is expected.
  int forms;
  ustring start;  // the command line the run began with
  ustring edition;
  bool logged, shown;
};
void PrintTo(const RoutineListCase& c, std::ostream* os) { *os << c.name; }

struct RoutineListTest : ProjectChoiceTest, ::testing::WithParamInterface<RoutineListCase> {
  void SetUp() override {
    const RoutineListCase& c = GetParam();
    // The flags are read from the row's command line as the tool reads them and not set by hand,
    // so the rows also depend on rules such as an empty command turning OmitInfo on.
    const StartCommand start = ReadCommandLine(c.start);
    tool.BatchMode = start.BatchMode;
    tool.ExternalStart = start.ExternalStart;
    tool.AddInStart = start.AddInStart;
    tool.OmitInfo = start.OmitInfo;
    tool.Edition = c.edition;
    // Setting Edition does not change ProductName, and the log's headings are built from the
    // product name, so it is set along with it.
    if (c.edition == u"hhh") tool.ProductName = u"ｕｋｚ";
    tool.AnalysisMode = c.mode;
    tool.ProjectPath = ustring(kSecond);
    tool.FormList = {{kSlip, true}};
    if (c.forms == 2) tool.FormList.push_back({kMemo, false});
    tool.GnrlRoutine = {u"Function calc(x As Integer) As Long", u"Sub Helper()"};
  }
};

TEST_P(RoutineListTest, IsLoggedAndShownAsTheRunWants) {
  const RoutineListCase& c = GetParam();
  bool shown = false;
  // The script is queued just for rows that expect the dialog. A dialog that then fails to open
  // leaves it pending, which the check below reports.
  if (c.shown) {
    driver.in_modal([&](Driver& d) {
      forms::Form& f = OtrListDialog(tool);
      shown = f.Visible();
      d.click(f.get<forms::CommandButton>(u"OkButton"));
    });
  }
  driver.run([&] { OtrListSub(tool, tool); });
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(driver.modals_pending(), 0u);
  EXPECT_FALSE(driver.ended());
  const ustring product = tool.ProductName;
  // Each routine stands on its own line behind "-- ", between an opening and a closing heading
  // that both carry the product name.
  EXPECT_EQ(LogText(), c.logged ? u"▼▼▼ " + product +
                                      u" の高級イベントルーチンではないものの一覧（開始）▼▼▼\r\n"
                                      u"-- Function calc(x As Integer) As Long\r\n"
                                      u"-- Sub Helper()\r\n"
                                      u"▲▲▲ " +
                                      product +
                                      u" の高級イベントルーチンではないものの一覧（終了）▲▲▲\r\n"
                                : u"");
}

// The dialog appears for interactive and add-in starts, while /tool, /tovb and /make just log. In
// edition hhh OmitInfo also suppresses the log: an empty command turns it on, so the list is shown
// unlogged; /tool leaves it off, so the list is logged; /adin with /omitinf is shown unlogged
// again. The default edition logs even with OmitInfo on.
INSTANTIATE_TEST_SUITE_P(
    Runs, RoutineListTest,
    ::testing::Values(
        RoutineListCase{"AnInteractiveRunWithOneFormLogsAndShows", u"Msg", 1, u"", u"", true, true},
        RoutineListCase{"TwoFormsNeitherLogNorShow", u"Msg", 2, u"", u"", false, false},
        RoutineListCase{"AnAnalysisWithoutMessagesNeitherLogsNorShows", u"MsgLess", 1, u"", u"",
                        false, false},
        RoutineListCase{"AnAddInStartLogsAndShows", u"Msg", 1, u"/adin C:\\second\\SECOND.VBP", u"",
                        true, true},
        RoutineListCase{"AnAddInStartWithTwoFormsNeitherLogsNorShows", u"Msg", 2,
                        u"/adin C:\\second\\SECOND.VBP", u"", false, false},
        RoutineListCase{"AToolStartOnlyLogs", u"Msg", 1, u"/tool C:\\second\\SECOND.VBP", u"", true,
                        false},
        RoutineListCase{"AToVbStartOnlyLogs", u"Msg", 1, u"/tovb C:\\second\\SECOND.VBP", u"", true,
                        false},
        RoutineListCase{"AMakeStartOnlyLogs", u"Msg", 1, u"/make C:\\second\\SECOND.VBP", u"", true,
                        false},
        RoutineListCase{"EditionHhhWithoutOptionShowsWithoutLogging", u"Msg", 1, u"", u"hhh", false,
                        true},
        RoutineListCase{"EditionHhhWithAToolStartLogs", u"Msg", 1, u"/tool C:\\second\\SECOND.VBP",
                        u"hhh", true, false},
        RoutineListCase{"EditionHhhWithAnOmittingAddInStartShowsWithoutLogging", u"Msg", 1,
                        u"/adin /omitinf C:\\second\\SECOND.VBP", u"hhh", false, true}),
    qx::testing::ByName());

TEST_F(ProjectChoiceTest, AnEmptyRoutineListIsNeitherLoggedNorShown) {
  // This mode and single selected form log the list in the rows above, so here it is the empty
  // routine list that keeps the log empty.
  tool.AnalysisMode = u"Msg";
  tool.FormList = {{kSlip, true}};
  driver.run([&] { OtrListSub(tool, tool); });
  EXPECT_EQ(LogText(), u"");
}

struct OtrListCorrectTest : ProjectChoiceTest, ::testing::WithParamInterface<Leaving> {};

TEST_P(OtrListCorrectTest, EndsTheRunAndShowsTheLog) {
  tool.AnalysisMode = u"Msg";
  tool.ProjectPath = ustring(kSecond);
  tool.FormList = {{kSlip, true}};
  tool.GnrlRoutine = {u"Sub Helper()"};
  // Neither way of leaving accepts the list, and both are expected to end the run in the same way.
  driver.in_modal([this](Driver& d) { GetParam().script(d, OtrListDialog(tool)); });
  driver.run([&] { OtrListSub(tool, tool); });
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(tool.OtrListAccepted);
  // The routine list is written before the dialog is answered, so it stands in the log ahead of
  // the abort lines.
  EXPECT_EQ(LogText(),
            u"▼▼▼ ZORNIKA の高級イベントルーチンではないものの一覧（開始）▼▼▼\r\n"
            u"-- Sub Helper()\r\n"
            u"▲▲▲ ZORNIKA の高級イベントルーチンではないものの一覧（終了）▲▲▲\r\n" +
                AbortedLog(kSecond));
  // Leaving this dialog shows the log, whereas cancelling the file dialog or the form choice ends
  // the run without it.
  EXPECT_EQ(shown_logs.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Corrections, OtrListCorrectTest,
    ::testing::Values(Leaving{"TheCorrectButton",
                              [](Driver& d, forms::Form& f) {
                                d.click(f.get<forms::CommandButton>(u"CorrectButton"));
                              }},
                      Leaving{"Esc", [](Driver& d, forms::Form&) { d.key(forms::VK_ESCAPE); }}),
    qx::testing::ByName());

}  // namespace
}  // namespace qx::analysis
