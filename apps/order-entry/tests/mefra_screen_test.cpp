// The order-slip screen as a clerk meets it: the load, the derivations of a line, the striped
// lines and the record texts of every item.
#include <algorithm>

#include "apps/order-entry/tests/mefra_fixture.h"
#include "apps/order-entry/form.h"

namespace qx::order_entry::test {
namespace {

TEST_F(MefraTest, LoadsFiftyFourControlsWithEightOfTwentyFiveLinesShownAndStartsInAppendMode) {
  Start();
  EXPECT_TRUE(pp().Ready);
  EXPECT_EQ(pp().CtlCount, 54);
  EXPECT_EQ(pp().LastLine1, 24);
  EXPECT_EQ(pp().LastShown1, 7);
  EXPECT_EQ(sc::ItemOf(s(), u"TL_注釈").Pos, 179);
  EXPECT_EQ(sc::ItemOf(s(), u"TL_受注合計金額").Pos, 180);
  EXPECT_TRUE(form().get<fm::VScrollBar>(u"VS_Scrl").Visible());
  EXPECT_TRUE(box(u"BD_受注金額", 7).Visible());
  // The tab order is the control index: head, row by row, tail, then the rest box.
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(form().control(kHeadControls[static_cast<size_t>(i)])->TabIndex(), i);
  for (int r = 0; r < 8; ++r)
    for (int c = 0; c < 6; ++c)
      EXPECT_EQ(box(kBodyColumns[static_cast<size_t>(c)], r).TabIndex(), 4 + 6 * r + c);
  EXPECT_EQ(box(u"TL_注釈").TabIndex(), 52);
  EXPECT_EQ(box(u"TL_受注合計金額").TabIndex(), 53);
  EXPECT_EQ(box(u"TX_CursorRest").TabIndex(), 54);

  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(focus_name(), "HD_受注コード");
  EXPECT_EQ(text(u"BD_明細番号", 7), "8");
  EXPECT_EQ(form().Caption(), u"受注計上");
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(MefraTest, ASecondLoadKeepsTheRegistration) {
  // Another window keeps the program running while the slip window is closed.
  driver.run([&] { session.create_form(u"FR_Other").Show(); });
  Start();
  const int slot = pp().ScreenSlot, base = pp().CtlBase, screens = rt::QX_ScreenCount;
  driver.close(form(), fm::vbFormCode);
  ASSERT_FALSE(form().loaded());
  Start();
  EXPECT_EQ(pp().ScreenSlot, slot);
  EXPECT_EQ(pp().CtlBase, base);
  EXPECT_EQ(rt::QX_ScreenCount, screens);
  EXPECT_EQ(rt::ControlAt(pp(), 4 + 6 * 3 + 1), &box(u"BD_商品コード", 3));
  EXPECT_EQ(focus_name(), "HD_受注コード");
}

// The window has no close button of its own: the desktop's close is the end command, whose
// question keeps a half-typed slip when the clerk cancels.
TEST_F(MefraTest, TheDesktopsCloseAsksTheEndQuestionAndKeepsAHalfTypedSlipOnCancel) {
  Start();
  TypeHead();
  driver.answer_box(fm::vbCancel).close(form());
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(driver.boxes()[0].box.prompt,
            u"終了すると、インプット途中のデータが有効になりません。");
  EXPECT_FALSE(driver.ended());
  EXPECT_EQ(text(u"HD_発注元名称"), "山田商店");
  driver.answer_box(fm::vbOK).close(form());
  EXPECT_TRUE(driver.ended());
}

TEST_F(MefraTest, AProductCodeDerivesPriceNameAmountAndTotalInThatOrder) {
  Start();
  TypeHead();
  EXPECT_EQ(text(u"HD_発注元名称"), "山田商店");
  ASSERT_EQ(focus_name(), "BD_商品コード(0)");
  derived.clear();
  driver.type(u"P0000001");
  // The derived-item name is left as the line's reset set it until the chain names its own.
  EXPECT_EQ(derived, (std::vector<std::string>{
                         "商品単価(0) BD_商品コード bd_受注金額",
                         "商品名称(0) BD_商品コード bd_受注金額",
                         "受注金額(0) BD_商品コード bd_商品単価",
                         "受注合計金額(0) BD_商品コード bd_受注金額",
                     }));
  EXPECT_EQ(text(u"BD_商品名称", 0), "万年筆");
  EXPECT_EQ(text(u"BD_商品単価", 0), "\\1,200");
  EXPECT_EQ(focus_name(), "BD_受注個数(0)");
  Enter(u"3");
  EXPECT_EQ(text(u"BD_受注金額", 0), "\\3,600");
  EXPECT_EQ(text(u"TL_受注合計金額"), "\\3,600");
}

TEST_F(MefraTest, AQuantityChangeRederivesOnlyItsLinesAmountAndTheTotal) {
  Start();
  TypeHead();
  TypeLine(u"P0000001", u"1");
  TypeLine(u"P0000002", u"2");
  TypeLine(u"P0000003", u"3");
  TypeLine(u"P0000002", u"4");
  ASSERT_EQ(text(u"TL_受注合計金額"), "\\3,660");
  driver.click(box(u"BD_商品コード", 3));
  driver.key(fm::VK_RETURN);  // the same product: nothing derived, on to the quantity
  ASSERT_EQ(focus_name(), "BD_受注個数(3)");
  derived.clear();
  Enter(u"10");
  EXPECT_EQ(derived, (std::vector<std::string>{"受注金額(3) BD_受注個数 bd_受注金額",
                                               "受注合計金額(3) BD_受注個数 bd_受注金額"}));
  EXPECT_EQ(text(u"BD_受注金額", 3), "\\3,500");
  EXPECT_EQ(text(u"BD_受注金額", 2), "\\360");
  EXPECT_EQ(text(u"TL_受注合計金額"), "\\5,760");
}

// Every item's record text: width, alignment, Null as blanks, the date in the record's form.
struct FieldCase {
  const char* name;
  std::u16string item;
  int line;            // -1 head or tail
  std::u16string set;  // "" makes the item Null
  std::string field;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class RecordText : public MefraTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(RecordText, FillsItsFieldOfFixedWidth) {
  const FieldCase& c = GetParam();
  Start();
  if (c.line < 0)
    sc::Set_(s(), c.item, c.set);
  else
    sc::Set_(s(), c.item, c.line, c.set);
  std::u16string field(qx::text::from_utf8(c.field).size(), u'*');
  if (c.line < 0)
    sc::GetText_(s(), c.item, field);
  else
    sc::GetText_(s(), c.item, c.line, field);
  EXPECT_EQ(u8(field), c.field);
}

INSTANTIATE_TEST_SUITE_P(
    EveryItem, RecordText,
    ::testing::Values(
        FieldCase{"slip_number", u"HD_受注コード", -1, u"42", "42    "},
        FieldCase{"date", u"HD_受注日付", -1, u"2026/12/14", "2026/12/14"},
        FieldCase{"null_date", u"HD_受注日付", -1, u"", "          "},
        FieldCase{"orderer", u"HD_発注元コード", -1, u"c00001", "c00001"},
        FieldCase{"orderer_name", u"HD_発注元名称", -1, u"山田商店", "山田商店                "},
        FieldCase{"line_number", u"BD_明細番号", 2, u"3", "  3"},
        FieldCase{"product", u"BD_商品コード", 4, u"P0000001", "P0000001"},
        FieldCase{"product_name", u"BD_商品名称", 0, u"ノート", "ノート              "},
        FieldCase{"quantity", u"BD_受注個数", 1, u"12", "  12"},
        FieldCase{"price", u"BD_商品単価", 1, u"1200", "  1200"},
        FieldCase{"amount", u"BD_受注金額", 24, u"14400", "     14400"},
        FieldCase{"null_amount", u"BD_受注金額", 0, u"", "          "},
        FieldCase{"typed_price_mark", u"BV_手入力", 0, u"1", "1"},
        FieldCase{"remark", u"TL_注釈", -1, u"至急", "至急" + std::string(46, ' ')},
        FieldCase{"total", u"TL_受注合計金額", -1, u"123456", "      123456"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MefraTest, SetShowsTheValueFormattedOnAShownLineAndKeepsAnUnshownOne) {
  Start();
  sc::Set_(s(), u"BD_受注金額", 1, u"14400");
  sc::Set_(s(), u"BD_受注金額", 12, u"500");
  EXPECT_EQ(text(u"BD_受注金額", 1), "\\14,400");
  EXPECT_EQ(sc::ItemOf(s(), u"BD_受注金額", 12).Status, 6);
  EXPECT_EQ(u8(qx::basic::CStr(sc::Get_(s(), u"BD_受注金額", 12))), "500");
}

// ---- striped lines ----------------------------------------------------------------------------

constexpr fm::Color kStripe = 0xFFFFC0, kWhite = 0xFFFFFF;

class Stripes : public MefraTest {
 protected:
  void Start() {
    MefraTest::Start([](sc::Hooks& h) {
      h.on(sc::FormEvent::BeginPrg, [](sc::FormCall& c) {
        rt::StatusColors.Back[1] = kStripe;
        for (int line = 1; line <= c.pp.LastLine1; line += 2)
          for (int col = 0; col < c.pp.LineItems1; ++col)
            c.screen.ColorCodes.at(
                static_cast<size_t>(c.pp.Body1Pos + line * c.pp.LineItems1 + col)) = 1;
        return ItemValue();
      });
    });
  }
  ~Stripes() override { rt::StatusColors.Back[1] = saved_back1; }
  // The back colour of every shown row's product name (an output box: never the focus's).
  std::string Rows() {
    std::string out;
    for (int r = 0; r <= pp().LastShown1; ++r) {
      const fm::Color c = box(u"BD_商品名称", r).BackColor();
      out += c == kStripe ? 's' : c == kWhite ? 'w' : '?';
    }
    return out;
  }
  // The stripes the shown rows should have at the current top line.
  std::string Expected() {
    std::string out;
    for (int r = 0; r <= pp().LastShown1; ++r) out += (pp().TopLine1 + r) % 2 ? 's' : 'w';
    return out;
  }
  fm::Color saved_back1 = rt::StatusColors.Back[1];
};

TEST_F(Stripes, SurviveTypingScrollingAndLineCommands) {
  Start();
  EXPECT_EQ(Rows(), "wswswsws");
  TypeHead();
  for (int n = 0; n < 9; ++n) TypeLine(n % 2 ? u"P0000002" : u"P0000001", u"1");
  EXPECT_EQ(Rows(), Expected()) << "typing scrolled to line " << pp().TopLine1;
  driver.scroll(form().get<fm::VScrollBar>(u"VS_Scrl"), 3);
  EXPECT_EQ(Rows(), Expected()) << "scroll bar";
  driver.click(box(u"BD_商品コード", 1));
  ASSERT_EQ(pp().CurLine, 4);
  const std::u16string quantity = box(u"BD_受注個数", 1).Text();
  driver.click(button(u"CM_InsertDe"));
  EXPECT_EQ(Rows(), Expected()) << "insert";
  EXPECT_EQ(box(u"BD_受注個数", 2).Text(), quantity);
  driver.click(box(u"BD_商品コード", 1));
  driver.click(button(u"CM_DeleteDe"));
  EXPECT_EQ(Rows(), Expected()) << "delete";
  driver.click(box(u"BD_商品コード", 2));
  driver.click(button(u"CM_ClearDe"));
  EXPECT_EQ(Rows(), Expected()) << "clear";
  driver.click(button(u"CM_UndoDe"));
  EXPECT_EQ(Rows(), Expected()) << "restore";
  EXPECT_EQ(text(u"BD_商品名称", 2), "ノート");
  // The focused product code turns yellow and, left, takes its stripe again.
  driver.click(box(u"BD_商品コード", 0));
  EXPECT_EQ(box(u"BD_商品コード", 0).BackColor(), 0xFFFFu);
  driver.click(box(u"BD_商品コード", 2));
  EXPECT_EQ(box(u"BD_商品コード", 0).BackColor(), (pp().TopLine1 % 2) ? kStripe : kWhite);
  // Parked in display mode, the lines keep their stripes.
  answers["Append"].push_back(ItemValue(std::int16_t{2}));
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(Rows(), Expected()) << "display mode";
}

// ---- the desktop ending the program -------------------------------------------------------------

TEST_F(MefraTest, ALogOutOrAKillIsRefusedWithTheQueryUnloadBox) {
  Start();
  for (const int mode : {fm::vbAppWindows, fm::vbAppTaskManager}) {
    driver.answer_box(fm::vbOK);
    EXPECT_FALSE(driver.end_session(mode));
    EXPECT_TRUE(form().loaded());
    EXPECT_FALSE(driver.ended());
    EXPECT_EQ(pp().UnloadMode, mode);
  }
  ASSERT_EQ(driver.boxes().size(), 2u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt),
            "受注計上が起動されています。\r\nこれを終了してから Windows を終了してください。");
  EXPECT_EQ(u8(driver.boxes()[0].box.title), "受注管理");
}

TEST_F(MefraTest, AnOrdinaryCloseIsLetThrough) {
  Start();
  driver.close(form(), fm::vbFormCode);
  EXPECT_EQ(pp().UnloadMode, fm::vbFormCode);
  EXPECT_FALSE(form().loaded());
  EXPECT_TRUE(driver.boxes().empty());
}

}  // namespace
}  // namespace qx::order_entry::test
