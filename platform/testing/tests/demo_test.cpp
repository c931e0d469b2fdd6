// A small entry form driven end to end, and the driver's own promises.
#include <gtest/gtest.h>

#include "platform/testing/driver.h"

namespace qx::testing {
namespace {

using namespace qx::forms;

// Three boxes, a save button, a menu and a start-up timer, wired as an entry screen wires them.
struct DemoForm {
  explicit DemoForm(Session& s) : f(s.create_form(u"FR_Demo")) {
    f.Caption(u"デモ");
    code.MaxLength(6);
    qty.Alignment(vbRightJustify);
    save.Caption(u"保存(&S)");
    start.Interval(10);
    start.Enabled(false);
    // Loading the form only arms the timer; the first SetFocus waits for its tick, which the tests
    // give with tick(10).
    f.on_load = [this] { start.Enabled(true); };
    start.on_timer = [this] {
      // Turning the timer off in its own handler makes it fire once, not every 10 ms.
      start.Enabled(false);
      code.SetFocus();
    };
    // Plain Enter walks code, name, qty and back to code. Each handler copies t, because the loop
    // variable is gone when the key arrives, and captures this, so the DemoForm must stay in place
    // while events can come.
    for (TextBox* t : {&code, &name, &qty})
      t->on_key_down = [this, t](int& key, int shift) {
        if (key != VK_RETURN || shift != 0) return;
        // Zeroing the key here does not stop the KeyPress: the first test still logs "KeyPress
        // TX_Code 13" after this handler has run. That is why the key press handlers below drop
        // character 13 themselves.
        key = 0;
        (t == &code ? name : t == &name ? qty : code).SetFocus();
      };
    for (TextBox* t : {&code, &name, &qty})
      t->on_key_press = [](char16_t& ch) {
        if (ch == 13) ch = 0;
      };
    // This assignment replaces the handler the loop has just given code, so it has to repeat the
    // test for 13 as well as change letters to upper case.
    code.on_key_press = [](char16_t& ch) {
      if (ch == 13)
        ch = 0;
      else
        ch = text::UCase(std::u16string(1, ch))[0];
    };
    save.on_click = [this] {
      // Any answer but vbOK leaves before the boxes are touched, so a cancelled save keeps what
      // was typed.
      if (MsgBox(u"保存しますか？", vbOKCancel + vbQuestion, u"デモ") != vbOK) return;
      for (TextBox* t : {&code, &name, &qty}) t->Text(u"");
      code.SetFocus();
    };
    mn_save.on_click = [this] {
      // The button takes the focus before its click is sent, yet the focus events are logged only
      // after the click handler and its message box, as the F12 test shows.
      save.SetFocus();
      f.session().send_click(save);
    };
    mn_end.on_click = [] { End(); };
  }
  // The form has to stay the first member: members are initialised in declaration order, and the
  // initialisers below call f.add. For the same reason mn_file precedes the entries that name it
  // as parent, and the constructor body finds every control already made.
  Form& f;
  TextBox& code = f.add<TextBox>(u"TX_Code");
  TextBox& name = f.add<TextBox>(u"TX_Name");
  TextBox& qty = f.add<TextBox>(u"TX_Qty");
  CommandButton& save = f.add<CommandButton>(u"CM_Save");
  Timer& start = f.add<Timer>(u"TM_StartUp");
  MenuItem& mn_file = f.add_menu(u"MN_File", u"ファイル(&F)");
  MenuItem& mn_save = f.add_menu(u"MN_Save", u"保存", &mn_file, {VK_F12, 0});
  MenuItem& mn_end = f.add_menu(u"MN_End", u"終了", &mn_file);
};

TEST(Demo, KeystrokesClickAndMessageBoxInOrder) {
  Session s;
  Driver d(s);
  DemoForm demo(s);
  // Show already gives TX_Code the focus, so the SetFocus in the timer's handler logs nothing
  // after "Timer TM_StartUp".
  d.run([&] { demo.f.Show(); }).tick(10);
  // The answer is queued before the click because the box opens while the click is still being
  // handled.
  d.type(u"a").key(VK_RETURN).type(u"山").key(VK_TAB).answer_box(vbOK).click(demo.save);
  // KeyUp goes to the box that has the focus by then: Enter goes down in TX_Code and comes up in
  // TX_Name. The character 山 arrives with key code 229 and has no Key or KeyUp line. In the box
  // line, 33 is vbOKCancel (1) plus vbQuestion (32). Clearing logs Change for TX_Code and TX_Name
  // only, as TX_Qty was already empty.
  EXPECT_EQ(d.log(), (Lines{"Load FR_Demo",
                            "Resize FR_Demo",
                            "Activate FR_Demo",
                            "GotFocus TX_Code",
                            "Timer TM_StartUp",
                            "Key 65 0",
                            "KeyDown TX_Code 65 0",
                            "KeyPress TX_Code 'a'",
                            "Change TX_Code",
                            "KeyUp TX_Code 65 0",
                            "Key 13 0",
                            "KeyDown TX_Code 13 0",
                            "KeyPress TX_Code 13",
                            "LostFocus TX_Code",
                            "GotFocus TX_Name",
                            "KeyUp TX_Name 13 0",
                            "KeyDown TX_Name 229 0",
                            "KeyPress TX_Name '山'",
                            "Change TX_Name",
                            "Key 9 0",
                            "LostFocus TX_Name",
                            "GotFocus TX_Qty",
                            "KeyUp TX_Qty 9 0",
                            "MouseDown CM_Save 1 0",
                            "LostFocus TX_Qty",
                            "GotFocus CM_Save",
                            "MouseUp CM_Save 1 0",
                            "Click CM_Save",
                            "MsgBox 33 デモ: 保存しますか？ = 1",
                            "Change TX_Code",
                            "Change TX_Name",
                            "LostFocus CM_Save",
                            "GotFocus TX_Code"}));
  EXPECT_EQ(demo.code.Text(), u"");
  EXPECT_EQ(d.boxes().at(0).box.title, u"デモ");
}

TEST(Demo, ShortcutPressesTheButtonAndACancelledBoxOwesTheButtonItsGotFocus) {
  Session s;
  Driver d(s);
  DemoForm demo(s);
  d.run([&] { demo.f.Show(); }).tick(10).type(u"x");
  // Drops the start-up and typing lines, so that the expected log begins at the shortcut.
  d.clear_log();
  d.answer_box(vbCancel).key(VK_F12);
  // The shortcut, key 123, sends no KeyDown to TX_Code; it logs a click on the menu title and then
  // on the entry. The KeyUp reaches CM_Save, which has the focus by then.
  EXPECT_EQ(d.log(), (Lines{"Key 123 0", "Click MN_File", "Click MN_Save", "Click CM_Save",
                            "MsgBox 33 デモ: 保存しますか？ = 2", "LostFocus TX_Code",
                            "GotFocus CM_Save", "KeyUp CM_Save 123 0"}));
  EXPECT_EQ(demo.code.Text(), u"X");
}

TEST(Demo, EndFromTheMenuEndsTheProgram) {
  Session s;
  Driver d(s);
  DemoForm demo(s);
  bool closed = false;
  // Registered before the run, since the program ends inside it.
  s.at_end([&] { closed = true; });
  d.run([&] { demo.f.Show(); }).menu(demo.mn_end);
  EXPECT_TRUE(d.ended());
  EXPECT_TRUE(closed);
}

// ---- the driver ----

TEST(DriverTest, ABoxWithNoQueuedAnswerFailsTheTest) {
  Session s;
  Driver d(s);
  EXPECT_THROW(d.run([] { MsgBox(u"?"); }), std::logic_error);
}

TEST(DriverTest, AProgramWaitingForATickInADoEventsLoopMovesOn) {
  Session s;
  Driver d(s);
  Form& f = s.create_form(u"F");
  Timer& t = f.add<Timer>(u"T");
  int step = 1;
  t.on_timer = [&] {
    step = 0;
    t.Enabled(false);
  };
  d.run([&] { f.Show(); });
  // Set up before the run: the loop below does not return to the test, so no tick could be given
  // from outside while it waits.
  d.advance_in_do_events(800);
  d.run([&] {
    t.Interval(800);
    t.Enabled(true);
    while (step != 0) DoEvents();
  });
  // The clock stood at 0 until then, as showing the form takes no time, so 800 is exactly the one
  // interval.
  EXPECT_EQ(s.now(), 800);
}

TEST(DriverTest, FocusLogAndFocus) {
  Session s;
  Driver d(s);
  Form& f = s.create_form(u"F");
  TextBox& a = f.add<TextBox>(u"A");
  TextBox& b = f.add<TextBox>(u"B");
  d.run([&] { f.Show(); }).click(b);
  EXPECT_EQ(d.focus_log(), (Lines{"GotFocus A", "LostFocus A", "GotFocus B"}));
  EXPECT_EQ(d.focus(), &b);
  EXPECT_NE(d.focus(), &a);
}

TEST(DriverTest, PickHoldsShiftOrCtrlForTheWholeClick) {
  Session s;
  Driver d(s);
  Form& f = s.create_form(u"F");
  ListBox& l = f.add<ListBox>(u"L");
  for (auto* item : {u"a", u"b", u"c", u"d", u"e", u"f"}) l.AddItem(item);
  l.MultiSelect(vbMultiSelectExtended);
  d.run([&] { f.Show(); });
  // Indexes count from 0. The plain pick selects 1, Shift extends the selection to 1 to 3, and
  // Ctrl adds 5 without clearing the rest: four items, with 4 left out.
  d.pick(l, 1).pick(l, 3, ShiftMask).pick(l, 5, CtrlMask);
  EXPECT_EQ(l.SelCount(), 4);
  EXPECT_TRUE(l.Selected(2) && l.Selected(5) && !l.Selected(4));
  EXPECT_EQ(d.log_of({"MouseDown", "MouseUp"}),
            (Lines{"MouseDown L 1 0", "MouseUp L 1 0", "MouseDown L 1 1", "MouseUp L 1 1",
                   "MouseDown L 1 2", "MouseUp L 1 2"}));
}

TEST(DriverTest, FileDialogAnswersPrintAndFonts) {
  Session s;
  Driver d(s);
  Form& f = s.create_form(u"FR_QXVB");
  TextBox& a = f.add<TextBox>(u"A");
  CommonDialog& dlg = f.add<CommonDialog>(u"FileName");
  dlg.DialogTitle = u"プロジェクトの支援";
  dlg.Filter = u"ﾌﾟﾛｼﾞｪｸﾄ(*.VBP)|*.VBP|";
  // With this set, a cancelled dialog throws DialogCancelled, which the second ShowOpen relies on.
  dlg.CancelError = true;
  d.fonts({u"ＭＳ ゴシック"});
  d.run([&] { f.Show(); });
  d.clear_log();
  // The answers are used in order, one for each ShowOpen; nullopt stands for cancel.
  d.answer_file(u"/p/A.VBP").answer_file(std::nullopt);
  bool cancelled = false;
  dlg.InitDir = u"/p";
  d.run([&] {
    dlg.ShowOpen();
    dlg.InitDir.clear();
    try {
      dlg.ShowOpen();
    } catch (const DialogCancelled&) {
      cancelled = true;
    }
    f.PrintForm();
  });
  // The cancelled second dialog leaves the name chosen in the first.
  EXPECT_EQ(dlg.FileName, u"/p/A.VBP");
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(d.file_dialogs().at(0).filter, u"ﾌﾟﾛｼﾞｪｸﾄ(*.VBP)|*.VBP|");
  // Each record keeps the InitDir of its own showing, though the program clears the field between
  // the two.
  EXPECT_EQ(d.file_dialogs().at(0).InitDir, u"/p");
  EXPECT_EQ(d.file_dialogs().at(1).InitDir, u"");
  EXPECT_EQ(d.log(),
            (Lines{"FileDialog プロジェクトの支援 = /p/A.VBP",
                   "FileDialog プロジェクトの支援 = cancel", "PrintForm FR_QXVB", "GotFocus A"}));
  EXPECT_EQ(s.screen_fonts(), (std::vector<std::u16string>{u"ＭＳ ゴシック"}));
  // The CommonDialog was added to the form too but takes no place in the tab order.
  EXPECT_EQ(f.tab_order(), (std::vector<Control*>{&a}));
}

TEST(DriverScreen, TheScreenIsAFixed1024By768PixelsUnlessATestGivesAnother) {
  Session s;
  Driver d(s);
  Form& f = s.create_form(u"FR_Main");
  f.Move(0, 0, 9000, 6000);
  // A program centres its form on the screen, as the main screens do at their load.
  auto centre = [&] {
    f.Move((ScreenWidthTwips() - f.Width()) / 2, (ScreenHeightTwips() - f.Height()) / 2);
  };
  d.run(centre);
  // At 15 twips to a pixel, 1024 by 768 is 15360 by 11520, so Left is (15360 - 9000) / 2 = 3180
  // and Top is (11520 - 6000) / 2 = 2760.
  EXPECT_EQ(s.ScreenWidth(), 15360);
  EXPECT_EQ(s.ScreenHeight(), 11520);
  EXPECT_EQ(f.Left(), 3180);
  EXPECT_EQ(f.Top(), 2760);
  // 800 by 600 pixels is 12000 by 9000 twips, which leaves a margin of 1500 each way.
  d.screen({800 * TwipsPerPixel, 600 * TwipsPerPixel});
  d.run(centre);
  EXPECT_EQ(f.Left(), 1500);
  EXPECT_EQ(f.Top(), 1500);
}

}  // namespace
}  // namespace qx::testing
