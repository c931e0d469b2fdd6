// Order slips on fixture files as a clerk handles them: the look of each mode, the messages and
// help, slips that went missing or a slip file that cannot be opened, and a day's work end to end
// with the bytes of the slip file after each step.
#include "apps/common/tests/dying_disk.h"
#include "apps/common/tests/failing_calls.h"
#include "apps/common/tests/full_disk.h"
#include "apps/order-entry/tests/slip_fixture.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "platform/basic/variant.h"
#include "screen/hooks.h"
#include "screen/modes.h"

namespace qx::order_entry::test {
namespace {

// Slip 12 of two lines between slip 3 and slip 20.
const Lines kThreeSlips = {
    SlipLine("1", "3", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120),
    SlipLine("1", "12", 1, "2026/12/02", "tk-002", "NB-00001", 150, 2, 300),
    SlipLine("1", "12", 2, "2026/12/02", "tk-002", "ST-00001", 980, 1, 980),
    SlipLine("1", "20", 1, "2026/12/03", "NG-001", "BP-00001", 120, 5, 600),
};

class StoredSlips : public SlipTest {
 protected:
  // Chooses row `row` of the slip list with the select button: the slip shows in display mode.
  void Select(int row) {
    driver.in_modal(
        [row, this](qx::testing::Driver& d) { d.dbl_pick(mefra->SlipList().list(), row); });
    driver.click(button(u"CM_SelectCm"));
  }
  std::string EnabledButtons() {
    std::string out;
    for (const char16_t* b : {u"CM_AppendC", u"CM_DeleteCm", u"CM_First", u"CM_Indicate",
                              u"CM_Last", u"CM_NextCm", u"CM_Prev", u"CM_UpdateC"})
      out += button(b).Enabled() ? '1' : '0';
    return out;
  }
};

TEST_F(SlipTest, TheOddLinesAreStripedFromTheFirstLoad) {
  Start();
  EXPECT_EQ(box(u"BD_商品名称", 0).BackColor(), 0xFFFFFFu);
  EXPECT_EQ(box(u"BD_商品名称", 1).BackColor(), 0xFFFFC0u);
}

// ---- the modes' looks ---------------------------------------------------------------------------

struct ModeCase {
  const char* name;
  int mode;
  fm::Color back;
  const char* buttons;  // CM_AppendC, CM_DeleteCm, CM_First, CM_Indicate, CM_Last, CM_NextCm,
                        // CM_Prev, CM_UpdateC
};
void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }

class ModeLook : public StoredSlips, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ModeLook, GivesTheFormItsColourAndSwitchesTheEightButtons) {
  const ModeCase& c = GetParam();
  WriteRaw(folder / "MefraCd.Fil", kThreeSlips);
  Start();
  if (c.mode != rt::kAppend) Select(1);
  if (c.mode == rt::kUpdate) driver.click(button(u"CM_UpdateC"));
  ASSERT_EQ(pp().OperationMode, c.mode);
  EXPECT_EQ(form().BackColor(), c.back);
  EXPECT_EQ(EnabledButtons(), c.buttons);
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeLook,
                         ::testing::Values(ModeCase{"Append", rt::kAppend, 0xC0C0C0, "00000000"},
                                           ModeCase{"Display", rt::kDisplay, 0xC0FFFF, "10101111"},
                                           ModeCase{"Update", rt::kUpdate, 0xFFC0C0, "11111110"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipTest, TheDisplayCommandIsRefusedInAppendModeWithoutASlip) {
  Start();
  driver.run([&] { qx::screen::QX_Indicate(s(), rt::kAppend, 0); });
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_EQ(form().BackColor(), 0xC0C0C0u);
  EXPECT_TRUE(driver.boxes().empty());
}

// ---- messages and help --------------------------------------------------------------------------

struct MessageCase {
  const char* name;
  int code;
  const char* text;
};
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class CheckMessage : public SlipTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(CheckMessage, BeepsAndShowsItsTextInRed) {
  Start();
  driver.clear_log();
  driver.run([&] {
    qx::screen::CallForm(s(), qx::screen::FormEvent::ErrorMsg, -1,
                         rt::ItemValue(static_cast<std::int16_t>(GetParam().code)));
  });
  EXPECT_EQ(message(), GetParam().text);
  EXPECT_EQ(message_colour(), 255u);
  EXPECT_EQ(driver.beeps(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, CheckMessage,
    ::testing::Values(
        MessageCase{"BadDate", 100, "日付に誤りがあります。"},
        MessageCase{"DateBefore1994", 101, "平06-01-01以降の日付にしてください。"},
        MessageCase{"UnknownOrderer", 200, "発注元コードに誤りがあります。"},
        MessageCase{"QuantityTooLarge", 401, "１０、０００より小さい数にしてください。"},
        MessageCase{"AmountTooLarge", 402,
                    "１０、０００、０００、０００より小さい数にしてください。"},
        MessageCase{"BadSlipNumber", 600, "受注コードに誤りがあります。"},
        MessageCase{"ModeChangeCancelled", 601, "動作モードの変更がキャンセルされました。"},
        MessageCase{"Unknown", 999, "登録されていないメッセージ 999です。"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipTest, TheHelpCommandOpensContext100AndTheEndClosesIt) {
  Start();
  driver.answer_box(fm::vbOK);  // no help file in the fixture folder
  driver.menu(menu(u"MN_WinHelp"));
  const auto asked = [&](const std::string& what) {
    for (const auto& c : api.calls)
      if (c.rfind("WinHelpA", 0) == 0 && c.find(what) != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(asked("AppOprtH.hlp 1 100"));
  driver.answer_box(fm::vbOK).close(form());  // the end command's question
  EXPECT_TRUE(asked("Dummy 2 0"));
  EXPECT_FALSE(mefra->slips.is_open());
}

TEST_F(SlipTest, ASecondCopyInTheFolderEndsBeforeItOpensAFile) {
  Start();
  Mefra second(session, folder);
  driver.answer_box(fm::vbOK);
  driver.run([&] { second.Show(); });
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(second.slips.is_open());
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("ほかのコピーがこのフォルダでロックファイル " +
                              (folder / ".mefra.lock").string()),
            std::string::npos)
      << Prompts()[0];
}

// ---- a slip gone missing, a slip file that cannot be opened -------------------------------------

TEST_F(StoredSlips, ASlipGoneFromTheFileIsNeitherLoadedNorWritten) {
  WriteRaw(folder / "MefraCd.Fil", kThreeSlips);
  Start();
  Select(1);
  driver.click(button(u"CM_UpdateC"));
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  // Another program deletes slip 12 meanwhile.
  Lines gone = kThreeSlips;
  gone[1][0] = gone[2][0] = '0';
  WriteRaw(folder / "MefraCd.Fil", gone);
  const char* missing = "伝票が見つかりません。（伝票番号 000012）";

  driver.answer_box(fm::vbOK);  // the update question
  driver.answer_box(fm::vbOK);  // the slip is missing
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(Prompts().back(), missing);
  EXPECT_EQ(SlipRecords(), gone);
  EXPECT_EQ(text(u"HD_受注コード"), "12");

  driver.answer_box(fm::vbOK);  // the delete question
  driver.answer_box(fm::vbOK);  // the slip is missing
  driver.click(button(u"CM_DeleteCm"));
  EXPECT_EQ(Prompts().back(), missing);
  EXPECT_EQ(SlipRecords(), gone);

  // Shown again in display mode, it is not there to load: one box names it, and the slip after
  // its place is shown.
  const size_t boxes = Prompts().size();
  driver.answer_box(fm::vbOK);  // the slip is missing
  driver.click(button(u"CM_Indicate"));
  const Lines all = Prompts();
  EXPECT_EQ(Lines(all.begin() + static_cast<long>(boxes), all.end()), Lines{missing});
  EXPECT_EQ(driver.boxes_pending(), 0u);
  EXPECT_EQ(text(u"HD_受注コード"), "20");
  EXPECT_EQ(SlipRecords(), gone);
}

TEST_F(StoredSlips, ADamagedNumberIsReportedOnceAndShownEmpty) {
  Lines damaged = kThreeSlips;
  damaged[2].replace(40, 4, "  x1");  // slip 12's second quantity
  WriteRaw(folder / "MefraCd.Fil", damaged);
  Start();
  driver.answer_box(fm::vbOK);  // the damage
  Select(1);
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("受注個数"), std::string::npos) << Prompts()[0];
  EXPECT_EQ(text(u"BD_受注個数", 0), "2");
  EXPECT_EQ(text(u"BD_受注個数", 1), "");
  EXPECT_EQ(text(u"BD_商品コード", 1), "ST-00001");
  EXPECT_EQ(SlipRecords(), damaged);
}

// The completion check stops a slip without lines before the write; should one reach the write,
// it is refused rather than announced as issued with nothing stored.
TEST_F(SlipTest, ASlipWithoutLinesIsNeverWritten) {
  Start();
  driver.key(fm::VK_RETURN);
  driver.type(u"tk-001");
  ASSERT_EQ(pp().UsedLines1, 0);
  driver.answer_box(fm::vbOK);
  std::optional<rt::ItemValue> answer;
  driver.run([&] { answer = qx::screen::CallForm(s(), qx::screen::FormEvent::Append); });
  ASSERT_TRUE(answer);
  EXPECT_EQ(qx::screen::HookInt(*answer), 0);
  EXPECT_EQ(Prompts(), Lines{"明細のない伝票は登録できません。"});
  EXPECT_TRUE(SlipRecords().empty());
  EXPECT_EQ(text(u"HD_発注元コード"), "tk-001");
}

TEST_F(StoredSlips, ASlipFileThatCannotBeOpenedIsReportedAndNeverTakenForAnEmptyOne) {
  std::filesystem::create_directory(folder / "MefraCd.Fil");
  driver.answer_box(fm::vbOK);
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("MefraCd.Fil"), std::string::npos) << Prompts()[0];
  // The select command says why instead of showing an empty list.
  driver.answer_box(fm::vbOK);
  driver.click(button(u"CM_SelectCm"));
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_EQ(Prompts()[1], Prompts()[0]);
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
}

// ---- a day's slips, end to end ------------------------------------------------------------------

class DaysWork : public StoredSlips {
 protected:
  // Types a line from its product code: quantity, then the price (typed over when given), and
  // on to the next line's product code.
  void TypeLine(std::u16string_view product, std::u16string_view quantity,
                std::u16string_view price = {}) {
    driver.type(product);
    Enter(quantity);
    if (!price.empty()) {
      box(u"BD_商品単価", pp().CurLine - pp().TopLine1).SelStart(0);
      box(u"BD_商品単価", pp().CurLine - pp().TopLine1).SelLength(100);
    }
    Enter(price);
  }
  // Issues a slip of orderer tk-002 with one line, from the start of a new slip.
  void IssueOneLineSlip(std::u16string_view product) {
    ASSERT_EQ(focus_name(), "HD_受注日付");
    driver.key(fm::VK_RETURN);
    driver.type(u"tk-002");
    TypeLine(product, u"1");
    driver.click(button(u"CM_Execute"));
  }
  // Shows a stored slip in display mode: its number typed over the proposal of a new slip.
  void FindByNumber(std::u16string_view typed) {
    if (pp().OperationMode != rt::kAppend) driver.click(button(u"CM_AppendC"));
    driver.click(box(u"HD_受注コード"));
    driver.answer_box(fm::vbOK);  // the change to display mode
    driver.type(typed);
    // A full number moves on by itself.
    if (typed.size() < 6) driver.key(fm::VK_RETURN);
  }
  // One line of the slip on the screen: product, name, quantity, price, amount.
  std::string Line(int row) {
    return text(u"BD_商品コード", row) + " " + text(u"BD_商品名称", row) + " " +
           text(u"BD_受注個数", row) + " " + text(u"BD_商品単価", row) + " " +
           text(u"BD_受注金額", row);
  }
};

TEST_F(DaysWork, IssueFindUpdateDeleteAndNavigateSlips) {
  const std::string l1 = SlipLine("1", "1", 1, "2026/12/14", "tk-001", "BP-00001", 120, 3, 360);
  const std::string l2 = SlipLine("1", "1", 2, "2026/12/14", "tk-001", "NB-00001", 140, 2, 280);
  const std::string l3 = SlipLine("1", "1", 3, "2026/12/14", "tk-001", "ST-00001", 980, 1, 980);
  Start();
  // The proposed number is passed over; today's date is taken.
  EXPECT_EQ(text(u"HD_受注コード"), "1");
  ASSERT_EQ(focus_name(), "HD_受注日付");
  driver.key(fm::VK_RETURN);
  driver.type(u"tk-001");
  EXPECT_EQ(text(u"HD_発注元名称"), "株式会社山田商事");
  ASSERT_EQ(focus_name(), "BD_商品コード(0)");
  TypeLine(u"BP-00001", u"3");
  TypeLine(u"NB-00001", u"2", u"140");  // a price agreed below the list price
  TypeLine(u"ST-00001", u"1");
  EXPECT_EQ(Line(0), "BP-00001 ボールペン　黒 3 \\120 \\360");
  EXPECT_EQ(Line(1), "NB-00001 大学ノート　Ａ罫 2 \\140 \\280");
  EXPECT_EQ(Line(2), "ST-00001 ホッチキス 1 \\980 \\980");
  EXPECT_EQ(text(u"TL_受注合計金額"), "\\1,620");
  EXPECT_EQ(focus_name(), "BD_商品コード(3)");
  driver.click(button(u"CM_Execute"));
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(SlipRecords(), (Lines{l1, l2, l3}));
  EXPECT_EQ(qx::testing::ReadBytes(folder / "MefraCd.Fil"), FileBytes({l1, l2, l3}));
  EXPECT_EQ(message(), "伝票を発行しました。（伝票番号 000001）");
  EXPECT_EQ(message_colour(), 0xFF0000u);
  EXPECT_EQ(text(u"HD_受注コード"), "2");
  EXPECT_EQ(pp().UsedLines1, 0);

  // Found by its number as the message gives it, and as typed short.
  for (const char16_t* typed : {u"000001", u"1"}) {
    SCOPED_TRACE(u8(typed));
    FindByNumber(typed);
    ASSERT_EQ(pp().OperationMode, rt::kDisplay);
    EXPECT_EQ(text(u"HD_受注コード"), "1");
    EXPECT_EQ(text(u"HD_受注日付"), "令08-12-14");  // as typed, not as stored
    EXPECT_EQ(text(u"HD_発注元名称"), "株式会社山田商事");
    EXPECT_EQ(Line(1), "NB-00001 大学ノート　Ａ罫 2 \\140 \\280");
    EXPECT_EQ(text(u"TL_受注合計金額"), "\\1,620");
    EXPECT_EQ(pp().UsedLines1, 3);
  }

  // Down to two lines: the third record is deleted in place.
  driver.click(button(u"CM_UpdateC"));
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  driver.click(box(u"BD_商品コード", 2));
  driver.click(button(u"CM_DeleteDe"));
  ASSERT_EQ(pp().UsedLines1, 2);
  driver.answer_box(fm::vbCancel);  // no next slip wanted
  driver.click(button(u"CM_Execute"));
  std::string l3_deleted = l3;
  l3_deleted[0] = '0';
  EXPECT_EQ(SlipRecords(), (Lines{l1, l2, l3_deleted}));
  EXPECT_EQ(message(), "伝票を更新しました。（伝票番号 000001）");

  // A line more than the slip has records: nothing is written, not even the changed first
  // line, and the slip stays.
  ASSERT_EQ(pp().OperationMode, rt::kUpdate);
  driver.click(box(u"BD_受注個数", 0));
  box(u"BD_受注個数", 0).SelStart(0);
  box(u"BD_受注個数", 0).SelLength(100);
  Enter(u"9");
  driver.click(box(u"BD_商品コード", 2));
  TypeLine(u"BP-00001", u"4");
  ASSERT_EQ(pp().UsedLines1, 3);
  driver.answer_box(fm::vbOK);  // no record can be added
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(Prompts().back(), "このファイルシステムでは、更新の中でレコードの追加ができません。");
  EXPECT_EQ(SlipRecords(), (Lines{l1, l2, l3_deleted}));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(text(u"HD_受注コード"), "1");
  EXPECT_EQ(text(u"BD_商品コード", 2), "BP-00001");

  // Updated twice without moving on: the slip keeps its number and date.
  driver.click(box(u"BD_商品コード", 2));
  driver.click(button(u"CM_DeleteDe"));
  driver.click(box(u"BD_受注個数", 0));
  box(u"BD_受注個数", 0).SelStart(0);
  box(u"BD_受注個数", 0).SelLength(100);
  Enter(u"5");
  driver.answer_box(fm::vbCancel);  // no next slip wanted
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(text(u"HD_受注コード"), "1");
  driver.click(box(u"BD_受注個数", 1));
  box(u"BD_受注個数", 1).SelStart(0);
  box(u"BD_受注個数", 1).SelLength(100);
  Enter(u"6");
  driver.answer_box(fm::vbCancel);  // no next slip wanted
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(
      SlipRecords(),
      (Lines{SlipLine("1", "1", 1, "2026/12/14", "tk-001", "BP-00001", 120, 5, 600),
             SlipLine("1", "1", 2, "2026/12/14", "tk-001", "NB-00001", 140, 6, 840), l3_deleted}));

  // Slips 2, 3 and 4; then the middle one and the last one go.
  driver.answer_box(fm::vbOK);  // on to data entry
  driver.click(button(u"CM_AppendC"));
  ASSERT_EQ(pp().OperationMode, rt::kAppend);
  for (const char16_t* product : {u"BP-00001", u"NB-00001", u"ST-00001"}) IssueOneLineSlip(product);
  ASSERT_EQ(SlipRecords().size(), 6u);
  EXPECT_EQ(SlipRecords()[5],
            SlipLine("1", "4", 1, "2026/12/14", "tk-002", "ST-00001", 980, 1, 980));

  FindByNumber(u"2");
  driver.click(button(u"CM_UpdateC"));
  driver.answer_box(fm::vbOK);  // the delete question
  driver.click(button(u"CM_DeleteCm"));
  EXPECT_EQ(message(), "伝票を削除しました。（伝票番号 000002）");
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(text(u"HD_受注コード"), "3");
  EXPECT_EQ(SlipRecords()[3][0], '0');

  FindByNumber(u"4");
  driver.click(button(u"CM_UpdateC"));
  const size_t boxes = Prompts().size();
  driver.answer_box(fm::vbOK);  // the delete question
  driver.answer_box(fm::vbOK);  // nothing after it
  driver.click(button(u"CM_DeleteCm"));
  ASSERT_EQ(Prompts().size(), boxes + 2);
  EXPECT_EQ(Prompts().back(), "この後ろにデータはありません。");
  EXPECT_EQ(message().find("削除"), std::string::npos) << message();
  EXPECT_EQ(SlipRecords()[5][0], '0');
  EXPECT_EQ(SlipRecords().size(), 6u);

  // Over the deleted records: 1, 3 and no other.
  const auto shown = [&](const char16_t* command) {
    driver.answer_box(fm::vbOK);  // the move is confirmed
    driver.click(button(command));
    return text(u"HD_受注コード");
  };
  EXPECT_EQ(shown(u"CM_First"), "1");
  EXPECT_EQ(shown(u"CM_NextCm"), "3");
  EXPECT_EQ(shown(u"CM_Prev"), "1");
  EXPECT_EQ(shown(u"CM_Last"), "3");
  EXPECT_EQ(text(u"BD_商品コード", 0), "NB-00001");
  EXPECT_EQ(text(u"HD_発注元名称"), "佐藤文具店");
}

// All of a slip or none of it: a disk that takes one line more keeps none, and the slip stays on
// the screen to be written again.
TEST_F(DaysWork, ASlipTheDiskCannotHoldIsNotStoredInPartAndStaysOnTheScreen) {
  Start();
  driver.key(fm::VK_RETURN);
  driver.type(u"tk-001");
  TypeLine(u"BP-00001", u"3");
  TypeLine(u"NB-00001", u"2");
  TypeLine(u"ST-00001", u"1");
  const std::filesystem::path file = folder / "MefraCd.Fil";
  {
    qx::apps::test::FullDisk disk(file, OrderSlipRecord::kLength + 30);
    driver.answer_box(fm::vbOK);  // the failure
    driver.click(button(u"CM_Execute"));
  }
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("MefraCd.Fil"), std::string::npos) << Prompts()[0];
  EXPECT_TRUE(SlipRecords().empty());
  EXPECT_EQ(message().find("発行しました"), std::string::npos) << message();
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_EQ(text(u"HD_受注コード"), "1");
  EXPECT_EQ(pp().UsedLines1, 3);

  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(SlipRecords().size(), 3u);
  EXPECT_EQ(message(), "伝票を発行しました。（伝票番号 000001）");
  EXPECT_EQ(text(u"HD_受注コード"), "2");
}

// A disk that takes the slip but cannot flush it: nothing of it stays, the clerk is told, and
// the slip stays on the screen to be written again.
TEST_F(DaysWork, ASlipTheDiskCannotFlushIsRolledBackAndStaysOnTheScreen) {
  Start();
  const std::string before = SlipBytes();
  driver.key(fm::VK_RETURN);
  driver.type(u"tk-001");
  TypeLine(u"BP-00001", u"3");
  TypeLine(u"NB-00001", u"2");
  {
    qx::apps::test::FailingCalls disk(qx::apps::test::FailingCalls::Fsync, 3);  // the file's own
    driver.answer_box(fm::vbOK);                                                // the failure
    driver.click(button(u"CM_Execute"));
  }
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("MefraCd.Fil に書き込めません"), std::string::npos) << Prompts()[0];
  EXPECT_EQ(SlipBytes(), before);
  EXPECT_FALSE(std::filesystem::exists(folder / ".MefraCd.Fil.undo"));
  EXPECT_EQ(pp().UsedLines1, 2);
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(SlipRecords().size(), 2u);
}

// The disk dies at each call of the slip's write in turn (the call fails and nothing after it
// reaches the disk), whatever it kept of what came before: what the screen said is what the next
// start finds.
class DiskDyingUnderASlip : public DaysWork,
                            public ::testing::WithParamInterface<qx::apps::test::DyingDisk::Kept> {
};

TEST_P(DiskDyingUnderASlip, WhatTheScreenSaidIsWhatTheNextStartFinds) {
  namespace t = qx::apps::test;
  const std::filesystem::path slips = folder / "MefraCd.Fil";
  const std::string before =
      FileBytes({SlipLine("1", "7", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120)});
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  int unsure = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    qx::testing::WriteBytes(slips, before);
    Start();
    ASSERT_EQ(text(u"HD_受注コード"), "8");
    driver.key(fm::VK_RETURN);
    driver.type(u"tk-001");
    TypeLine(u"BP-00001", u"3");
    TypeLine(u"NB-00001", u"2");
    t::DyingWrite w;
    std::optional<t::DyingDisk> disk(std::in_place, folder, n);
    const size_t asked = Prompts().size();
    driver.click(button(u"CM_Execute"));
    const bool died = disk->died();
    w.said = t::BoxesAbout(Prompts(), asked, "MefraCd.Fil");
    w.announced = message() == "伝票を発行しました。（伝票番号 000008）";
    mefra.reset();
    disk->Restart(GetParam());
    disk.reset();
    const size_t shown = Prompts().size();
    Start();
    w.told = t::BoxesAbout(Prompts(), shown, "MefraCd.Fil");
    w.there = text(u"HD_受注コード") == "9";
    mefra.reset();
    EXPECT_FALSE(std::filesystem::exists(folder / ".MefraCd.Fil.undo"));
    unsure += t::SaidIsFound(w, slips, before,
                             "MefraCd.Fil への書き込み（伝票番号 000008）はファイルに入りましたが",
                             "取り消したレコード: 2 件（伝票番号 000008）");
    if (!died) break;  // every call has had its turn
  }
  EXPECT_EQ(unsure, 1);
}

INSTANTIATE_TEST_SUITE_P(Mefra, DiskDyingUnderASlip,
                         ::testing::Values(qx::apps::test::DyingDisk::Kept::Reached,
                                           qx::apps::test::DyingDisk::Kept::Flushed),
                         [](const auto& info) {
                           return std::string(qx::apps::test::KeptName(info.param));
                         });

// A byte lost or added shifts every later record: one box at the start says so and that no slip
// can be added, however many records the program reads. The clerk cannot begin a slip that could
// never be stored (the slip number proposes nothing and takes no new one, so the orderer typed
// next never reaches a slip); stored slips are still shown, and append mode is refused from there
// with a box.
struct MefraShift {
  const char* name;
  void (*edit)(std::string&);
  int from;  // the first shifted record the box names
};
void PrintTo(const MefraShift& c, std::ostream* os) { *os << c.name; }

class ShiftedSlipFile : public SlipTest, public ::testing::WithParamInterface<MefraShift> {};

TEST_P(ShiftedSlipFile, IsOneBoxAtTheStartAndTakesNoKeysForANewSlip) {
  Lines slips;
  for (int n = 1; n <= 1000; ++n)
    for (int line = 1; line <= 2; ++line)
      slips.push_back(SlipLine("1", std::to_string(n), line, "2026/12/01", "tk-001",
                               line == 1 ? "BP-00001" : "NB-00001", line == 1 ? 120 : 150, 1,
                               line == 1 ? 120 : 150));
  std::string bytes = FileBytes(slips);
  GetParam().edit(bytes);
  qx::testing::WriteBytes(folder / "MefraCd.Fil", bytes);
  driver.answer_box(fm::vbOK);  // the shift
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  const std::string shift_box = Prompts()[0];
  EXPECT_NE(shift_box.find("MefraCd.Fil は " + std::to_string(GetParam().from) +
                           " 番目のレコードから正しく読めません"),
            std::string::npos)
      << shift_box;
  EXPECT_NE(shift_box.find("レコードの追加も書き換えも削除もできません"), std::string::npos)
      << shift_box;
  EXPECT_EQ(text(u"HD_受注コード"), "");

  Enter(u"");
  TypeHead();
  EXPECT_EQ(focus_name(), "HD_受注コード");
  EXPECT_EQ(text(u"HD_発注元コード"), "");
  EXPECT_EQ(message(), "受注コードに誤りがあります。");
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(SlipBytes(), bytes);

  // Over again: the first slip, whole before the shift, is called up by its number and shown;
  // append mode is refused from there.
  mefra.reset();
  driver.answer_box(fm::vbOK);  // the shift
  Start();
  driver.answer_box(fm::vbOK);  // to display mode
  // Slip 1 ends right before the first record not whole: it may go on past it.
  if (GetParam().from == 3) driver.answer_box(fm::vbOK);
  Enter(u"1");
  ASSERT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(text(u"HD_発注元コード"), "tk-001");
  const size_t boxes = Prompts().size();
  driver.answer_box(fm::vbOK);  // the refusal
  driver.key(fm::VK_F7);
  ASSERT_EQ(Prompts().size(), boxes + 1);
  EXPECT_NE(Prompts().back().find("番目のレコードから正しく読めないため、書き込みません"),
            std::string::npos)
      << Prompts().back();
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(text(u"HD_発注元コード"), "tk-001");
  EXPECT_EQ(SlipBytes(), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Mefra, ShiftedSlipFile,
    ::testing::Values(
        MefraShift{"LostInTheThirdRecord",
                   [](std::string& b) { b.erase(2 * OrderSlipRecord::kLength + 30, 1); }, 3},
        MefraShift{"AddedInTheThirdRecord",
                   [](std::string& b) { b.insert(2 * OrderSlipRecord::kLength + 30, "x"); }, 3},
        MefraShift{"LostFromALineEnd",
                   [](std::string& b) { b.erase(500 * OrderSlipRecord::kLength - 1, 1); }, 500},
        MefraShift{"LostInTheLastRecord",
                   [](std::string& b) { b.erase(1999 * OrderSlipRecord::kLength + 20, 1); }, 2000},
        MefraShift{"AddedInTheLastRecord",
                   [](std::string& b) { b.insert(1999 * OrderSlipRecord::kLength + 20, "x"); },
                   2000}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::order_entry::test
