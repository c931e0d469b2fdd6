// The main screen FR_QXVB: its load from the 24 statements, the form as built, and the way each
// key, menu entry and button reaches its hook.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "generator/analysis/run/project_commands.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "generator/screens/main_handlers.h"
#include "generator/screens/main_pictures.h"
#include "generator/screens/main_screen_def.h"
#include "generator/screens/messages.h"
#include "generator/screens/startup.h"
#include "runtime/bytewidth.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/tests/fixture.h"
#include "screen/focus.h"
#include "screen/modes.h"
#include "screen/screen.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;
using qx::runtime::test::u8;

// The command hooks of the main screen, each answering Empty unless a test says otherwise.
constexpr const char16_t* kCommands[] = {u"SelectCm", u"MenuRepl", u"OptForm", u"FuncDef",
                                         u"DetailF",  u"ToHead",   u"ToBody",  u"ToEBody",
                                         u"ToTail",   u"Cancel",   u"Help",    u"VerInf"};

// Fixture for the main screen with the analysis hooks replaced by ones that record their names.
// The constructor fills the hook table and Start builds the screen from it, so a test that needs
// another hook or answer sets it between the two, before calling Start.
class MainScreen : public qx::runtime::test::RuntimeTest {
 protected:
  MainScreen() {
    tool.Screen = &port;
    rt::QX_SetMessageModule(ToolMessageModule(tool, notes));
    // The analysis hooks go in first and the recording ones after them. In the opposite order the
    // real select, open, update and close hooks would be the last ones registered for their
    // events.
    AddAnalysisHooks(hooks, tool);
    // The analysis itself is not run here: its form hooks note their calls. The select answers
    // 4, so the first tick leads into update mode, whose UPDATEE hook marks the screen ready.
    hooks.on(sc::FormEvent::Select, Note("QXVB_Select", ItemValue(std::int16_t{4})));
    hooks.on(sc::FormEvent::Open, Note("QXVB_Open", ItemValue(true)));
    hooks.on(sc::FormEvent::Update, Note("QXVB_Update", ItemValue(std::int16_t{0})));
    hooks.on(sc::FormEvent::Close, Note("QXVB_Close", ItemValue(std::int16_t{0})));
    // The flag is read when the hook runs, not when it is registered, so a test can still clear
    // ready_at_update after construction as long as it does so before Start.
    hooks.on(sc::FormEvent::UpdateE, [this](sc::FormCall& call) {
      call.pp.Ready = ready_at_update;
      return ItemValue(true);
    });
    for (const char16_t* command : kCommands)
      hooks.on_command(command, Note(u8(command) + "_GetEvent", ItemValue()));
    // The pick list belongs to an item, not to a command, so its record is written here by hand
    // and carries no _GetEvent ending.
    hooks.on(u"BD_TypeNm", sc::ItemEvent::Slist, [this](sc::ItemCall&) {
      calls.push_back("TypeNm_SList");
      return ItemValue::null();
    });
  }

  // Makes a hook that appends its name to calls and returns a fixed answer. Name and answer are
  // captured by value, because the callers pass temporaries that are gone long before the hook
  // runs.
  sc::FormHook Note(std::string name, ItemValue answer) {
    return [this, name, answer](sc::FormCall&) {
      calls.push_back(name);
      return answer;
    };
  }

  // Loads the form and lets the start-up timer tick once.
  void Start() {
    // The order matters: the screen must exist before its form and handlers are wired, and both
    // wirings must be in place before Show, since loading already runs hooks. The tick then lasts
    // as long as the definition's own timer interval, so the start-up timer fires once.
    screen = std::make_unique<sc::Screen>(MainScreenDef(), hooks, MainBinding(main));
    sc::WireForm(*screen);
    WireMainHandlers(*screen, main);
    driver.run([&] { main.form.Show(); });
    driver.tick(MainScreenDef().timer_ms);
  }

  // Matches whole names, so the select command's "SelectCm_GetEvent" and the form's own
  // "QXVB_Select" are counted apart.
  int Calls(const std::string& name) const {
    return static_cast<int>(std::count(calls.begin(), calls.end(), name));
  }

  // Valid after Start; until then the pointer is null. The same holds for pp().
  sc::Screen& s() { return *screen; }
  rt::ScreenBlock& pp() { return screen->pp; }

  // Declared before the tool that is given its address. Members are destroyed in reverse order, so
  // the port outlives the tool.
  analysis::testing::RecordingScreen port;
  analysis::Tool tool;
  ScreenNotes notes;
  MainForm main{session};
  sc::Hooks hooks;
  // Declared after the form and the hook table it is built from, so it is destroyed before them.
  std::unique_ptr<sc::Screen> screen;
  // Names of the hooks that ran, in call order. OnTypeCell empties it so that the command tests
  // count from zero.
  std::vector<std::string> calls;
  // What the UPDATEE hook writes to Ready. Setting it to false keeps the screen in the state
  // before it accepts commands, although the first tick has run.
  bool ready_at_update = true;
};

// ---- the statements and the description -------------------------------------------------------

TEST(MainStatements, AreTheTwentyFourItemsInPositionOrder) {
  const auto& st = MainStatements();
  // The 24 are 7 head items at 0 to 6, 15 line columns at 7 to 21 and 2 items after the lines at
  // 22 and 23.
  ASSERT_EQ(st.size(), 24u);
  EXPECT_EQ(st.front(), u"HD_Project 0000 code 40 - M L N A - - 1 -");
  EXPECT_EQ(st[2], u"HD_AppTypeN 0003 code 12 - A L N N - - 1 I");
  EXPECT_EQ(st[20], u"BD_FormatCh 0002 code 0 - M L N N - - 1 -");
  EXPECT_EQ(st[21], u"BD_SLISTPRM 0002 code 1 - A L N U - - 1 -");
  EXPECT_EQ(st.back(), u"TV_MaxBlock 0000 numb 1 - A L N A - - 1 -");
  // only the application-type list carries an object letter
  for (size_t i = 0; i < st.size(); ++i) {
    // Comparing the two conditions checks both directions: entry 2 must end in the letter, and an
    // entry at another index must not.
    EXPECT_EQ(st[i].back() == u'I', i == 2) << u8(st[i]);
  }
}

// Guards against a misspelt item in the description: the names used by derive steps, item rules
// and relations must all occur among the statements.
TEST(MainScreenDef, NamesEveryItemOfItsSequencesAndRelations) {
  const sc::ScreenDef& d = MainScreenDef();
  std::vector<std::u16string> names;
  // The item's name is the part of a statement before its first space, "HD_Project" in the first
  // one.
  for (const auto& st : d.statements) names.push_back(st.substr(0, st.find(u' ')));
  const auto known = [&](std::u16string_view item) {
    return std::any_of(names.begin(), names.end(), [&](const std::u16string& n) {
      // Two names are equal when neither sorts before the other. The comparison ignores case, so
      // BD_SlistPrm matches the statement's BD_SLISTPRM.
      return sc::CaseBlindLess{}(n, item) == sc::CaseBlindLess{}(item, n);
    });
  };
  // Looks at Derive steps alone; the text of a step of another kind is not compared with the item
  // names.
  const auto check = [&](const sc::Sequence& seq) {
    for (const auto& step : seq) {
      if (step.kind == sc::DeriveStep::Kind::Derive) {
        EXPECT_TRUE(known(step.text)) << u8(step.text);
      }
    }
  };
  check(d.line_derive);
  check(d.head_after_init);
  check(d.head_after_recheck);
  for (const auto& [item, rules] : d.items) {
    EXPECT_TRUE(known(item)) << u8(item);
    check(rules.changed);
  }
  ASSERT_EQ(d.relations.size(), 8u);
  for (const auto& r : d.relations) {
    for (const auto& item : r.items) EXPECT_TRUE(known(item)) << u8(item);
  }
}

// ---- the load -----------------------------------------------------------------------------------

TEST_F(MainScreen, LoadsTwentyFourStatementsIntoThreeHundredLines) {
  Start();

  EXPECT_EQ(s().names.size(), 24u);
  EXPECT_EQ(pp().HeadCtls, 7);
  EXPECT_EQ(pp().Body1Pos, 7);
  EXPECT_EQ(pp().LineItems1, 15);
  EXPECT_EQ(pp().RowCtls1, 15);
  // Lines count from 0, so 299 is the last of 300.
  EXPECT_EQ(pp().LastLine1, 299);
  // line n at 7 + 15n: the first column of the last line, the tail after it
  EXPECT_EQ(sc::PositionOf(s(), sc::NameIndex(s(), u"BD_Prefix"), 299), 7 + 15 * 299);
  // The lines take 15 positions each after the 7 head items: 7 + 15 * 300 = 4507 is the first
  // position behind them.
  EXPECT_EQ(sc::PositionOf(s(), sc::NameIndex(s(), u"TL_RecordL")), 4507);
  EXPECT_EQ(sc::PositionOf(s(), sc::NameIndex(s(), u"TV_MaxBlock")), 4508);
  EXPECT_EQ(pp().TailPos, 4507);
  // One more than the last position, 4508, because positions start at 0.
  EXPECT_EQ(pp().ItemCount, 4509);
  // the statement's spelling is found through the control's
  EXPECT_EQ(sc::NameIndex(s(), u"BD_SlistPrm"), 21);
  // Index 21 is the last line column, reached by either spelling.
  EXPECT_EQ(sc::NameIndex(s(), u"BD_SLISTPRM"), 21);
}

TEST_F(MainScreen, LoadMakesTenRowsOfFifteenControlsAndTheTail) {
  Start();

  // 7 head controls, 10 rows of 15 and one control after them: 7 + 150 + 1 = 158. Positions cover
  // 300 lines, but controls exist just for the 10 rows shown.
  EXPECT_EQ(pp().CtlCount, 158);
  EXPECT_EQ(pp().LastShown1, 9);
  // 7 + 15 * 10 = 157, which is also the last control index.
  EXPECT_EQ(pp().TailCtl, 157);
  EXPECT_EQ(rt::ControlAt(pp(), 0), main.HD_Project);
  EXPECT_EQ(rt::ControlAt(pp(), 2), main.HD_AppTypeN);
  // Row 9 starts at control 7 + 135 = 142, and the type column is the fifth in a row, so its
  // control is 146.
  EXPECT_EQ(rt::ControlAt(pp(), 7 + 15 * 9 + 4), main.form.control(u"BD_TypeNm", 9));
  EXPECT_EQ(rt::ControlAt(pp(), 157), main.TL_RecordL);
  // the rows stand 270 twips apart from row 0
  EXPECT_EQ(main.form.control(u"BD_ObjAbbr", 9)->Top() - main.BD_ObjAbbr->Top(), 9 * 270);
}

TEST_F(MainScreen, LoadFillsTheApplicationTypeListWithFourTwelveByteEntries) {
  Start();

  ASSERT_EQ(main.HD_AppTypeN->ListCount(), 4);
  EXPECT_EQ(main.HD_AppTypeN->List(0), u"ﾃﾞｰﾀｴﾝﾄﾘ    ");
  // Half-width kana and their voicing marks take one byte, kanji two: 4 for the kana, 4 for the
  // two kanji and 4 spaces make 12.
  EXPECT_EQ(main.HD_AppTypeN->List(3), u"ﾃﾞｰﾀ照会    ");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(rt::LenWid(ItemValue(main.HD_AppTypeN->List(i))), 12) << i;
  EXPECT_TRUE(tool.SelectionFlag);
  // before the first tick, which then runs only the form's own open hook
  EXPECT_EQ(Calls("QXVB_Open"), 1);
}

TEST_F(MainScreen, LoadCentresTheFormOnTheScreen) {
  // Puts the real start hook in place before Start, since the form's position is set during the
  // load.
  hooks.on(sc::FormEvent::BeginPrg, [this](sc::FormCall&) { return QXVB_BeginPrg(tool, main); });
  Start();

  // 7905 and 5055 are the form's designed width and height. The tolerance of one twip absorbs
  // rounding when the remaining space is odd.
  EXPECT_NEAR(main.form.Left(), (fm::ScreenWidthTwips() - 7905) / 2.0, 1);
  EXPECT_NEAR(main.form.Top(), (fm::ScreenHeightTwips() - 5055) / 2.0, 1);
  EXPECT_TRUE(main.TX_StartMsg->Visible());
}

TEST_F(MainScreen, ReloadingKeepsFourApplicationTypes) {
  Start();
  // Fills the list a second time; an opening that appended without clearing would leave 8 entries.
  driver.run([&] { AppTypeN_Open(tool, *main.HD_AppTypeN); });

  EXPECT_EQ(main.HD_AppTypeN->ListCount(), 4);
}

TEST_F(MainScreen, FirstTickSelectsAndTheUpdateHookMakesItReady) {
  ready_at_update = false;
  Start();
  EXPECT_EQ(Calls("QXVB_Select"), 1);
  // The select hook's answer of 4 leads to update mode even when Ready stays false, so mode and
  // readiness are separate states.
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_FALSE(pp().Ready);
}

// ---- the form as built --------------------------------------------------------------------------

TEST_F(MainScreen, FormIsBuiltAsDesigned) {
  const fm::Form& f = main.form;
  EXPECT_EQ(f.Width(), 7905);
  EXPECT_EQ(f.Height(), 5055);
  EXPECT_EQ(f.BackColor(), 0xC0C0C0);
  EXPECT_FALSE(f.max_button);
  EXPECT_EQ(main.TL_RecordL->BackColor(), 0xE0FFFF);
  EXPECT_FALSE(main.HD_DenbunC->Visible());
  for (auto name : kColumnHeadings) EXPECT_FALSE(f.control(name)->Visible()) << u8(name);
  EXPECT_EQ(main.CM_Execute->ToolTipText(), u"ﾌﾟﾛｸﾞﾗﾑ生成");
  EXPECT_EQ(main.CM_ToEBody->ToolTipText(), u"拡張ボディ項目を表示");
  // the section buttons: a picture, no caption, so no access key
  for (auto* b : {main.CM_ToHead, main.CM_ToBody, main.CM_ToEBody, main.CM_ToTail}) {
    EXPECT_EQ(b->Style(), fm::vbButtonGraphical);
    EXPECT_TRUE(session.pictures().Has(b->Picture())) << b->label();
    EXPECT_TRUE(b->Caption().empty());
  }
  EXPECT_EQ(main.MN_EndCm->Caption(), u"終了    F10");
  EXPECT_EQ(main.MN_Execute->shortcut(), (fm::Shortcut{fm::VK_F12, 0}));
  EXPECT_EQ(main.MN_DeleteDe->shortcut(), (fm::Shortcut{'M', fm::CtrlMask}));
  // F5 and the CM_DetailF button still reach their recording hook in this state, as the command
  // bindings further down show. The menu entry itself has no binding there.
  EXPECT_FALSE(main.MN_DetailF->Enabled());
  EXPECT_EQ(main.TX_StartMsg->BackColor(), 0x800000);
  EXPECT_TRUE(main.TX_StartMsg->font().bold);
}

// Collects the images on display together with the stored button states and lamp pictures, then
// looks up each picture in the session's store.
TEST_F(MainScreen, EveryPictureTheFormNamesIsInTheStore) {
  std::vector<fm::Image*> images = {main.Lamp, main.CM_SelectCm, main.CM_MenuRepl, main.CM_Execute,
                                    main.CM_OptForm};
  for (auto* store : {&main.IM_SelectCm, &main.IM_MenuRepl, &main.IM_Execute, &main.IM_OptForm})
    images.insert(images.end(), store->begin(), store->end());
  images.insert(images.end(), main.IM_Lamp.begin(), main.IM_Lamp.end());
  for (fm::Image* image : images) {
    // Stops the test here on a missing image, because the next lines dereference it.
    ASSERT_NE(image, nullptr);
    const auto* entry = session.pictures().Find(image->Picture());
    ASSERT_NE(entry, nullptr) << image->label();
    // Searching backwards from position 0 can match just at the start, so this is a test for the
    // XPM prefix.
    EXPECT_EQ(entry->data.rfind("/* XPM */", 0), 0u) << image->label();
  }
  // released, pressed and disabled differ
  EXPECT_NE(main.IM_Execute[0]->Picture(), main.IM_Execute[1]->Picture());
  // Compares the stored data and not the picture handles, so two entries with the same content
  // would fail.
  EXPECT_NE(session.pictures().Find(main.IM_Execute[0]->Picture())->data,
            session.pictures().Find(main.IM_Execute[2]->Picture())->data);
}

// ---- commands -----------------------------------------------------------------------------------

// One way the user reaches a command: a key, a menu entry or a button.
struct Binding {
  const char* name;
  // Decides which of the following fields counts: key for Key, control for Menu and Button. The
  // unused one stays 0 or empty.
  enum class How { Key, Menu, Button } how;
  int key;                      // How::Key
  std::u16string_view control;  // the menu entry or the button
  // The name as recorded in calls. Execute and end are expected to arrive at the form's update and
  // close hooks, so their rows name QXVB_Update and QXVB_Close instead of a command hook.
  std::string hook;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
// bytes of the struct.
void PrintTo(const Binding& b, std::ostream* os) { *os << b.name; }

// Supplies the last part of each test's name. GoogleTest accepts letters, digits and underscores
// there and needs the names to be unique, so a new binding must keep to that.
struct BindingName {
  std::string operator()(const ::testing::TestParamInfo<Binding>& info) const {
    return info.param.name;
  }
};

using How = Binding::How;
// Each row becomes one case in both command tests. A command that can be reached in several ways
// has a row for each, all with the same hook name.
const Binding kBindings[] = {
    {"F9", How::Key, fm::VK_F9, {}, "SelectCm_GetEvent"},
    {"MN_SelectCm", How::Menu, 0, u"MN_SelectCm", "SelectCm_GetEvent"},
    {"CM_SelectCm", How::Button, 0, u"CM_SelectCm", "SelectCm_GetEvent"},
    {"F12", How::Key, fm::VK_F12, {}, "QXVB_Update"},
    {"MN_Execute", How::Menu, 0, u"MN_Execute", "QXVB_Update"},
    {"CM_Execute", How::Button, 0, u"CM_Execute", "QXVB_Update"},
    {"F6", How::Key, fm::VK_F6, {}, "MenuRepl_GetEvent"},
    {"MN_MenuRepl", How::Menu, 0, u"MN_MenuRepl", "MenuRepl_GetEvent"},
    {"CM_MenuRepl", How::Button, 0, u"CM_MenuRepl", "MenuRepl_GetEvent"},
    {"F7", How::Key, fm::VK_F7, {}, "OptForm_GetEvent"},
    {"MN_OptForm", How::Menu, 0, u"MN_OptForm", "OptForm_GetEvent"},
    {"CM_OptForm", How::Button, 0, u"CM_OptForm", "OptForm_GetEvent"},
    {"F8", How::Key, fm::VK_F8, {}, "FuncDef_GetEvent"},
    {"MN_FuncDef", How::Menu, 0, u"MN_FuncDef", "FuncDef_GetEvent"},
    {"F5", How::Key, fm::VK_F5, {}, "DetailF_GetEvent"},
    {"CM_DetailF", How::Button, 0, u"CM_DetailF", "DetailF_GetEvent"},
    {"F4", How::Key, fm::VK_F4, {}, "TypeNm_SList"},
    {"MN_Slist", How::Menu, 0, u"MN_Slist", "TypeNm_SList"},
    {"CM_ToHead", How::Button, 0, u"CM_ToHead", "ToHead_GetEvent"},
    {"CM_ToBody", How::Button, 0, u"CM_ToBody", "ToBody_GetEvent"},
    {"CM_ToEBody", How::Button, 0, u"CM_ToEBody", "ToEBody_GetEvent"},
    {"CM_ToTail", How::Button, 0, u"CM_ToTail", "ToTail_GetEvent"},
    {"F11", How::Key, fm::VK_F11, {}, "Cancel_GetEvent"},
    {"MN_Cancel", How::Menu, 0, u"MN_Cancel", "Cancel_GetEvent"},
    {"F1", How::Key, fm::VK_F1, {}, "Help_GetEvent"},
    {"MN_Help", How::Menu, 0, u"MN_Help", "Help_GetEvent"},
    {"MN_VerInf", How::Menu, 0, u"MN_VerInf", "VerInf_GetEvent"},
    {"F10", How::Key, fm::VK_F10, {}, "QXVB_Close"},
    {"MN_EndCm", How::Menu, 0, u"MN_EndCm", "QXVB_Close"},
};

// Runs one binding against the started screen. The tests call ChangedForm, then OnTypeCell, then
// Use, so the cursor is on the type cell and the record is empty when the command comes.
class MainCommands : public MainScreen, public ::testing::WithParamInterface<Binding> {
 protected:
  void Use(const Binding& b) {
    switch (b.how) {
      case How::Key: driver.key(b.key); break;
      case How::Menu: driver.menu(main.form.get<fm::MenuItem>(b.control)); break;
      case How::Button: {
        fm::Control* c = main.form.control(b.control);
        // Leaves Use but not the calling test, which goes on to its count of hook calls.
        ASSERT_NE(c, nullptr);
        driver.run([c] { c->Visible(true); });  // section buttons show only while they help
        driver.click(*c);
        break;
      }
    }
  }
  // The cursor on the type cell of line 0, where the pick list acts.
  void OnTypeCell() {
    // Arriving at the type cell can itself open the pick list. Clearing the record afterwards
    // keeps that call out of the count for F4 and MN_Slist.
    driver.click(main.form.get<fm::TextBox>(u"BD_TypeNm", 0));
    calls.clear();
  }
  // A form read into the screen and changed since: the head complete, so that execute goes
  // through, and the reset offered.
  void ChangedForm() {
    driver.run([&] {
      sc::Set_(s(), u"HD_AppTypeN", kAppTypes[2]);
      sc::Set_(s(), u"HD_DataC", u"10");
      sc::Set_(s(), u"HD_BodyC", u"5");
      sc::Set_(s(), u"HD_BodyB", u"1");
      // Marks the screen as changed by hand after the writes, the state that a user's own choice
      // leaves behind.
      pp().CleanMode = 0;
    });
  }
};

TEST_P(MainCommands, ReachesItsHookOnceReady) {
  const Binding& b = GetParam();
  Start();
  // Without this check, a screen that never became ready would show up as a missing hook call and
  // hide the real cause.
  ASSERT_TRUE(pp().Ready);
  ChangedForm();
  OnTypeCell();
  // the end command asks first
  if (b.hook == "QXVB_Close") driver.answer_box(fm::vbOK);
  driver.clear_log();
  Use(b);
  // Exactly one call: a key such as F12, which is also the shortcut of MN_Execute, must not run
  // its command twice.
  EXPECT_EQ(Calls(b.hook), 1) << ::testing::PrintToString(calls)
                              << ::testing::PrintToString(driver.log());
}

// Same steps as the ready case, but Ready stays false and no hook may run. No answer is queued for
// the end command's question, since it should not get that far.
TEST_P(MainCommands, DoesNothingBeforeTheScreenIsReady) {
  const Binding& b = GetParam();
  ready_at_update = false;
  Start();
  ChangedForm();
  OnTypeCell();
  Use(b);
  EXPECT_EQ(Calls(b.hook), 0) << ::testing::PrintToString(calls);
}

INSTANTIATE_TEST_SUITE_P(Bindings, MainCommands, ::testing::ValuesIn(kBindings), BindingName());

TEST_F(MainScreen, TypeHeadingSendsTheCursorToTheTypeCellForItsList) {
  Start();
  // Puts the cursor on a head item first, so that finding it on the type cell afterwards proves
  // the heading moved it.
  driver.click(*main.HD_DataC);

  driver.click(*main.CS_TypeNm);

  EXPECT_EQ(driver.focus(), main.form.control(u"BD_TypeNm", 0));
  // the type cell's arrival opens the list
  EXPECT_TRUE(pp().SlistBack || Calls("TypeNm_SList") == 1);
}

TEST_F(MainScreen, SelectButtonInSelectModeBeepsWithResultZero) {
  hooks.on_command(u"SelectCm", Note("SelectCm_GetEvent", ItemValue(true)));
  Start();
  // Changes the mode directly, without going through the select hook, so the count of QXVB_Select
  // stays at the one from the first tick.
  driver.run([&] { sc::QX_ModeChange(s(), rt::kSelect); });
  const int beeps = driver.beeps();

  driver.click(*main.CM_SelectCm);

  EXPECT_EQ(Calls("SelectCm_GetEvent"), 1);
  EXPECT_EQ(Calls("QXVB_Select"), 1);  // the first tick's only
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(pp().OperationMode, rt::kSelect);
}

TEST_F(MainScreen, SelectButtonOutsideSelectModeRunsTheSelectCommand) {
  hooks.on_command(u"SelectCm", Note("SelectCm_GetEvent", ItemValue(true)));
  Start();

  driver.click(*main.CM_SelectCm);

  // One call from the first tick and one from the button.
  EXPECT_EQ(Calls("QXVB_Select"), 2);
}

TEST_F(MainScreen, OperationMenuOffersThePickListOnlyOnTheTypeCell) {
  Start();
  driver.click(main.form.get<fm::TextBox>(u"BD_ObjAbbr", 0));
  // The menu is opened again after each change of cell or mode, and the entries are checked after
  // that opening.
  driver.open_menu(*main.MN_Oprt);
  EXPECT_FALSE(main.MN_Slist->Enabled());
  EXPECT_TRUE(main.MN_SelectCm->Enabled());

  driver.click(main.form.get<fm::TextBox>(u"BD_TypeNm", 0));
  driver.open_menu(*main.MN_Oprt);
  EXPECT_TRUE(main.MN_Slist->Enabled());

  driver.run([&] { sc::QX_ModeChange(s(), rt::kSelect); });
  driver.open_menu(*main.MN_Oprt);
  EXPECT_FALSE(main.MN_SelectCm->Enabled());
}

// ---- pictures and passive controls -------------------------------------------------------------

TEST_F(MainScreen, ToolButtonsShowThePressedPictureWhileHeld) {
  Start();
  // Pairs each button with its own set of state pictures. The first pair is spelled out so that
  // the type of the list can be deduced.
  for (auto [button, store] : {std::pair{main.CM_SelectCm, &main.IM_SelectCm},
                               {main.CM_MenuRepl, &main.IM_MenuRepl},
                               {main.CM_Execute, &main.IM_Execute},
                               {main.CM_OptForm, &main.IM_OptForm}}) {
    SCOPED_TRACE(button->label());
    // Calls the handlers directly, because a click would press and release at once and leave no
    // moment to look at the pressed picture. The button is copied into the lambda under a new
    // name, as structured bindings cannot be captured before C++20.
    driver.run([b = button] { b->on_mouse_down(-1, fm::LeftButton, 0, 0, 0); });
    EXPECT_EQ(button->Picture(), (*store)[kPressed]->Picture());
    driver.run([b = button] { b->on_mouse_up(-1, fm::LeftButton, 0, 0, 0); });
    EXPECT_EQ(button->Picture(), (*store)[kReleased]->Picture());
  }
}

TEST_F(MainScreen, ToolButtonsKeepTheirPictureBeforeTheScreenIsReady) {
  ready_at_update = false;
  Start();
  // Shows the disabled picture first; a press that was handled would replace it with the pressed
  // one.
  driver.run([&] { main.CM_Execute->Picture(main.IM_Execute[kDisabled]->Picture()); });
  driver.run([&] { main.CM_Execute->on_mouse_down(-1, fm::LeftButton, 0, 0, 0); });
  EXPECT_EQ(main.CM_Execute->Picture(), main.IM_Execute[kDisabled]->Picture());
}

TEST_F(MainScreen, BarsLampAndProjectNameHandTheCursorBack) {
  Start();
  for (fm::Control* c : std::initializer_list<fm::Control*>{
           main.FM_Panel3D1, main.FM_ToolBar, main.FM_PictureStatus, main.FM_PictureProject,
           main.Lamp, main.FM_ProjectLabel}) {
    SCOPED_TRACE(c->label());
    driver.click(*main.HD_DataC);
    driver.run([&] { sc::QX_ParkCursor(s(), sc::kStayParked); });
    // Makes sure the cursor really is parked; otherwise the checks after the click would pass
    // without the control having done anything.
    ASSERT_EQ(driver.focus(), main.TX_CursorRest);

    driver.click(*c);

    // back to an item: the current one, or where a command would leave it
    ASSERT_NE(driver.focus(), nullptr);
    EXPECT_NE(driver.focus(), main.TX_CursorRest);
    // Accepts any head or line item, told by its name's prefix, and does not tie the test to the
    // item that was current before.
    EXPECT_TRUE(driver.focus()->Name().rfind(u"HD_", 0) == 0 ||
                driver.focus()->Name().rfind(u"BD_", 0) == 0)
        << driver.focus()->label();
  }
}

TEST_F(MainScreen, DoubleClicksOnLampAndProjectNameHandTheCursorBack) {
  Start();
  for (fm::Control* c : std::initializer_list<fm::Control*>{main.Lamp, main.FM_ProjectLabel}) {
    SCOPED_TRACE(c->label());
    driver.click(*main.HD_DataC);
    driver.run([&] { sc::QX_ParkCursor(s(), sc::kStayParked); });

    driver.dbl_click(*c);

    EXPECT_NE(driver.focus(), main.TX_CursorRest);
  }
}

TEST_F(MainScreen, KeysOnTheStartPanelAreRefused) {
  Start();
  const std::u16string before = main.TX_StartMsg->Text();
  driver.run([&] { main.TX_StartMsg->SetFocus(); });
  const int beeps = driver.beeps();

  driver.type(u"x");

  EXPECT_EQ(main.TX_StartMsg->Text(), before);
  // At least one beep is asked for, not an exact number; the unchanged text is the firm part of
  // the check.
  EXPECT_GE(driver.beeps(), beeps + 1);
}

TEST_F(MainScreen, ModeBoxSendsTheCursorBack) {
  Start();
  driver.click(*main.HD_DataC);
  const int beeps = driver.beeps();

  driver.run([&] {
    main.TX_Mode->TabStop(true);
    main.TX_Mode->SetFocus();
  });

  EXPECT_EQ(driver.beeps(), beeps + 1);
  // The cursor must return to the item it came from, not merely leave the mode box.
  EXPECT_EQ(driver.focus(), main.HD_DataC);
}

TEST_F(MainScreen, ChoosingAnApplicationTypeChecksIt) {
  int checks = 0;
  ItemValue checked;
  hooks.on(u"HD_AppTypeN", sc::ItemEvent::Check, [&](sc::ItemCall& call) {
    ++checks;
    checked = call.value;
    return ItemValue(std::int16_t{0});
  });
  Start();
  driver.click(*main.HD_AppTypeN);
  // Entering the list may already have run the check, so counting starts again just before the
  // choice.
  checks = 0;

  driver.pick(*main.HD_AppTypeN, 2);

  EXPECT_EQ(checks, 1);
  // The list shows entries padded to 12 bytes, but the check receives the value without the
  // trailing spaces.
  EXPECT_EQ(basic::CStr(checked), u"ﾃﾞｰﾀ更新");
  // A choice by the user counts as a change to the form.
  EXPECT_EQ(pp().CleanMode, 0);
}

TEST_F(MainScreen, AProgramWriteOfTheApplicationTypeIsNoChoice) {
  int checks = 0;
  hooks.on(u"HD_AppTypeN", sc::ItemEvent::Check, [&](sc::ItemCall&) {
    ++checks;
    session.note("CHECK");
    return ItemValue(std::int16_t{0});
  });
  Start();
  checks = 0;
  driver.clear_log();
  driver.run([&] {
    // The guard is up just around the program's own write and marks the change of the list index
    // as not the user's. ChoosingAnApplicationTypeChecksIt covers the opposite case, where a pick
    // runs the check once.
    pp().WriteGuard = true;
    main.HD_AppTypeN->ListIndex(1);
    pp().WriteGuard = false;
  });
  EXPECT_EQ(checks, 0) << ::testing::PrintToString(driver.log());
}

}  // namespace
}  // namespace qx::tool_screens
