// The order-slip program's three lists over fixture files: their rows, and when a choice counts.
#include "apps/order-entry/picklists.h"

#include "apps/common/tests/form_checks.h"
#include "apps/common/tests/held_steps.h"
#include "apps/order-entry/tests/slip_fixture.h"

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qx::order_entry::test {
namespace {

using qx::apps::PickList;

Lines Entries(const fm::ListBox& list) {
  Lines out;
  for (int i = 0; i < list.ListCount(); ++i) out.push_back(u8(list.List(i)));
  return out;
}

class ListTest : public SlipTest {
 protected:
  // Shows a modal list; `script` is what the clerk does while it waits.
  void ShowModal(PickList& list, std::function<void(qx::testing::Driver&)> script) {
    pp().SlistResult = rt::ItemValue::null();  // as the screen does before it calls a list
    driver.clear_log();
    driver.in_modal(std::move(script));
    driver.run([&] { list.ShowModal(); });
    EXPECT_FALSE(list.form().Visible());
  }
};

TEST_F(ListTest, TheSlipListHasOneRowPerSlipInNumberOrderWithItsOrderersName) {
  WriteRaw(folder / "MefraCd.Fil",
           {
               SlipLine("1", "12", 1, "2026/12/02", "tk-002", "BP-00001", 120, 1, 120),
               SlipLine("1", "12", 2, "2026/12/02", "tk-002", "NB-00001", 150, 2, 300),
               // Typed in lower case, the orderer is spelt in capitals in the master.
               SlipLine("1", "3", 1, "2026/12/01", "ng-001", "BP-00001", 120, 1, 120),
               SlipLine("1", "3", 2, "2026/12/01", "ng-001", "BP-00001", 120, 1, 120),
               SlipLine("1", "3", 3, "2026/12/01", "ng-001", "BP-00001", 120, 1, 120),
               SlipLine("1", "3", 4, "2026/12/01", "ng-001", "BP-00001", 120, 1, 120),
               SlipLine("1", "3", 5, "2026/12/01", "ng-001", "BP-00001", 120, 1, 120),
               SlipLine("0", "7", 1, "2026/12/03", "tk-001", "BP-00001", 120, 1, 120),
               SlipLine("1", "100", 1, "2026/12/04", "zz-999", "BP-00001", 120, 1, 120),
           });
  Start();
  PickList& list = mefra->SlipList();
  ShowModal(list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(Entries(list.list()), (Lines{"000003  2026-12-01  名古屋ビジネス販売      ",
                                         "000012  2026-12-02  佐藤文具店              ",
                                         "000100  2026-12-04  （不明）                "}));
  EXPECT_EQ(list.list().Height(), 1704);
  EXPECT_TRUE(pp().SlistResult.is_null());
  ShowModal(list, [&](qx::testing::Driver& d) { d.dbl_pick(list.list(), 1); });
  EXPECT_EQ(pp().SlistResult, rt::ItemValue(u"000012"));
}

TEST_F(ListTest, AnOrdererTypedInLowerCaseIsFoundAndNamedInTheSlipList) {
  Start();
  driver.key(fm::VK_RETURN);  // today's date
  driver.type(u"ng-001");
  EXPECT_EQ(text(u"HD_発注元名称"), "名古屋ビジネス販売");
  driver.type(u"BP-00001");
  Enter(u"2");
  driver.key(fm::VK_RETURN);
  driver.click(button(u"CM_Execute"));
  ASSERT_EQ(SlipRecords().size(), 1u);
  EXPECT_EQ(SlipRecords()[0].substr(20, 6), "ng-001");
  PickList& list = mefra->SlipList();
  ShowModal(list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(Entries(list.list()), Lines{"000001  2026-12-14  名古屋ビジネス販売      "});
}

TEST_F(ListTest, TheOrdererListIsByNameAndItsChoiceIsTheOrderer) {
  Start();
  driver.key(fm::VK_RETURN);  // today's date, on to the orderer code
  std::vector<std::string> rows;
  driver.in_modal([&](qx::testing::Driver& d) {
    PickList& list = mefra->OrdererList();
    rows = Entries(list.list());
    d.pick(list.list(), 2);
    d.click(list.form().get<fm::CommandButton>(u"CM_SelectCm"));
  });
  driver.click(button(u"CS_発注元コード"));
  EXPECT_EQ(u8(mefra->OrdererList().form().Caption()), "発注元の一覧");
  EXPECT_EQ(rows,
            (Lines{"株式会社山田商事          A  tk-001", "佐藤文具店                B  tk-002",
                   "名古屋ビジネス販売        A  NG-001"}));
  EXPECT_FALSE(mefra->OrdererList().form().Visible());
  EXPECT_EQ(text(u"HD_発注元名称"), "名古屋ビジネス販売");
  EXPECT_EQ(focus_name(), "BD_商品コード(0)");
}

// The product list stays open beside the slip: a double click counts only while the cursor is on
// a product code, and fills that line.
TEST_F(ListTest, TheProductListInFileOrderHandsBackACodeOnlyToAProductCell) {
  Start();
  driver.key(fm::VK_RETURN);
  driver.type(u"tk-001");
  for (const char16_t* product : {u"BP-00001", u"PA-00001", u"ST-00001"}) {
    driver.type(product);
    Enter(u"1");
    driver.key(fm::VK_RETURN);
  }
  ASSERT_EQ(focus_name(), "BD_商品コード(3)");
  driver.click(button(u"CS_商品コード"));
  PickList& list = mefra->ProductList();
  ASSERT_TRUE(list.form().Visible());
  EXPECT_EQ(
      Entries(list.list()),
      (Lines{"ボールペン　黒           120  BP-00001", "大学ノート　Ａ罫         150  NB-00001",
             "コピー用紙Ａ４ 500枚     450  PA-00001", "ホッチキス               980  ST-00001"}));

  driver.click(box(u"BD_受注個数", 2));
  driver.clear_log();
  driver.dbl_pick(list.list(), 1);
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_EQ(text(u"BD_商品コード", 2), "ST-00001");
  EXPECT_TRUE(list.form().Visible());

  driver.click(box(u"BD_商品コード", 3));
  driver.clear_log();
  driver.dbl_pick(list.list(), 1);
  EXPECT_EQ(driver.beeps(), 0);
  EXPECT_EQ(text(u"BD_商品コード", 3), "NB-00001");
  EXPECT_EQ(text(u"BD_商品名称", 3), "大学ノート　Ａ罫");
  EXPECT_TRUE(list.form().Visible());
}

// Each list, as the clerk meets it once filled (its list resized to its rows), holds every
// control wholly inside its window.
TEST_F(ListTest, EveryControlTheClerkSeesLiesInsideEachListsWindow) {
  Start();
  for (PickList* list : {&mefra->SlipList(), &mefra->OrdererList()}) {
    SCOPED_TRACE(u8(list->form().Name()));
    ShowModal(*list, [&](qx::testing::Driver& d) {
      qx::apps::test::ExpectEveryControlInsideTheWindow(list->form(), {});
      d.key(fm::VK_ESCAPE);
    });
  }
  // The product list stays open beside the slip.
  PickList& products = mefra->ProductList();
  driver.run([&] { products.ShowModeless(); });
  ASSERT_TRUE(products.form().Visible());
  qx::apps::test::ExpectEveryControlInsideTheWindow(products.form(), {});
}

// Lists of long files: they are made while the windows repaint. An Esc pressed meanwhile closes the
// list at once, without waiting for its lines; the other keys wait for the list and then move in
// it.
class LongListTest : public ListTest {
 protected:
  static constexpr int kRecords = 5000;
  // A list of these files is made in a few milliseconds on a fast machine: its fill looks at the
  // windows as often as it may, so that the keys pressed meanwhile come during it.
  void SetUp() override {
    ListTest::SetUp();
    qx::apps::FillPauses::SetTimeBetweenLooks(std::chrono::nanoseconds(0));
  }
  void TearDown() override {
    qx::apps::FillPauses::SetTimeBetweenLooks(std::chrono::milliseconds(10));
    ListTest::TearDown();
  }
  // Orderers and products in name order, the first named "0000".
  void WriteLongFiles() {
    Lines orderers, products;
    for (int n = 0; n < kRecords; ++n) {
      char code[16], name[16];
      std::snprintf(code, sizeof code, "c%05d", n);
      std::snprintf(name, sizeof name, "%04d", n);
      orderers.push_back("1" + std::string(code) + Pad(name, 24) + " ");
      std::snprintf(code, sizeof code, "P%07d", n);
      products.push_back("1" + std::string(code) + Pad(name, 20) + "   120");
    }
    WriteRaw(folder / "HatmtCd.Fil", orderers);
    WriteRaw(folder / "SyohnCd.Fil", products);
  }
  // Keys queued as the clerk presses them, ahead of the program, then run.
  void Press(std::initializer_list<int> keys) {
    for (int k : keys) {
      session.post_key_down(k, 0);
      session.post_key_up(k, 0);
    }
    driver.run([] {});
  }
};

TEST_F(LongListTest, AnEscPressedWhileTheOrdererListIsMadeClosesItWithoutItsLines) {
  WriteLongFiles();
  Start();
  driver.key(fm::VK_RETURN);  // today's date, on to the orderer code
  ASSERT_EQ(focus_name(), "HD_発注元コード");
  const int drawn_before = driver.kept_drawn();
  Press({fm::VK_F6, fm::VK_ESCAPE});
  ASSERT_TRUE(mefra->orderer_list);
  PickList& list = *mefra->orderer_list;
  EXPECT_FALSE(list.form().Visible());
  EXPECT_EQ(list.list().ListCount(), 0);
  EXPECT_GT(driver.kept_drawn(), drawn_before);
  EXPECT_EQ(focus_name(), "HD_発注元コード");
  EXPECT_EQ(text(u"HD_発注元コード"), "");
  // Asked for again, it is made whole.
  ShowModal(list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(list.list().ListCount(), kRecords);
}

TEST_F(LongListTest, KeysPressedWhileTheOrdererListIsMadeMoveInItOnceMade) {
  WriteLongFiles();
  Start();
  driver.key(fm::VK_RETURN);
  Press({fm::VK_F6, fm::VK_DOWN, fm::VK_DOWN, fm::VK_RETURN});
  EXPECT_FALSE(mefra->orderer_list->form().Visible());
  EXPECT_EQ(text(u"HD_発注元コード"), "c00002");
  EXPECT_EQ(text(u"HD_発注元名称"), "0002");
}

// The first open's steps outside its pass over the records (room for the lines, the sort) each
// let the windows repaint while they run: held until a repaint, each is let go by one, and the
// keys pressed meanwhile then move in the list made whole.
TEST_F(LongListTest, EveryStepOfTheOrdererListsFirstOpenLetsTheWindowsRepaintWhileItRuns) {
  WriteLongFiles();
  Start();
  driver.key(fm::VK_RETURN);
  qx::apps::test::StepsHeldUntilARepaint held(driver);
  Press({fm::VK_F6, fm::VK_DOWN, fm::VK_RETURN});
  EXPECT_GE(held.repaints, 2);
  EXPECT_EQ(mefra->orderer_list->list().ListCount(), kRecords);
  EXPECT_EQ(text(u"HD_発注元コード"), "c00001");
}

// Lists longer than one part of a list made side by side (65,536 lines) come whole, every line
// where it belongs: slips in number order, each named by its orderer (found through the table
// the parts share, or unknown), deleted slips left out; orderers by name, kanji names after the
// digits as their bytes sort.
TEST_F(LongListTest, ListsOfSeveralPartsComeWholeAndInOrder) {
  constexpr int kMany = 70001;
  Lines orderers, slips;
  std::vector<std::string> names;
  for (int n = 0; n < kMany; ++n) {
    char code[16], name[16];
    std::snprintf(code, sizeof code, "c%05d", n);
    std::snprintf(name, sizeof name, "%05d", kMany - n);
    names.push_back(n % 3 ? name : "名" + std::string(name));
    orderers.push_back("1" + std::string(code) + Pad(names.back(), 24) + " ");
  }
  Lines slip_rows, orderer_rows;
  for (int n = 1; n <= kMany; ++n) {
    const int orderer = (n * 7919) % (kMany + 50);  // some past the last orderer: unknown
    char code[16], row[64];
    std::snprintf(code, sizeof code, "c%05d", orderer);
    const bool deleted = n % 10 == 0;
    const std::string date = "2026/12/0" + std::to_string(1 + n % 9);
    for (int line = 1; line <= 2; ++line)
      slips.push_back(SlipLine(deleted ? "0" : "1", std::to_string(n), line, date, code, "BP-00001",
                               120, 1, 120));
    if (deleted) continue;
    std::snprintf(row, sizeof row, "%06d  2026-12-0%d  ", n, 1 + n % 9);
    slip_rows.push_back(row + Pad(orderer < kMany ? names[orderer] : "（不明）", 24));
  }
  for (int n = kMany - 1; n >= 0; --n)
    if (n % 3)
      orderer_rows.push_back(orderers[n].substr(7, 24) + "     " + orderers[n].substr(1, 6));
  for (int n = kMany - 1; n >= 0; --n)
    if (n % 3 == 0) orderer_rows.push_back(Pad(names[n], 24) + "     " + orderers[n].substr(1, 6));
  WriteRaw(folder / "HatmtCd.Fil", orderers);
  WriteRaw(folder / "MefraCd.Fil", slips);
  Start();
  PickList& slip_list = mefra->SlipList();
  ShowModal(slip_list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(Entries(slip_list.list()), slip_rows);
  driver.key(fm::VK_RETURN);  // today's date, on to the orderer code
  Press({fm::VK_F6, fm::VK_ESCAPE});
  ASSERT_TRUE(mefra->orderer_list);
  ShowModal(*mefra->orderer_list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  EXPECT_EQ(Entries(mefra->orderer_list->list()), orderer_rows);
}

// The slip list of a file read in parts (21,003 records) comes whole wherever its deleted records
// lie (a slip's line, a long run of slips, all but one, deleted orderers), one row a slip; a slip
// record another program damaged after the start ends the list before its slip, and the box says
// which record.
TEST_F(ListTest, TheSlipListComesWholeWhereverItsDeletedRecordsLie) {
  constexpr int kMany = 7001, kOrderers = 1000, kLines = 3;
  struct Shape {
    const char* what;
    std::function<bool(int slip, int line)> deleted;
    bool orderers_deleted = false;  // every fifth orderer
    int damaged = 0;                // the slip whose first record loses its line end
  };
  const Shape shapes[] = {
      {"each slip's middle line deleted", [](int, int line) { return line == 2; }},
      {"2,000 slips in a row deleted", [](int n, int) { return n >= 2000 && n < 4000; }},
      {"every slip deleted but the last line of the last",
       [](int n, int line) { return n != kMany || line != kLines; }},
      {"every fifth orderer deleted", [](int n, int) { return n % 13 == 0; }, true},
      {"a damaged record", [](int n, int) { return n % 7 == 0; }, false, 5001},
  };
  for (const Shape& shape : shapes) {
    SCOPED_TRACE(shape.what);
    Lines orderers, slips, rows;
    for (int n = 0; n < kOrderers; ++n) {
      char code[16], name[16];
      std::snprintf(code, sizeof code, "c%05d", n);
      std::snprintf(name, sizeof name, "名%05d", n);
      const bool gone = shape.orderers_deleted && n % 5 == 0;
      orderers.push_back((gone ? "0" : "1") + std::string(code) + Pad(name, 24) + " ");
    }
    for (int n = 1; n <= kMany; ++n) {
      const int orderer = n % kOrderers;
      char code[16], row[64], name[16];
      std::snprintf(code, sizeof code, "c%05d", orderer);
      std::snprintf(name, sizeof name, "名%05d", orderer);
      const std::string date = "2026/12/0" + std::to_string(1 + n % 9);
      bool listed = false;
      for (int line = 1; line <= kLines; ++line) {
        const bool deleted = shape.deleted(n, line);
        listed = listed || !deleted;
        slips.push_back(SlipLine(deleted ? "0" : "1", std::to_string(n), line, date, code,
                                 "BP-00001", 120, 1, 120));
      }
      if (!listed || (shape.damaged && n >= shape.damaged)) continue;
      std::snprintf(row, sizeof row, "%06d  2026-12-0%d  ", n, 1 + n % 9);
      const bool gone = shape.orderers_deleted && orderer % 5 == 0;
      rows.push_back(row + Pad(gone ? "（不明）" : name, 24));
    }
    WriteRaw(folder / "HatmtCd.Fil", orderers);
    WriteRaw(folder / "MefraCd.Fil", slips);
    Start();
    if (shape.damaged) {
      std::string bytes = SlipBytes();
      const size_t at =
          static_cast<size_t>(kLines * (shape.damaged - 1) + 1) * OrderSlipRecord::kLength - 2;
      bytes.replace(at, 2, "XX");
      qx::testing::WriteBytes(folder / "MefraCd.Fil", bytes);
    }
    PickList& slip_list = mefra->SlipList();
    const size_t boxes_before = Prompts().size();
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; },
                           [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
    ShowModal(slip_list, [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
    EXPECT_EQ(Entries(slip_list.list()), rows);
    const Lines boxes = Prompts();
    if (shape.damaged) {
      ASSERT_EQ(boxes.size(), boxes_before + 1) << ::testing::PrintToString(boxes);
      const std::string record = std::to_string(kLines * (shape.damaged - 1) + 1);
      EXPECT_NE(boxes.back().find(" " + record + " 番目のレコードから正しく読めません"),
                std::string::npos)
          << boxes.back();
    } else {
      EXPECT_EQ(boxes.size(), boxes_before) << ::testing::PrintToString(boxes);
    }
    mefra.reset();
  }
}

// The product list stays open beside the slip; an Esc during its making closes it all the same.
TEST_F(LongListTest, AnEscPressedWhileTheProductListIsMadeClosesItWithoutItsLines) {
  WriteLongFiles();
  Start();
  driver.key(fm::VK_RETURN);
  driver.type(u"c00001");
  ASSERT_EQ(focus_name(), "BD_商品コード(0)");
  Press({fm::VK_F6, fm::VK_ESCAPE});
  ASSERT_TRUE(mefra->product_list);
  EXPECT_FALSE(mefra->product_list->form().Visible());
  EXPECT_EQ(mefra->product_list->list().ListCount(), 0);
  EXPECT_EQ(focus_name(), "BD_商品コード(0)");
}

}  // namespace
}  // namespace qx::order_entry::test
