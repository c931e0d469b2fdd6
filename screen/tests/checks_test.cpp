// The input check of an item: what each CHECK answer does, the undo state, relation checks and
// their marks, the empty line passed through, the caret on a refused entry.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/modes.h"
#include "screen/checks.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;
using qx::testing::Lines;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr int kCode = 0;  // HD_Code: position and control
// Line 0 of the test screen: positions 4-7, controls 3-5.
constexpr int kQty0 = 4, kPrice0 = 5, kAmount0 = 6;
constexpr int kQtyCtl0 = 3, kPriceCtl0 = 4;

class Check : public ScreenTest {};

rt::Color StatusColor(int status) {
  return rt::StatusColors.Status.at(static_cast<size_t>(status));
}

// ---- the answers of a CHECK hook ----------------------------------------------------------------

struct AnswerCase {
  const char* name;
  ItemValue answer;
  bool accepted;
  const char* message;     // the message area, after its leading blank
  int errors;              // ErrorCount
  const char* error_text;  // the ERRORMSG hook's text
};
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }

class Answer : public ScreenTest, public ::testing::WithParamInterface<AnswerCase> {};

// The user types 12 over HD_Code's proposed 1 and presses Enter.
TEST_P(Answer, DecidesStatusMessageErrorCountAndTheValueKept) {
  const AnswerCase& c = GetParam();
  app.Script("HD_Code.Check", {c.answer});
  app.hooks.item.erase({u"HD_NAME", ItemEvent::Prompt});  // the message area is the check's
  Start();
  const ItemDef before = item(kCode);
  Arrive(kCode);
  TypeOver(u"12");
  driver.key(fm::VK_RETURN);

  const ItemDef& code = item(kCode);
  EXPECT_TRUE(qx::basic::same_value(s().LastCheck, c.answer));
  EXPECT_EQ(u8(form.code->Text()), "    12");  // accepted or not, the entry stays shown
  EXPECT_EQ(u8(code.Text), "    12");
  EXPECT_EQ(u8(form.message->Caption()), c.message[0] ? std::string(" ") + c.message : "");
  EXPECT_EQ(pp().ErrorCount, c.errors);
  EXPECT_EQ(u8(pp().ErrorText), c.error_text);
  EXPECT_EQ(pp().CleanMode, 0);
  if (c.accepted) {
    EXPECT_EQ(code.Status, 6);
    EXPECT_EQ(code.SetStatus, 6);
    EXPECT_EQ(qx::basic::CLng(code.Value), 12);
    EXPECT_EQ(qx::basic::CLng(code.PrevValue), 1);
    EXPECT_EQ(code.PrevStatus, 8);
    EXPECT_EQ(form.code->ForeColor(), rt::StatusColors.Fore[0]);
    EXPECT_EQ(driver.focus(), form.name);  // Enter moved on
  } else {
    // the record as before the check, in red, the cursor staying
    EXPECT_EQ(code.Status, 2);
    EXPECT_EQ(code.SetStatus, 8);
    EXPECT_EQ(qx::basic::CLng(code.Value), 1);
    EXPECT_TRUE(qx::basic::same_value(code.PrevValue, before.PrevValue));
    EXPECT_EQ(code.PrevStatus, before.PrevStatus);
    EXPECT_EQ(form.code->ForeColor(), StatusColor(2));
    EXPECT_EQ(driver.focus(), form.code);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Answer,
    ::testing::Values(
        AnswerCase{"Zero", Variant(std::int16_t{0}), true, "", 0, ""},
        AnswerCase{"Empty", ItemValue(), true, "", 0, ""},
        AnswerCase{"Null", ItemValue::null(), true, "", 0, ""},
        AnswerCase{"MinusOne", Variant(std::int16_t{-1}), false,
                   "この項目にはインプットが必要です。", 0, ""},
        AnswerCase{"MinusTwo", Variant(std::int32_t{-2}), false,
                   "この項目には左端から右端まで文字をインプットしてください。", 0, ""},
        AnswerCase{"PositiveCode", Variant(std::int16_t{3}), false, "", 1, "エラー3"},
        AnswerCase{"Text", Variant(u"x"), false, "", 1, "エラーx"},
        AnswerCase{"FalseIsAnAnswerToo", Variant(false), false, "", 1, "エラーFalse"}),
    CaseName());

TEST_F(Check, ARefusedEntryIsSelectedFromItsLastAcceptableCharacter) {
  app.Script("HD_Code.Check", {Variant(std::int16_t{5})});
  Start();
  Arrive(kCode);
  TypeOver(u"    12");  // the caret after the 2
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(form.code->SelStart(), 5);
  EXPECT_EQ(form.code->SelLength(), 1);
}

// ---- the undo state -----------------------------------------------------------------------------

TEST_F(Check, EachAcceptedValueMovesTheUndoStateOneStep) {
  Start();
  EndEntry(kCode, u"5");
  EXPECT_EQ(qx::basic::CLng(item(kCode).PrevValue), 1);
  EXPECT_EQ(item(kCode).PrevStatus, 8);
  EndEntry(kCode, u"6");
  EXPECT_EQ(qx::basic::CLng(item(kCode).Value), 6);
  EXPECT_EQ(qx::basic::CLng(item(kCode).PrevValue), 5);
  EXPECT_EQ(item(kCode).PrevStatus, 6);
  EXPECT_EQ(item(kCode).Status, 6);

  // Enter on the same settled value: nothing new to undo to
  Arrive(kCode);
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(qx::basic::CLng(item(kCode).Value), 6);
  EXPECT_EQ(qx::basic::CLng(item(kCode).PrevValue), 5);
  EXPECT_EQ(item(kCode).PrevStatus, 6);
}

TEST_F(Check, ACodeItemWithAFormatKeepsItsValueFormatted) {
  def.statements[1] = u"HD_Name 2222 code 4 4 - L - 0 0000 - 1 -";
  Start();
  EndEntry(1, u"7");
  EXPECT_EQ(item(1).Value, Variant(u"0007"));
  Arrive(1);
  TypeOver(u"");
  driver.key(fm::VK_DELETE);
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(qx::text::Trim(form.name->Text()), u"");
  EXPECT_TRUE(item(1).Value.is_null());
}

// ---- relation checks ----------------------------------------------------------------------------

class Relation : public ScreenTest {
 protected:
  const std::u16string kMark{u"\x01"};
};

TEST_F(Relation, FailingBetweenSettledItemsMarksBothAndPassingRestoresThem) {
  Start();
  EndEntry(kPriceCtl0, u"10");         // a price without a quantity
  EXPECT_EQ(item(kPrice0).Status, 3);  // 6 in relation error
  EXPECT_EQ(item(kQty0).Status, 5);    // 8 in relation error
  EXPECT_EQ(item(kPrice0).RelMarks, kMark);
  EXPECT_EQ(item(kQty0).RelMarks, kMark);
  EXPECT_EQ(form.price->ForeColor(), StatusColor(3));
  EXPECT_EQ(form.qty->BackColor(), StatusColor(5));  // blank: the field itself is coloured
  EXPECT_EQ(u8(pp().ErrorText), "エラー2");
  EXPECT_TRUE(driver.boxes().empty());  // no open item: no RELCHECK
  EXPECT_EQ(driver.focus(), form.price);
  EXPECT_EQ(qx::basic::CLng(item(kPrice0).Value), 10);  // the value itself was accepted

  EndEntry(kQtyCtl0, u"2");
  EXPECT_EQ(item(kQty0).Status, 6);
  EXPECT_EQ(item(kPrice0).Status, 6);
  EXPECT_EQ(item(kQty0).RelMarks, u"");
  EXPECT_EQ(item(kPrice0).RelMarks, u"");
  EXPECT_EQ(form.price->ForeColor(), rt::StatusColors.Fore[0]);
  EXPECT_THAT(app.calls, ::testing::Contains("Qty_Price.RelCheck 0"));
}

TEST_F(Relation, AnItemStaysInErrorWhileAnotherRelationStillMarksIt) {
  // a second relation over the price alone, refusing every price
  def.relations.push_back({u"Price", {u"BD_Price"}});
  app.hooks.on_relation(u"Price", [](FormCall&) { return Variant(std::int16_t{4}); });
  Start();
  EndEntry(kPriceCtl0, u"10");
  EXPECT_EQ(item(kPrice0).RelMarks, u"\x01\x02");
  EXPECT_EQ(item(kPrice0).Status, 3);
  EndEntry(kQtyCtl0, u"2");  // the first relation passes
  EXPECT_EQ(item(kPrice0).RelMarks, u"\x02");
  EXPECT_EQ(item(kPrice0).Status, 3);
  EXPECT_EQ(item(kQty0).Status, 6);
}

TEST_F(Relation, AnOpenItemInTheRelationSendsTheCursorToTheFirstError) {
  app.hooks.on(u"BD_Qty", ItemEvent::Check, [](ItemCall& c) {
    return Variant(std::int16_t(qx::basic::CLng(c.value) > 5 ? 7 : 0));
  });
  Start();
  EndEntry(kQtyCtl0, u"9");  // refused: red
  ASSERT_EQ(item(kQty0).Status, 2);
  driver.answer_box(fm::vbOK);
  EndEntry(kPriceCtl0, u"10");  // its relation now counts the refused quantity
  EXPECT_THAT(Prompts(),
              ElementsAre(HasSubstr("この項目より先にデータエラーの項目を修正してください。")));
  EXPECT_EQ(item(kQty0).Status, 2);
  EXPECT_EQ(item(kQty0).RelMarks, kMark);
  EXPECT_EQ(item(kPrice0).Status, 3);
  EXPECT_EQ(driver.focus(), form.qty);
}

TEST_F(Relation, IsNotRunBeforeTheScreenIsReady) {
  def.policy.ready = ReadyBy::Hook;
  Start();
  Arrive(kPriceCtl0);
  TypeOver(u"10");
  Arrive(kQtyCtl0);  // Enter is swallowed until the screen is ready: leaving checks the price
  EXPECT_EQ(item(kPrice0).Status, 6);
  EXPECT_EQ(item(kPrice0).RelMarks, u"");
  EXPECT_THAT(app.calls, ::testing::Not(::testing::Contains("Qty_Price.RelCheck 0")));
}

// ---- the empty line after the lines in use ------------------------------------------------------

TEST_F(Check, LeavingTheRequiredItemOfTheNewLineUntouchedChangesNothing) {
  Start();
  ASSERT_EQ(pp().UsedLines1, 0);
  const ItemDef before = item(kQty0);
  Arrive(kQtyCtl0);
  Arrive(kCode);  // left by a click
  EXPECT_EQ(item(kQty0).Status, before.Status);
  EXPECT_TRUE(qx::basic::same_value(item(kQty0).PrevValue, before.PrevValue));
  EXPECT_EQ(pp().CleanMode, rt::kAppend);

  // with Enter there is no line further down and no tail item to go to: the slip is done
  driver.answer_box(fm::vbCancel);
  Arrive(kQtyCtl0);
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(Prompts(), Lines{"伝票を発行します。"});
  EXPECT_EQ(item(kQty0).Status, before.Status);
}

// ---- the check of the current item --------------------------------------------------------------

// The execute entry checks the price typed but not yet entered.
TEST_F(Check, CheckItemRederivesALineItemsDependentsOnlyFromAnAcceptedValue) {
  fm::MenuItem& execute = form.form.add_menu(u"MN_Execute", u"実行", form.edit_menu);
  app.hooks.on(u"BD_Price", ItemEvent::Check, [this](ItemCall& c) {
    return Variant(std::int16_t(!c.value.is_null() && qx::basic::CLng(c.value) > 100 ? 1 : 0));
  });
  Start();
  EndEntry(kQtyCtl0, u"2");
  EndEntry(kPriceCtl0, u"10");
  ASSERT_EQ(qx::basic::CLng(item(kAmount0).Value), 20);
  Arrive(kPriceCtl0);
  TypeOver(u"500");
  app.calls.clear();
  driver.answer_box(fm::vbOK);  // the slip is incomplete
  driver.menu(execute);
  EXPECT_EQ(item(kPrice0).Status, 2);
  EXPECT_THAT(app.calls, ElementsAre("ErrorMsg 1"));

  Arrive(kPriceCtl0);
  TypeOver(u"30");
  app.calls.clear();
  app.Script("Append", {Variant(std::int16_t{0})});  // written, the slip stays
  driver.menu(execute);
  EXPECT_EQ(qx::basic::CLng(item(kAmount0).Value), 60);
  // the check's own propagation, then the dispatcher's, then the write
  EXPECT_THAT(app.calls,
              ElementsAre("BD_Amount.Derived 0", "TL_Total.Derived", "Qty_Price.RelCheck 0",
                          "BD_Amount.Derived 0", "TL_Total.Derived", "Append"));
}

// Application code calls this; no clerk leaves a typed, unchecked entry with the cursor parked.
TEST_F(Check, CheckItemDoesNothingWhileTheCursorIsParked) {
  Start();
  pp().CurCtl = -1;
  driver.run([&] { QX_CheckItem(s(), Variant(std::int32_t{12}), 6, -1); });
  EXPECT_EQ(qx::basic::CLng(item(kCode).Value), 1);
  EXPECT_EQ(item(kCode).Status, 8);
}

}  // namespace
}  // namespace qx::screen::test
