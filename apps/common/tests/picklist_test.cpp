#include "apps/common/picklist.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/testing/driver.h"

namespace qx::apps {
namespace {

using namespace qx::forms;
using qx::runtime::ItemValue;
using qx::runtime::ScreenBlock;
using qx::testing::Driver;

// A list over lines held by the test, with a write counter the test moves.
class ListFixture : public ::testing::Test {
 protected:
  ListFixture() {
    d.run([&] { entry.Show(); });
  }

  std::unique_ptr<PickList> Make(PickListRules rules) {
    rules.write_count = [this] { return writes; };
    rules.lines = [this] {
      qx::text::Lines held;
      for (const std::u16string& line : lines) held.push_back(line);
      return held;
    };
    PickListLayout layout{.name = u"frmList",
                          .caption = u"一覧",
                          .area = {0, 0, 4000, 3000},
                          .list = {240, 420, 3600, 1950},
                          .filled_height = 1944,
                          .select = {240, 2460, 1800, 372},
                          .cancel = {2160, 2460, 1700, 372},
                          .headings = {{u"コード", 240}},
                          .code_start = 1,
                          .code_bytes = 4};
    return std::make_unique<PickList>(session, pp, entry, layout, std::move(rules));
  }

  Session session;
  Driver d{session};
  Form& entry = session.create_form(u"FR_Entry");
  TextBox& box = entry.add<TextBox>(u"HD_Code");
  ScreenBlock pp;
  std::int32_t writes = 0;
  std::vector<std::u16string> lines{u"0001  一番", u"0002  二番"};
};

enum class Button { Select, Cancel };
void PrintTo(Button b, std::ostream* os) { *os << (b == Button::Select ? "Select" : "Cancel"); }

class ButtonsOffWhileClicked : public ListFixture, public ::testing::WithParamInterface<Button> {
 protected:
  const char16_t* button() const {
    return GetParam() == Button::Select ? u"CM_SelectCm" : u"CM_NoSelect";
  }
};

// A second click cannot land while the first one's step runs; the next show offers both again.
TEST_P(ButtonsOffWhileClicked, BothButtonsAreOffFromTheClickToTheNextShow) {
  std::vector<bool> enabled_during_choice;
  PickList* made = nullptr;
  PickListRules rules;
  rules.valid = [&](const ScreenBlock&) {
    for (auto name : {u"CM_SelectCm", u"CM_NoSelect"})
      enabled_during_choice.push_back(made->form().control(name)->Enabled());
    return true;
  };
  rules.buttons_off_while_clicked = true;
  auto list = Make(std::move(rules));
  made = list.get();
  Control& select = *list->form().control(u"CM_SelectCm");
  Control& cancel = *list->form().control(u"CM_NoSelect");
  d.in_modal([&](Driver& u) { u.click(*list->form().control(button())); });
  d.run([&] { list->ShowModal(); });
  EXPECT_FALSE(list->form().Visible());
  EXPECT_FALSE(select.Enabled());
  EXPECT_FALSE(cancel.Enabled());
  if (GetParam() == Button::Select) {
    EXPECT_EQ(enabled_during_choice, (std::vector<bool>{false, false}));
    EXPECT_EQ(pp.SlistResult, ItemValue(u"0001"));
  } else {
    EXPECT_TRUE(pp.SlistResult.is_null());
  }
  d.in_modal([&](Driver& u) {
    EXPECT_TRUE(select.Enabled());
    EXPECT_TRUE(cancel.Enabled());
    EXPECT_EQ(u.focus(), &list->list());
    u.key(VK_ESCAPE);
  });
  d.run([&] { list->ShowModal(); });
}

INSTANTIATE_TEST_SUITE_P(PickList, ButtonsOffWhileClicked,
                         ::testing::Values(Button::Select, Button::Cancel),
                         [](const ::testing::TestParamInfo<Button>& info) {
                           return info.param == Button::Select ? "Select" : "Cancel";
                         });

TEST_F(ListFixture, ButtonsStayOnWhenTheListDoesNotAskOtherwise) {
  auto list = Make({});
  d.in_modal([&](Driver& u) { u.click(*list->form().control(u"CM_NoSelect")); });
  d.run([&] { list->ShowModal(); });
  EXPECT_TRUE(list->form().control(u"CM_SelectCm")->Enabled());
  EXPECT_TRUE(list->form().control(u"CM_NoSelect")->Enabled());
}

// The list is filled at the first show and again only when the write counter moved.
TEST_F(ListFixture, ListIsFilledAgainOnlyWhenTheFileWasWritten) {
  auto list = Make({});
  const auto show = [&] {
    d.in_modal([](Driver& u) { u.key(VK_ESCAPE); });
    d.run([&] { list->ShowModal(); });
  };
  show();
  EXPECT_EQ(list->list().ListCount(), 2);
  lines.push_back(u"0003  三番");
  show();
  EXPECT_EQ(list->list().ListCount(), 2);
  ++writes;
  show();
  EXPECT_EQ(list->list().ListCount(), 3);
  EXPECT_EQ(list->list().Height(), 1944);
}

struct CursorCase {
  const char* name;
  int cur_ctl;
  bool on_code, in_column;
};
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class ChoiceRules : public ::testing::TestWithParam<CursorCase> {};

// A body of ten controls a row from control 4, the tail from 104; the list serves the code item
// (control 1) or the column whose first-row cell is control 5.
TEST_P(ChoiceRules, AChoiceCountsOnlyOnTheItemTheListServes) {
  ScreenBlock pp;
  pp.Body1Ctl = 4;
  pp.RowCtls1 = 10;
  pp.TailCtl = 104;
  pp.CurCtl = GetParam().cur_ctl;
  EXPECT_EQ(CursorOn(1)(pp), GetParam().on_code);
  EXPECT_EQ(CursorInColumn(5)(pp), GetParam().in_column);
}

INSTANTIATE_TEST_SUITE_P(PickList, ChoiceRules,
                         ::testing::Values(CursorCase{"CodeItem", 1, true, false},
                                           CursorCase{"FirstRowCell", 5, false, true},
                                           CursorCase{"SecondRowCell", 15, false, true},
                                           CursorCase{"LastRowCell", 95, false, true},
                                           CursorCase{"RowStartBeforeTheColumn", 4, false, false},
                                           CursorCase{"NextColumn", 6, false, false},
                                           CursorCase{"Tail", 104, false, false},
                                           CursorCase{"Parked", -1, false, false}),
                         [](const ::testing::TestParamInfo<CursorCase>& info) {
                           return info.param.name;
                         });

// A body without rows described (no controls a row) takes no choice, rather than dividing by 0.
TEST(ChoiceRulesWithoutRows, ABodyWithoutRowsTakesNoChoice) {
  ScreenBlock pp;
  pp.Body1Ctl = 4;
  pp.RowCtls1 = 0;
  pp.TailCtl = 104;
  pp.CurCtl = 5;
  EXPECT_FALSE(CursorInColumn(5)(pp));
}

// A record buffer of the given text's bytes, which may fill the field or not.
struct OneField {
  std::string bytes;
  explicit OneField(std::u16string_view text) : bytes(qx::text::to_cp932_lossy(text)) {}
  std::string_view record() const { return bytes; }
};
struct FieldAt {
  int offset = 0;
  int width = 0;
};

TEST(Column, AFieldComesOutAtItsWidthWhateverItHolds) {
  EXPECT_EQ(Column(OneField{u"ab"}, FieldAt{0, 4}), u"ab  ");
  EXPECT_EQ(Column(OneField{u"abcdef"}, FieldAt{0, 4}), u"abcd");
  // A double-byte character the cut splits leaves a blank, so the next column stays in place.
  EXPECT_EQ(Column(OneField{u"あいう"}, FieldAt{0, 6}, 3), u"あ ");
}

// The table a list joins a million records through: the first column given a key is the one found,
// whenever the keys were added, and the table grows past any size it started at.
TEST(ColumnByKey, TheFirstColumnOfAKeyIsFoundWheneverItWasAdded) {
  ColumnByKey columns(4);
  columns.Add(7, "abcd");
  columns.Add(7, "late");
  columns.Add(0, "zero");
  EXPECT_EQ(columns.Find(7), "abcd");
  EXPECT_EQ(columns.Find(0), "zero");
  EXPECT_EQ(columns.Find(8), std::nullopt);
  // Added after a look-up, a thousand keys more, one of them again.
  for (std::uint64_t key = 100; key < 1100; ++key)
    columns.Add(key, "k" + std::to_string(key % 1000));
  columns.Add(7, "gone");
  columns.Add(1, "ab");  // shorter than a column: padded
  EXPECT_EQ(columns.Find(7), "abcd");
  EXPECT_EQ(columns.Find(1099), "k99 ");
  EXPECT_EQ(columns.Find(1), "ab  ");
  EXPECT_EQ(columns.Find(1100), std::nullopt);

  // Made in parts elsewhere: a place without a key is never found, the first of a key still wins.
  ColumnByKey made(2);
  made.AddAll({ColumnByKey::kNone, 5, 5, ColumnByKey::kNone, 6}, "--aabb--cc");
  EXPECT_EQ(made.Find(5), "aa");
  EXPECT_EQ(made.Find(6), "cc");
  EXPECT_EQ(made.Find(ColumnByKey::kNone), std::nullopt);
  EXPECT_THROW(made.AddAll({1}, "x"), std::invalid_argument);
}

}  // namespace
}  // namespace qx::apps
