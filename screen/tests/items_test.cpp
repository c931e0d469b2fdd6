// The per-item routines: a line item's value, an item as a record field, an item set from a text.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "screen/lines.h"
#include "screen/screen.h"
#include "screen/tests/test_screen.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;

// A record of five lines shown in update mode: rows 0-2 show lines 0-2, lines 3 and 4 are
// scrolled out.
class Items : public ScreenTest {
 protected:
  // Prepares the data without starting, because one test needs the screen loaded but not yet
  // cleared. The others call Begin.
  void SetUp() override {
    def.policy.start = StartCommand::Select;
    app.records = {{7, u"山田", false, {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}}}};
  }
  void Begin() { Start(); }
};

TEST_F(Items, GetReadsALineItemInAnyLine) {
  Begin();
  for (int line = 0; line < 5; ++line) {
    SCOPED_TRACE(line);
    EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Qty", line)), line + 1);
    EXPECT_EQ(qx::basic::CLng(Get_(s(), u"bd_price", line)), 10 * (line + 1));
  }
  EXPECT_TRUE(Get_(s(), u"BD_Qty", 5).is_null());
  EXPECT_TRUE(Get_(s(), u"BV_Note", 4).is_null());
}

TEST_F(Items, NamesThatAreNotThereOrLinesThatAreNotGivenAreRefused) {
  Begin();
  std::u16string field;
  // A head item has no lines, so giving one is refused, just as leaving the line out for BD_Qty is
  // refused below.
  EXPECT_THROW(Get_(s(), u"HD_Code", 0), std::invalid_argument);
  EXPECT_THROW(Get_(s(), u"BD_Nothing", 0), std::invalid_argument);
  EXPECT_THROW(Get_(s(), u"BD_Qty", 6), std::out_of_range);
  EXPECT_THROW(GetText_(s(), u"BD_Qty", field), std::invalid_argument);
  EXPECT_THROW(Set_(s(), u"HD_Code", 0, u"1"), std::invalid_argument);
}

// ---- GetText_ -----------------------------------------------------------------------------------

struct FieldCase {
  // The field is passed in and overwritten. Its old text never shows in the result, but its length
  // can matter for a right-aligned item.
  const char* name;
  const char16_t* statement;  // the virtual head item HV_Memo, as the case needs it
  const char16_t* value;      // set through Set_; null: left Null by the clear
  const char16_t* field;      // passed in
  const char16_t* expected;
};
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class Field : public ScreenTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(Field, IsTheValueInTheItemsWidthInBytes) {
  const FieldCase& c = GetParam();
  // Replaces the statement of item 3, HV_Memo, before Start reads the definition.
  def.statements[3] = c.statement;
  Start();
  if (c.value) Set_(s(), u"HV_Memo", c.value);
  std::u16string field = c.field;
  GetText_(s(), u"HV_Memo", field);
  EXPECT_EQ(u8(field), u8(c.expected));
}

// The first two statements differ just in L and R, the alignment; the third has 0 in place of the
// width.
constexpr const char16_t* kLeft4 = u"HV_Memo 0000 name 4 4 - L - N - - 1 -";
constexpr const char16_t* kRight4 = u"HV_Memo 0000 name 4 4 - R - N - - 1 -";
constexpr const char16_t* kLeft0 = u"HV_Memo 0000 name 0 0 - L - N - - 1 -";
// A right-aligned item fills the wider of its own width and the field: "12" gets 4 blanks in a
// field of 6, but 2 in a field of 2. Text too long for the item is cut when right-aligned and kept
// whole when left-aligned. Widths count bytes: "a山田" takes 1 + 2 + 2 = 5, so the cut at 4 falls
// inside the last character and leaves a blank there.
INSTANTIATE_TEST_SUITE_P(
    Cases, Field,
    ::testing::Values(FieldCase{"NullIsBlanks", kLeft4, nullptr, u"abcd", u"    "},
                      FieldCase{"NullRightIsBlanks", kRight4, nullptr, u"", u"    "},
                      FieldCase{"LeftIsPadded", kLeft4, u"ab", u"xxxx", u"ab  "},
                      FieldCase{"LeftWiderIsWhole", kLeft4, u"abcdef", u"xxxx", u"abcdef"},
                      FieldCase{"RightIgnoresTheFieldsText", kRight4, u"12", u"abcd", u"  12"},
                      FieldCase{"RightInAWiderField", kRight4, u"12", u"abcdef", u"    12"},
                      FieldCase{"RightInANarrowerField", kRight4, u"12", u"ab", u"  12"},
                      FieldCase{"RightWiderKeepsTheLeft", kRight4, u"abcdef", u"xxxx", u"abcd"},
                      FieldCase{"RightWiderInANarrowerField", kRight4, u"abcdef", u"", u"abcd"},
                      FieldCase{"DoubleBytePadsByBytes", kLeft4, u"山", u"xxxx", u"山  "},
                      FieldCase{"DoubleByteRightByBytes", kRight4, u"山", u"xxxx", u"  山"},
                      FieldCase{"ASplitCharacterBecomesABlank", kRight4, u"a山田", u"xxxx",
                                u"a山 "},
                      FieldCase{"NoWidthNull", kLeft0, nullptr, u"xx", u""},
                      FieldCase{"NoWidthWhole", kLeft0, u"abc", u"", u"abc"}),
    CaseName());

TEST_F(Items, AnEmptyItemIsBlanksAsWell) {
  // Load without the start step leaves the values Empty instead of Null; both must give blanks in
  // the full width of 20.
  Load();  // nothing cleared yet: every value is Empty
  std::u16string field = u"xx";
  GetText_(s(), u"HD_Name", field);
  EXPECT_EQ(field, std::u16string(20, u' '));
}

TEST_F(Items, LineAndTailItemsGiveTheirFields) {
  Begin();
  // The three fields come in with different lengths, yet each result has its item's own width: 4,
  // 7 and 20.
  std::u16string qty = u"????", price, name = u"x";
  GetText_(s(), u"BD_Qty", 4, qty);
  GetText_(s(), u"BD_Price", 3, price);
  GetText_(s(), u"HD_Name", name);
  EXPECT_EQ(u8(qty), "   5");
  EXPECT_EQ(u8(price), "     40");
  // Two double-byte characters fill 4 of the 20 bytes, which leaves 16 blanks.
  EXPECT_EQ(u8(name), "山田" + std::string(16, ' '));
  Set_(s(), u"TL_Total", u"150");
  std::u16string total(10, u'*');
  GetText_(s(), u"TL_Total", total);
  EXPECT_EQ(u8(total), "       150");
}

// ---- Set_ ---------------------------------------------------------------------------------------

TEST_F(Items, SetShowsAHeadItemSettledAndColoured) {
  Begin();
  // A colour that differs from the settled one, so that the check below can see Set_ putting it
  // back. The undo pair gets odd values for the same reason, there to show that Set_ leaves them
  // alone.
  form.code->ForeColor(0xFF);
  item(0).PrevValue = Variant(std::int16_t{3});
  item(0).PrevStatus = 7;
  Set_(s(), u"hd_code", u"12");

  EXPECT_EQ(qx::basic::CLng(item(0).Value), 12);
  // No status was passed, so the item takes 6, as it does after loading.
  EXPECT_EQ(item(0).Status, 6);
  EXPECT_EQ(item(0).SetStatus, 6);
  EXPECT_EQ(u8(item(0).Text), "    12");
  EXPECT_EQ(u8(form.code->Text()), "    12");
  EXPECT_EQ(form.code->ForeColor(), rt::StatusColors.Fore[0]);
  // the undo pair is the restore command's
  EXPECT_EQ(item(0).PrevValue, Variant(std::int16_t{3}));
  EXPECT_EQ(item(0).PrevStatus, 7);
}

// SetStatus is checked apart from Status, because a call that changes nothing must leave a
// differing saved status in place.
struct StatusCase {
  const char* name;
  const char16_t* text;
  int status;
  int expected_status, expected_set_status;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
class SetStatus : public Items, public ::testing::WithParamInterface<StatusCase> {};

// The item shows 7 with status 6 and a saved status of 3 (as a relation error leaves it).
TEST_P(SetStatus, ChangesOnlyWithTheValueOrTheStatus) {
  const StatusCase& c = GetParam();
  Begin();
  item(0).SetStatus = 3;
  Set_(s(), u"HD_Code", c.text, c.status);
  EXPECT_EQ(item(0).Status, c.expected_status);
  EXPECT_EQ(item(0).SetStatus, c.expected_set_status);
}
// " 7 " reads as the number 7 already in the item, so nothing is written and the saved 3 survives.
// The value 8 or the status 8 is a change, and then both statuses are written.
INSTANTIATE_TEST_SUITE_P(Cases, SetStatus,
                         ::testing::Values(StatusCase{"Same", u"7", 6, 6, 3},
                                           StatusCase{"SameWithBlanks", u"  7 ", 6, 6, 3},
                                           StatusCase{"NewValue", u"8", 6, 6, 6},
                                           StatusCase{"NewStatus", u"7", 8, 8, 8}),
                         CaseName());

TEST_F(Items, SetGivesTheWriteGuardBackAsItFoundIt) {
  Begin();
  std::vector<bool> seen;
  // Runs while Set_ is writing the text box, and so sees the guard as a change handler would.
  form.code->on_change = [&] { seen.push_back(pp().WriteGuard); };
  // Starts once with the guard off and once with it on. The texts 20 and 21 differ, so that the
  // box really changes both times and the handler runs twice.
  for (bool guard : {false, true}) {
    pp().WriteGuard = guard;
    Set_(s(), u"HD_Code", guard ? u"21" : u"20");
    EXPECT_EQ(pp().WriteGuard, guard);
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, true}));  // its own write is never typing
}

TEST_F(Items, SetOfAShownLineWritesItsRow) {
  Begin();
  Set_(s(), u"BD_Qty", 1, u"9");
  EXPECT_EQ(u8(form.row(u"BD_Qty", 1).Text()), "   9");
  EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Qty", 1)), 9);
}

TEST_F(Items, SetOfAScrolledOutLineWaitsForItsRow) {
  Begin();
  std::vector<std::u16string> rows;
  for (int r = 0; r <= 3; ++r) rows.push_back(form.row(u"BD_Qty", r).Text());
  Set_(s(), u"BD_Qty", 4, u"9");

  for (int r = 0; r <= 3; ++r)
    EXPECT_EQ(form.row(u"BD_Qty", r).Text(), rows[static_cast<size_t>(r)]);
  EXPECT_EQ(item(4 + 4 * 4).Status, 6);
  driver.run([&] { QX_VScroll(s(), 3, false); });
  ASSERT_EQ(pp().TopLine1, 3);
  EXPECT_EQ(u8(form.row(u"BD_Qty", 1).Text()), "   9");
}

TEST_F(Items, SetOfAVirtualItemTouchesNoControl) {
  Begin();
  std::vector<std::u16string> before;
  // Text boxes show their content in Text and the other controls theirs in Caption, so the
  // snapshot takes whichever applies. The comparison below must choose in the same way.
  for (fm::Control* c : s().controls)
    before.push_back(c->kind() == fm::Kind::TextBox ? static_cast<fm::TextBox*>(c)->Text()
                                                    : c->Caption());
  Set_(s(), u"HV_Memo", u"メモ");
  Set_(s(), u"BV_Note", 1, u"note");

  EXPECT_EQ(item(3).Value, Variant(u"メモ"));
  EXPECT_EQ(item(3).Status, 6);
  EXPECT_EQ(item(4 + 4 + 3).Value, Variant(u"note"));
  for (size_t i = 0; i < before.size(); ++i) {
    fm::Control* c = s().controls[i];
    EXPECT_EQ(c->kind() == fm::Kind::TextBox ? static_cast<fm::TextBox*>(c)->Text() : c->Caption(),
              before[i])
        << c->label();
  }
}

TEST_F(Items, SetOfTheCheckBoxAndTheTail) {
  Begin();
  // The check box gets its state from the text, "1" for ticked and "0" for not.
  Set_(s(), u"HD_Flag", u"1");
  EXPECT_EQ(form.flag->Value(), 1);
  Set_(s(), u"HD_Flag", u"0");
  EXPECT_EQ(form.flag->Value(), 0);
  // An explicit status is stored as given in place of the usual 6.
  Set_(s(), u"TL_Total", u"150", 7);
  EXPECT_EQ(u8(form.total->Text()), "       150");
  EXPECT_EQ(item(28).Status, 7);
}

// ---- the head-only twin -------------------------------------------------------------------------

class HeadOnlyItems : public HeadOnlyTest {};

TEST_F(HeadOnlyItems, HaveNoLines) {
  app.records = {{5, u"佐藤", true, {}}};
  Start();
  std::u16string code = u"xxxxxx";
  // Head items work as on the full screen: the code is put right-aligned in its 6 places. Get_
  // takes a line, and since this screen has no lines it refuses the name.
  GetText_(s(), u"HD_Code", code);
  EXPECT_EQ(u8(code), "     5");
  EXPECT_THROW(Get_(s(), u"HD_Code", 0), std::invalid_argument);
  Set_(s(), u"HD_Name", u"鈴木");
  EXPECT_EQ(qx::text::RTrim(form.name->Text()), u"鈴木");
}

}  // namespace
}  // namespace qx::screen::test
