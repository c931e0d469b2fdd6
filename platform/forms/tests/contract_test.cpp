// The event contract at the top of forms.h, rule by rule, driven as a user would.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/testing/driver.h"

namespace qx::forms {
namespace {

using qx::testing::Driver;
using qx::testing::Lines;

// Plays a user's input through a Driver and compares the session's log with the expected order of
// events. The fixture shows form F with controls of many kinds; when a test body starts, A holds
// the focus and the log is empty. A test sets handlers, sends keys, clicks, menu choices or clock
// steps, then filters the log with log_of or focus_log, which by then also holds the focus events
// those steps caused. Scripts for modal forms and answers to message boxes are queued beforehand,
// because the call that opens them does not return until they are closed.
struct Contract : ::testing::Test {
  Session s;
  Driver d{s};
  Form& f = s.create_form(u"F");
  TextBox& a = f.add<TextBox>(u"A");
  TextBox& b = f.add<TextBox>(u"B");
  TextBox& c = f.add<TextBox>(u"C");
  CommandButton& btn = f.add<CommandButton>(u"Btn");
  Label& lbl = f.add<Label>(u"Lbl");
  Image& img = f.add<Image>(u"Img");
  VScrollBar& vs = f.add<VScrollBar>(u"VS");
  ListBox& list = f.add<ListBox>(u"List");
  Timer& tm = f.add<Timer>(u"Tm");
  MenuItem& title = f.add_menu(u"MN_T", u"操作(&O&ｿ)");
  MenuItem& entry = f.add_menu(u"MN_E", u"実行(&E&ﾄ)", &title, {VK_F12, 0});

  void SetUp() override {
    // Appears in the log of a box shown without a title, as in "MsgBox 1 T: ...".
    s.app().Title = u"T";
    list.AddItem(u"x");
    list.AddItem(u"y");
    // Showing the form raises its load, activation and first focus events; the log is cleared
    // afterwards so that tests see their own events alone.
    d.run([&] { f.Show(); });
    d.clear_log();
  }
  // A second form G with a box GT, shown beside F, the focus given back to A.
  Form& show_beside() {
    Form& g = s.create_form(u"G");
    g.add<TextBox>(u"GT");
    d.run([&] {
      g.Show();
      // Showing G took the focus, so it is handed back to make F the active form again.
      a.SetFocus();
    });
    d.clear_log();
    return g;
  }
  // The log from the first line naming `marker` on.
  Lines from(const std::string& marker) const {
    Lines all = d.log(), out;
    bool on = false;
    for (auto& l : all) {
      if (l.find(marker) != std::string::npos) on = true;
      if (on) out.push_back(l);
    }
    return out;
  }
};

TEST_F(Contract, ShowingTheFormFocusesTheFirstTabStop) {
  // A session of its own, since the fixture's form is already shown. It is the current one until
  // the test ends.
  Session s2;
  Driver d2(s2);
  Form& g = s2.create_form(u"G");
  g.add<Label>(u"L");
  // The label cannot take the focus and T1 is no tab stop, so T2 is the first candidate.
  g.add<TextBox>(u"T1").TabStop(false);
  g.add<TextBox>(u"T2");
  d2.run([&] { g.Show(); });
  EXPECT_EQ(d2.log(), (Lines{"Load G", "Resize G", "Activate G", "GotFocus T2"}));
}

// ---- rule 1: Change is synchronous ----

TEST_F(Contract, ChangeFiresInsideEveryWriteAndNotForAnIdenticalText) {
  std::u16string seen;
  // Copies the text while the handler runs. Checking the copy straight after the write, with no
  // loop in between, shows that Change did not wait.
  a.on_change = [&] { seen = a.Text(); };
  a.Text(u"abc");
  EXPECT_EQ(seen, u"abc");  // the handler ran inside the write
  a.Text(u"abc");
  // Selects the b and puts Z over it: "aZc", with the caret behind the Z at 2. The repeated "abc"
  // before it raised nothing, so two Changes remain.
  a.SelStart(1);
  a.SelLength(1);
  a.SelText(u"Z");
  EXPECT_EQ(a.Text(), u"aZc");
  EXPECT_EQ(a.SelStart(), 2);
  EXPECT_EQ(d.log_of({"Change"}), (Lines{"Change A", "Change A"}));
}

TEST_F(Contract, ScrollBarValueWriteFiresChangeAndStaysInItsRange) {
  vs.Min(0);
  vs.Max(-9);  // Max below Min: the bar runs from -9 to 0
  vs.Value(-4);
  vs.Value(-4);
  // Held at the lower end, -9, which still counts as a change from -4. The second write of -4
  // raised nothing.
  vs.Value(-20);
  EXPECT_EQ(vs.Value(), -9);
  // The range becomes 0 to 3, so -9 moves to 0 and raises the third Change.
  vs.Max(3);  // the range now ends at 0..3: the value follows into it
  EXPECT_EQ(vs.Value(), 0);
  EXPECT_EQ(d.log_of({"Change"}), (Lines{"Change VS", "Change VS", "Change VS"}));
}

TEST_F(Contract, ChangesOfATypedKeyDependOnMultiLineAndSelection) {
  struct Case {
    bool multi;
    int sel_start, sel_length;
    char16_t typed;
    Lines texts;  // the text each Change saw
  } cases[] = {
      {false, 0, 0, u'x', {"xabc"}},     {false, 1, 1, u'x', {"axc"}}, {true, 0, 0, u'x', {"xabc"}},
      {true, 1, 1, u'x', {"ac", "axc"}},  // selection removed, then the character inserted
      {true, 1, 1, u'b', {"ac", "abc"}},  // over the same character: still two edits
      {false, 1, 1, u'b', {"abc"}},       // typed over itself: the text is the same, yet a Change
  };
  for (const auto& k : cases) {
    // The hook from the round before refers to that round's local list, which is gone; it must be
    // off before the writes below raise Change.
    a.on_change = nullptr;
    a.MultiLine(k.multi);
    a.Text(u"abc");
    a.SelStart(k.sel_start);
    a.SelLength(k.sel_length);
    Lines texts;
    a.on_change = [&] { texts.push_back(text::to_utf8(a.Text())); };
    d.type(std::u16string(1, k.typed));
    EXPECT_EQ(texts, k.texts) << "multi " << k.multi << " sel " << k.sel_length;
  }
}

TEST_F(Contract, AUsersPasteIsAnEditEvenOverTheSameTextAndAProgramsWriteIsNot) {
  a.Text(u"abc");
  a.SelStart(1);
  a.SelLength(1);
  s.clipboard().SetText(u"b");
  d.clear_log();
  // Pastes b over the selected b. The text stays "abc", yet the user's edit raises Change; the
  // same replacement through SelText below adds none.
  d.key('V', CtrlMask);
  EXPECT_EQ(d.log_of({"Change"}), (Lines{"Change A"}));
  a.SelStart(1);
  a.SelLength(1);
  a.SelText(u"b");
  EXPECT_EQ(d.log_of({"Change"}), (Lines{"Change A"}));
}

// ---- rule 2: the order of a key ----

TEST_F(Contract, AKeyIsKeyDownKeyPressInsertionChangeKeyUp) {
  // 88 is the key code of X, followed by the shift state; the letter itself appears in KeyPress.
  d.type(u"x");
  EXPECT_EQ(d.log(),
            (Lines{"Key 88 0", "KeyDown A 88 0", "KeyPress A 'x'", "Change A", "KeyUp A 88 0"}));
}

TEST_F(Contract, KeyCodeZeroSwallowsTheControlsHandlingButNotTheCharacter) {
  a.Text(u"abc");
  // Zero cancels what the box would do with the key, so Delete leaves "abc" alone. The character
  // comes separately and is still inserted.
  a.on_key_down = [](int& k, int) { k = 0; };
  d.key(VK_DELETE);
  EXPECT_EQ(a.Text(), u"abc");
  d.type(u"x");  // its KeyPress still comes
  EXPECT_EQ(a.Text(), u"xabc");
}

TEST_F(Contract, KeyPressRewritesOrSwallowsOverTheSelectionAfterTheHandler) {
  a.Text(u"abcd");
  // The selection is read after this handler, not before: x becomes Y and replaces the "bc"
  // selected here, giving "aYd". A q set to 0 inserts nothing, so a single Change is logged.
  a.on_key_press = [&](char16_t& ch) {
    if (ch == u'q') ch = 0;
    if (ch == u'x') {
      ch = u'Y';
      a.SelStart(1);
      a.SelLength(2);
    }
  };
  d.clear_log();
  d.type(u"q");
  EXPECT_EQ(a.Text(), u"abcd");
  d.type(u"x");
  EXPECT_EQ(a.Text(), u"aYd");
  EXPECT_EQ(d.log_of({"Change"}).size(), 1u);
}

TEST_F(Contract, MenuShortcutOpensItsMenuThenTakesItsKeyBeforeKeyDown) {
  // F12 is key code 123. The title's Click runs first so that its opening rule can decide about
  // the entry. The shortcut takes the key before KeyDown, but the release still reaches A.
  d.key(VK_F12);
  EXPECT_EQ(d.log(), (Lines{"Key 123 0", "Click MN_T", "Click MN_E", "KeyUp A 123 0"}));
}

// What a title's opening rule decides holds for the moment of the key; what the program disabled
// outside an opening leaves the key to the control (a key step of its own may then bind it).
TEST_F(Contract, MenuShortcutFollowsTheOpeningRuleNowAndLeavesAProgramDisabledEntrysKey) {
  bool allow = false;
  title.on_click = [&] { entry.Enabled(allow); };
  // This opening runs the rule with allow false and leaves the entry disabled; the shortcut must
  // ask the rule again and not go by that old state.
  d.open_menu(title);  // disabled while that menu was open ...
  allow = true;
  d.clear_log();
  d.key(VK_F12);  // ... and live again once the rule allows it
  EXPECT_EQ(d.log(), (Lines{"Key 123 0", "Click MN_T", "Click MN_E", "KeyUp A 123 0"}));
  allow = false;
  d.clear_log();
  // Disabled by the rule during this very opening: the key counts as taken, so there is a beep and
  // no KeyDown.
  d.key(VK_F12);
  EXPECT_EQ(d.log(), (Lines{"Key 123 0", "Click MN_T", "Beep", "KeyUp A 123 0"}));

  title.on_click = nullptr;
  // Disabled outside an opening, with no rule to change it: the title's Click still runs, but the
  // key then goes on to A as a KeyDown.
  entry.Enabled(false);
  d.clear_log();
  d.key(VK_F12);
  EXPECT_EQ(d.log(), (Lines{"Key 123 0", "Click MN_T", "KeyDown A 123 0", "KeyUp A 123 0"}));
}

TEST_F(Contract, TabMovesAlongTabIndexOverVisibleEnabledTabStops) {
  b.Visible(false);
  // From A the Tab passes the hidden B, the button without tab stop, the label and the disabled
  // bar, and reaches the list. The next one wraps round to C, and Shift+Tab wraps back.
  c.TabIndex(0);  // order: C A B Btn Lbl VS List
  btn.TabStop(false);
  vs.Enabled(false);
  d.key(VK_TAB);
  EXPECT_EQ(s.ActiveControl(), &list);
  d.key(VK_TAB);
  EXPECT_EQ(s.ActiveControl(), &c);
  d.key(VK_TAB, ShiftMask);
  EXPECT_EQ(s.ActiveControl(), &list);
  EXPECT_TRUE(d.log_of({"KeyDown", "KeyPress"}).empty());
  // The key's release reaches the control the Tab moved to.
  EXPECT_EQ(d.log_of({"KeyUp"}), (Lines{"KeyUp List 9 0", "KeyUp C 9 0", "KeyUp List 9 1"}));
}

TEST_F(Contract, AFocusedControlThatWasDisabledOrHiddenTakesNoTypedText) {
  // The plus signs turn the two lambdas into plain function pointers; without them their types
  // differ and the list has no common type.
  for (auto take_away :
       {+[](TextBox& x) { x.Enabled(false); }, +[](TextBox& x) { x.Visible(false); }}) {
    // Undoes the round before, as a disabled or hidden box would refuse the SetFocus below.
    a.Enabled(true);
    a.Visible(true);
    d.run([&] { a.SetFocus(); });
    d.clear_log();
    d.run([&] { take_away(a); });
    d.type(u"x").key(VK_BACK);
    EXPECT_EQ(a.Text(), u"");
    EXPECT_EQ(d.log_of({"KeyDown A", "KeyPress A"}), Lines{});
    // The form receives the characters in place of the control; 8 is Backspace.
    EXPECT_EQ(d.log_of({"KeyPress F"}), (Lines{"KeyPress F 'x'", "KeyPress F 8"}));
  }
}

TEST_F(Contract, KeyPressGoesToTheKeyDownControlBeforeTheFocusMoves) {
  // The target of the KeyPress is fixed at KeyDown, so A still gets character 13 although the
  // active control is already B. The focus events follow, and the release goes to B.
  a.on_key_down = [&](int& k, int) {
    if (k == VK_RETURN) {
      b.SetFocus();
      k = 0;
    }
  };
  a.on_key_press = [](char16_t& ch) {
    if (ch == 13) ch = 0;
  };
  d.key(VK_RETURN);
  EXPECT_EQ(d.log(), (Lines{"Key 13 0", "KeyDown A 13 0", "KeyPress A 13", "LostFocus A",
                            "GotFocus B", "KeyUp B 13 0"}));
}

TEST_F(Contract, ASingleLineBoxBeepsOnACarriageReturnThatReachesIt) {
  // F has no default button to take Return, so it arrives in the box as a character that a single
  // line cannot hold.
  d.key(VK_RETURN);
  EXPECT_EQ(d.beeps(), 1);
}

// ---- rule 3: SetFocus ----

TEST_F(Contract, SetFocusChangesTheActiveControlAtOnceAndDeliversLater) {
  Lines inside;
  entry.on_click = [&] {
    EXPECT_TRUE(b.SetFocus());
    EXPECT_EQ(s.ActiveControl(), &b);
    EXPECT_EQ(f.ActiveControl(), &b);
    // This write raises a Change within the running Click; the end of that inner handler must not
    // set off the waiting focus events.
    b.Text(u"x");  // no delivery inside a write either
    inside = d.focus_log();
  };
  d.menu(entry);
  EXPECT_TRUE(inside.empty());
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus A", "GotFocus B"}));
}

TEST_F(Contract, SetFocusOnAControlThatCannotTakeItFailsWithNoEvents) {
  struct Case {
    const char* what;
    // Takes the fixture as a parameter and returns the control to focus, so that the label case
    // can use another control than B.
    std::function<Control&(Contract&)> prepare;
    bool ok;
  } cases[] = {
      {"hidden",
       [](Contract& t) -> Control& {
         t.b.Visible(false);
         return t.b;
       },
       false},
      {"disabled",
       [](Contract& t) -> Control& {
         t.b.Enabled(false);
         return t.b;
       },
       false},
      {"no tab stop",
       [](Contract& t) -> Control& {
         t.b.TabStop(false);
         return t.b;
       },
       true},
      {"label", [](Contract& t) -> Control& { return t.lbl; }, false},
  };
  for (auto& k : cases) {
    // Each case spoils B in its own way, so it is restored and A focused again first.
    b.Visible(true);
    b.Enabled(true);
    b.TabStop(true);
    d.run([&] { a.SetFocus(); });
    d.clear_log();
    bool answer = true;
    d.run([&] { answer = k.prepare(*this).SetFocus(); });
    EXPECT_EQ(answer, k.ok) << k.what;
    // Focus events appear exactly when SetFocus succeeds. Lacking a tab stop keeps a control out
    // of the Tab order but not from SetFocus.
    EXPECT_EQ(d.focus_log().empty(), !k.ok) << k.what;
    EXPECT_EQ(s.ActiveControl() == &a, !k.ok) << k.what;
  }
}

// ---- rule 4: the net change ----

TEST_F(Contract, TwoSetFocusInOneHandlerDeliverOnlyTheNetChange) {
  entry.on_click = [&] {
    // B becomes the active control for a moment, but no event is delivered before the handler
    // ends, so B never hears of it.
    b.SetFocus();
    c.SetFocus();
  };
  d.menu(entry);
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus A", "GotFocus C"}));
}

TEST_F(Contract, SetFocusBackInsideLostFocusAfterTabKeepsTheFocus) {
  // The Tab has already chosen B when this runs. Delivery looks at the active control again after
  // LostFocus, so GotFocus goes to A.
  a.on_lost_focus = [&] { a.SetFocus(); };
  d.key(VK_TAB);
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus A", "GotFocus A"}));
  EXPECT_EQ(s.ActiveControl(), &a);
}

TEST_F(Contract, DeliveryRepeatsWhileHandlersMoveTheFocus) {
  // The handler moves the focus in the middle of a delivery; another round must follow, or C would
  // be active without its GotFocus.
  b.on_got_focus = [&] { c.SetFocus(); };
  d.key(VK_TAB);
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus A", "GotFocus B", "LostFocus B", "GotFocus C"}));
}

// ---- rules 5 and 6: message boxes ----

TEST_F(Contract, BoxFromAMenuOwesAGotFocusDeliveredAfterTheHandler) {
  entry.on_click = [&] {
    MsgBox(u"確認", vbOKCancel);
    s.note("handler ends");
  };
  // The answer is queued before the menu call, since the box opens inside it. Style 1 and the
  // answer 1 are the two numbers in the logged line.
  d.answer_box(vbOK).menu(entry);
  EXPECT_EQ(d.log(), (Lines{"Click MN_T", "Click MN_E", "MsgBox 1 T: 確認 = 1", "handler ends",
                            "GotFocus A"}));
}

TEST_F(Contract, OwedGotFocusIsDroppedWhenTheHandlerMovesTheFocus) {
  entry.on_click = [&] {
    MsgBox(u"確認");
    // Replaces the GotFocus owed to A with an ordinary move: A gets a LostFocus and B a GotFocus,
    // with no extra event for A.
    b.SetFocus();
  };
  d.answer_box(vbOK).menu(entry);
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus A", "GotFocus B"}));
}

TEST_F(Contract, NoTickAndNoFocusEventInsideABox) {
  // A front end that keeps pumping while its box is open must not get ticks or focus events.
  struct Pumping : Driver {
    using Driver::Driver;
    int message_box(const MsgBoxRequest& box) override {
      // Makes the 10 ms timer overdue while the box is open, so that pump and DoEvents would
      // deliver a tick if the open box did not hold it back.
      session().set_time(session().now() + 50);
      session().pump();
      session().DoEvents();
      return Driver::message_box(box);
    }
  };
  // Detaches the fixture's driver so that the pumping one can serve as host.
  d.session().host(nullptr);
  Pumping p(s);
  entry.on_click = [&] {
    tm.Interval(10);
    tm.Enabled(true);
    b.SetFocus();
    MsgBox(u"待って");
    s.note("box closed");
  };
  p.answer_box(vbOK).menu(entry);
  // After the box the waiting focus change goes before the timer. The 50 ms cover five intervals,
  // yet one tick comes: missed ones are not made up.
  EXPECT_EQ(p.log_of({"Timer", "box closed", "LostFocus", "GotFocus"}),
            (Lines{"box closed", "LostFocus A", "GotFocus B", "Timer Tm"}));
}

// ---- rule 7: forms and their active controls ----

TEST_F(Contract, ModalFormClosedWithoutAPickLosesInItsLoopAndGivesBackAfterTheHandler) {
  Form& m = s.create_form(u"M");
  ListBox& ml = m.add<ListBox>(u"SL_List");
  CommandButton& cancel = m.add<CommandButton>(u"CM_NoSelect");
  cancel.Cancel(true);
  cancel.on_click = [&] { m.Hide(); };
  m.on_activate = [&] { ml.SetFocus(); };
  entry.on_click = [&] {
    // Returns once M is hidden, in the same handler, so the note is logged before the focus goes
    // back to A.
    m.Show(vbModal);
    s.note("after Show");
  };
  // Escape presses the button marked Cancel. Closing that way moves no focus inside M, so the
  // list's LostFocus waits for the menu handler's end.
  d.in_modal([](Driver& x) { x.key(VK_ESCAPE); });
  d.menu(entry);
  EXPECT_EQ(d.log_of({"LostFocus", "GotFocus", "after Show", "Click CM_NoSelect"}),
            (Lines{"LostFocus A", "GotFocus SL_List", "Click CM_NoSelect", "after Show",
                   "LostFocus SL_List", "GotFocus A"}));
  EXPECT_EQ(f.ActiveControl(), &a);
  EXPECT_EQ(m.ActiveControl(), &ml);  // each form keeps its own
  EXPECT_FALSE(m.Visible());
}

TEST_F(Contract, FormsBehindAModalFormTakeNoInputAndNoFocus) {
  Form& m = s.create_form(u"M");
  TextBox& mt = m.add<TextBox>(u"MT");
  entry.on_click = [&] { m.Show(vbModal); };
  bool refused = false;
  d.in_modal([&](Driver& x) {
    // B belongs to the form behind, so SetFocus fails at once; the click on C is dropped too, and
    // the z lands in the modal form's box.
    refused = !b.SetFocus();
    x.click(c);  // ignored
    x.type(u"z");
    m.Hide();
  });
  d.menu(entry);
  EXPECT_TRUE(refused);
  EXPECT_EQ(mt.Text(), u"z");
  EXPECT_EQ(s.ActiveControl(), &a);
}

TEST_F(Contract, ActivatingAnotherFormsWindowIsAnOrdinaryFocusChange) {
  Form& g = show_beside();
  TextBox& g2 = g.add<TextBox>(u"G2");
  d.run([&] {
    // Makes G2 the control G remembers, then gives the focus back to F; activating G later must
    // pick G2, not GT.
    g2.SetFocus();  // G keeps its own active control
    a.SetFocus();
  });
  d.clear_log();
  // The second call finds G already active and must add no events.
  d.activate(g).activate(g);
  EXPECT_EQ(s.ActiveControl(), &g2);
  d.activate(f);
  EXPECT_EQ(d.log(), (Lines{"Deactivate F", "Activate G", "LostFocus A", "GotFocus G2",
                            "Deactivate G", "Activate F", "LostFocus G2", "GotFocus A"}));
  // Neither a hidden form nor one behind a modal form can be activated.
  Form& m = s.create_form(u"M");
  m.add<TextBox>(u"MT");
  entry.on_click = [&] { m.Show(vbModal); };
  d.in_modal([&](Driver& x) {
    // Both are ignored while M is modal. Once G is hidden, the activation after the menu call
    // fails as well, leaving the one Activate G from before.
    x.activate(g).click_form(g);
    g.Hide();
    m.Hide();
  });
  d.menu(entry);
  d.activate(g);
  EXPECT_EQ(d.log_of({"Activate G", "Click G"}), (Lines{"Activate G"}));
  EXPECT_EQ(s.ActiveControl(), &a);
}

TEST_F(Contract, ReactivatedFormFocusesTheNextControlWhenItsOwnCanNoLongerHoldIt) {
  Form& g = show_beside();
  d.activate(g);
  // Disabled while F is in the background, so nothing happens until F comes back and finds that
  // its remembered control cannot hold the focus.
  d.run([&] { a.Enabled(false); });
  d.clear_log();
  d.activate(f);
  EXPECT_EQ(s.ActiveControl(), &b);
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus GT", "GotFocus B"}));
}

// A modal form with a box and a cancel button (Esc hides it); typing goes to its box.
struct Dialog {
  Dialog(Session& s, const char16_t* name) : f(s.create_form(name)) {
    cancel.Cancel(true);
    // Holds a pointer to this object, so a Dialog must stay where it was made and outlive the use
    // of its button.
    cancel.on_click = [this] { f.Hide(); };
  }
  // Declared before the box and the button because their initialisers add them to this form.
  Form& f;
  TextBox& box = f.add<TextBox>(f.Name() + u"T");
  CommandButton& cancel = f.add<CommandButton>(f.Name() + u"Esc");
};

TEST_F(Contract, AModalFormOverAModalFormTakesTheKeysAndHidingGivesTheFocusBackLevelByLevel) {
  Dialog m1(s, u"M1"), m2(s, u"M2");
  m1.box.on_key_down = [&](int& k, int) {
    if (k == VK_F2) m2.f.Show(vbModal);
  };
  entry.on_click = [&] { m1.f.Show(vbModal); };
  // The scripts run in the order the modal loops ask for them: F2 in M1 opens M2, the second types
  // q there and leaves, and the third is back in M1.
  d.in_modal([](Driver& x) { x.key(VK_F2); });
  d.in_modal([](Driver& x) { x.type(u"q").key(VK_ESCAPE); });
  d.in_modal([](Driver& x) { x.type(u"r").key(VK_ESCAPE); });
  d.menu(entry);
  EXPECT_EQ(m2.box.Text(), u"q");
  EXPECT_EQ(m1.box.Text(), u"r");
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus A", "GotFocus M1T", "LostFocus M1T", "GotFocus M2T",
                                  "LostFocus M2T", "GotFocus M1T", "LostFocus M1T", "GotFocus A"}));
}

TEST_F(Contract, EndInsideANestedModalFormEndsTheProgram) {
  Dialog m1(s, u"M1"), m2(s, u"M2");
  bool closed = false;
  s.at_end([&] { closed = true; });
  m1.box.on_key_down = [&](int&, int) { m2.f.Show(vbModal); };
  // Thrown two modal loops deep. It has to unwind both Show calls and still run the end action.
  m2.box.on_key_press = [](char16_t&) { End(); };
  entry.on_click = [&] { m1.f.Show(vbModal); };
  d.in_modal([](Driver& x) { x.key(VK_F2); });
  d.in_modal([](Driver& x) { x.type(u"e"); });
  d.menu(entry);
  EXPECT_TRUE(d.ended());
  EXPECT_TRUE(closed);
}

// A dialog opened from a click's own handlers gets the keyboard and its close box: the click's
// release waits until it is gone, then finishes the click.
TEST_F(Contract, AModalFormOpenedInsideAClickTakesTheInputBeforeTheClickEnds) {
  Dialog m(s, u"M");
  // The dialog opens while the press is being handled. The release is already on its way but is
  // held until this handler returns, so MouseUp and Click come last.
  btn.on_mouse_down = [&](int, int, int, int) { m.f.Show(vbModal); };
  d.in_modal([](Driver& x) { x.type(u"k").key(VK_ESCAPE); });
  d.click(btn);
  EXPECT_EQ(m.box.Text(), u"k");
  EXPECT_EQ(d.log_of({"MouseDown", "KeyPress", "MouseUp", "Click Btn"}),
            (Lines{"MouseDown Btn 1 0", "KeyPress MT 'k'", "MouseUp Btn 1 0", "Click Btn"}));

  b.on_got_focus = [&] {
    // Closing the dialog gives B the focus again and so runs this handler a second time. The box
    // still holds the earlier k, which makes the text "km" and stops the second showing.
    if (!m.box.Text().ends_with(u"m")) m.f.Show(vbModal);  // not again when it gets the focus back
  };
  // Closing the window unloads the form, which raises QueryUnload, unlike the Escape above that
  // merely hides it.
  d.in_modal([&](Driver& x) { x.type(u"m").close(m.f); });
  d.clear_log();
  d.click(b);
  EXPECT_EQ(m.box.Text(), u"km");
  EXPECT_FALSE(m.f.loaded());
  EXPECT_EQ(d.log_of({"QueryUnload", "MouseUp"}), (Lines{"QueryUnload M 0", "MouseUp B 1 0"}));
}

TEST_F(Contract, AModalFormThatHidItselfHoldsBackNeitherTheNextFormNorTheKeys) {
  Dialog m(s, u"M"), next(s, u"N");
  // All within one KeyDown: M is hidden, though its modal loop has not returned yet, so the z goes
  // to A on F; then N opens as the next modal form. The hidden M must neither block F nor count as
  // the top form.
  m.box.on_key_down = [&](int& k, int) {
    if (k != VK_F2) return;
    m.f.Hide();
    s.post_key_down('Z', 0, u'z');
    DoEvents();  // the key goes to the form behind
    next.f.Show(vbModal);
  };
  entry.on_click = [&] { m.f.Show(vbModal); };
  d.in_modal([](Driver& x) { x.key(VK_F2); });
  d.in_modal([](Driver& x) { x.type(u"n").key(VK_ESCAPE); });
  d.menu(entry);
  EXPECT_EQ(a.Text(), u"z");
  EXPECT_EQ(m.box.Text(), u"");
  EXPECT_EQ(next.box.Text(), u"n");
  EXPECT_EQ(d.focus_log(), (Lines{"LostFocus A", "GotFocus MT", "LostFocus MT", "GotFocus NT",
                                  "LostFocus NT", "GotFocus A"}));
}

TEST_F(Contract, MenusRaiseNoFocusEvents) {
  // Choosing an entry runs the title's Click and the entry's; opening alone adds the title's. A
  // keeps the focus throughout without hearing of it.
  d.menu(entry).open_menu(title);
  EXPECT_EQ(d.log(), (Lines{"Click MN_T", "Click MN_E", "Click MN_T"}));
}

// ---- rule 8: clicks ----

TEST_F(Contract, AClickInATextBoxPutsTheCaretWhereTheFrontEndDrewItAfterMouseDown) {
  b.Text(u"山田太郎");
  b.SelStart(1);
  b.SelLength(2);
  int caret_in_mouse_down = -1;
  // Still sees the old selection start, 1: the caret is placed after MouseDown has run.
  b.on_mouse_down = [&](int, int, int, int) { caret_in_mouse_down = b.SelStart(); };
  d.click_text(b, 3);
  EXPECT_EQ(caret_in_mouse_down, 1);
  EXPECT_EQ(b.SelStart(), 3);
  EXPECT_EQ(b.SelLength(), 0);
  // 9 is beyond the four characters, so the caret stops at 4.
  d.click_text(b, 9);  // past the end of a text shortened meanwhile
  EXPECT_EQ(b.SelStart(), 4);
  // Without a drawn position the model counts half-width cells of the font (12 pt: 120 twips).
  d.click(b, 250);
  // A full-width character takes two cells, 240 twips. The point 250 lies nearest the boundary at
  // 240, after one character; 370 is just past the middle of the second, 360, and so rounds up to
  // 2.
  EXPECT_EQ(b.SelStart(), 1);
  d.click(b, 370);
  EXPECT_EQ(b.SelStart(), 2);
}

TEST_F(Contract, AClickOnTheBareFormActivatesItsWindowThenRaisesItsClick) {
  Form& g = show_beside();
  // Logs which control is active, to show that the window's activation and focus change were
  // complete before the Click.
  g.on_click = [&] { s.note("focus " + s.ActiveControl()->label()); };
  f.on_click = [&] { s.note("F clicked"); };
  d.click_form(g);
  // Adds no line to the log, although G is active and has a handler.
  d.click_form(g, RightButton);  // only the left button clicks
  d.click_form(f);
  EXPECT_EQ(d.log(), (Lines{"Deactivate F", "Activate G", "LostFocus A", "GotFocus GT", "Click G",
                            "focus GT", "Deactivate G", "Activate F", "LostFocus GT", "GotFocus A",
                            "Click F", "F clicked"}));
}

TEST_F(Contract, AClickThatMovesNoFocusInAnotherFormsWindowStillActivatesIt) {
  // A label takes no focus, so the click itself names no new active control; the window still
  // comes forward and GT, which G remembers, gets the focus between MouseDown and MouseUp.
  Label& gl = show_beside().add<Label>(u"GL");
  d.click(gl);
  EXPECT_EQ(d.log(), (Lines{"MouseDown GL 1 0", "Deactivate F", "Activate G", "LostFocus A",
                            "GotFocus GT", "MouseUp GL 1 0", "Click GL"}));
}

TEST_F(Contract, ClickRunsMouseDownThenFocusThenMouseUpThenClick) {
  // Runs the loop inside the press: neither the focus change nor the release of this click may
  // slip in before MouseDown has ended.
  b.on_mouse_down = [&](int, int, int, int) { DoEvents(); };
  d.click(b);
  EXPECT_EQ(d.log(),
            (Lines{"MouseDown B 1 0", "LostFocus A", "GotFocus B", "MouseUp B 1 0", "Click B"}));
}

TEST_F(Contract, ButtonMouseDownRunsBeforeTheLostFocusOfTheItemLeft) {
  bool pressed = false, seen_in_lost_focus = false;
  btn.on_mouse_down = [&](int, int, int, int) { pressed = true; };
  btn.on_mouse_up = [&](int, int, int, int) { pressed = false; };
  // Runs between the button's MouseDown and MouseUp, so a program can tell here that the button
  // was the reason for leaving A.
  a.on_lost_focus = [&] { seen_in_lost_focus = pressed; };
  d.click(btn);
  EXPECT_TRUE(seen_in_lost_focus);
  EXPECT_EQ(d.log_of({"Click"}), (Lines{"Click Btn"}));
}

TEST_F(Contract, ClicksThatMoveNoFocus) {
  // The bar, the label and the image leave the focus where it is when clicked, and A already has
  // it.
  for (Control* target : std::initializer_list<Control*>{&vs, &lbl, &img, &a}) {
    d.clear_log();
    d.click(*target);
    EXPECT_TRUE(d.focus_log().empty()) << target->label();
    EXPECT_EQ(s.ActiveControl(), &a);
  }
  // The log is cleared in each round, so this is the click on A, the last in the list.
  EXPECT_EQ(d.log(), (Lines{"MouseDown A 1 0", "MouseUp A 1 0", "Click A"}));
}

TEST_F(Contract, ListClickSelectsBeforeMouseUpAndDoubleClickEndsWithMouseUp) {
  // Both presses pick entry 1. The first raises Click ahead of its MouseUp; the second raises
  // DblClick with neither a MouseDown nor a Click of its own.
  d.dbl_pick(list, 1);
  EXPECT_EQ(list.ListIndex(), 1);
  EXPECT_EQ(d.log(), (Lines{"MouseDown List 1 0", "LostFocus A", "GotFocus List", "Click List",
                            "MouseUp List 1 0", "DblClick List", "MouseUp List 1 0"}));
}

// ---- rule 9: a sent click ----

TEST_F(Contract, PressingAButtonFromAMenuRunsItsClickBeforeAnyFocusEvent) {
  entry.on_click = [&] {
    btn.SetFocus();
    // Runs the button's Click here and now, while the focus change asked for one line above still
    // waits for the handler's end.
    s.send_click(btn);
  };
  d.menu(entry);
  EXPECT_EQ(d.log(),
            (Lines{"Click MN_T", "Click MN_E", "Click Btn", "LostFocus A", "GotFocus Btn"}));
}

// ---- rule 12: menus ----

TEST_F(Contract, ChoosingFromAnOpenMenuRunsOnlyTheEntrysClick) {
  MenuItem& view = f.add_menu(u"MN_View", u"表示(&V)", &title);
  MenuItem& detail = f.add_menu(u"MN_Detail", u"詳細(&D)", &view);
  bool ready = false;
  // The opening rule: it runs with the title's Click and settles whether the entry can be chosen
  // from this opening.
  title.on_click = [&] { entry.Enabled(ready); };
  d.open_menu(title).choose_menu(entry);  // disabled when the menu opened: nothing
  ready = true;
  d.open_menu(title).choose_menu(entry);
  // The way to the entry leads through the submenu, so the submenu's Click is raised first.
  d.open_menu(title).choose_menu(detail);  // a submenu opens without the front end asking
  d.choose_menu(title);                    // a title is no entry to choose
  EXPECT_EQ(d.log(), (Lines{"Click MN_T", "Click MN_T", "Click MN_E", "Click MN_T", "Click MN_View",
                            "Click MN_Detail"}));
  // The driver's menu() is a user opening the menu and choosing in one go.
  d.clear_log();
  d.menu(entry);
  EXPECT_EQ(d.log(), (Lines{"Click MN_T", "Click MN_E"}));
}

// ---- the hand-on chain before queued keys ----

TEST_F(Contract, SyntheticKeysComeAfterTheWholeHandOnChain) {
  TextBox& rest = f.add<TextBox>(u"TX_CursorRest");
  rest.on_got_focus = [&] { c.SetFocus(); };
  c.Text(u"abc");
  entry.on_click = [&] {
    rest.SetFocus();
    // The keys are queued behind the focus work, so they find C and not the box that passes the
    // focus on. Delete turns "abc" into "bc" without a KeyPress, and x makes it "xbc".
    SendKeys(u"{DEL}x");
  };
  d.menu(entry);
  EXPECT_EQ(d.log_of({"GotFocus", "LostFocus", "KeyDown", "KeyPress"}),
            (Lines{"LostFocus A", "GotFocus TX_CursorRest", "LostFocus TX_CursorRest", "GotFocus C",
                   "KeyDown C 46 0", "KeyDown C 88 0", "KeyPress C 'x'"}));
  EXPECT_EQ(c.Text(), u"xbc");
}

// ---- rule 10: timers ----

TEST_F(Contract, TimersTickOneEventAtATimeWithDeliveryBetween) {
  Timer& t2 = f.add<Timer>(u"Tm2");
  tm.on_timer = [&] { b.SetFocus(); };
  for (Timer* t : {&tm, &t2}) {
    t->Interval(10);
    t->Enabled(true);
  }
  // Both timers fall due at 10 and 20 ms. At 10 the focus events caused by the first tick are
  // delivered before the second timer ticks.
  d.tick(25);
  EXPECT_EQ(d.log_of({"Timer", "GotFocus", "LostFocus"}),
            (Lines{"Timer Tm", "LostFocus A", "GotFocus B", "Timer Tm2", "Timer Tm", "Timer Tm2"}));
}

TEST_F(Contract, QueuedInputGoesBeforeADueTickAndDoEventsRunsTicks) {
  tm.Interval(10);
  tm.Enabled(true);
  s.set_time(s.now() + 10);
  // Posted after the clock has made the tick due, and still handled first: the tick finds the x in
  // the text.
  s.post_key_down('X', 0, u'x');
  Lines at_tick;
  tm.on_timer = [&] { at_tick = {text::to_utf8(a.Text())}; };
  d.settle();
  EXPECT_EQ(at_tick, (Lines{"x"}));
  s.set_time(s.now() + 10);
  d.run([&] {
    // The overdue tick runs inside this call, hence before the note.
    DoEvents();
    s.note("after DoEvents");
  });
  EXPECT_EQ(d.log_of({"Timer", "after"}), (Lines{"Timer Tm", "Timer Tm", "after DoEvents"}));
}

TEST_F(Contract, DoEventsInsideMouseDownRunsQueuedKeysAndDueTicksButNotTheClicksRelease) {
  tm.Interval(10);
  tm.Enabled(true);
  s.set_time(s.now() + 10);
  btn.on_mouse_down = [&](int, int, int, int) {
    // Goes to A because the focus moves to the button after MouseDown. DoEvents takes this key and
    // the due tick but passes over the click's own release.
    s.post_key_down('Q', 0, u'q');
    DoEvents();
    s.note("after DoEvents");
  };
  d.click(btn);
  EXPECT_EQ(a.Text(), u"q");  // the focus moves only after MouseDown
  EXPECT_EQ(d.log_of({"MouseDown", "KeyPress", "Timer", "after", "MouseUp", "Click"}),
            (Lines{"MouseDown Btn 1 0", "KeyPress A 'q'", "Timer Tm", "after DoEvents",
                   "MouseUp Btn 1 0", "Click Btn"}));
}

// Steps of the virtual clock and what restarts a timer's count, with the times its ticks fell at.
struct TimerSteps {
  const char* name;
  int interval;
  std::vector<int> steps;  // milliseconds to move the clock on, or one of the restarts below
  std::vector<std::int64_t> ticks_at;
};
// Negative, so they cannot be mistaken for a step of the clock.
constexpr int kEnableAgain = -1, kSetTheInterval = -2;
// Found by GoogleTest through overload lookup; it shows the name of a failing case instead of the
// raw bytes of the struct.
void PrintTo(const TimerSteps& t, std::ostream* os) { *os << t.name; }

class TimerClock : public Contract, public ::testing::WithParamInterface<TimerSteps> {};

TEST_P(TimerClock, TicksFallWhereTheCountSays) {
  const TimerSteps& t = GetParam();
  const std::int64_t start = s.now();
  std::vector<std::int64_t> at;
  // Stores times relative to the start, read during the tick: the clock must stand at the moment
  // the tick fell due, not at the end of the step.
  tm.on_timer = [&] { at.push_back(s.now() - start); };
  tm.Interval(t.interval);
  tm.Enabled(true);
  std::int64_t moved = 0;
  for (int step : t.steps) {
    if (step == kEnableAgain) {
      tm.Enabled(false);
      tm.Enabled(true);
    } else if (step == kSetTheInterval) {
      tm.Interval(t.interval);
    } else {
      d.tick(std::chrono::milliseconds(step));
      moved += step;
    }
  }
  EXPECT_EQ(at, t.ticks_at);
  // Stopping at the ticks on the way must not change where the clock ends up; restarts move it by
  // nothing.
  EXPECT_EQ(s.now() - start, moved);
}

// In the first case 1000 ms hold three intervals of 300, and the last 100 bring no tick. In the
// others 8 ms pass, the restart drops them, and the new count of 10 ends at 18; the following step
// of 8 reaches 16 and is silent.
INSTANTIATE_TEST_SUITE_P(
    Contract, TimerClock,
    ::testing::Values(
        TimerSteps{"EveryTickThatFallsDueInOneStep", 300, {1000}, {300, 600, 900}},
        TimerSteps{"EnablingAgainRestartsTheCount", 10, {8, kEnableAgain, 8, 2}, {18}},
        TimerSteps{"SettingTheIntervalRestartsTheCount", 10, {8, kSetTheInterval, 8, 2}, {18}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- rule 11: the program end ----

TEST_F(Contract, EndInAHandlerStopsItRunsTheEndActionsAndIgnoresFurtherInput) {
  bool closed = false, after = false;
  s.at_end([&] { closed = true; });
  b.on_got_focus = [&] {
    // The queued q runs in here and its handler calls End, so control never comes back to the next
    // line.
    DoEvents();
    after = true;
  };
  entry.on_click = [&] {
    b.SetFocus();
    s.post_key_down('Q', 0, u'q');  // runs inside the DoEvents of GotFocus
  };
  a.on_key_press = [](char16_t&) {};
  b.on_key_press = [](char16_t&) { End(); };
  d.menu(entry);
  EXPECT_TRUE(d.ended());
  EXPECT_TRUE(closed);
  EXPECT_FALSE(after);
  EXPECT_FALSE(f.Visible());
  // Sent after the end and ignored, so the box stays empty.
  d.type(u"z");
  EXPECT_EQ(b.Text(), u"");
}

TEST_F(Contract, AFailingHandlerClosesTheFilesThenNamesWhatFailedAndEndsTheProgram) {
  s.at_end([&] { s.note("files closed"); });
  entry.on_click = [] { throw std::runtime_error("disk gone"); };
  // The failure is itself reported in a message box, so an answer must be waiting for it.
  d.answer_box(vbOK).menu(entry);
  EXPECT_TRUE(d.ended());
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.style, vbCritical);
  EXPECT_NE(d.boxes()[0].box.prompt.find(u"Click MN_E: disk gone"), std::u16string::npos);
  // Index 0 is the End line and 2 the box: the end actions have run before the user is asked
  // anything.
  EXPECT_EQ(d.log_of({"End", "files", "MsgBox"}).at(1), "files closed");
}

// With a control box the desktop's close is the system menu's; without one it is the form's own
// way out: its end command, else its cancel button, else (neither) the system menu's close.
TEST_F(Contract, ClosingAWindowFromTheDesktopRunsTheFormsOwnWayOutWhenItHasNoControlBox) {
  struct Case {
    const char* name;
    bool control_box, end_command, cancel_button;
    Lines seen;
    bool ended;
  };
  const Case cases[] = {
      {"control box", true, true, true, {"QueryUnload F 0", "Unload F"}, true},
      {"end command", false, true, true, {"CloseCommand F"}, false},
      {"cancel button", false, false, true, {"Click Btn"}, false},
      {"neither", false, false, false, {"QueryUnload F 0", "Unload F"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new session for each case, because two of them end the program.
    Session s2;
    Driver d2{s2};
    Form& g = s2.create_form(u"F");
    g.control_box = c.control_box;
    // Having a handler at all is what counts as having an end command, so an empty one is enough.
    if (c.end_command) g.on_close_command = [] {};
    CommandButton& cancel = g.add<CommandButton>(u"Btn");
    cancel.Cancel(c.cancel_button);
    cancel.on_click = [] {};
    d2.run([&] { g.Show(); });
    d2.clear_log();
    d2.close(g);
    EXPECT_EQ(d2.log_of({"QueryUnload", "Unload", "CloseCommand", "Click"}), c.seen);
    EXPECT_EQ(d2.ended(), c.ended);
  }
}

TEST_F(Contract, UnloadingTheLastFormEndsTheProgram) {
  bool closed = false;
  s.at_end([&] { closed = true; });
  // F is the last loaded form and is unloaded from its own menu's handler; the end actions run
  // without a call to End.
  entry.on_click = [&] { f.Unload(); };
  d.menu(entry);
  EXPECT_TRUE(d.ended());
  EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace qx::forms
