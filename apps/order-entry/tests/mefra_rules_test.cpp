// The items' rules as the clerk meets them: the proposed slip number, the order date, orderer and
// product lookups, prices typed over, quantities, amounts and refused input.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "apps/order-entry/tests/slip_fixture.h"
#include "screen/checks.h"

namespace qx::order_entry::test {
namespace {

// ---- refused input ------------------------------------------------------------------------------

// A clerk's step on the focused box, after a click on an item or before its first character when
// asked: text typed (an entry of full length ends by itself), typed and ended with Enter, pasted
// and ended with Enter; or a value handed to the item's check as the screen hands a typed one (for
// what neither typing nor pasting can put into the box).
struct Step {
  enum Kind { kType, kEnter, kPaste, kCheck } kind;
  std::u16string text;
  std::u16string click = {};
  bool at_start = false;
};

struct BadInput {
  const char* name;
  std::vector<Step> steps;
  std::string message;     // on the message line, or the end of a box's text
  std::string focus = {};  // where the cursor stays; empty: not looked at
  // The slip file: as stored, with a last record whose number cannot be read, or a folder in its
  // place that cannot be opened as a file.
  enum { kStored, kLastNumberDamaged, kUnopenable } file = kStored;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

const Step kKeepDate{Step::kEnter, u""}, kOrderer{Step::kType, u"tk-001"},
    kProduct{Step::kType, u"BP-00001"};

const BadInput kBadInputs[] = {
    {"UnknownOrderer",
     {kKeepDate, {Step::kType, u"zz-999"}},
     "発注元コードに誤りがあります。",
     "HD_発注元コード"},
    {"OrdererLeftEmpty",
     {kKeepDate, {Step::kEnter, u""}},
     "発注元コードに誤りがあります。",
     "HD_発注元コード"},
    {"UnknownProduct",
     {kKeepDate, kOrderer, {Step::kType, u"XX-99999"}},
     "商品コードに誤りがあります。",
     "BD_商品コード(0)"},
    {"QuantityZero",
     {kKeepDate, kOrderer, kProduct, {Step::kEnter, u"0"}},
     "１以上の数にしてください。",
     "BD_受注個数(0)"},
    // Four digits are all the box takes.
    {"QuantityTenThousand",
     {kKeepDate, kOrderer, kProduct, {Step::kCheck, u"10000"}},
     "１０、０００より小さい数にしてください。",
     "BD_受注個数(0)"},
    {"AmountTenThousandMillion",
     {kKeepDate, kOrderer, kProduct, {Step::kEnter, u""}, {Step::kPaste, u"10000000000"}},
     "１０、０００、０００、０００より小さい数にしてください。",
     "BD_受注金額(0)"},
    {"AmountZero",
     {kKeepDate, kOrderer, kProduct, {Step::kEnter, u""}, {Step::kEnter, u"0"}},
     "１以上の数にしてください。",
     "BD_受注金額(0)"},
    {"DateBefore1994",
     {{Step::kType, u"H051231", u"", true}},
     "平06-01-01以降の日付にしてください。",
     "HD_受注日付"},
    {"ImpossibleDate",
     {{Step::kType, u"H060231", u"", true}},
     "日付に誤りがあります。",
     "HD_受注日付"},
    {"UnknownSlipNumber",
     {{Step::kEnter, u"99", u"HD_受注コード"}},
     "受注コードに誤りがあります。",
     "HD_受注コード"},
    {"DamagedSlipFile",
     {},
     "の 4 番目のレコードが壊れています（受注コード が数値として読めません）。",
     "",
     BadInput::kLastNumberDamaged},
    {"UnopenableSlipFile",
     {{Step::kEnter, u"41", u"HD_受注コード"}},
     "受注コードに誤りがあります。",
     "HD_受注コード",
     BadInput::kUnopenable},
};

class BadInputTest : public RulesTest, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, IsRefusedWithItsMessageAndWritesNothing) {
  const BadInput& c = GetParam();
  if (c.file == BadInput::kUnopenable) {
    std::filesystem::remove(folder / "MefraCd.Fil");
    std::filesystem::create_directory(folder / "MefraCd.Fil");
  }
  if (c.file == BadInput::kLastNumberDamaged) {
    qx::apps::RecordFile f(S::kLayout);
    ASSERT_EQ(f.OpenFile(qx::text::from_utf8((folder / "MefraCd.Fil").string())), qx::apps::rfDone);
    f.set_field(S::kSlipNumber.offset, S::kSlipNumber.width, u"4x");
    ASSERT_EQ(f.AppendRec(), qx::apps::rfDone);
  }
  const std::string before = SlipBytes();
  if (c.file != BadInput::kStored) driver.answer_box(fm::vbOK);
  if (c.file == BadInput::kUnopenable) driver.answer_box(fm::vbOK);
  Start();
  for (const Step& step : c.steps) {
    if (!step.click.empty()) driver.click(box(step.click));
    if (step.at_start) driver.click_text(*static_cast<fm::TextBox*>(driver.focus()), 0);
    switch (step.kind) {
      case Step::kType: driver.type(step.text); break;
      case Step::kEnter: Enter(step.text); break;
      case Step::kPaste:
        session.clipboard().SetText(step.text);
        driver.key('V', fm::CtrlMask);
        driver.key(fm::VK_RETURN);
        break;
      case Step::kCheck:
        driver.run([&] {
          qx::screen::QX_CheckItem(
              s(), qx::basic::Variant(qx::basic::CLng(qx::basic::Variant(step.text))), 6, 0);
        });
        break;
    }
  }
  if (c.file == BadInput::kUnopenable) {
    // Nothing is proposed; the number typed is refused and the box says why.
    EXPECT_EQ(message(), c.message);
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_NE(Prompts()[1].find("MefraCd.Fil がオープンできません。"), std::string::npos)
        << Prompts()[1];
  } else if (c.file == BadInput::kLastNumberDamaged) {
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_TRUE(Prompts()[0].ends_with(c.message)) << Prompts()[0];
    // The proposal follows on from the last number that can be read.
    EXPECT_EQ(text(u"HD_受注コード"), "43");
  } else {
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(Prompts().size(), 0u);
  }
  if (!c.focus.empty()) {
    EXPECT_EQ(focus_name(), c.focus);
  }
  // The execute command does not get past the refusal either.
  const size_t shown = Prompts().size();
  driver.answer_box(fm::vbOK);
  driver.click(form().get<fm::CommandButton>(u"CM_Execute"));
  ASSERT_EQ(Prompts().size(), shown + 1);
  EXPECT_TRUE(Prompts().back().starts_with("インプットの必要な項目が残っています。"));
  EXPECT_EQ(SlipBytes(), before);
}

INSTANTIATE_TEST_SUITE_P(Rules, BadInputTest, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the slip number ----------------------------------------------------------------------------

TEST_F(RulesTest, TheProposalFollowsTheLastRecordEvenWhenItIsDeleted) {
  Start();
  EXPECT_EQ(text(u"HD_受注コード"), "43");
  // The cursor passed over the proposal to the date.
  EXPECT_EQ(focus_name(), "HD_受注日付");
}

TEST_F(RulesTest, TheFirstSlipOfAnEmptyFileIsNumberOne) {
  std::filesystem::remove(folder / "MefraCd.Fil");
  Start();
  EXPECT_EQ(text(u"HD_受注コード"), "1");
}

TEST_F(RulesTest, TheCursorPassesOverTheProposalOnlyOnce) {
  Start();
  ASSERT_EQ(focus_name(), "HD_受注日付");
  driver.key(fm::VK_UP);
  EXPECT_EQ(focus_name(), "HD_受注コード");
  // Accepting the proposal goes on to the date.
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(focus_name(), "HD_受注日付");
  EXPECT_EQ(text(u"HD_受注コード"), "43");
  EXPECT_EQ(message(), "");
}

// ---- the order date -----------------------------------------------------------------------------

TEST_F(RulesTest, TheOrderDateProposesTodayInTheEraAndWaitsAtTheDay) {
  Start();
  EXPECT_EQ(text(u"HD_受注日付"), "令08-12-14");
  EXPECT_EQ(box(u"HD_受注日付").SelStart(), 7);
}

TEST_F(RulesTest, TheFirstDayOf1994IsAccepted) {
  Start();
  driver.click_text(box(u"HD_受注日付"), 0);
  driver.type(u"H060101");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(focus_name(), "HD_発注元コード");
}

// ---- orderers and products ----------------------------------------------------------------------

TEST_F(RulesTest, AnOrdererCodeTypedInLowerCaseFindsOneStoredInCapitals) {
  Start();
  Enter(u"");
  driver.type(u"ng-001");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(text(u"HD_発注元名称"), "名古屋ビジネス販売");
  EXPECT_EQ(focus_name(), "BD_商品コード(0)");
}

TEST_F(RulesTest, AProductBringsItsNameAndPriceAndTheQuantityTheAmount) {
  Start();
  TypeHead();
  driver.type(u"BP-00001");
  EXPECT_EQ(text(u"BD_商品名称", 0), "ボールペン　黒");
  EXPECT_EQ(number(u"BD_商品単価", 0), 120);
  // The largest quantity.
  Enter(u"9999");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(number(u"BD_受注金額", 0), 9999 * 120);
  EXPECT_EQ(number(u"TL_受注合計金額"), 9999 * 120);
}

TEST_F(RulesTest, ATypedOverPriceStaysWithItsProductAndGoesWithAnother) {
  Start();
  TypeHead();
  driver.type(u"BP-00001");
  Enter(u"2");
  ASSERT_EQ(focus_name(), "BD_商品単価(0)");
  SelectAll();
  Enter(u"100");
  EXPECT_EQ(number(u"BD_商品単価", 0), 100);
  EXPECT_EQ(number(u"BD_受注金額", 0), 200);
  // The same product again keeps the typed price.
  driver.click(box(u"BD_商品コード", 0));
  driver.type(u"BP-00001");
  EXPECT_EQ(number(u"BD_商品単価", 0), 100);
  EXPECT_EQ(number(u"BD_受注金額", 0), 200);
  // Another product brings its own.
  driver.click(box(u"BD_商品コード", 0));
  driver.type(u"MP-00001");
  EXPECT_EQ(number(u"BD_商品単価", 0), 350);
  EXPECT_EQ(number(u"BD_受注金額", 0), 700);
  EXPECT_EQ(number(u"TL_受注合計金額"), 700);
}

TEST_F(RulesTest, APriceOfZeroIsRefused) {
  Start();
  TypeHead();
  driver.type(u"BP-00001");
  Enter(u"2");
  SelectAll();
  Enter(u"0");
  EXPECT_EQ(message(), "商品単価に誤りがあります。");
  EXPECT_EQ(focus_name(), "BD_商品単価(0)");
}

TEST_F(RulesTest, WithoutAQuantityTheAmountIsTypedByHand) {
  Start();
  TypeHead();
  driver.type(u"BP-00001");
  Enter(u"");
  // The price is passed over: without a quantity nothing is worked out from it.
  EXPECT_EQ(focus_name(), "BD_受注金額(0)");
  Enter(u"5000");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(number(u"BD_受注金額", 0), 5000);
  EXPECT_EQ(number(u"TL_受注合計金額"), 5000);
  EXPECT_EQ(focus_name(), "BD_商品コード(1)");
  // Another product without a quantity clears the amount, to be typed again.
  driver.click(box(u"BD_商品コード", 0));
  driver.type(u"MP-00001");
  EXPECT_EQ(number(u"BD_受注金額", 0), -1);
  Enter(u"");
  ASSERT_EQ(focus_name(), "BD_受注金額(0)");
  Enter(u"7000");
  EXPECT_EQ(number(u"TL_受注合計金額"), 7000);
  // Leaving the quantity empty again later keeps the amount typed.
  driver.click(box(u"BD_受注個数", 0));
  Enter(u"");
  EXPECT_EQ(number(u"BD_受注金額", 0), 7000);
  EXPECT_EQ(number(u"TL_受注合計金額"), 7000);
  // An amount one below ten thousand million is taken.
  ASSERT_EQ(focus_name(), "BD_受注金額(0)");
  SelectAll();
  Enter(u"9999999999");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(number(u"BD_受注金額", 0), 9999999999.0);
}

// ---- issuing, showing and updating slips --------------------------------------------------------

class IssueTest : public RulesTest {
 protected:
  // A one-line slip typed and issued with the execute button (no question).
  void IssueSlip(std::u16string_view date = {}) {
    if (!date.empty()) {
      driver.click_text(box(u"HD_受注日付"), 0);
      driver.type(date);
    } else {
      Enter(u"");
    }
    driver.type(u"tk-001");
    driver.type(u"BP-00001");
    Enter(u"3");
    driver.click(form().get<fm::CommandButton>(u"CM_Execute"));
  }
};

TEST_F(IssueTest, AnIssuedSlipIsAnnouncedAndTheNextNumberProposed) {
  Start();
  IssueSlip(u"H080401");
  EXPECT_EQ(message(), "伝票を発行しました。（伝票番号 000043）");
  EXPECT_EQ(text(u"HD_受注コード"), "44");
  // The date of the slip issued is proposed for the next one.
  EXPECT_EQ(text(u"HD_受注日付"), "平08-04-01");
  IssueSlip();
  EXPECT_EQ(message(), "伝票を発行しました。（伝票番号 000044）");
  EXPECT_EQ(text(u"HD_受注コード"), "45");
}

TEST_F(IssueTest, AStoredSlipIsFoundWhateverItsLeadingZeros) {
  Start();
  driver.click(box(u"HD_受注コード"));
  driver.answer_box(fm::vbOK);  // to display mode
  driver.type(u"000041");
  EXPECT_EQ(message(), "");
  EXPECT_EQ(pp().OperationMode, qx::runtime::kDisplay);
  EXPECT_EQ(text(u"HD_発注元コード"), "tk-001");
  EXPECT_EQ(text(u"BD_商品コード", 1), "MP-00001");
  EXPECT_EQ(number(u"TL_受注合計金額"), 1900);
}

TEST_F(IssueTest, AnUpdatedSlipKeepsItsNumberAndDate) {
  Start();
  driver.click(box(u"HD_受注コード"));
  driver.answer_box(fm::vbOK);  // to display mode
  driver.type(u"000041");
  ASSERT_EQ(pp().OperationMode, qx::runtime::kDisplay);
  driver.click(form().get<fm::CommandButton>(u"CM_UpdateC"));
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  const std::string date = text(u"HD_受注日付");
  driver.click(box(u"BD_受注個数", 0));
  SelectAll();
  Enter(u"20");
  // Declining the next slip keeps this one on the screen; a second update is the same slip.
  for (int round = 0; round < 2; ++round) {
    driver.answer_box(fm::vbNo);
    driver.click(form().get<fm::CommandButton>(u"CM_Execute"));
    EXPECT_EQ(message(), "伝票を更新しました。（伝票番号 000041）") << round;
    EXPECT_EQ(text(u"HD_受注コード"), "41") << round;
    EXPECT_EQ(text(u"HD_受注日付"), date) << round;
  }
  qx::apps::RecordFile f(S::kLayout);
  ASSERT_EQ(f.OpenFile(qx::text::from_utf8((folder / "MefraCd.Fil").string())), qx::apps::rfDone);
  ASSERT_EQ(f.count(), 3);
  f.ReadRec(1);
  EXPECT_EQ(u8(f.field(S::kSlipNumber.offset, S::kSlipNumber.width)), "41    ");
  EXPECT_EQ(u8(f.field(S::kQuantity.offset, S::kQuantity.width)), "  20");
  EXPECT_EQ(u8(f.field(S::kOrderDate.offset, S::kOrderDate.width)), "2026/12/01");
}

TEST_F(IssueTest, BackAtTheStartTheCursorPassesOverTheProposalAgain) {
  Start();
  driver.key(fm::VK_UP);
  ASSERT_EQ(focus_name(), "HD_受注コード");
  driver.click(form().get<fm::CommandButton>(u"CM_Cancel"));
  EXPECT_EQ(text(u"HD_受注コード"), "43");
  EXPECT_EQ(focus_name(), "HD_受注日付");
}

// A price typed in an earlier line is compared with that line's product, not the one read last.
TEST_F(IssueTest, APriceIsComparedWithItsOwnLinesProduct) {
  Start();
  TypeHead();
  driver.type(u"BP-00001");
  Enter(u"2");
  driver.key(fm::VK_RETURN);  // the price as it is
  driver.type(u"MP-00001");
  Enter(u"1");
  driver.click(box(u"BD_商品単価", 0));
  SelectAll();
  Enter(u"120");
  EXPECT_EQ(number(u"BV_手入力", 0), -1);
  // A new product for line 0 brings its price: the line was never typed over.
  driver.click(box(u"BD_商品コード", 0));
  driver.type(u"MP-00001");
  EXPECT_EQ(number(u"BD_商品単価", 0), 350);
  EXPECT_EQ(number(u"BD_受注金額", 0), 700);
  EXPECT_EQ(text(u"BD_商品名称", 0), "シャープペンシル");
}

}  // namespace
}  // namespace qx::order_entry::test
