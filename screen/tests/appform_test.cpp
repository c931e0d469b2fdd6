// The applications' form handlers driven as a user would: the mode commands of the menus and
// their shortcuts, the menu-opening rules, the two command buttons pressed from their entries,
// the line restore and the form's EACHITEM step.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/appform.h"
#include "screen/detail.h"
#include "screen/lines.h"
#include "screen/modes.h"
#include "screen/tests/app_menus.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using ::testing::Contains;
using ::testing::ElementsAreArray;
using ::testing::Not;

constexpr int kCtrl = fm::CtrlMask;

struct EachItemCall {
  std::array<int, 3> flags;
  std::string changed;
  bool operator==(const EachItemCall&) const = default;
};
void PrintTo(const EachItemCall& c, std::ostream* os) {
  *os << "{" << c.flags[0] << "," << c.flags[1] << "," << c.flags[2] << " " << c.changed << "}";
}

// The test screen with an application's menus (the line entries spelled as the forms spell
// them), an INDICATE hook and an EACHITEM hook that notes its flags and the changed item.
class AppForm : public CursorTest, public AppMenus {
 protected:
  AppForm() : AppMenus(form) {
    api.inner = &model;  // a sent BM_CLICK reaches the button

    app.hooks.on(FormEvent::Indicate, [this](FormCall&) {
      app.calls.push_back("Indicate");
      return ItemValue(Variant(true));
    });
    app.hooks.on(FormEvent::EachItem, [this](FormCall& c) {
      each.push_back({c.flags, u8(c.pp.ChangedItem)});
      if (each_hook) each_hook(c);
      return ItemValue();
    });
  }

  // The screen with the standard and the applications' handlers; not yet shown.
  void Wire() {
    if (screen) return;
    screen = std::make_unique<Screen>(def, app.hooks, form.binding());
    WireForm(*screen);
    WireAppForm(*screen);
  }
  void Begin(int lines, int blank = -1) {
    Wire();
    StartWith(lines, blank);
  }
  // An update screen of two lines brought to `mode` through its menu entry (append and select
  // cleared).
  void InMode(int mode) {
    Begin(2);
    if (mode == rt::kDisplay) driver.menu(*commands[kIndicate]);
    if (mode == rt::kAppend) driver.menu(*commands[kAppendC]);
    if (mode == rt::kSelect) {
      app.Script("Select", {Variant(std::int16_t{1})});
      driver.menu(*commands[kSelectCm]);
    }
    ASSERT_TRUE(driver.boxes().empty());
    ASSERT_EQ(pp().OperationMode, mode);
    app.calls.clear();
    each.clear();
  }
  // Questions are noted by their keys and answered "go on" without a box.
  void Quiet() {
    rt::MessageModule m;
    m.Message = [this](ScreenBlock&, std::u16string_view key) {
      asked.push_back(u8(qx::text::UCase(key)));
      return false;
    };
    rt::QX_SetMessageModule(m);
  }
  int Calls(const std::string& call) const {
    return static_cast<int>(std::count(app.calls.begin(), app.calls.end(), call));
  }
  // The user enters quantity 9 on `line`, scrolling it into view first.
  void Fill(int line) {
    if (line > pp().LastShown1) driver.scroll(*form.scroll, line - pp().LastShown1);
    EndEntry(Qty(line - pp().TopLine1), u"9");
  }

  std::vector<EachItemCall> each;
  std::function<void(FormCall&)> each_hook;
  std::vector<std::string> asked;
  qx::winapi::ModelApi model;
};

// ---- mode commands ------------------------------------------------------------------------------

// The shortcuts reach an entry whatever the menu showed last, so every command tests the mode.
struct GateCase {
  const char* name;  // the entry's after "MN_", the button's after "CM_"
  int key, shift;
  const char* hook;  // the call that shows the command ran
  std::set<int> modes;
};
void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

const GateCase kGates[] = {
    {"AppendC", fm::VK_F7, 0, "AppendC", {rt::kSelect, rt::kDisplay, rt::kUpdate}},
    {"SelectCm", fm::VK_F5, 0, "Select", {rt::kAppend, rt::kDisplay, rt::kUpdate}},
    {"Indicate", fm::VK_F8, 0, "Indicate", {rt::kUpdate}},
    {"UpdateC", fm::VK_F9, 0, "UpdateC", {rt::kDisplay}},
    {"DeleteCm", 'D', kCtrl, "Delete", {rt::kUpdate}},
    {"First", fm::VK_F1, 0, "First", {rt::kDisplay, rt::kUpdate}},
    {"Prev", fm::VK_F2, 0, "Prev", {rt::kDisplay, rt::kUpdate}},
    {"NextCm", fm::VK_F3, 0, "Next", {rt::kDisplay, rt::kUpdate}},
    {"Last", fm::VK_F4, 0, "Last", {rt::kDisplay, rt::kUpdate}},
};

const auto kGateCaseName = [](const auto& info) {
  return std::string(std::get<0>(info.param).name) + "In" + ModeName(std::get<1>(info.param));
};

class ModeGate : public AppForm, public ::testing::WithParamInterface<std::tuple<GateCase, int>> {};

TEST_P(ModeGate, RunsInItsModesAndOnlyBeepsInTheOthers) {
  const auto& [c, mode] = GetParam();
  Quiet();
  InMode(mode);
  const int beeps = driver.beeps();
  driver.key(c.key, c.shift);
  const bool runs = c.modes.count(mode) > 0;
  EXPECT_EQ(Calls(c.hook), runs ? 1 : 0);
  EXPECT_EQ(driver.beeps() - beeps, runs ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ModeGate,
                         ::testing::Combine(::testing::ValuesIn(kGates),
                                            ::testing::Values(rt::kAppend, rt::kSelect,
                                                              rt::kDisplay, rt::kUpdate)),
                         kGateCaseName);

// ---- the keep flag ------------------------------------------------------------------------------

// A write answered in the keep range leaves the flag until the next write: every display-mode
// execute until then reselects, and a write without it lets display mode move on again.
struct KeepCase {
  const char* name;
  int mode;          // where the first write runs
  const char* hook;  // its hook
  int answer;        // in the keep range
  bool stays;        // the write keeps its mode: display mode comes by its command
};
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeepFlag : public AppForm, public ::testing::WithParamInterface<KeepCase> {};

TEST_P(KeepFlag, HoldsForEveryDisplayExecuteUntilTheNextWrite) {
  const KeepCase& c = GetParam();
  Quiet();
  app.Script(c.hook, {Variant(std::int16_t(c.answer))});
  InMode(c.mode);
  if (c.mode == rt::kAppend) {
    FocusOn(Qty(0));
    TypeOver(u"5");
  }
  driver.key(fm::VK_F12);
  ASSERT_EQ(Calls(c.hook), 1);
  if (c.stays) {
    ASSERT_EQ(pp().OperationMode, c.mode);
    driver.key(fm::VK_F8);
  }
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);

  app.Script("Select", {Variant(std::int16_t{3}), Variant(std::int16_t{3})});  // display again
  driver.key(fm::VK_F12);
  driver.key(fm::VK_F12);
  EXPECT_EQ(Calls("Select"), 2);
  EXPECT_EQ(Calls("Next"), 0);
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);

  driver.key(fm::VK_F9);
  app.Script("Update", {Variant(std::int16_t{3})});
  driver.key(fm::VK_F12);
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  driver.key(fm::VK_F12);
  EXPECT_EQ(Calls("Select"), 2);
  EXPECT_EQ(Calls("Next"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepFlag,
    ::testing::Values(KeepCase{"Append1003", rt::kAppend, "Append", 1003, false},
                      KeepCase{"Update1003", rt::kUpdate, "Update", 1003, false},
                      KeepCase{"Update1002ThenTheDisplayCommand", rt::kUpdate, "Update", 1002,
                               true}),
    CaseName());

// ---- menu opening -------------------------------------------------------------------------------

struct OpenCase {
  const char* name;
  int mode;
  int ctl;                       // where the cursor is; -1 parked
  const char16_t* price_digits;  // BD_Price's in/out digits set afterwards; null: as defined
  std::vector<std::string> enabled;
};
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.name; }

class MenuOpening : public AppForm, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(MenuOpening, EnablesTheEntriesTheModeAndTheItemAllow) {
  const OpenCase& c = GetParam();
  InMode(c.mode);
  if (c.ctl >= 0) {
    FocusOn(c.ctl);
    ASSERT_EQ(pp().CurCtl, c.ctl);
  }
  if (c.price_digits) driver.run([&] { QX_InOutModeM(s(), u"Price", c.price_digits); });
  driver.open_menu(*oprt);
  driver.open_menu(*data);
  std::vector<std::string> enabled;
  for (const fm::MenuItem* title : {oprt, data})
    for (const fm::MenuItem* entry : title->items())
      if (entry != execute_menu && entry->Enabled()) enabled.push_back(u8(entry->Name()));
  EXPECT_EQ(enabled, c.enabled);
  EXPECT_THAT(each, ElementsAreArray({EachItemCall{{-1, 0, -1}, "MN_OPRT"}}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuOpening,
    ::testing::Values(
        OpenCase{
            "AppendOnAPickListItem", rt::kAppend, Price(0), nullptr, {"MN_Slist", "MN_SelectCm"}},
        OpenCase{"AppendOnAnItemWithoutList", rt::kAppend, kCode, nullptr, {"MN_SelectCm"}},
        OpenCase{
            "Select", rt::kSelect, kCode, nullptr, {"MN_AppendC", "MN_Indicate", "MN_UpdateC"}},
        OpenCase{"UpdateOnAPickListItem",
                 rt::kUpdate,
                 Price(0),
                 nullptr,
                 {"MN_Slist", "MN_AppendC", "MN_SelectCm", "MN_Indicate", "MN_DeleteCm", "MN_First",
                  "MN_Prev", "MN_NextCm", "MN_Last"}},
        OpenCase{"UpdateOnAListItemThatTakesNoInput",
                 rt::kUpdate,
                 Price(0),
                 u"2220",
                 {"MN_AppendC", "MN_SelectCm", "MN_Indicate", "MN_DeleteCm", "MN_First", "MN_Prev",
                  "MN_NextCm", "MN_Last"}},
        OpenCase{"DisplayParked",
                 rt::kDisplay,
                 -1,
                 nullptr,
                 {"MN_AppendC", "MN_SelectCm", "MN_UpdateC", "MN_First", "MN_Prev", "MN_NextCm",
                  "MN_Last"}}),
    CaseName());

// An entry chosen from a menu opened before its item stopped taking input (as an application's
// hook may decide meanwhile) refuses with a beep, as its shortcut would: the item keeps its
// value and text, the clipboard its text, and no pick list opens.
enum class Entry { ClearItem, UndoItem, Cut, Paste, Slist };
struct StaleCase {
  const char* name;
  Entry entry;
};
void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

class StaleEntry : public AppForm, public ::testing::WithParamInterface<StaleCase> {};

TEST_P(StaleEntry, RefusesOnAnItemThatTakesNoInputAnyMore) {
  constexpr int kPrice0 = 5;  // BD_Price of line 0
  const Entry entry = GetParam().entry;
  InMode(rt::kUpdate);
  FocusOn(Price(0));
  fm::TextBox& box = form.row(u"BD_Price", 0);
  if (entry == Entry::UndoItem) TypeOver(u"250");
  if (entry == Entry::Cut) Caret(box, 0, static_cast<int>(box.Text().size()));
  fm::clipboard().SetText(u"7");
  fm::MenuItem* chosen = nullptr;
  switch (entry) {
    case Entry::ClearItem: chosen = form.clear_item; break;
    case Entry::UndoItem: chosen = form.undo_item; break;
    case Entry::Cut: chosen = cut; break;
    case Entry::Paste: chosen = paste; break;
    case Entry::Slist: chosen = slist; break;
  }
  driver.open_menu(entry == Entry::Slist ? *oprt : *form.edit_menu);
  ASSERT_TRUE(chosen->Enabled());
  driver.run([&] { QX_InOutModeM(s(), u"Price", u"2220"); });
  const ItemValue value = item(kPrice0).Value;
  const std::u16string text = box.Text();
  const int status = item(kPrice0).Status, beeps = driver.beeps();
  driver.choose_menu(*chosen);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_TRUE(qx::basic::same_value(item(kPrice0).Value, value));
  EXPECT_EQ(item(kPrice0).Status, status);
  EXPECT_EQ(box.Text(), text);
  EXPECT_EQ(fm::clipboard().GetText(), u"7");
  EXPECT_EQ(Calls("BD_Price.Slist"), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleEntry,
                         ::testing::Values(StaleCase{"ClearItem", Entry::ClearItem},
                                           StaleCase{"UndoItem", Entry::UndoItem},
                                           StaleCase{"Cut", Entry::Cut},
                                           StaleCase{"Paste", Entry::Paste},
                                           StaleCase{"Slist", Entry::Slist}),
                         CaseName());

// ---- the form's EACHITEM step -------------------------------------------------------------------

enum class Caller { EditMenu, OperationMenu, CancelButton, DerivationStep };
struct EachCase {
  const char* name;
  Caller caller;
  EachItemCall call;
};
void PrintTo(const EachCase& c, std::ostream* os) { *os << c.name; }

class EachItem : public AppForm, public ::testing::WithParamInterface<EachCase> {};

TEST_P(EachItem, TheHookLearnsItsCallerByFlagsAndChangedItem) {
  def.items[u"BD_Qty"].changed.push_back({DeriveStep::Kind::EachItem, u""});
  InMode(rt::kUpdate);
  FocusOn(Qty(0));
  switch (GetParam().caller) {
    case Caller::EditMenu: driver.open_menu(*form.edit_menu); break;
    case Caller::OperationMenu: driver.open_menu(*oprt); break;
    case Caller::CancelButton: driver.click(*form.cancel); break;
    case Caller::DerivationStep:
      TypeOver(u"5");
      driver.key(fm::VK_RETURN);
      break;
  }
  EXPECT_THAT(each, ElementsAreArray({GetParam().call}));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EachItem,
    ::testing::Values(EachCase{"EditMenu", Caller::EditMenu, {{0, -1, -1}, "MN_EDITMN"}},
                      EachCase{"OperationMenu", Caller::OperationMenu, {{-1, 0, -1}, "MN_OPRT"}},
                      EachCase{"CancelButton", Caller::CancelButton, {{-1, -1, 0}, "CM_CANCEL"}},
                      EachCase{"DerivationStep", Caller::DerivationStep, {{-1, -1, -1}, "BD_QTY"}}),
    CaseName());

TEST_F(AppForm, TheEachItemHookHasTheLastWordOnTheEntries) {
  each_hook = [this](FormCall& c) {
    if (c.pp.OperationMode != rt::kAppend) EnableEntry(c.screen, u"MN_DeleteDe", false);
    if (c.flags[1] == 0) EnableEntry(c.screen, u"MN_SelectCm", false);
  };
  InMode(rt::kUpdate);
  FocusOn(Qty(0));
  driver.open_menu(*form.edit_menu);
  EXPECT_TRUE(insert_de->Enabled());
  EXPECT_FALSE(delete_de->Enabled());
  driver.open_menu(*oprt);
  EXPECT_FALSE(commands[1]->Enabled());
}

// ---- the buttons and their entries --------------------------------------------------------------

TEST_F(AppForm, BeforeTheFirstTickMenusAndButtonsDoNothing) {
  Wire();
  Load();
  app.calls.clear();
  for (int key : {fm::VK_F7, fm::VK_F11, fm::VK_F12}) driver.key(key);
  driver.key('R', kCtrl);
  driver.click(*form.cancel);
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_FALSE(pp().CmdPressed);
  EXPECT_EQ(driver.beeps(), 0);
}

// The quantity 5 typed on line 0, with or without Enter: the press takes no value on leaving,
// so an unchecked item is checked by the execute itself before the record is written.
struct ExecuteCase {
  const char* name;
  bool enter;
};
void PrintTo(const ExecuteCase& c, std::ostream* os) { *os << c.name; }

class ExecuteEntry : public AppForm, public ::testing::WithParamInterface<ExecuteCase> {};

TEST_P(ExecuteEntry, PressesTheButtonWhichAsksNothingAndWritesTheCheckedValue) {
  InMode(rt::kAppend);
  Arrive(Qty(0));
  TypeOver(u"5");
  if (GetParam().enter) driver.key(fm::VK_RETURN);
  driver.key(fm::VK_F12);
  EXPECT_EQ(Calls("Append"), 1);
  ASSERT_FALSE(app.records.empty());
  ASSERT_EQ(app.records.back().lines.size(), 1u);
  EXPECT_EQ(app.records.back().lines[0].qty, 5);
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_FALSE(pp().CmdPressed);
  EXPECT_FALSE(pp().ExecBusy);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExecuteEntry,
                         ::testing::Values(ExecuteCase{"AfterEnter", true},
                                           ExecuteCase{"OverATypedUncheckedItem", false}),
                         CaseName());

TEST_F(AppForm, ADisabledButtonsEntryOnlyBeeps) {
  InMode(rt::kAppend);
  driver.run([&] { form.cancel->Enabled(false); });
  const int beeps = driver.beeps();
  driver.key(fm::VK_F11);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_TRUE(driver.boxes().empty());
  EXPECT_FALSE(pp().CmdPressed);
}

TEST_F(AppForm, CancelInDisplayModeOnlyBeepsAndReturnsTheCursor) {
  InMode(rt::kDisplay);
  const int beeps = driver.beeps();
  driver.click(*form.cancel);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_TRUE(driver.boxes().empty()) << "no question";
  EXPECT_TRUE(each.empty());
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(FocusIndex(), -1) << "parked, as display mode keeps the cursor";
}

TEST_F(AppForm, CancelFromItsEntryAsksAndAnAbandonedOneLeavesTheEntryToItsNextLeave) {
  InMode(rt::kAppend);
  FocusOn(kCode);
  TypeOver(u"0");
  driver.answer_box(fm::vbCancel);
  driver.key(fm::VK_F11);
  EXPECT_EQ(Calls("HD_Code.Check"), 0) << "the press does not take the typed value";
  EXPECT_EQ(form.code->Text(), u"     0");
  EXPECT_EQ(FocusIndex(), kCode);
  driver.click(*form.name);
  EXPECT_EQ(Calls("HD_Code.Check"), 1) << "the button is not held any more";
  EXPECT_EQ(FocusIndex(), kCode) << "the refused value keeps the cursor";
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F11);
  EXPECT_EQ(driver.boxes().size(), 2u);
  EXPECT_EQ(item(0).Status, 8) << "the start screen is back";
  EXPECT_EQ(u8(form.code->Text()), "     8");  // the next code after record 7
  EXPECT_EQ(pp().CleanMode, pp().OperationMode);
  EXPECT_FALSE(pp().CmdPressed);
  EXPECT_GE(FocusIndex(), 0);
}

TEST_F(AppForm, TheHelpEntryAsksTheHelpCommand) {
  int helps = 0;
  app.hooks.on_command(u"WinHelp", [&](FormCall&) {
    ++helps;
    return ItemValue();
  });
  InMode(rt::kAppend);
  driver.key(fm::VK_F1, kCtrl);
  EXPECT_EQ(helps, 1);
}

// ---- the button strip ---------------------------------------------------------------------------

// The test form with an application's command buttons beside CM_Execute and CM_Cancel: the
// menu entries of the same names now press them.
class AppButtons : public AppForm {
 protected:
  AppButtons() {
    for (const char16_t* name : {u"CM_AppendC", u"CM_SelectCm", u"CM_Indicate", u"CM_UpdateC",
                                 u"CM_DeleteCm", u"CM_First", u"CM_Prev", u"CM_NextCm", u"CM_Last",
                                 u"CM_ClearDe", u"CM_DeleteDe", u"CM_InsertDe", u"CM_UndoDe"})
      form.form.add<fm::CommandButton>(name);
  }
  fm::CommandButton& Button(std::string_view name) {
    return form.form.get<fm::CommandButton>(u16(name));
  }
  // The line commands' hooks, noted and answering "go on".
  void LineHooks() {
    for (const char* name : {"InsertDe", "DeleteDe", "ClearDe"})
      app.hooks.on_command(u16(name), [this, name](FormCall&) {
        app.calls.push_back(name);
        return ItemValue(Variant(true));
      });
  }
};

class ButtonGate : public AppButtons,
                   public ::testing::WithParamInterface<std::tuple<GateCase, int>> {};

// Pressed through its entry's shortcut, which holds the button while the command runs.
TEST_P(ButtonGate, RunsInItsModesAndElseOnlyBeepsBeforeAnyHook) {
  const auto& [c, mode] = GetParam();
  Quiet();
  InMode(mode);
  if (mode != rt::kDisplay) FocusOn(kName);
  const int beeps = driver.beeps();
  driver.key(c.key, c.shift);
  const bool runs = c.modes.count(mode) > 0;
  EXPECT_EQ(Calls(c.hook), runs ? 1 : 0);
  EXPECT_EQ(driver.beeps() - beeps, runs ? 0 : 1);
  EXPECT_FALSE(pp().CmdPressed) << "the button is released after its command";
  if (runs) {
    EXPECT_NE(FocusIndex(), -2) << "the cursor left the button";
  } else
    EXPECT_EQ(FocusIndex(), mode == rt::kDisplay ? -1 : kName) << "the cursor is back";
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonGate,
                         ::testing::Combine(::testing::ValuesIn(kGates),
                                            ::testing::Values(rt::kAppend, rt::kSelect,
                                                              rt::kDisplay, rt::kUpdate)),
                         kGateCaseName);

// Every entry whose command has a button presses it: a disabled button turns the entry into a
// beep, even where the entry's own command would run.
TEST_F(AppButtons, EveryEntryWithAButtonPressesIt) {
  Quiet();
  Begin(3);
  FocusOn(Qty(1));
  driver.run([&] {
    for (fm::Control* c : form.form.controls())
      if (c->kind() == fm::Kind::CommandButton) c->Enabled(false);
  });
  const std::pair<int, int> keys[] = {
      {fm::VK_F7, 0}, {fm::VK_F5, 0}, {fm::VK_F8, 0},  {'D', kCtrl},   {fm::VK_F1, 0},
      {fm::VK_F2, 0}, {fm::VK_F3, 0}, {fm::VK_F4, 0},  {'B', kCtrl},   {'M', kCtrl},
      {'N', kCtrl},   {'R', kCtrl},   {fm::VK_F11, 0}, {fm::VK_F12, 0}};
  app.calls.clear();
  for (const auto& [key, shift] : keys) {
    SCOPED_TRACE("key " + std::to_string(key));
    const int beeps = driver.beeps();
    driver.key(key, shift);
    EXPECT_EQ(driver.beeps(), beeps + 1);
  }
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(Quantities(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
}

// The line buttons: refused by the mode or off the lines with a beep, left alone past the
// lines in use or on an empty line to clear, and in every case the cursor back on its item.
struct LineButtonCase {
  const char* name;
  const char* button;
  int mode;          // update or display
  int lines, blank;  // the record's lines and its pending blank line
  int ctl;           // the cursor's control
  bool beeps;
  bool runs;               // the command hook is asked and the command runs
  std::vector<int> after;  // the quantities afterwards
  int focus;               // the cursor's control afterwards; -1 parked
};
void PrintTo(const LineButtonCase& c, std::ostream* os) { *os << c.name; }

class LineButtons : public AppButtons, public ::testing::WithParamInterface<LineButtonCase> {};

TEST_P(LineButtons, WorkOnlyOnALineInUse) {
  const LineButtonCase& c = GetParam();
  Quiet();
  LineHooks();
  Begin(c.lines, c.blank);
  if (c.mode == rt::kDisplay)
    driver.click(Button("CM_Indicate"));
  else
    FocusOn(c.ctl);
  ASSERT_EQ(pp().OperationMode, c.mode);
  app.calls.clear();
  const int beeps = driver.beeps();
  driver.click(Button(c.button));
  EXPECT_EQ(driver.beeps() - beeps, c.beeps ? 1 : 0);
  EXPECT_EQ(Calls(std::string(c.button).substr(3)), c.runs ? 1 : 0)
      << "the command hook is asked last";
  EXPECT_EQ(Quantities(), c.after);
  EXPECT_EQ(FocusIndex(), c.focus);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineButtons,
    ::testing::Values(
        LineButtonCase{
            "ClearALine", "CM_ClearDe", rt::kUpdate, 3, -1, Qty(1), false, true, {1, 0, 3}, Qty(1)},
        LineButtonCase{"ClearAnEmptyLine",
                       "CM_ClearDe",
                       rt::kUpdate,
                       3,
                       1,
                       Qty(1),
                       false,
                       false,
                       {1, 0, 3},
                       Qty(1)},
        LineButtonCase{
            "DeleteALine", "CM_DeleteDe", rt::kUpdate, 3, -1, Qty(1), false, true, {1, 3}, Qty(1)},
        LineButtonCase{"DeleteBeyondTheLinesInUse",
                       "CM_DeleteDe",
                       rt::kUpdate,
                       2,
                       -1,
                       Qty(2),
                       false,
                       false,
                       {1, 2},
                       Qty(2)},
        LineButtonCase{"InsertALine",
                       "CM_InsertDe",
                       rt::kUpdate,
                       3,
                       -1,
                       Qty(1),
                       false,
                       true,
                       {1, 0, 2, 3},
                       Qty(1)},
        LineButtonCase{"InsertBeyondTheLinesInUse",
                       "CM_InsertDe",
                       rt::kUpdate,
                       2,
                       -1,
                       Qty(2),
                       false,
                       false,
                       {1, 2},
                       Qty(2)},
        LineButtonCase{"ClearOnAHeadItem",
                       "CM_ClearDe",
                       rt::kUpdate,
                       2,
                       -1,
                       kName,
                       true,
                       false,
                       {1, 2},
                       kName},
        LineButtonCase{"DeleteOnTheTail",
                       "CM_DeleteDe",
                       rt::kUpdate,
                       2,
                       -1,
                       kTotal,
                       true,
                       false,
                       {1, 2},
                       kTotal},
        LineButtonCase{"InsertInDisplayMode",
                       "CM_InsertDe",
                       rt::kDisplay,
                       2,
                       -1,
                       -1,
                       true,
                       false,
                       {1, 2},
                       -1}),
    CaseName());

TEST_F(AppButtons, UndoPutsTheDeletedLineBack) {
  Quiet();
  Begin(3);
  FocusOn(Qty(1));
  driver.click(Button("CM_DeleteDe"));
  ASSERT_EQ(Quantities(), (std::vector<int>{1, 3}));
  driver.click(Button("CM_UndoDe"));
  EXPECT_EQ(Quantities(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(FocusIndex(), Qty(1));
}

// The start-screen restore asks the screen's Cancel command after its mode guard; a refusal
// keeps the screen, and the press still keeps the typed item from being checked on the way.
struct CancelHookCase {
  const char* name;
  int mode;
  bool answer;
  bool asked;     // the hook is asked
  bool restores;  // the start screen comes back
};
void PrintTo(const CancelHookCase& c, std::ostream* os) { *os << c.name; }

class CancelHook : public AppButtons, public ::testing::WithParamInterface<CancelHookCase> {};

TEST_P(CancelHook, DecidesWhetherTheStartScreenComesBack) {
  const CancelHookCase& c = GetParam();
  Quiet();
  int asks = 0;
  app.hooks.on_command(u"Cancel", [&](FormCall&) {
    ++asks;
    return ItemValue(Variant(c.answer));
  });
  InMode(c.mode);
  if (c.mode != rt::kDisplay) {
    FocusOn(kCode);
    TypeOver(u"0");
  }
  const int beeps = driver.beeps();
  driver.key(fm::VK_F11);
  EXPECT_EQ(asks, c.asked ? 1 : 0);
  EXPECT_EQ(driver.beeps() - beeps, c.mode == rt::kDisplay ? 1 : 0);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "CANCEL"), c.restores ? 1 : 0);
  EXPECT_EQ(std::count(each.begin(), each.end(), EachItemCall{{-1, -1, 0}, "CM_CANCEL"}),
            c.restores ? 1 : 0);
  EXPECT_EQ(Calls("HD_Code.Check"), 0) << "the press takes no value";
  if (c.mode == rt::kDisplay) return;
  EXPECT_EQ(u8(form.code->Text()), c.restores ? "     8" : "     0");
  EXPECT_EQ(pp().CleanMode == pp().OperationMode, c.restores);
  EXPECT_GE(FocusIndex(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CancelHook,
    ::testing::Values(CancelHookCase{"FalseKeepsTheScreen", rt::kAppend, false, true, false},
                      CancelHookCase{"TrueRestores", rt::kAppend, true, true, true},
                      CancelHookCase{"DisplayModeAsksNothing", rt::kDisplay, true, false, false}),
    CaseName());

// ---- the unload question ------------------------------------------------------------------------

struct UnloadCase {
  const char* name;
  int mode;
  bool refuses;  // with the QUERYUNLOAD box
};
void PrintTo(const UnloadCase& c, std::ostream* os) { *os << c.name; }

class QueryUnload : public AppForm, public ::testing::WithParamInterface<UnloadCase> {};

TEST_P(QueryUnload, TheDesktopsEndIsRefusedAndEveryModeIsKept) {
  const UnloadCase& c = GetParam();
  app.hooks.query_unload = StandardQueryUnload;
  InMode(rt::kUpdate);
  driver.run([&] { form.form.Caption(u"受注業務"); });
  if (c.refuses) {
    driver.answer_box(fm::vbOK);
    EXPECT_FALSE(driver.end_session(c.mode));
    ASSERT_EQ(driver.boxes().size(), 1u);
    EXPECT_EQ(u8(driver.boxes()[0].box.prompt),
              "受注業務が起動されています。\r\nこれを終了してから Windows を終了してください。");
  } else {
    driver.close(form.form, c.mode);
    EXPECT_TRUE(driver.boxes().empty());
  }
  EXPECT_EQ(form.form.loaded(), c.refuses);
  EXPECT_EQ(pp().UnloadMode, c.mode);
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryUnload,
                         ::testing::Values(UnloadCase{"ControlMenu", fm::vbFormControlMenu, false},
                                           UnloadCase{"Code", fm::vbFormCode, false},
                                           UnloadCase{"LogOut", fm::vbAppWindows, true},
                                           UnloadCase{"TaskManager", fm::vbAppTaskManager, true}),
                         CaseName());

// ---- the line restore ---------------------------------------------------------------------------

enum Cmd { Delete, Clear };
struct UndoCase {
  const char* name;
  int lines, blank;  // lines in use (quantities 1, 2, ...) and the pending blank line
  int row;           // the cursor's row for the command
  Cmd cmd;
  int refill;              // a line the user fills afterwards with 9; -1 none
  bool enabled;            // the edit menu offers the restore
  std::vector<int> after;  // quantities once the restore was chosen
  bool full;               // the restore shows INSERTDE instead
};
void PrintTo(const UndoCase& c, std::ostream* os) { *os << c.name; }

class LineRestore : public AppForm, public ::testing::WithParamInterface<UndoCase> {};

TEST_P(LineRestore, PutsTheSavedLineBackWhereThereIsRoom) {
  const UndoCase& c = GetParam();
  Quiet();
  Begin(c.lines, c.blank);
  FocusOn(Qty(c.row));
  driver.menu(c.cmd == Delete ? *delete_de : *clear_de);
  if (c.refill >= 0) Fill(c.refill);
  driver.open_menu(*form.edit_menu);
  EXPECT_EQ(undo_de->Enabled(), c.enabled);
  asked.clear();
  driver.choose_menu(*undo_de);
  EXPECT_EQ(Quantities(), c.after);
  EXPECT_EQ(std::count(asked.begin(), asked.end(), "INSERTDE"), c.full ? 1 : 0);
  EXPECT_EQ(pp().UndoKind, c.full ? 2 : c.enabled ? 0 : c.cmd == Delete ? 2 : 1);
  for (int line = 0; line < pp().UsedLines1; ++line) {
    const ItemValue qty = Get_(s(), u"BD_Qty", line), price = Get_(s(), u"BD_Price", line);
    if (qty.is_null() || price.is_null()) continue;
    EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Amount", line)),
              qx::basic::CLng(qty) * qx::basic::CLng(price))
        << "line " << line << " derived again";
  }
  EXPECT_GE(FocusIndex(), 0) << "the cursor is on an item";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineRestore,
    ::testing::Values(
        UndoCase{"DeletedLine", 3, -1, 1, Delete, -1, true, {1, 2, 3}, false},
        UndoCase{"ClearedLine", 3, -1, 1, Clear, -1, true, {1, 2, 3}, false},
        UndoCase{"ClearedLastLine", 3, -1, 2, Clear, -1, true, {1, 2, 3}, false},
        UndoCase{
            "DeletedAboveABlankLineWhichMakesRoom", 4, 2, 0, Delete, -1, true, {1, 2, 4}, false},
        UndoCase{"ClearedLineFilledAgain", 3, -1, 1, Clear, 1, false, {1, 9, 3}, false},
        UndoCase{"DeletedLineIntoAFullBody", 6, -1, 1, Delete, 5, true, {1, 3, 4, 5, 6, 9}, true}),
    CaseName());

TEST_F(AppForm, RestoreWithoutASavedLineOrInDisplayModeOnlyBeeps) {
  InMode(rt::kUpdate);
  FocusOn(Qty(0));
  int beeps = driver.beeps();
  driver.key('R', kCtrl);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(Quantities(), (std::vector<int>{1, 2}));
  driver.key(fm::VK_F8);  // display mode
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  beeps = driver.beeps();
  driver.key('R', kCtrl);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(Quantities(), (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace qx::screen::test
