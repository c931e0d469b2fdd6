// A write touches the slip the screen shows and no other: whatever question the clerk declines on
// the way, an update or delete finds that slip again by its number, and a slip gone meanwhile is
// named in a box and nothing is written. And the slip numbers running out before a slip is typed.
#include <gmock/gmock.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "apps/order-entry/tests/slip_fixture.h"

namespace qx::order_entry::test {
namespace {

// Slips 1 to 4; slips 2 and 3 have two lines each.
const Lines kFourSlips = {
    SlipLine("1", "1", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120),
    SlipLine("1", "2", 1, "2026/12/02", "tk-002", "NB-00001", 150, 2, 300),
    SlipLine("1", "2", 2, "2026/12/02", "tk-002", "ST-00001", 980, 1, 980),
    SlipLine("1", "3", 1, "2026/12/03", "NG-001", "BP-00001", 120, 5, 600),
    SlipLine("1", "3", 2, "2026/12/03", "NG-001", "PA-00001", 450, 1, 450),
    SlipLine("1", "4", 1, "2026/12/04", "tk-001", "ST-00001", 980, 2, 1960),
};

// Records of each slip in kFourSlips.
const std::vector<std::vector<size_t>> kRecordsOf = {{}, {0}, {1, 2}, {3, 4}, {5}};

constexpr const char* kNoNumberLeft =
    "伝票番号は 999999 までです。これ以上、新しい伝票は登録できません。";

class ShownSlip : public SlipTest {
 public:
  ShownSlip() { WriteRaw(folder / "MefraCd.Fil", kFourSlips); }

  // Slip `n` in update mode, as a clerk brings it there: its number typed over the proposal
  // (display mode), then the update command.
  void Update(char16_t n) {
    driver.click(box(u"HD_受注コード"));
    driver.answer_box(fm::vbOK);  // the change to display mode
    driver.type(std::u16string(1, n));
    driver.key(fm::VK_RETURN);
    ASSERT_EQ(pp().OperationMode, rt::kDisplay);
    driver.key(fm::VK_F9);
    ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  }
  // Line 0's quantity typed over.
  void TypeQuantity(std::u16string_view quantity) {
    driver.click(box(u"BD_受注個数", 0));
    SelectAll();
    Enter(quantity);
  }
  // The delete command, confirmed; the question that follows (display mode) declined.
  void DeleteAndDecline() {
    driver.answer_box(fm::vbOK);      // "伝票を削除します。"
    driver.answer_box(fm::vbCancel);  // on to display mode
    driver.key('D', fm::CtrlMask);
  }
  // A key, with the answers of the boxes it brings (the rows of the table give them).
  void Press(int key, const std::vector<int>& answers, int mask = 0) {
    qx::testing::PressAnswering(driver, key, answers, mask);
  }
  // The slip list opened (F5) and closed without a choice.
  void CloseTheList() {
    driver.in_modal([](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
    driver.key(fm::VK_F5);
  }
  // The end command, its question declined.
  void EndDeclined() {
    driver.answer_box(fm::vbCancel);
    driver.menu(menu(u"MN_EndCm"));
  }
  static std::string Missing(const char* number) {
    return std::string("伝票が見つかりません。（伝票番号 ") + number + "）";
  }
};

// What the slip held on the screen went through before its delete.
enum class Before {
  kTyped,  // line 0's quantity typed over
  kSaved,  // the same, then written with F12 and the move to the next slip declined (slip 2)
};

struct Row {
  const char* name;
  char16_t slip;  // the slip brought into update mode
  Before before;
  std::function<void(ShownSlip&)> act;  // what the clerk does after declining
  const char* shown;                    // the slip on the screen afterwards ("" none)
  const char* box;                      // a box the step must have shown ("" none)
};
void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }

class DeclinedDelete : public ShownSlip, public ::testing::WithParamInterface<Row> {};

// The slip is deleted, the move to the next one declined: the screen still shows it, and every
// other slip stays as it was whatever the clerk does next.
TEST_P(DeclinedDelete, LeavesEveryOtherSlipAsItWas) {
  const Row& r = GetParam();
  Start();
  Update(r.slip);
  TypeQuantity(u"7");
  Lines expected = kFourSlips;
  if (r.before == Before::kSaved) {
    ASSERT_EQ(r.slip, u'2');
    Press(fm::VK_F12, {fm::vbCancel});  // written; the clerk stays on the slip
    expected[1] = SlipLine("1", "2", 1, "2026/12/02", "tk-002", "NB-00001", 150, 7, 1050);
    ASSERT_EQ(SlipRecords(), expected);
  }
  DeleteAndDecline();
  ASSERT_EQ(text(u"HD_受注コード"), std::string(1, static_cast<char>(r.slip)));
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  const size_t before = Prompts().size();
  r.act(*this);

  for (size_t i : kRecordsOf[r.slip - u'0']) expected[i][0] = '0';
  EXPECT_EQ(SlipRecords(), expected);
  EXPECT_EQ(text(u"HD_受注コード"), r.shown);
  if (*r.box) {
    const Lines all = Prompts();
    const Lines seen(all.begin() + static_cast<long>(before), all.end());
    EXPECT_THAT(seen, ::testing::Contains(std::string(r.box)));
  }
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

using S = ShownSlip;
constexpr int OK = fm::vbOK;
constexpr int NO = fm::vbCancel;
constexpr Before kTyped = Before::kTyped, kSaved = Before::kSaved;

INSTANTIATE_TEST_SUITE_P(
    Paths, DeclinedDelete,
    ::testing::Values(
        Row{"Execute", u'2', kTyped, [](S& t) { t.Press(fm::VK_F12, {OK}); }, "2",
            "伝票が見つかりません。（伝票番号 000002）"},
        Row{"DeleteAgain", u'2', kTyped,
            [](S& t) {
              t.Press('D', {OK, OK}, fm::CtrlMask);
            },
            "2", "伝票が見つかりません。（伝票番号 000002）"},
        Row{"Next", u'2', kTyped, [](S& t) { t.Press(fm::VK_F3, {OK}); }, "3", ""},
        Row{"NextThenExecute", u'2', kTyped,
            [](S& t) {
              t.Press(fm::VK_F3, {OK});
              t.Press(fm::VK_F12, {OK, fm::vbCancel});  // written unchanged, no next slip
            },
            "3", "何もインプットされていませんが、伝票を更新しますか？"},
        Row{"Previous", u'2', kTyped, [](S& t) { t.Press(fm::VK_F2, {OK}); }, "1", ""},
        Row{"First", u'2', kTyped, [](S& t) { t.Press(fm::VK_F1, {OK}); }, "1", ""},
        Row{"Last", u'2', kTyped, [](S& t) { t.Press(fm::VK_F4, {OK}); }, "4", ""},
        Row{"StartScreen", u'2', kTyped,
            [](S& t) {
              t.Press(fm::VK_F11, {OK, OK});
            },
            "3", "伝票が見つかりません。（伝票番号 000002）"},
        Row{"DisplayMode", u'2', kTyped,
            [](S& t) {
              t.Press(fm::VK_F8, {OK, OK});
            },
            "3", "伝票が見つかりません。（伝票番号 000002）"},
        Row{"AppendMode", u'2', kTyped, [](S& t) { t.Press(fm::VK_F7, {OK}); }, "5", ""},
        Row{"LastSlipThenExecute", u'4', kTyped, [](S& t) { t.Press(fm::VK_F12, {OK}); }, "4",
            "伝票が見つかりません。（伝票番号 000004）"},
        Row{"LastSlipThenPrevious", u'4', kTyped, [](S& t) { t.Press(fm::VK_F2, {OK}); }, "3", ""},
        Row{"FirstSlipThenPrevious", u'1', kTyped,
            [](S& t) {
              t.Press(fm::VK_F2, {OK, OK});
            },
            "2", ""},
        Row{"SavedThenExecute", u'2', kSaved, [](S& t) { t.Press(fm::VK_F12, {OK}); }, "2",
            "伝票が見つかりません。（伝票番号 000002）"},
        Row{"SavedThenDeleteAgain", u'2', kSaved,
            [](S& t) {
              t.Press('D', {OK, OK}, fm::CtrlMask);
            },
            "2", "伝票が見つかりません。（伝票番号 000002）"},
        Row{"SavedThenNext", u'2', kSaved, [](S& t) { t.Press(fm::VK_F3, {OK}); }, "3", ""},
        Row{"SavedThenNextThenExecute", u'2', kSaved,
            [](S& t) {
              t.Press(fm::VK_F3, {OK});
              t.Press(fm::VK_F12, {OK, NO});  // written unchanged, no next slip
            },
            "3", "何もインプットされていませんが、伝票を更新しますか？"},
        Row{"SavedThenStartScreen", u'2', kSaved,
            [](S& t) {
              t.Press(fm::VK_F11, {OK, OK});
            },
            "3", "伝票が見つかりません。（伝票番号 000002）"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a question declined on a slip shown unchanged --------------------------------------------

struct Declined {
  const char* name;
  std::function<void(ShownSlip&)> decline;
};
struct Then {
  const char* name;
  std::function<void(ShownSlip&)> act;
  bool deleted;  // slip 2 deleted by the step
  const char* shown;
};
void PrintTo(const Declined& d, std::ostream* os) { *os << d.name; }
void PrintTo(const Then& t, std::ostream* os) { *os << t.name; }
using Unchanged = std::tuple<Declined, Then>;

class DeclinedOnAnUnchangedSlip : public ShownSlip,
                                  public ::testing::WithParamInterface<Unchanged> {};

// Slip 2 shown in update mode with nothing typed: a question declined leaves it the slip that the
// next write or move starts from.
TEST_P(DeclinedOnAnUnchangedSlip, LeavesEveryOtherSlipAsItWas) {
  const auto& [declined, then] = GetParam();
  Start();
  Update(u'2');
  declined.decline(*this);
  ASSERT_EQ(text(u"HD_受注コード"), "2");
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  then.act(*this);
  Lines expected = kFourSlips;
  if (then.deleted)
    for (size_t i : kRecordsOf[2]) expected[i][0] = '0';
  EXPECT_EQ(SlipRecords(), expected);
  EXPECT_EQ(text(u"HD_受注コード"), then.shown);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DeclinedOnAnUnchangedSlip,
    ::testing::Combine(
        ::testing::Values(Declined{"Delete", [](S& t) { t.Press('D', {NO}, fm::CtrlMask); }},
                          Declined{"Execute", [](S& t) { t.Press(fm::VK_F12, {NO}); }},
                          Declined{"Next", [](S& t) { t.Press(fm::VK_F3, {NO}); }},
                          Declined{"Previous", [](S& t) { t.Press(fm::VK_F2, {NO}); }},
                          Declined{"First", [](S& t) { t.Press(fm::VK_F1, {NO}); }},
                          Declined{"Last", [](S& t) { t.Press(fm::VK_F4, {NO}); }},
                          Declined{"List", [](S& t) { t.CloseTheList(); }},
                          Declined{"End", [](S& t) { t.EndDeclined(); }}),
        ::testing::Values(
            Then{
                "ThenExecute",
                [](S& t) {
                  t.Press(fm::VK_F12, {OK, NO});
                },
                false, "2"},
            Then{"ThenDelete", [](S& t) { t.Press('D', {OK}, fm::CtrlMask); }, true, "3"},
            Then{"ThenNext", [](S& t) { t.Press(fm::VK_F3, {OK}); }, false, "3"})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// The list's choice is made current before the question that shows it: declined, the screen
// keeps slip 2 with its change, and the next write, move or restore starts from that slip.
struct ChoiceRow {
  const char* name;
  std::function<void(ShownSlip&)> act;
  const char* slip2;  // what became of slip 2: "updated", "deleted" or "kept"
  const char* shown;
};
void PrintTo(const ChoiceRow& r, std::ostream* os) { *os << r.name; }

class DeclinedChoice : public ShownSlip, public ::testing::WithParamInterface<ChoiceRow> {};

TEST_P(DeclinedChoice, LeavesEveryOtherSlipAsItWas) {
  const ChoiceRow& r = GetParam();
  Start();
  Update(u'2');
  TypeQuantity(u"7");
  driver.answer_box(fm::vbOK);  // leave the changes for the list
  driver.in_modal([this](qx::testing::Driver& d) { d.dbl_pick(mefra->SlipList().list(), 2); });
  driver.answer_box(fm::vbCancel);  // slip 3 in display mode: declined
  driver.key(fm::VK_F5);
  ASSERT_EQ(text(u"HD_受注コード"), "2");
  r.act(*this);
  Lines expected = kFourSlips;
  if (std::string(r.slip2) == "updated")
    expected[1] = SlipLine("1", "2", 1, "2026/12/02", "tk-002", "NB-00001", 150, 7, 1050);
  if (std::string(r.slip2) == "deleted")
    for (size_t i : kRecordsOf[2]) expected[i][0] = '0';
  EXPECT_EQ(SlipRecords(), expected);
  EXPECT_EQ(text(u"HD_受注コード"), r.shown);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

INSTANTIATE_TEST_SUITE_P(
    Paths, DeclinedChoice,
    ::testing::Values(
        ChoiceRow{"Execute", [](S& t) { t.Press(fm::VK_F12, {NO}); }, "updated", "2"},
        ChoiceRow{"Delete",
                  [](S& t) {
                    t.Press('D', {OK, NO}, fm::CtrlMask);
                  },
                  "deleted", "2"},
        ChoiceRow{"Next", [](S& t) { t.Press(fm::VK_F3, {OK}); }, "kept", "3"},
        ChoiceRow{"Previous", [](S& t) { t.Press(fm::VK_F2, {OK}); }, "kept", "1"},
        ChoiceRow{"StartScreen", [](S& t) { t.Press(fm::VK_F11, {OK}); }, "kept", "2"},
        // The change of mode shows the slip shown, not the choice declined before it.
        ChoiceRow{"DisplayMode", [](S& t) { t.Press(fm::VK_F8, {OK}); }, "kept", "2"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a slip of every detail line ---------------------------------------------------------------

// Twenty-five lines, as many as the screen holds: scrolled down, the last row shows line 25.
TEST_F(SlipTest, ASlipFillingEveryLineShowsItsLastLineScrolledIntoView) {
  Lines full;
  for (int n = 1; n <= 25; ++n)
    full.push_back(SlipLine("1", "7", n, "2026/12/01", "tk-001", n == 25 ? "ST-00001" : "BP-00001",
                            n == 25 ? 980 : 120, n, (n == 25 ? 980 : 120) * n));
  WriteRaw(folder / "MefraCd.Fil", full);
  Start();
  driver.click(box(u"HD_受注コード"));
  driver.answer_box(fm::vbOK);  // the change to display mode
  Enter(u"7");
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(pp().UsedLines1, 25);
  driver.scroll(form().get<fm::VScrollBar>(u"VS_Scrl"), 17);
  ASSERT_EQ(pp().TopLine1, 17);
  EXPECT_EQ(text(u"BD_明細番号", 7), "25");
  EXPECT_EQ(text(u"BD_商品コード", 7), "ST-00001");
  EXPECT_EQ(text(u"BD_受注個数", 7), "25");
  EXPECT_EQ(text(u"BD_受注金額", 7), "\\24,500");
  EXPECT_EQ(text(u"BD_受注個数", 6), "24");
  EXPECT_EQ(SlipRecords(), full);
}

// ---- the re-check after a line command --------------------------------------------------------

// A stored quantity of 0 (and so its amount) is refused when the slip is loaded; deleting another
// line and restoring it re-check the lines, and the refused quantity and its amount stay refused
// and counted each time.
TEST_F(SlipTest, ARefusedValueStaysRefusedThroughTheLineCommandsRecheck) {
  WriteRaw(folder / "MefraCd.Fil",
           {SlipLine("1", "8", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120),
            SlipLine("1", "8", 2, "2026/12/01", "tk-001", "NB-00001", 150, 2, 300),
            SlipLine("1", "8", 3, "2026/12/01", "tk-001", "ST-00001", 980, 0, 0)});
  Start();
  driver.click(box(u"HD_受注コード"));
  driver.answer_box(fm::vbOK);  // the change to display mode
  driver.answer_box(fm::vbOK);  // the load's re-check found an error
  Enter(u"8");
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  const auto quantity = [this](int line) -> rt::ItemDef& {
    return qx::screen::ItemOf(s(), u"BD_受注個数", line);
  };
  const auto amount = [this](int line) -> rt::ItemDef& {
    return qx::screen::ItemOf(s(), u"BD_受注金額", line);
  };
  ASSERT_EQ(quantity(2).Status, 2);
  ASSERT_EQ(pp().ErrorCount, 2);
  driver.answer_box(fm::vbOK);  // update mode re-checks too
  driver.key(fm::VK_F9);
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  const size_t before = Prompts().size();
  driver.click(box(u"BD_商品コード", 0));
  driver.answer_box(fm::vbOK);  // the re-check's count
  driver.click(button(u"CM_DeleteDe"));
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(quantity(1).Status, 2);
  EXPECT_EQ(amount(1).Status, 2);
  EXPECT_EQ(pp().ErrorCount, 2);
  EXPECT_EQ(Prompts().size(), before + 1) << ::testing::PrintToString(Prompts());
  driver.click(button(u"CM_UndoDe"));
  EXPECT_EQ(pp().UsedLines1, 3);
  EXPECT_EQ(text(u"BD_商品コード", 0), "BP-00001");
  EXPECT_EQ(quantity(2).Status, 2);
  EXPECT_EQ(amount(2).Status, 2);
  EXPECT_EQ(pp().ErrorCount, 2);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

// ---- slip numbers running out -------------------------------------------------------------------

// After slip 999999 no number fits the six-byte field: no new slip is taken, rather than one
// stored as 100000 over and over. Stored slips can still be looked up.
TEST_F(SlipTest, AfterSlip999999NoSlipIsTakenAndNoneWritten) {
  const std::string last =
      SlipLine("1", "999999", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120);
  WriteRaw(folder / "MefraCd.Fil", {last});
  driver.answer_box(fm::vbOK);  // no numbers left
  Start();
  ASSERT_EQ(Prompts(), Lines{kNoNumberLeft});
  EXPECT_EQ(text(u"HD_受注コード"), "");
  // The cursor waits on the slip number, which takes no new slip.
  EXPECT_EQ(focus_name(), "HD_受注コード");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(message(), "受注コードに誤りがあります。");
  EXPECT_EQ(focus_name(), "HD_受注コード");
  // A stored slip is shown; asked for again, append mode is refused with the same box.
  driver.answer_box(fm::vbOK);  // display mode
  driver.type(u"999999");
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(text(u"BD_商品コード", 0), "BP-00001");
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F7);
  EXPECT_EQ(Prompts().back(), kNoNumberLeft);
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(SlipRecords(), Lines{last});
  EXPECT_EQ(driver.boxes_pending(), 0u);
}

// Slip 999999 is the last one issued; the box comes before the next slip is typed.
TEST_F(SlipTest, TheLastNumberIsIssuedAndThenTheClerkIsTold) {
  WriteRaw(folder / "MefraCd.Fil",
           {SlipLine("1", "999998", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120)});
  Start();
  EXPECT_EQ(text(u"HD_受注コード"), "999999");
  TypeHead(u"tk-001");
  driver.type(u"BP-00001");
  Enter(u"2");
  Enter(u"");
  driver.answer_box(fm::vbOK);  // no numbers left
  driver.key(fm::VK_F12);
  ASSERT_EQ(SlipRecords().size(), 2u);
  EXPECT_EQ(SlipRecords()[1].substr(0, 7), "1999999");
  EXPECT_EQ(Prompts().back(), kNoNumberLeft);
  EXPECT_EQ(text(u"HD_受注コード"), "");
  // No next slip is begun: the slip number holds the cursor.
  EXPECT_EQ(focus_name(), "HD_受注コード");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(message(), "受注コードに誤りがあります。");
  EXPECT_EQ(focus_name(), "HD_受注コード");
  EXPECT_EQ(SlipRecords().size(), 2u);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

}  // namespace
}  // namespace qx::order_entry::test
