// The select command the start-up gives: the SELECT hook's answer chooses the next mode.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/modes.h"
#include "screen/appform.h"
#include "screen/modes.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;

// One answer of the SELECT hook and the state the screen must be in after F5. The test compares
// result with 0 and with nothing else, to decide whether CmdPressed must be false as well.
struct SelectCase {
  const char* name;
  std::optional<int> answer;  // nothing: the screen has no SELECT hook
  // Changes the meaning of answer 2 alone: update mode when false, display mode when true. Answers
  // 3 and 4 give the same mode either way.
  bool code2_display;
  int result;  // 0: the command stays where it was
  int mode;
  bool record_shown;
};
void PrintTo(const SelectCase& c, std::ostream* os) { *os << c.name; }

// F5 presses a select button as its key binding does; the button runs the menu's command.
class SelectCommand : public ScreenTest {
 protected:
  SelectCommand() {
    api.inner = &model;  // a sent BM_CLICK reaches the button
    fm::CommandButton& button = form.form.add<fm::CommandButton>(u"CM_SelectCm");
    button.Caption(u"選択(&S)");
    // s() is evaluated at each press, so the button can be wired here before a screen has been
    // started.
    button.on_click = [this] { OnCommandMenu(s(), AppCommand::SelectCm); };
    def.keys = {{fm::VK_F5, u"CM_SelectCm"}};
  }
  qx::winapi::ModelApi model;
};
class Select : public SelectCommand, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(Select, TheAnswerChoosesTheMode) {
  const SelectCase& c = GetParam();
  def.policy.code2_display = c.code2_display;
  app.records = {{7, u"山田", false, {{1, 10}}}};
  app.current = 0;
  // Without an answer the hook is erased rather than scripted to answer empty, so the command runs
  // with no SELECT handler at all.
  if (c.answer)
    app.Script("Select", {Variant(std::int16_t(*c.answer))});
  else
    app.hooks.form.erase(FormEvent::Select);
  Start();  // append mode, cleared
  driver.key(fm::VK_F5);

  // An erased hook logs no "Select", so for that case the reading of the record, logged as
  // "Current", shows that the command ran.
  EXPECT_THAT(app.calls, ::testing::Contains(c.answer ? "Select" : "Current"));
  EXPECT_EQ(pp().OperationMode, c.mode);
  EXPECT_EQ(form.mode->Caption(), ModeText(c.mode));
  // The mode alone can't tell 15 from 9: both end in append mode, but 15 keeps the record on the
  // screen and 9 leaves item 1 null.
  EXPECT_EQ(item(1).Value.is_null(), !c.record_shown);
  EXPECT_EQ(pp().PendingMode, 0);
  if (c.result == 0) {
    EXPECT_FALSE(pp().CmdPressed) << "the press is over once the command stays";
  }
}
INSTANTIATE_TEST_SUITE_P(
    Answers, Select,
    ::testing::Values(SelectCase{"Stay", 0, false, 0, rt::kAppend, false},
                      SelectCase{"SelectMode", 1, false, 1, rt::kSelect, false},
                      SelectCase{"Update2", 2, false, 1, rt::kUpdate, true},
                      SelectCase{"Display", 3, false, 1, rt::kDisplay, true},
                      SelectCase{"Update4", 4, false, 1, rt::kUpdate, true},
                      SelectCase{"AppendKeeping", 15, false, 1, rt::kAppend, true},
                      SelectCase{"AppendCleared", 9, false, 1, rt::kAppend, false},
                      SelectCase{"Display2", 2, true, 1, rt::kDisplay, true},
                      SelectCase{"Display3", 3, true, 1, rt::kDisplay, true},
                      SelectCase{"Update4Too", 4, true, 1, rt::kUpdate, true},
                      SelectCase{"NoHookUpdates", std::nullopt, false, 1, rt::kUpdate, true}),
    CaseName());

TEST_F(SelectCommand, FromSelectModeIsNothing) {
  app.Script("Select", {Variant(std::int16_t{1})});
  Start();
  driver.key(fm::VK_F5);
  ASSERT_EQ(form.mode->Caption(), u"選択");
  // The log is emptied after the first press, so whatever it holds at the end would come from the
  // second one.
  app.calls.clear();
  driver.key(fm::VK_F5);
  EXPECT_EQ(form.mode->Caption(), u"選択");
  EXPECT_TRUE(app.calls.empty());
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(SelectCommand, ARefusedUpdateGoesBackToTheModeItCameFrom) {
  app.records = {{7, u"山田", false, {{1, 10}}}};
  // The empty value is UpdateC's refusal. Select is left unscripted, and the fixture's own answer
  // leads on to UpdateC. The screen must then be back in append mode with no mode pending.
  app.Script("UpdateC", {ItemValue()});
  Start();
  driver.key(fm::VK_F5);
  EXPECT_THAT(app.calls, ::testing::Contains("UpdateC"));
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_EQ(pp().PendingMode, 0);
}

}  // namespace
}  // namespace qx::screen::test
