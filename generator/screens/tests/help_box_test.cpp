// The help-message box on the driver's virtual clock: the work timer's steps, the box's keys, the
// pauses of the closing steps, and help texts reaching the real box through the port.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/help_box.h"
#include "generator/screens/main_form.h"
#include "generator/screens/screen_port.h"
#include "generator/screens/zornikas.h"
#include "platform/basic/variant.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "runtime/runtime.h"
#include "screen/lines.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
using basic::ItemValue;
using qx::testing::Driver;

// A main window with one box to hold the focus, and the help box beside it.
class HelpBoxTest : public ::testing::Test {
 protected:
  fm::Session s;
  Driver d{s};
  analysis::Tool tool;
  fm::Form main{s, u"FR_QXVB"};
  fm::TextBox& entry = main.add<fm::TextBox>(u"HD_Project");
  // The callback fetches the main screen when the box asks for it. The box is declared last, so it
  // is destroyed first, while the session, the tool and the main form still exist.
  HelpBox box{s, tool, [this] { return &main; }};

  // The main form is shown before the box is loaded, so the focus lies in entry. Loading leaves
  // the box hidden, which the test of step 99 relies on.
  void SetUp() override {
    d.run([&] {
      main.Show();
      box.Load();
    });
  }
  // The box shown and active, as HelpMsgShow leaves it with a help text.
  void ShowBoxInHelpMode(bool help_mode = true) {
    // The mode is set before the box is shown. The default stands for a help text; passing false
    // gives the box of a progress text, over which the keys do nothing.
    tool.HelpBoxHelpMode = help_mode;
    d.run([&] {
      box.Show();
      box.form().SetFocus();
    });
    // An ASSERT in a helper leaves just the helper, so the calling test would run on after a
    // failure here.
    ASSERT_EQ(s.ActiveForm(), &box.form());
  }
  void Use(int step, int ms) {
    d.run([&] {
      // The step lies in the tool while the interval goes to the box, so a use of the work timer
      // takes both. They are set in one run, before any tick can act on the step.
      tool.HelpBoxStep = step;
      box.WorkTimer(ms);
    });
  }
};

// Step 1 carries out nothing visible. Its end can be read from the step going back to 0 and the
// timer being disabled, at 799 + 1 = 800 ms.
TEST_F(HelpBoxTest, APauseStepEndsAtItsTickAndNoEarlier) {
  Use(1, 800);
  d.tick(799);
  EXPECT_EQ(tool.HelpBoxStep, 1);
  d.tick(1);
  EXPECT_EQ(tool.HelpBoxStep, 0);
  EXPECT_FALSE(box.TimerWork().Enabled());
}

TEST_F(HelpBoxTest, StepNinetyNineShowsTheHiddenBoxAndActivatesIt) {
  ASSERT_FALSE(box.Visible());
  Use(99, 500);
  d.tick(499);
  EXPECT_FALSE(box.Visible());
  d.tick(1);
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(s.ActiveForm(), &box.form());
  EXPECT_FALSE(box.form().ShowInTaskbar());
  EXPECT_EQ(tool.HelpBoxStep, 0);
}

// The box takes the focus first, otherwise the main screen would be active from the start and the
// step would prove nothing. The focus must return to the control that had it, not just to the
// form.
TEST_F(HelpBoxTest, StepNinetyEightGivesTheFocusBackToTheMainScreen) {
  ShowBoxInHelpMode();
  Use(98, 30);
  d.tick(30);
  EXPECT_EQ(s.ActiveForm(), &main);
  EXPECT_EQ(d.focus(), &entry);
  EXPECT_EQ(tool.HelpBoxStep, 0);
}

// There is one timer and one step, so the later use wins. Step 98, set at 100 ms, ends at 130 ms,
// and step 99, which was due at 500 ms, is dropped.
TEST_F(HelpBoxTest, ANewUseBeforeTheTickReplacesStepAndInterval) {
  Use(99, 500);
  d.tick(100);
  Use(98, 30);
  d.tick(30);
  EXPECT_EQ(tool.HelpBoxStep, 0);
  // This runs to 1130 ms, well past the 500 ms of the first use, to show that the replaced step
  // does not come back.
  d.tick(1000);
  EXPECT_FALSE(box.Visible());
}

// What a key in the shown box does: where the focus goes, at once and 30 ms later.
struct KeyCase {
  const char* name;
  bool help_mode;
  int key, shift;
  bool hidden;        // the box is hidden
  bool main_at_once;  // the main screen has the focus right after the key
  bool main_later;    // ... 30 ms after it
};

// GoogleTest finds this overload through the namespace of KeyCase and prints the case's name in a
// failure instead of the bytes of the struct.
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class HelpBoxKeys : public HelpBoxTest, public ::testing::WithParamInterface<KeyCase> {};

// The focus is looked at twice because some keys give it back directly and others through a 30 ms
// wait. A case in which both flags are false also shows that nothing was left pending.
TEST_P(HelpBoxKeys, KeyActsOnlyInHelpMode) {
  const KeyCase& c = GetParam();
  ShowBoxInHelpMode(c.help_mode);
  d.key(c.key, c.shift);
  EXPECT_EQ(box.Visible(), !c.hidden);
  EXPECT_EQ(s.ActiveForm() == &main, c.main_at_once);
  d.tick(30);
  EXPECT_EQ(s.ActiveForm() == &main, c.main_later);
}

// The last three flags of a case are hidden, main_at_once and main_later. Shift+F1 has false,
// false, true: the box stays visible, the main screen is not active right after the key, but it is
// 30 ms later. Escape has true three times, as it hides the box and returns the focus at once.
INSTANTIATE_TEST_SUITE_P(
    Keys, HelpBoxKeys,
    ::testing::Values(
        KeyCase{"EscHidesTheBox", true, fm::VK_ESCAPE, 0, true, true, true},
        KeyCase{"EscOverAProgressTextDoesNothing", false, fm::VK_ESCAPE, 0, false, false, false},
        KeyCase{"PlainF1DoesNothing", true, fm::VK_F1, 0, false, false, false},
        KeyCase{"ShiftF1GivesTheFocusBackAfterThirtyMs", true, fm::VK_F1, fm::ShiftMask, false,
                false, true},
        KeyCase{"CtrlF1GivesTheFocusBackAfterThirtyMs", true, fm::VK_F1, fm::CtrlMask, false, false,
                true},
        KeyCase{"CtrlAGivesTheFocusBackAtOnce", true, 'A', fm::CtrlMask, false, true, true},
        KeyCase{"AltXGivesTheFocusBackAtOnce", true, 'X', fm::AltMask, false, true, true},
        KeyCase{"CtrlAOverAProgressTextDoesNothing", false, 'A', fm::CtrlMask, false, false, false},
        KeyCase{"PlainLetterDoesNothing", true, 'A', 0, false, false, false}),
    qx::testing::ByName());

// A pause of the closing steps while other events come.
class HelpBoxPause : public HelpBoxTest {
 protected:
  // A second timer, independent of the work timer, is the means to run code while Pause has not
  // yet returned.
  fm::Timer& other = main.add<fm::Timer>(u"TM_Other");
  // The clock does not go below 0, so -1 still standing after the run means that the pause did not
  // return.
  std::int64_t returned = -1;

  // Runs an 800 ms pause from 0; at 300 ms another use of the work timer comes.
  void PauseWithUseAt300(int step, int interval) {
    other.Interval(300);
    other.on_timer = [this, step, interval] {
      // The timer switches itself off first, so that it fires once. Left enabled, it would come
      // again at 600 ms and set the step anew.
      other.Enabled(false);
      tool.HelpBoxStep = step;
      box.WorkTimer(interval);
    };
    // Pause returns only at its end, so the test cannot tick in between. The virtual clock has to
    // move while the pause handles events.
    d.advance_in_do_events(1000);
    d.run([&] {
      other.Enabled(true);
      box.Pause(800);
      returned = s.now();
    });
  }
};

TEST_F(HelpBoxPause, APauseLastsItsOwnTimeThoughAShowStepComesMeanwhile) {
  PauseWithUseAt300(99, 100);
  EXPECT_EQ(returned, 800);
  // The show step was carried out at its own tick, inside the pause.
  EXPECT_TRUE(box.Visible());
}

// The show step is set at 300 ms with 700 ms to go, so it is due at 1000 ms. The pause returns at
// 800 ms with the box still hidden, and the 200 ms ticked afterwards reach the step exactly.
TEST_F(HelpBoxPause, AShowStepDueAfterThePauseIsNotLost) {
  PauseWithUseAt300(99, 700);
  EXPECT_EQ(returned, 800);
  EXPECT_FALSE(box.Visible());
  d.tick(200);
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(tool.HelpBoxStep, 0);
}

// The focus step falls due at 330 ms, in the middle of the pause. It must be carried out then, and
// the pause must still last until 800 ms.
TEST_F(HelpBoxPause, AFocusStepMeanwhileNeitherEndsThePauseNorIsLost) {
  ShowBoxInHelpMode();
  PauseWithUseAt300(98, 30);
  EXPECT_EQ(returned, 800);
  EXPECT_EQ(s.ActiveForm(), &main);
}

// The inner pause starts at 100 ms from a timer event that the outer one is handling, and ends at
// 100 + 200 = 300 ms. The outer one then goes on to its own 800 ms, so each pause must keep its
// own deadline.
TEST_F(HelpBoxPause, APauseInsideAPauseEndsAtItsOwnDeadline) {
  std::int64_t inner = -1;
  other.Interval(100);
  other.on_timer = [&] {
    other.Enabled(false);
    box.Pause(200);
    inner = s.now();
  };
  d.advance_in_do_events(1000);
  d.run([&] {
    other.Enabled(true);
    box.Pause(800);
    returned = s.now();
  });
  EXPECT_EQ(inner, 300);
  EXPECT_EQ(returned, 800);
}

// HelpMsgShow through the port into the real box.
class HelpBoxThroughPort : public ::testing::Test {
 protected:
  fm::Session s;
  Driver d{s};
  analysis::Tool tool;
  MainForm main{s};
  HelpBox box{s, tool, [this] { return &main.form; }};
  ScreenPort port{tool, main, box};

  void SetUp() override {
    // The tool gets the address of the port and HelpMsgShow is given no other screen, so this has
    // to be set before the first text is shown.
    tool.Screen = &port;
    d.run([&] { box.Load(); });
  }
};

TEST_F(HelpBoxThroughPort, AHelpTextShowsInTheRealBox) {
  // An empty title makes this a help text: help mode is on, the box has its own caption and the
  // pale yellow ground. The first show needs no tick.
  d.run([&] { analysis::HelpMsgShow(tool, tool, u"項目の説明です。", u""); });
  EXPECT_TRUE(box.Visible());
  EXPECT_TRUE(tool.HelpBoxHelpMode);
  EXPECT_EQ(box.Label1().Caption(), u"項目の説明です。\r\n");
  EXPECT_EQ(box.form().Caption(), u"ZORNIKA のヘルプメッセージ");
  EXPECT_EQ(box.form().BackColor(), analysis::kHelpBoxPaleYellow);
  // The form is 1200 high for this one-line text, and the label takes 1200 - 945 = 255 of it.
  EXPECT_EQ(box.form().Height(), 240 + 960);
  EXPECT_EQ(box.Label1().Height(), 240 + 960 - 945);
}

TEST_F(HelpBoxThroughPort, AProgressTextAfterTheFirstShowComesBackHalfASecondLater) {
  d.run([&] { analysis::HelpMsgShow(tool, tool, u"一回目", u""); });
  // Hiding the box after its first show sets up the other path: the next text does not show it at
  // once but 500 ms later.
  d.run([&] { box.Hide(); });
  // A title of its own makes this a progress text: it becomes the caption, the ground is white and
  // help mode is off, even before the box is visible again.
  d.run([&] { analysis::HelpMsgShow(tool, tool, u"解析中です。", u"ZORNIKA"); });
  EXPECT_FALSE(box.Visible());
  EXPECT_FALSE(tool.HelpBoxHelpMode);
  d.tick(500);
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(box.form().Caption(), u"ZORNIKA");
  EXPECT_EQ(box.form().BackColor(), analysis::kHelpBoxWhite);
  EXPECT_EQ(box.Label1().Caption(), u"解析中です。\r\n");
}

}  // namespace
}  // namespace qx::tool_screens

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
using basic::ItemValue;
using qx::testing::Driver;

// The port over the whole program's window, as the analysis uses it.
class PortOverProgram : public ::testing::Test {
 protected:
  qx::testing::TempFolder folder{"zornikas-port"};
  fm::Session s;
  Driver d{s};
  std::unique_ptr<Zornikas> program;
  analysis::MainScreenPort* port = nullptr;

  void SetUp() override {
    program = std::make_unique<Zornikas>(s, folder.path());
    ASSERT_TRUE(program->Start());
    d.run([&] { program->Show(); });
    port = program->tool.Screen;
    ASSERT_NE(port, nullptr);
  }
  ~PortOverProgram() override {
    // The program is destroyed before the message module is emptied. The module is set through a
    // free function and not held by the fixture, so it is cleared here for the next test.
    program.reset();
    runtime::QX_SetMessageModule({});
  }
  // A value as the tests compare it: its text, or "<Null>".
  static std::string Shown(const ItemValue& v) {
    // Null is answered before the conversion to text, so a Null and an empty text compare as
    // different values.
    return v.is_null() ? "<Null>" : text::to_utf8(basic::CStr(v));
  }
  static analysis::Row MakeRow(std::initializer_list<std::u16string_view> texts) {
    return analysis::testing::RecordingScreen::MakeRow(texts);
  }
};

TEST_F(PortOverProgram, RowsPutIntoTheScreenComeBackAsPut) {
  std::vector<analysis::Row> rows = {
      MakeRow({u"HD", u"Code", u"", u"3101", u"code", u"6", u"", u"A", u"L", u"N", u"A"}),
      MakeRow({u"BD", u"Name", u"", u"3101", u"name", u"12", u"", u"M", u"L", u"N", u"0"})};
  d.run([&] { port->Rows(rows); });
  const std::vector<analysis::Row> back = port->Rows();
  // The loop below indexes back by the rows that were put, so a wrong count has to end the test
  // here.
  ASSERT_EQ(back.size(), 2u);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < analysis::kColumns; ++c)
      EXPECT_EQ(Shown(back[r][c]), Shown(rows[r][c])) << "row " << r << " column " << c;
  // The first row is drawn in its controls.
  EXPECT_EQ(program->main.BD_ObjAbbr->Text().substr(0, 4), u"Code");
}

TEST_F(PortOverProgram, FewerRowsLeaveNoOldRowBehind) {
  d.run([&] {
    port->Rows({MakeRow({u"HD", u"A"}), MakeRow({u"HD", u"B"}), MakeRow({u"HD", u"C"})});
  });
  d.run([&] { port->Rows({MakeRow({u"BD", u"X"})}); });
  ASSERT_EQ(port->Rows().size(), 1u);
  for (int line : {1, 2})
    EXPECT_EQ(Shown(screen::ItemOf(*program->screen, u"BD_ObjAbbr", line).Value), "<Null>");
  d.run([&] { port->Rows({MakeRow({u"BD", u"X"}), MakeRow({u"BD", u"Y"})}); });
  const auto rows = port->Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(Shown(rows[1][analysis::kObjAbbr]), "Y");
  EXPECT_EQ(Shown(rows[1][analysis::kObjExt]), "<Null>");
}

// Lines the program put are lines in use: a write must not drop one of them as a blank line.
TEST_F(PortOverProgram, RowsPutThroughThePortAreNoBlankLines) {
  d.run([&] {
    port->Rows({MakeRow({u"HD", u"A"}), MakeRow({u"BD", u"B"}), MakeRow({u"TL", u"C"})});
  });
  // The answer -1 says that no blank line was found.
  EXPECT_EQ(screen::QX_BlankLine(*program->screen, -1), -1);
}

TEST_F(PortOverProgram, HeadItemsGoIntoTheirBoxes) {
  d.run([&] { port->Head(analysis::kProject, ItemValue(std::u16string(u"QXVB"))); });
  EXPECT_EQ(Shown(port->Head(analysis::kProject)), "QXVB");
  EXPECT_EQ(program->main.HD_Project->Text().substr(0, 4), u"QXVB");
  EXPECT_TRUE(port->Head(analysis::kProjExt).is_null());
}

TEST_F(PortOverProgram, StartPanelLampAndSelectCommandFollowThePort) {
  d.run([&] { port->StartPanelHide(); });
  EXPECT_FALSE(port->StartPanelVisible());
  d.run([&] { port->StartMsgShow(); });
  EXPECT_TRUE(port->StartPanelVisible());
  d.run([&] { port->Lamp(true); });
  EXPECT_EQ(program->main.Lamp->Picture(), program->main.IM_Lamp[1]->Picture());
  d.run([&] { port->Lamp(false); });
  EXPECT_EQ(program->main.Lamp->Picture(), program->main.IM_Lamp[0]->Picture());
  d.run([&] { port->HideSelectCommand(); });
  EXPECT_FALSE(program->main.CM_SelectCm->Visible());
  EXPECT_FALSE(program->main.MN_SelectCm->Visible());
  d.run([&] { port->DimToolButtons(); });
  EXPECT_EQ(program->main.CM_Execute->Picture(), program->main.IM_Execute[2]->Picture());
}

// The drag limit is the bottom of the shown rows; the project's name goes into its label.
TEST_F(PortOverProgram, TheDragLimitAndTheProjectLabelComeFromTheScreen) {
  const auto& pp = program->screen->pp;
  // LastShown1 is the index of the last shown row, so one is added to get the number of rows: with
  // index 11, twelve row heights lie below Body1Top.
  EXPECT_EQ(port->DragLimit(),
            static_cast<int>(pp.Body1Top + pp.RowHeight * static_cast<float>(pp.LastShown1 + 1)));
  // With no row shown, LastShown1 would be -1 and the sum above just Body1Top. This check keeps
  // the equality from passing on an empty screen.
  EXPECT_GT(port->DragLimit(), static_cast<int>(pp.Body1Top));
  d.run([&] { port->ProjectLabel(u" ORDER.VBP"); });
  EXPECT_EQ(program->main.FM_ProjectLabel->Caption(), u" ORDER.VBP");
}

TEST_F(PortOverProgram, TheFileDialogAnswersTheChoiceOrNothing) {
  // The answer is given before the dialog opens, because ChooseFile returns only when the dialog
  // has been answered.
  d.answer_file(std::u16string(u"Z:\\p\\Order.vbp"));
  std::optional<std::u16string> chosen;
  d.run([&] { chosen = port->ChooseFile({u"ﾌﾟﾛｼﾞｪｸﾄ", u"VB|*.VBP", u"VBP", u"", 0, u""}); });
  EXPECT_EQ(chosen, std::optional<std::u16string>(u"Z:\\p\\Order.vbp"));
  // chosen still holds the first path here, so the last check shows that a dialog left without a
  // choice really gives back nothing.
  d.answer_file(std::nullopt);
  d.run([&] { chosen = port->ChooseFile({u"ﾌﾟﾛｼﾞｪｸﾄ", u"VB|*.VBP", u"VBP", u"", 0, u""}); });
  EXPECT_FALSE(chosen.has_value());
}

}  // namespace
}  // namespace qx::tool_screens
