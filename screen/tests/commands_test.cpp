// The commands: which question each asks, what the hooks' answers lead to, execute and its
// guards, the deferred steps, record navigation and the end command.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/modes.h"
#include "screen/execute.h"
#include "screen/focus.h"
#include "screen/modes.h"
#include "screen/navigation.h"
#include "screen/appform.h"
#include "screen/handlers.h"
#include "screen/tests/app_menus.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Keys = std::vector<std::string>;

constexpr int kNameCtl = 1, kQtyCtl = 3;

// Three records: 山田 with two lines, 佐藤 with three, 鈴木 with one, on a form with the
// applications' menus and an end entry. The questions are noted by their keys and answered
// "go on", except the keys a test refuses (the user's Cancel).
class CommandSteps : public ScreenTest, public AppMenus {
 protected:
  CommandSteps() : AppMenus(form) {
    api.inner = &model;  // a sent BM_CLICK reaches the button
    fm::MenuItem& file = form.form.add_menu(u"MN_FileMn", u"ファイル(&F&ﾌ)");
    end_menu = &form.form.add_menu(u"MN_EndCm", u"終了(&X&ｼ)", &file);
    app.records = {{1, u"山田", false, {{1, 10}, {2, 20}}},
                   {2, u"佐藤", false, {{3, 30}, {4, 40}, {5, 50}}},
                   {3, u"鈴木", false, {{6, 60}}}};
    rt::MessageModule m;
    m.Message = [this](ScreenBlock&, std::u16string_view key) {
      const std::string k = u8(qx::text::UCase(key));
      asked.push_back(k);
      return refuse.count(k) > 0 || refuse.count("*") > 0;
    };
    rt::QX_SetMessageModule(m);
    app.hooks.on(u"HD_Name", ItemEvent::Term, [this](ItemCall&) {
      app.calls.push_back("HD_Name.Term");
      return ItemValue(Variant(u"済"));
    });
  }

  // The screen in `mode`, reached by the mode commands' keys: update and display show 山田,
  // append and select are cleared.
  void StartIn(int mode) {
    if (!screen) {
      screen = std::make_unique<Screen>(def, app.hooks, form.binding());
      WireForm(*screen);
      WireAppForm(*screen);
    }
    Start();             // append, cleared
    Command(kSelectCm);  // SELECT answers 4: update on 山田
    if (mode == rt::kDisplay) Command(kIndicate);
    if (mode == rt::kAppend) Command(kAppendC);
    if (mode == rt::kSelect) {
      app.Script("Select", {Variant(std::int16_t{1})});
      Command(kSelectCm);
    }
    ASSERT_EQ(pp().OperationMode, mode);
    asked.clear();
    app.calls.clear();
  }
  // The shortcut of a mode command's menu entry.
  void Command(Command c) {
    static const std::pair<int, int> kKeys[] = {
        {fm::VK_F7, 0}, {fm::VK_F5, 0}, {fm::VK_F8, 0}, {fm::VK_F9, 0}, {'D', fm::CtrlMask},
        {fm::VK_F1, 0}, {fm::VK_F2, 0}, {fm::VK_F3, 0}, {fm::VK_F4, 0}};
    driver.key(kKeys[c].first, kKeys[c].second);
  }
  // The user types a name and a first line's quantity (a record needs a line).
  void Type(std::u16string_view name) {
    EndEntry(kNameCtl, name);
    EndEntry(kQtyCtl, u"2");
    ASSERT_EQ(pp().CleanMode, 0);
    asked.clear();
    app.calls.clear();
  }
  // Enter on the quantity of the first free line ends the slip: execute, with its question.
  void EnterAtTheEnd() {
    Arrive(kQtyCtl + 3 * (pp().UsedLines1 - pp().TopLine1));
    driver.key(fm::VK_RETURN);
  }
  std::string Name() { return u8(qx::text::RTrim(item(1).Text)); }
  bool Called(const std::string& call) const {
    return std::find(app.calls.begin(), app.calls.end(), call) != app.calls.end();
  }

  Keys asked;
  std::set<std::string> refuse;
  fm::MenuItem* end_menu = nullptr;
  qx::winapi::ModelApi model;
};

// ---- the questions ------------------------------------------------------------------------------

// IndicateCall runs the display command itself: in select mode its menu entry is enabled but
// only beeps, so no clerk step reaches it from there.
enum class Cmd {
  AppendC,
  SelectCm,
  Indicate,
  IndicateCall,
  UpdateC,
  Cancel,
  Execute,
  DeleteCm,
  EndCm
};

struct QuestionCase {
  const char* name;
  Cmd cmd;
  int mode;
  bool changed;
  const char* key;  // "": no question
  bool beeps;       // the command refuses with a beep
  int mode_after;
};
void PrintTo(const QuestionCase& c, std::ostream* os) { *os << c.name; }

class CmdQuestions : public CommandSteps, public ::testing::WithParamInterface<QuestionCase> {
 protected:
  // The clerk's way to each command; execute with its question comes by Enter at the end.
  void Run(Cmd cmd) {
    const int mode = pp().OperationMode;
    switch (cmd) {
      case Cmd::AppendC: Command(kAppendC); break;
      case Cmd::SelectCm: Command(kSelectCm); break;
      case Cmd::Indicate: Command(kIndicate); break;
      case Cmd::UpdateC: Command(kUpdateC); break;
      case Cmd::IndicateCall: driver.run([&] { QX_Indicate(s(), mode, 0); }); break;
      case Cmd::Cancel: driver.click(*form.cancel); break;
      case Cmd::Execute:
        if (mode == rt::kAppend || mode == rt::kUpdate)
          EnterAtTheEnd();
        else
          driver.menu(*execute_menu);
        break;
      case Cmd::DeleteCm: Command(kDeleteCm); break;
      case Cmd::EndCm: driver.menu(*end_menu); break;
    }
  }
};

// Every question answered Cancel leaves mode, contents and records as they were. A command that
// asks nothing goes on, or beeps.
TEST_P(CmdQuestions, OnlyThenAndCancelChangesNothing) {
  const QuestionCase& c = GetParam();
  StartIn(c.mode);
  if (c.changed) Type(u"田中");
  const std::string name = Name();
  const int clean = pp().CleanMode;
  const int beeps = driver.beeps();
  refuse = {"*"};

  Run(c.cmd);

  if (*c.key) {
    EXPECT_THAT(asked, ElementsAre(c.key));
    EXPECT_EQ(pp().OperationMode, c.mode);
    EXPECT_EQ(Name(), name);
    EXPECT_EQ(pp().CleanMode, clean);
    EXPECT_EQ(app.records.size(), 3u);
    EXPECT_THAT(app.calls, ::testing::IsEmpty());
    EXPECT_FALSE(driver.ended());
  } else {
    EXPECT_THAT(asked, ::testing::IsEmpty());
    EXPECT_EQ(pp().OperationMode, c.mode_after);
  }
  EXPECT_EQ(driver.beeps() - beeps, c.beeps ? 1 : 0);
  EXPECT_EQ(pp().PendingMode, 0);
}
INSTANTIATE_TEST_SUITE_P(
    CommandSteps, CmdQuestions,
    ::testing::Values(
        QuestionCase{"AppendCFromUpdateChanged", Cmd::AppendC, rt::kUpdate, true, "APPENDC", false,
                     rt::kUpdate},
        QuestionCase{"AppendCFromUpdateUnchanged", Cmd::AppendC, rt::kUpdate, false, "", false,
                     rt::kAppend},
        QuestionCase{"AppendCFromDisplayChanged", Cmd::AppendC, rt::kDisplay, true, "", false,
                     rt::kAppend},
        QuestionCase{"AppendCFromSelectChanged", Cmd::AppendC, rt::kSelect, true, "", false,
                     rt::kAppend},
        QuestionCase{"SelectCmChanged", Cmd::SelectCm, rt::kUpdate, true, "SELECTCM", false,
                     rt::kUpdate},
        QuestionCase{"SelectCmUnchanged", Cmd::SelectCm, rt::kDisplay, false, "", false,
                     rt::kUpdate},
        QuestionCase{"IndicateChanged", Cmd::Indicate, rt::kUpdate, true, "INDICATE", false,
                     rt::kUpdate},
        QuestionCase{"IndicateFromSelect", Cmd::IndicateCall, rt::kSelect, true, "", false,
                     rt::kDisplay},
        QuestionCase{"UpdateCChanged", Cmd::UpdateC, rt::kDisplay, true, "UPDATEC", false,
                     rt::kDisplay},
        QuestionCase{"UpdateCUnchanged", Cmd::UpdateC, rt::kDisplay, false, "", false, rt::kUpdate},
        QuestionCase{"CancelChanged", Cmd::Cancel, rt::kUpdate, true, "CANCEL", false, rt::kUpdate},
        QuestionCase{"CancelUnchangedBeeps", Cmd::Cancel, rt::kAppend, false, "", true,
                     rt::kAppend},
        QuestionCase{"ExecuteAppend", Cmd::Execute, rt::kAppend, true, "APPEND", false,
                     rt::kAppend},
        QuestionCase{"ExecuteUpdateChanged", Cmd::Execute, rt::kUpdate, true, "UPDATE", false,
                     rt::kUpdate},
        QuestionCase{"ExecuteUpdateUnchanged", Cmd::Execute, rt::kUpdate, false, "UPDATE2", false,
                     rt::kUpdate},
        QuestionCase{"ExecuteDisplay", Cmd::Execute, rt::kDisplay, false, "NEXTC", false,
                     rt::kDisplay},
        QuestionCase{"ExecuteSelect", Cmd::Execute, rt::kSelect, false, "SELECTE", false,
                     rt::kSelect},
        QuestionCase{"DeleteCm", Cmd::DeleteCm, rt::kUpdate, false, "DELETECM", false, rt::kUpdate},
        QuestionCase{"DeleteCmInAppendBeeps", Cmd::DeleteCm, rt::kAppend, false, "", true,
                     rt::kAppend},
        QuestionCase{"EndCmUnchanged", Cmd::EndCm, rt::kUpdate, false, "ENDCM", false, rt::kUpdate},
        QuestionCase{"EndCmChanged", Cmd::EndCm, rt::kUpdate, true, "ENDCK", false, rt::kUpdate}),
    CaseName());

// ---- APPEND and UPDATE answers ------------------------------------------------------------------

struct WriteCase {
  const char* name;
  int mode;
  std::optional<int> answer;  // nothing: the screen has no hook for the write
  bool code2_display;
  int mode_after, keep;
  const char* shown;  // the name: 田中 typed or read back, 済 kept from the TERM hook, "" cleared
  Keys asked;
  bool term;
};
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class CmdWrites : public CommandSteps, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(CmdWrites, TheAnswerChoosesTheNextStep) {
  const WriteCase& c = GetParam();
  def.policy.code2_display = c.code2_display;
  const char* hook = c.mode == rt::kAppend ? "Append" : "Update";
  const FormEvent event = c.mode == rt::kAppend ? FormEvent::Append : FormEvent::Update;
  if (c.answer)
    app.Script(hook, {Variant(std::int16_t(*c.answer))});
  else
    app.hooks.form.erase(event);
  StartIn(c.mode);
  Type(u"田中");
  app.Script("Select", {Variant(std::int16_t{1})});
  EnterAtTheEnd();

  EXPECT_EQ(pp().OperationMode, c.mode_after);
  EXPECT_EQ(pp().KeepCode, c.keep);
  EXPECT_EQ(Name(), c.shown);
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(Called("HD_Name.Term"), c.term);
  EXPECT_FALSE(pp().ExecBusy);
  EXPECT_EQ(pp().PendingMode, 0);
}
constexpr int A = rt::kAppend, S = rt::kSelect, D = rt::kDisplay, U = rt::kUpdate;
INSTANTIATE_TEST_SUITE_P(
    CommandSteps, CmdWrites,
    ::testing::Values(
        WriteCase{"Append0Stays", A, 0, false, A, 0, "田中", {"APPEND"}, false},
        WriteCase{"Append1Selects", A, 1, false, S, 0, "", {"APPEND", "SELECTCM"}, true},
        WriteCase{"Append2Updates", A, 2, false, U, 0, "田中", {"APPEND", "UPDATEC"}, true},
        WriteCase{"Append1002UpdatesKeeping", A, 1002, false, U, 1000, "済", {"APPEND"}, true},
        WriteCase{"Append3Displays", A, 3, false, D, 0, "田中", {"APPEND"}, true},
        WriteCase{"Append1003DisplaysKeeping", A, 1003, false, D, 1000, "済", {"APPEND"}, true},
        WriteCase{"Append4Updates", A, 4, false, U, 0, "田中", {"APPEND", "UPDATEC"}, true},
        WriteCase{"Append1000StaysKeeping", A, 1000, false, A, 1000, "田中", {"APPEND"}, false},
        WriteCase{"Append1005ClearsKeeping", A, 1005, false, A, 1000, "", {"APPEND"}, true},
        WriteCase{"Append999IsNoKeepAnswer", A, 999, false, A, 0, "", {"APPEND"}, true},
        WriteCase{"Append1006IsNoKeepAnswer", A, 1006, false, A, 0, "", {"APPEND"}, true},
        WriteCase{"Append9Clears", A, 9, false, A, 0, "", {"APPEND"}, true},
        WriteCase{"Append2DisplaysByPolicy", A, 2, true, D, 0, "田中", {"APPEND"}, true},
        WriteCase{"Append4UpdatesByPolicy", A, 4, true, U, 0, "田中", {"APPEND", "UPDATEC"}, true},
        WriteCase{"AppendWithoutHookClears", A, std::nullopt, false, A, 0, "", {"APPEND"}, true},
        WriteCase{"Update0Stays", U, 0, false, U, 0, "田中", {"UPDATE"}, false},
        WriteCase{"Update1Selects", U, 1, false, S, 0, "", {"UPDATE"}, true},
        WriteCase{"Update2MovesOn", U, 2, false, U, 0, "佐藤", {"UPDATE", "NEXTC"}, true},
        WriteCase{"Update1002Stays", U, 1002, false, U, 1000, "済", {"UPDATE"}, true},
        WriteCase{"Update3Displays", U, 3, false, D, 0, "田中", {"UPDATE"}, true},
        WriteCase{"Update1003DisplaysKeeping", U, 1003, false, D, 1000, "済", {"UPDATE"}, true},
        WriteCase{"Update4MovesOn", U, 4, false, U, 0, "佐藤", {"UPDATE", "NEXTC"}, true},
        WriteCase{"Update1000StaysKeeping", U, 1000, false, U, 1000, "田中", {"UPDATE"}, false},
        WriteCase{"Update1005AppendsKeeping", U, 1005, false, A, 1000, "", {"UPDATE"}, true},
        WriteCase{"Update999IsNoKeepAnswer", U, 999, false, A, 0, "", {"UPDATE"}, true},
        WriteCase{"Update1006IsNoKeepAnswer", U, 1006, false, A, 0, "", {"UPDATE"}, true},
        WriteCase{"Update9Appends", U, 9, false, A, 0, "", {"UPDATE"}, true},
        WriteCase{"Update2DisplaysByPolicy", U, 2, true, D, 0, "田中", {"UPDATE"}, true},
        WriteCase{"Update4MovesOnByPolicy", U, 4, true, U, 0, "佐藤", {"UPDATE", "NEXTC"}, true},
        WriteCase{
            "UpdateWithoutHookStays", U, std::nullopt, false, U, 0, "田中", {"UPDATE"}, false}),
    CaseName());

// Select-mode execute enters update mode, or display mode under the "2 means display" policy.
class CmdSelectExecute : public CommandSteps, public ::testing::WithParamInterface<bool> {};

TEST_P(CmdSelectExecute, FollowsThePolicy) {
  const bool display2 = GetParam();
  def.policy.code2_display = display2;
  StartIn(rt::kSelect);
  driver.menu(*execute_menu);
  EXPECT_THAT(asked, ElementsAre("SELECTE"));
  EXPECT_EQ(pp().OperationMode, display2 ? rt::kDisplay : rt::kUpdate);
  EXPECT_EQ(Name(), "山田");
}
INSTANTIATE_TEST_SUITE_P(CommandSteps, CmdSelectExecute, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "TwoMeansDisplay" : "TwoMeansUpdate");
});

TEST_F(CommandSteps, AReselectThatStaysAnswersMinusOne) {
  app.Script("Append", {Variant(std::int16_t{1003})});
  StartIn(rt::kAppend);
  Type(u"田中");
  EnterAtTheEnd();
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  app.calls.clear();
  app.Script("Select", {Variant(std::int16_t{0})});
  driver.menu(*execute_menu);
  EXPECT_THAT(app.calls, ElementsAre("Select")) << "a reselect, not a move on";
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(Name(), "済");
}

// ---- DELETE answers -----------------------------------------------------------------------------

struct DeleteCase {
  const char* name;
  int answer;
  bool code2_display;
  int mode_after;
  const char* shown;
};
void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

class CmdDeletes : public CommandSteps, public ::testing::WithParamInterface<DeleteCase> {};

// 山田 is deleted; 佐藤 is the current record, 鈴木 the next one.
TEST_P(CmdDeletes, ThePlainAnswerChoosesTheNextStep) {
  const DeleteCase& c = GetParam();
  def.policy.code2_display = c.code2_display;
  app.Script("Delete", {Variant(std::int16_t(c.answer))});
  StartIn(rt::kUpdate);
  app.Script("Select", {Variant(std::int16_t{1})});
  Command(kDeleteCm);
  EXPECT_EQ(pp().OperationMode, c.mode_after);
  EXPECT_EQ(Name(), c.shown);
  EXPECT_EQ(asked.front(), "DELETECM");
  EXPECT_FALSE(Called("HD_Name.Term"));
}
INSTANTIATE_TEST_SUITE_P(CommandSteps, CmdDeletes,
                         ::testing::Values(DeleteCase{"Stays0", 0, false, U, "山田"},
                                           DeleteCase{"Selects1", 1, false, S, ""},
                                           DeleteCase{"Next2", 2, false, U, "鈴木"},
                                           DeleteCase{"DisplaysNext3", 3, false, D, "鈴木"},
                                           DeleteCase{"Next4", 4, false, U, "鈴木"},
                                           DeleteCase{"KeepRangeIsNotDecoded", 1003, false, A, ""},
                                           DeleteCase{"Appends9", 9, false, A, ""},
                                           DeleteCase{"DisplaysNext2ByPolicy", 2, true, D, "鈴木"},
                                           DeleteCase{"Next4ByPolicy", 4, true, U, "鈴木"}),
                         CaseName());

// ---- execute's guards ---------------------------------------------------------------------------

TEST_F(CommandSteps, AnExecuteFromInsideAHookIsRefused) {
  int inner = -99;
  app.hooks.on(FormEvent::Append, [&](FormCall& c) {
    app.calls.push_back("Append");
    inner = QX_ExecuteSafe(c.screen);
    return ItemValue(Variant(std::int16_t{9}));
  });
  StartIn(rt::kAppend);
  Type(u"田中");
  int r = -99;
  driver.run([&] { r = QX_ExecuteSafe(s()); });
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Append"), 1);
  EXPECT_THAT(asked, ElementsAre("APPEND"));
  EXPECT_FALSE(pp().ExecBusy);
}

// Held by hand: from a menu or button the error ends the program, so only a command run by the
// program itself goes on after it.
TEST_F(CommandSteps, AnErrorInAHookReleasesTheGuards) {
  bool fail = true;
  app.hooks.on(FormEvent::Append, [&](FormCall&) -> ItemValue {
    app.calls.push_back("Append");
    if (fail) throw std::runtime_error("disk full");
    return Variant(std::int16_t{9});
  });
  StartIn(rt::kAppend);
  Type(u"田中");
  pp().CmdPressed = true;
  driver.run([&] {
    EXPECT_THROW(RunHeldCommand(s(), [&] { return QX_ExecuteSafe(s()); }), std::runtime_error);
  });
  EXPECT_FALSE(pp().ExecBusy);
  EXPECT_FALSE(pp().CmdPressed);
  fail = false;
  int r = -99;
  driver.run([&] { r = QX_ExecuteSafe(s()); });
  EXPECT_EQ(r, 1);
  EXPECT_EQ(std::count(app.calls.begin(), app.calls.end(), "Append"), 2);
}

// F10 presses the execute button; once its command has run the button no longer counts as held.
TEST_F(CommandSteps, AButtonPressedByItsKeyIsReleasedAfterItsCommand) {
  def.keys = {{fm::VK_F10, u"CM_Execute"}};
  form.execute->on_click = [this] { RunHeldCommand(s(), [this] { return QX_ExecuteSafe(s()); }); };
  StartIn(rt::kAppend);
  Type(u"田中");
  Arrive(kNameCtl);
  driver.key(fm::VK_F10);
  EXPECT_TRUE(Called("Append"));
  EXPECT_EQ(app.records.size(), 4u);
  EXPECT_FALSE(pp().CmdPressed);
}

// An update screen whose record has `lines` lines, of which those in `blank` were left empty;
// the application's read marks the first of them as the pending blank line.
class BlankLines : public CommandSteps {
 protected:
  BlankLines() { def.statements[4] = u"BD_Qty 2222 numb 4 4 - R - 0 - - 1 -"; }
  void StartWith(int lines, std::vector<int> blank = {}) {
    app.hooks.on(FormEvent::Current, [this, lines, blank](FormCall& c) {
      Set_(c.screen, u"HD_Code", u"1");
      Set_(c.screen, u"HD_Name", u"山田");
      for (int line = 0; line < lines; ++line) {
        if (std::find(blank.begin(), blank.end(), line) != blank.end()) continue;
        Set_(c.screen, u"BD_Qty", line, u16(std::to_string(line + 1)));
        Set_(c.screen, u"BD_Price", line, u"100");
      }
      if (!blank.empty()) c.pp.BlankLine1 = blank.front();
      return ItemValue(Variant(std::int16_t(lines)));
    });
    StartIn(rt::kUpdate);
  }
  // The clerk clears the items of line `line` (shown in the window) by the edit menu's item clear.
  void ClearLine(int line, std::vector<int> columns) {
    for (int column : columns) {
      Arrive(kQtyCtl + 3 * (line - pp().TopLine1) + column);
      driver.menu(*form.clear_item);
    }
  }
};

// A middle line emptied item by item stays as the pending blank line (the write drops it), unless
// the first clear leaves its price without a quantity: the relation error keeps the line from
// counting as empty.
TEST_F(BlankLines, AMiddleLineEmptiedByItsItemClearsIsPendingUnlessARelationErrorStands) {
  StartWith(3);
  ClearLine(1, {1, 0});
  EXPECT_EQ(pp().BlankLine1, 1);
  EXPECT_EQ(pp().UsedLines1, 3);
  app.Script("Update", {Variant(std::int16_t{0})});
  driver.menu(*execute_menu);
  ASSERT_EQ(app.records[0].lines.size(), 2u);  // the written slip closes the gap
  EXPECT_EQ(app.records[0].lines[1].qty, 3);

  StartWith(3);
  Command(kNext);
  Command(kPrev);
  ClearLine(1, {0, 1});
  EXPECT_EQ(item(8).Status, 8);
  EXPECT_EQ(pp().BlankLine1, -1);
}

// The question over an untouched slip comes before the pending blank line is dropped: Cancel
// keeps every line.
TEST_F(BlankLines, ACancelledWriteKeepsThePendingBlankLine) {
  rt::QX_SetMessageModule({});  // the standard list, its boxes answered
  StartWith(3, {1});
  ASSERT_EQ(pp().BlankLine1, 1);

  driver.answer_box(fm::vbCancel);
  driver.menu(*execute_menu);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt),
            "何もインプットされていませんが、伝票を更新しますか？");
  EXPECT_EQ(pp().UsedLines1, 3);
  EXPECT_EQ(pp().BlankLine1, 1);
  EXPECT_FALSE(Called("Update"));

  app.Script("Update", {Variant(std::int16_t{0})});
  driver.answer_box(fm::vbOK);
  driver.menu(*execute_menu);
  EXPECT_TRUE(Called("Update"));
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(pp().BlankLine1, -1);
}

TEST_F(BlankLines, OnlyTheFirstOfTwoEmptyLinesIsDropped) {
  StartWith(4, {1, 3});
  app.Script("Update", {Variant(std::int16_t{0})});
  driver.run([&] { QX_ExecuteSafe(s()); });
  ASSERT_EQ(app.records[0].lines.size(), 3u);
  EXPECT_EQ(app.records[0].lines[0].qty, 1);
  EXPECT_EQ(app.records[0].lines[1].qty, 3);
  EXPECT_EQ(app.records[0].lines[2].qty, 0);  // the second empty line stays
  EXPECT_EQ(pp().UsedLines1, 3);
}

// ---- deferred steps -----------------------------------------------------------------------------

struct LaterCase {
  const char* name;
  int target;
  int mode_after;
  const char* shown;
  Keys asked;  // the request's own question; the command asks nothing more
};
void PrintTo(const LaterCase& c, std::ostream* os) { *os << c.name; }

class CmdLater : public CommandSteps, public ::testing::WithParamInterface<LaterCase> {};

// A check hook asks for a mode; the accepted check carries it out without a second question.
// The request is the hook's own call: the clerk's part is the entry that runs the check.
TEST_P(CmdLater, AnAcceptedCheckCarriesOutTheRequestedMode) {
  const LaterCase& c = GetParam();
  app.hooks.on(u"HD_Name", ItemEvent::Check, [&](ItemCall& call) {
    rt::QX_ChOprtLater(call.pp, c.target);
    return ItemValue(Variant(std::int16_t{0}));
  });
  StartIn(rt::kUpdate);
  app.Script("Select", {Variant(std::int16_t{1})});
  EndEntry(kNameCtl, u"田中");
  EXPECT_EQ(pp().OperationMode, c.mode_after);
  EXPECT_EQ(Name(), c.shown);
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(pp().PendingMode, 0);
}
INSTANTIATE_TEST_SUITE_P(CommandSteps, CmdLater,
                         ::testing::Values(LaterCase{"Append", A, A, "", {"APPENDC"}},
                                           LaterCase{"Select", S, S, "", {"SELECTCM"}},
                                           LaterCase{"Display", D, D, "山田", {"INDICATE"}},
                                           LaterCase{"Update", U, U, "山田", {}},
                                           LaterCase{"AppendKeeping", 15, A, "山田", {"APPENDC"}}),
                         CaseName());

// Nothing in the screen library arms steps 1 and 8; an application's code does.
TEST_F(CommandSteps, TimerStepOneExecutes) {
  StartIn(rt::kAppend);
  Type(u"田中");
  driver.run([&] {
    pp().TimerStep = 1;
    form.timer->Enabled(true);
  });
  driver.tick(def.timer_ms);
  EXPECT_THAT(asked, ElementsAre("APPEND"));
  EXPECT_EQ(app.records.size(), 4u);
  EXPECT_EQ(pp().TimerStep, 0);
  EXPECT_FALSE(pp().ExecBusy);
  EXPECT_FALSE(form.timer->Enabled());
}

TEST_F(CommandSteps, TimerStepEightGivesTheFocusBack) {
  StartIn(rt::kUpdate);
  driver.run([&] {
    pp().RestCtl = kNameCtl;
    rt::QX_StartTimer(pp());
  });
  driver.tick(10);
  EXPECT_EQ(driver.focus(), form.name);
  EXPECT_EQ(pp().TimerStep, 0);
}

// Enter while the cursor rests in display mode reselects on the next tick.
TEST_F(CommandSteps, EnterInDisplayModeReselectsOnTheNextTick) {
  StartIn(rt::kDisplay);
  driver.run([&] { QX_AfterCommand(s()); });  // the cursor placed as the display command does
  ASSERT_EQ(driver.focus(), form.rest);
  app.Script("Select", {Variant(std::int16_t{1})});
  driver.key(fm::VK_RETURN);
  EXPECT_FALSE(Called("Select")) << "not before the tick";
  driver.tick(10);
  EXPECT_TRUE(Called("Select"));
  EXPECT_EQ(pp().OperationMode, rt::kSelect);
  EXPECT_EQ(pp().TimerStep, 0);
}

// ---- record navigation --------------------------------------------------------------------------

enum class Nav { Current, First, Last, Next, Prev };

struct NavCase {
  const char* name;
  Nav nav;
  int from;                   // the application's current record
  bool empty;                 // the file holds no record
  std::optional<int> answer;  // the hook's answer instead of the lines it filled
  int used;
  const char* shown;
  Keys asked;
  std::vector<std::string> hooks;
};
void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

class CmdNavigation : public CommandSteps, public ::testing::WithParamInterface<NavCase> {};

// The data menu's entries ask their own question first; the current record comes back with the
// update command from display mode.
TEST_P(CmdNavigation, TheHookAnswersTheLinesItFilled) {
  const NavCase& c = GetParam();
  static const char* const kHooks[] = {"Current", "First", "Last", "Next", "Prev"};
  static const char* const kQuestions[] = {"", "FIRSTC", "LASTC", "NEXTC", "PREVC"};
  static const AppMenus::Command kNavCommands[] = {kUpdateC, kFirst, kLast, kNext, kPrev};
  StartIn(c.nav == Nav::Current ? rt::kDisplay : rt::kUpdate);
  if (c.empty) app.records.clear();
  app.current = c.from;
  if (c.answer) app.Script(kHooks[static_cast<int>(c.nav)], {Variant(std::int16_t(*c.answer))});
  Command(kNavCommands[static_cast<int>(c.nav)]);
  Keys expected = c.asked;
  if (c.nav != Nav::Current) expected.insert(expected.begin(), kQuestions[static_cast<int>(c.nav)]);
  EXPECT_EQ(asked, expected);
  EXPECT_EQ(pp().UsedLines1, c.used);
  EXPECT_EQ(Name(), c.shown);
  std::vector<std::string> hooks;
  for (const std::string& call : app.calls)
    if (std::find(std::begin(kHooks), std::end(kHooks), call) != std::end(kHooks))
      hooks.push_back(call);
  EXPECT_THAT(hooks, ElementsAreArray(c.hooks));
  EXPECT_EQ(pp().CleanMode, pp().OperationMode);
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
}
INSTANTIATE_TEST_SUITE_P(
    CommandSteps, CmdNavigation,
    ::testing::Values(
        NavCase{"Current", Nav::Current, 1, false, {}, 3, "佐藤", {}, {"Current"}},
        NavCase{"First", Nav::First, 2, false, {}, 2, "山田", {}, {"First"}},
        NavCase{"Last", Nav::Last, 0, false, {}, 1, "鈴木", {}, {"Last"}},
        NavCase{"Next", Nav::Next, 0, false, {}, 3, "佐藤", {}, {"Next"}},
        NavCase{"Prev", Nav::Prev, 2, false, {}, 3, "佐藤", {}, {"Prev"}},
        NavCase{"NextAtTheEndFallsBackToTheLast",
                Nav::Next,
                2,
                false,
                {},
                1,
                "鈴木",
                {"NEXTCM"},
                {"Next", "Last"}},
        NavCase{"PrevAtTheStartFallsBackToTheFirst",
                Nav::Prev,
                0,
                false,
                {},
                2,
                "山田",
                {"PREVCM"},
                {"Prev", "First"}},
        NavCase{
            "CurrentOfAnEmptyFile", Nav::Current, -1, true, {}, 0, "", {"CURRENT"}, {"Current"}},
        NavCase{"FirstOfAnEmptyFile", Nav::First, -1, true, {}, 0, "", {"FIRSTCM"}, {"First"}},
        NavCase{"LastOfAnEmptyFile", Nav::Last, -1, true, {}, 0, "", {"LASTCM"}, {"Last"}},
        NavCase{"NextOfAnEmptyFile",
                Nav::Next,
                -1,
                true,
                {},
                0,
                "",
                {"NEXTCM", "LASTCM"},
                {"Next", "Last"}},
        NavCase{"PrevOfAnEmptyFile",
                Nav::Prev,
                -1,
                true,
                {},
                0,
                "",
                {"PREVCM", "FIRSTCM"},
                {"Prev", "First"}},
        NavCase{"ARecordWithoutLinesIsNone",
                Nav::Current,
                0,
                false,
                0,
                0,
                "",
                {"CURRENT"},
                {"Current"}},
        NavCase{
            "TooManyLinesAreHeldToTheLines", Nav::Current, 0, false, 9, 6, "山田", {}, {"Current"}},
        NavCase{
            "ANegativeCountIsHeldAtNone", Nav::Current, 0, false, -3, 0, "山田", {}, {"Current"}}),
    CaseName());

TEST_F(CommandSteps, AnAbandonedNavigationQuestionChangesNothing) {
  StartIn(rt::kUpdate);
  refuse = {"*"};
  const std::pair<const char*, AppMenus::Command> steps[] = {
      {"FIRSTC", kFirst}, {"LASTC", kLast}, {"NEXTC", kNext}, {"PREVC", kPrev}};
  for (const auto& [key, step] : steps) {
    SCOPED_TRACE(key);
    asked.clear();
    Command(step);
    EXPECT_THAT(asked, ElementsAre(key));
    EXPECT_THAT(app.calls, ::testing::IsEmpty());
    EXPECT_EQ(Name(), "山田");
  }
}

// ---- the end command ----------------------------------------------------------------------------

struct EndCase {
  const char* name;
  std::optional<int> close;  // nothing: the form has no CLOSE hook
  int reason;
  Keys asked;
  bool ended;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class CmdEndCommand : public CommandSteps, public ::testing::WithParamInterface<EndCase> {};

TEST_P(CmdEndCommand, TheFormsCloseAnswerDecides) {
  const EndCase& c = GetParam();
  if (c.close)
    app.Script("Close", {Variant(std::int16_t(*c.close))});
  else
    app.hooks.form.erase(FormEvent::Close);
  StartIn(rt::kUpdate);
  if (c.reason == 1) {
    driver.menu(*end_menu);
  } else {  // no clerk step ends for another reason
    driver.run([&] {
      pp().EndReason = c.reason;
      QX_EndCm(s());
    });
  }
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(driver.ended(), c.ended);
  if (!c.ended) {
    EXPECT_EQ(pp().EndReason, -1);
  }
  std::vector<std::string> closes = {"HD_Code.Close", "BD_Price.Close"};
  if (c.close) closes.push_back("Close");
  EXPECT_EQ(app.calls, closes);
}
INSTANTIATE_TEST_SUITE_P(CommandSteps, CmdEndCommand,
                         ::testing::Values(EndCase{"Close1Ends", 1, 1, {"ENDCM"}, true},
                                           EndCase{"Close0GoesOn", 0, 1, {"ENDCM"}, false},
                                           EndCase{"CloseMinus1Ends", -1, 1, {"ENDCM"}, true},
                                           EndCase{"WithoutCloseHookEnds", {}, 1, {"ENDCM"}, true},
                                           EndCase{"Reason29AsksNothing", 1, 29, {}, true}),
                         CaseName());

// ---- mode steps ---------------------------------------------------------------------------------

TEST_F(CommandSteps, EachModeShowsItsTextAndParksInTheRestBoxOnlyInDisplay) {
  StartIn(rt::kUpdate);
  for (const int m : {rt::kAppend, rt::kSelect, rt::kDisplay, rt::kUpdate}) {
    SCOPED_TRACE(m);
    driver.run([&] { QX_ModeChange(s(), m); });
    EXPECT_EQ(pp().OperationMode, m);
    EXPECT_EQ(form.mode->Caption(), ModeText(m));
    EXPECT_EQ(form.rest->TabStop(), m == rt::kDisplay);
    EXPECT_FALSE(form.flag->TabStop());
  }
}

// Cancel restores the start screen of the mode: append and select clear (append also empties
// the message line), update reads the record again; display mode only beeps.
struct CancelCase {
  int mode;
  Keys asked;
  const char* shown;
};
void PrintTo(const CancelCase& c, std::ostream* os) { *os << ModeName(c.mode); }

class CmdCancel : public CommandSteps, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CmdCancel, RestoresTheStartScreenOfTheMode) {
  const CancelCase& c = GetParam();
  StartIn(c.mode);
  EndEntry(kNameCtl, u"田中");
  form.message->Caption(u"お知らせ");
  asked.clear();
  const int beeps = driver.beeps();
  driver.click(*form.cancel);
  EXPECT_EQ(asked, c.asked);
  EXPECT_EQ(driver.beeps() - beeps, c.asked.empty() ? 1 : 0);
  EXPECT_EQ(Name(), c.shown);
  EXPECT_EQ(form.message->Caption() == u"", c.mode == rt::kAppend);
}
INSTANTIATE_TEST_SUITE_P(CommandSteps, CmdCancel,
                         ::testing::Values(CancelCase{A, {"CANCEL"}, ""},
                                           CancelCase{S, {"CANCEL"}, ""},
                                           CancelCase{U, {"CANCEL"}, "山田"},
                                           CancelCase{D, {}, "田中"}),
                         [](const auto& info) { return ModeName(info.param.mode); });

// Run-time digits: a check box made output loses Enabled, keeps it through mode changes and gets
// it back from the clear. Direct calls: application code sets digits, and every mode menu entry
// clears or re-shows the screen, so a bare mode change or clear has no clerk path.
TEST_F(CommandSteps, RunTimeDigitsHoldUntilTheClear) {
  StartIn(rt::kUpdate);
  driver.run([&] { QX_InOutModeM(s(), u"FLAG", u"0000"); });
  EXPECT_FALSE(form.flag->Enabled());
  driver.run([&] { QX_ModeChange(s(), rt::kAppend); });
  EXPECT_FALSE(form.flag->Enabled());
  driver.run([&] { QX_ClearScreen(s()); });
  EXPECT_TRUE(form.flag->Enabled());
}

TEST_F(CommandSteps, ABodyItemsDigitsChangeInEveryLine) {
  StartIn(rt::kUpdate);
  driver.run([&] { QX_InOutModeM(s(), u"Price", u"3300"); });
  for (int r = 0; r < 3; ++r) EXPECT_FALSE(form.row(u"BD_Price", r).TabStop()) << r;
  for (int line = 0; line <= 5; ++line)
    EXPECT_EQ(ItemOf(s(), u"BD_Price", line).InOut & 0xFF, 0xF0) << line;
}

struct SysErrorCase {
  const char* name;
  std::function<void(Screen&)> step;
  const char* prompt;
};
void PrintTo(const SysErrorCase& c, std::ostream* os) { *os << c.name; }

class CmdSysError : public CommandSteps, public ::testing::WithParamInterface<SysErrorCase> {};

// Programming errors in a mode step end the program with their system error.
TEST_P(CmdSysError, EndsTheProgram) {
  const SysErrorCase& c = GetParam();
  StartIn(rt::kUpdate);
  const int mode = pp().OperationMode;
  driver.answer_box(fm::vbOK);
  driver.run([&] { c.step(s()); });
  EXPECT_TRUE(driver.ended());
  ASSERT_FALSE(driver.boxes().empty());
  EXPECT_EQ(u8(driver.boxes().back().box.prompt).rfind(c.prompt, 0), 0u)
      << u8(driver.boxes().back().box.prompt);
  EXPECT_EQ(pp().OperationMode, mode);
}
INSTANTIATE_TEST_SUITE_P(
    CommandSteps, CmdSysError,
    ::testing::Values(
        SysErrorCase{"ModeFive", [](Screen& s) { QX_ModeChange(s, 5); },
                     "QX_ModeChange のパラメタにエラーがあります (System Error562)"},
        SysErrorCase{"UnknownItem", [](Screen& s) { QX_InOutModeM(s, u"Nothing", u"2222"); },
                     "QX_InOutModeM のパラメタ Pm_ItemName$ にエラーがあります (System Error550)"},
        SysErrorCase{"ThreeDigits", [](Screen& s) { QX_InOutModeM(s, u"Qty", u"222"); },
                     "QX_InOutModeM のパラメタ Pm_Mode$ にエラーがあります (System Error551)"},
        SysErrorCase{"DigitAboveThree", [](Screen& s) { QX_InOutModeM(s, u"Qty", u"2224"); },
                     "QX_InOutModeM のパラメタ Pm_Mode$ にエラーがあります (System Error551)"}),
    CaseName());

// An incomplete screen: execute answers -2 and the cursor goes to the first incomplete item.
TEST_F(CommandSteps, AnIncompleteExecuteBringsTheCursorToTheOpenItem) {
  StartIn(rt::kAppend);
  EndEntry(kNameCtl, u"田中");
  EndEntry(kQtyCtl + 1, u"100");  // a price without its required quantity
  asked.clear();
  driver.menu(*execute_menu);
  EXPECT_EQ(pp().OpenPos, 4);
  EXPECT_FALSE(Called("Append"));
  EXPECT_EQ(driver.focus(), form.qty);
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
}

}  // namespace
}  // namespace qx::screen::test
