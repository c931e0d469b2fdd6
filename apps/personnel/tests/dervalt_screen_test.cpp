// The personnel screen as the library runs it, over hook doubles that keep records in memory:
// the load, the select start and a record shown in update mode.
#include "apps/personnel/tests/dervalt_fixture.h"

namespace qx::personnel::test {
namespace {

TEST_F(DervaltTest, LoadsTwentyEightHeadItemsAndShowsTheFirstRecordInUpdateMode) {
  // Its HD_ButencB is "001", the value that turns up as "Check 001" at the end of the expected
  // calls.
  records = {MakeChange(u"1234567", u"山田　太郎")};
  Start();
  EXPECT_TRUE(pp().Ready);
  EXPECT_EQ(pp().CtlCount, 28);
  // All 28 controls count as head items and none as row items, which fits the missing scroll bar
  // checked below.
  EXPECT_EQ(pp().HeadCtls, 28);
  EXPECT_EQ(pp().RowCtls1, 0);
  // Tab index, item position and place in kHeadControls must be one and the same number, since the
  // fixture finds boxes by position.
  for (int i = 0; i < 28; ++i) {
    fm::Control* c = form().control(kHeadControls[static_cast<size_t>(i)]);
    EXPECT_EQ(c->TabIndex(), i);
    EXPECT_EQ(rt::ControlAt(pp(), i), c);
  }
  EXPECT_EQ(form().get<fm::TextBox>(u"TX_CursorRest").TabIndex(), 28);
  EXPECT_EQ(form().control(u"VS_Scrl"), nullptr);
  // The whole log is compared, so an extra, missing or reordered hook call fails here. UpdateC is
  // asked before Current fills the screen.
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "Dervalt_Open", "HD_ButencA_Open", "HD_SikakucA_Open", "HD_SyokucA_Open",
                       "HD_YakucA_Open", "HD_ButencB_Open", "HD_SikakucB_Open", "HD_SyokucB_Open",
                       "HD_YakucB_Open", "Select", "UpdateC", "Current", "Check 001"}));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(text(u"TX_Mode"), "更新");
  EXPECT_EQ(text(u"HD_Syokuban"), "1234567");
  EXPECT_TRUE(driver.boxes().empty());
}

TEST_F(DervaltTest, WithoutARecordItSaysSoOnceAndStaysInUpdateModeWithEmptyItems) {
  // The answer is queued before Start because the box comes up during the first tick.
  driver.answer_box(fm::vbOK);
  Start();
  // ASSERT, not EXPECT, because the next line indexes the first box.
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt), "データが存在しません。");
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  // The dates of a new record are proposed at every clear.
  for (int pos = 0; pos < 28; ++pos)
    EXPECT_EQ(text(pos), pos == 1 || pos == 2 ? "2026-12-14" : "") << pos;
}

// Every item's record text: the field's width, right-aligned amounts of 7 digits, Null as blanks,
// the dates in the record's form.
struct FieldCase {
  const char16_t* item;
  const char16_t* set;  // "" makes the item Null
  // The exact text expected, padding included; its length also sets the size of the buffer.
  const char* field;
};
// GoogleTest finds this by the argument's type and prints the item's name for a failing case
// instead of raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << u8(c.item); }

class RecordText : public DervaltTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(RecordText, FillsItsFieldOfFixedWidth) {
  const FieldCase& c = GetParam();
  records = {MakeChange(u"1234567", u"山田　太郎")};
  Start();
  // Set after Start, so the value replaces the one the first record brought.
  sc::Set_(*dervalt->screen, c.item, c.set);
  // The buffer is as long as the expected text in UTF-16 units, not bytes, and starts full of
  // asterisks, so a place left unfilled shows up in the comparison.
  std::u16string field(qx::text::from_utf8(c.field).size(), u'*');
  sc::GetText_(*dervalt->screen, c.item, field);
  EXPECT_EQ(u8(field), c.field);
}

// A full-width character takes two columns: 本店 and two blanks fill the same six as the Null
// HD_ButennB. Codes are padded on the right ("3 "), amounts on the left (" 250000"). The test
// names drop the "HD_" prefix, as GoogleTest advises against underscores in them.
INSTANTIATE_TEST_SUITE_P(
    AllItems, RecordText,
    ::testing::Values(
        FieldCase{u"HD_Oprname", u"佐藤", "佐藤            "},
        FieldCase{u"HD_Sysday", u"2026/12/14", "2026/12/14"},
        FieldCase{u"HD_Idouday", u"", "          "},
        FieldCase{u"HD_Syokuban", u"1234567", "1234567"},
        FieldCase{u"HD_Simei", u"山田　太郎", "山田　太郎      "},
        FieldCase{u"HD_ButencA", u"101", "101"}, FieldCase{u"HD_ButennA", u"本店", "本店  "},
        FieldCase{u"HD_SikakucA", u"12", "12"}, FieldCase{u"HD_SikakunA", u"主事", "主事    "},
        FieldCase{u"HD_SyokucA", u"3", "3 "}, FieldCase{u"HD_SyokunA", u"総合", "総合"},
        FieldCase{u"HD_YakucA", u"20", "20 "}, FieldCase{u"HD_YakunA", u"課長", "課長  "},
        FieldCase{u"HD_IdoucB", u"01", "01"}, FieldCase{u"HD_IdounB", u"昇格", "昇格"},
        FieldCase{u"HD_ButencB", u"205", "205"}, FieldCase{u"HD_ButennB", u"", "      "},
        FieldCase{u"HD_SikakucB", u"13", "13"}, FieldCase{u"HD_SikakunB", u"参事", "参事    "},
        FieldCase{u"HD_SyokucB", u"4", "4 "}, FieldCase{u"HD_SyokunB", u"専門", "専門"},
        FieldCase{u"HD_YakucB", u"30", "30 "}, FieldCase{u"HD_YakunB", u"部長", "部長  "},
        FieldCase{u"HD_Syokunou", u"250000", " 250000"},
        FieldCase{u"HD_Honnin", u"1234567", "1234567"}, FieldCase{u"HD_Yakufu", u"", "       "},
        FieldCase{u"HD_MongonA", u"営業部長を命ずる", "営業部長を命ずる                        "},
        FieldCase{u"HD_MongonB", u"", "                                        "}),
    [](const auto& info) { return u8(info.param.item).substr(3); });

}  // namespace
}  // namespace qx::personnel::test
