// The hook table: how answers are read, what a hook is given, and in which order item hooks run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/basic/date.h"
#include "runtime/controls.h"
#include "screen/hooks.h"
#include "screen/lines.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

using ::testing::ElementsAre;

// The type of the same name in headonly_test.cpp does not clash, since both stand in unnamed
// namespaces of separate source files.
struct AnswerCase {
  const char* name;
  ItemValue answer;
  bool is_true;
  int as_int;
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
class Answers : public ::testing::TestWithParam<AnswerCase> {};

// Truth and number are two separate readings of one answer and may disagree: the text "True" is
// true but counts as 0.
TEST_P(Answers, ReadLikeTheLanguagesValues) {
  const AnswerCase& c = GetParam();
  EXPECT_EQ(HookTrue(c.answer), c.is_true);
  EXPECT_EQ(HookInt(c.answer), c.as_int);
}
// Halves round to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Currency is scaled by
// 10,000: 10035000 is 1003.5 and gives 1004. Numbers outside 16 bits stop at the limit instead of
// failing, so 70000 gives 32767. Text that is neither a number nor "True" is false and 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, Answers,
    ::testing::Values(AnswerCase{"Empty", ItemValue(), false, 0},
                      AnswerCase{"Null", ItemValue::null(), false, 0},
                      AnswerCase{"False", Variant(false), false, 0},
                      AnswerCase{"True", Variant(true), true, -1},
                      AnswerCase{"Zero", Variant(std::int16_t{0}), false, 0},
                      AnswerCase{"Four", Variant(std::int16_t{4}), true, 4},
                      AnswerCase{"Minus", Variant(std::int32_t{-2}), true, -2},
                      AnswerCase{"HalfToEven", Variant(2.5), true, 2},
                      AnswerCase{"HalfToEvenUp", Variant(3.5), true, 4},
                      AnswerCase{"Currency", Variant::currency_scaled(10035000), true, 1004},
                      AnswerCase{"NumericText", Variant(u"15"), true, 15},
                      AnswerCase{"ZeroText", Variant(u"0"), false, 0},
                      AnswerCase{"TrueText", Variant(u"True"), true, 0},
                      AnswerCase{"OtherText", Variant(u"はい"), false, 0},
                      AnswerCase{"EmptyText", Variant(u""), false, 0},
                      AnswerCase{"TooLarge", Variant(std::int32_t{70000}), true, 32767},
                      AnswerCase{"TooSmall", Variant(-1e12), true, -32768}),
    CaseName());

// Just Empty is turned into Null. An empty text and a zero are real values and pass unchanged.
TEST(HookValue, EmptyBecomesNull) {
  EXPECT_TRUE(HookValue(ItemValue()).is_null());
  EXPECT_TRUE(HookValue(ItemValue::null()).is_null());
  EXPECT_EQ(HookValue(Variant(u"")), Variant(u""));
  EXPECT_EQ(HookValue(Variant(std::int16_t{0})), Variant(std::int16_t{0}));
}

TEST(HookTable, ItemHooksAreFoundWhateverTheCase) {
  Hooks h;
  h.on(u"bd_slistprm", ItemEvent::Prompt, [](ItemCall&) { return ItemValue(); });
  h.on_command(u"InsertDe", [](FormCall&) { return ItemValue(); });
  EXPECT_NE(h.find(u"BD_SlistPrm", ItemEvent::Prompt), nullptr);
  // The event is part of the key, so a Prompt hook does not answer for Check on the same item.
  EXPECT_EQ(h.find(u"BD_SlistPrm", ItemEvent::Check), nullptr);
  EXPECT_NE(h.find_command(u"INSERTDE"), nullptr);
  h.on(FormEvent::Open, nullptr);
  EXPECT_EQ(h.find(FormEvent::Open), nullptr);  // an empty routine is an absent one
}

// ---- what a hook is given -----------------------------------------------------------------------

class Calls : public ScreenTest {
 protected:
  // The policy and the record must be set before Start, which then shows the record with its five
  // lines. Line n holds the quantity n + 1 and the price 10 times that.
  void SetUp() override {
    def.policy.start = StartCommand::Select;
    app.records = {{7, u"山田", true, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}}};
    Start();
  }
};

TEST_F(Calls, AFormHookReadsItemsOfTheHeadTheTailAndItsLine) {
  std::vector<std::string> seen;
  app.hooks.on(FormEvent::EachItem, [&](FormCall& c) {
    seen.push_back(u8(qx::basic::CStr(c.get(u"HD_Code"))));
    seen.push_back(u8(qx::basic::CStr(c.get(u"bd_qty"))));
    seen.push_back(c.control(u"BD_Qty") ? c.control(u"BD_Qty")->label() : "none");
    seen.push_back(c.control(u"HV_Memo") ? "control" : "none");
    seen.push_back(c.control(u"HD_Name") == form.name ? "HD_Name" : "?");
    seen.push_back(std::to_string(c.flags[1]));
    // def() hands out the item itself and not a copy, so the change is visible in the item table
    // after the call.
    c.def(u"TL_Total").DispLen = 11;
    return ItemValue();
  });
  CallForm(s(), FormEvent::EachItem, 1, ItemValue(), {-1, 0, -1});
  CallForm(s(), FormEvent::EachItem, 4);
  EXPECT_THAT(seen, ElementsAre("7", "2", "BD_Qty(1)", "none", "HD_Name", "0",  //
                                "7", "5", "none", "none", "HD_Name", "-1"));
  // The tail follows 4 head items and 6 line slots of 4 items: 4 + 6 * 4 = 28.
  EXPECT_EQ(item(28).DispLen, 11);
}

TEST_F(Calls, AFormHookWithoutALineReadsTheCurrentLine) {
  Arrive(3 + 3 * 2);  // the quantity of line 2
  ASSERT_EQ(pp().CurLine, 2);
  ItemValue qty;
  app.hooks.on(FormEvent::EachItem, [&](FormCall& c) {
    qty = c.get(u"BD_Qty");
    return ItemValue();
  });
  CallForm(s(), FormEvent::EachItem);
  EXPECT_EQ(qx::basic::CLng(qty), 3);
}

TEST_F(Calls, AnItemHookGetsItsItemValueAndControl) {
  std::vector<std::string> seen;
  app.hooks.on(u"BD_Price", ItemEvent::Check, [&](ItemCall& c) {
    seen.push_back(u8(qx::basic::CStr(c.value)) + " " + std::to_string(c.item.Pos) + " " +
                   (c.own ? c.own->label() : "none") + " " + std::to_string(c.line));
    // The value is handed over by reference, so this assignment reaches the caller's variable,
    // which is checked after the call.
    c.value = Variant(std::int16_t{99});
    return ItemValue();
  });
  const int price = NameIndex(s(), u"BD_Price");
  for (int line : {1, 4}) {
    ItemValue value = Get_(s(), u"BD_Price", line);
    CallItem(s(), price, ItemEvent::Check, value, line);
    EXPECT_EQ(value, Variant(std::int16_t{99}));  // the hook may change the value it checks
  }
  // a line beyond the rows hands over its column's row-0 control
  EXPECT_THAT(seen, ElementsAre("20 9 BD_Price(1) 1", "50 21 BD_Price(0) 4"));
}

TEST_F(Calls, ItemHooksOfOneEventRunInPositionOrderALineItemOnce) {
  app.calls.clear();
  CallEachItem(s(), ItemEvent::Close);
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.Close", "BD_Price.Close"));
  app.calls.clear();
  // The names in the list are left out of the round, again whatever their case.
  CallEachItem(s(), ItemEvent::Close, {u"BD_PRICE"});
  EXPECT_THAT(app.calls, ElementsAre("HD_Code.Close"));
}

TEST_F(Calls, AnAbsentHookIsNoCall) {
  ItemValue v;
  // No hook gives an empty optional, which a caller can tell from a hook that ran and answered
  // false. AppendC below has a hook in the test application, so there an answer comes back.
  EXPECT_FALSE(CallForm(s(), FormEvent::Batch).has_value());
  EXPECT_FALSE(CallItem(s(), NameIndex(s(), u"HD_Flag"), ItemEvent::Check, v).has_value());
  const auto answer = CallForm(s(), FormEvent::AppendC);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(HookTrue(*answer));
}

}  // namespace
}  // namespace qx::screen::test
