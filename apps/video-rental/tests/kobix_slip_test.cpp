// A clerk's day with rental slips, on fixture files: issue, find, return and settle, update,
// delete; with the bytes of the slip file after each step.
#include "apps/common/picklist.h"
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

class SlipTest : public KobixTest {
 protected:
  // Types the slip of customer 100004 (kind "S": fee 1 lowered by 200) with two videos, the
  // second kept 5 days, and finishes it with Enter on the empty third line.
  void IssueTwoVideoSlip() {
    driver.type(u"100004");
    driver.key(fm::VK_RETURN);  // today's date
    driver.type(u"AC-00001");
    driver.key(fm::VK_RETURN);  // three days
    driver.type(u"DR-00003");
    Enter(u"5");
    driver.answer_box(fm::vbOK);  // the append question
    driver.key(fm::VK_RETURN);
  }
};

TEST_F(SlipTest, IssuingASlipWritesOneRecordPerLineAndProposesTheNextNumber) {
  Start();
  IssueTwoVideoSlip();
  EXPECT_EQ(Prompts(), Lines{"伝票を発行します。"});
  EXPECT_EQ(SlipRecords(), (Lines{kLine1, kLine2}));
  EXPECT_EQ(message(), "伝票を発行しました．（伝票番号 000001）");
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "2");
  EXPECT_EQ(text(u"HD_顧客コード"), "");
  EXPECT_EQ(text(u"BD_ビデオコード", 0), "");
  EXPECT_EQ(pp().UsedLines1, 0);
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

TEST_F(SlipTest, ASlipFoundByItsIssuedNumberTakesReturnsAndSettles) {
  Start();
  IssueTwoVideoSlip();
  // The number as the issue message showed it, typed back into the slip number.
  driver.click(box(u"HD_ビデオ貸出コード"));
  driver.answer_box(fm::vbOK);  // to update mode
  driver.type(u"000001");
  EXPECT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(text(u"TX_Mode"), "更新");
  EXPECT_EQ(text(u"HD_顧客コード"), "100004");
  EXPECT_EQ(u8(qx::text::Trim(form().get<fm::Label>(u"HD_顧客氏名").Caption())), "高橋　美咲");
  EXPECT_EQ(text(u"BD_ビデオ名称", 1), "雪国の春");
  EXPECT_EQ(text(u"BD_予納金額", 1), "\\400");
  EXPECT_EQ(text(u"TL_予納金額合計"), "\\1,000");
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(focus_name(), "BD_返却チェック(0)");
  EXPECT_EQ(form().BackColor(), 0xE0FFFFu);
  // Lines of a stored slip are neither deleted nor inserted.
  driver.open_menu(menu(u"MN_EditMn"));
  EXPECT_FALSE(menu(u"MN_DeleteDE").Enabled());
  EXPECT_FALSE(menu(u"MN_InsertDe").Enabled());
  driver.key(fm::VK_ESCAPE);

  // The first video comes back today: one day's fee less the deposit.
  driver.type(u"1");
  EXPECT_EQ(text(u"BD_返却チェック", 0), "X");
  EXPECT_EQ(text(u"BD_返却日付", 0), "26-12-14");
  EXPECT_EQ(text(u"BD_精算金額", 0), "-\\400");
  EXPECT_EQ(text(u"TL_精算金額合計"), "-\\400");
  EXPECT_EQ(focus_name(), "BD_返却チェック(1)");
  driver.answer_box(fm::vbOK);  // the update question
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(SlipRecords(),
            (Lines{"11     100004S2026/12/14  1AC-00001 3  600P2026/12/14  -400  1000  -400",
                   "11     100004S2026/12/14  2DR-00003 5  400 2026/12/19        1000  -400"}));
  EXPECT_EQ(message(), "伝票を更新しました。（伝票番号 000001）");
  // Back to a new slip, whose number is not consumed by the update.
  EXPECT_EQ(pp().OperationMode, qx::runtime::kAppend);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "2");
  EXPECT_EQ(form().BackColor(), 0xC0C0C0u);
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

TEST_F(SlipTest, TheNextNumberFollowsTheLastRecordDeletedOrNot) {
  WriteRaw(folder / "KobixCd.Fil", kStoredSlips);
  Start();
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "42");
}

TEST_F(SlipTest, SlipNumbersTypedInAppendMode) {
  WriteRaw(folder / "KobixCd.Fil", kStoredSlips);
  Start();
  driver.click(box(u"HD_ビデオ貸出コード"));
  // Only in deleted records: no such slip.
  driver.click_text(box(u"HD_ビデオ貸出コード"), 0);
  Enter(u"41");
  EXPECT_EQ(message(), "伝票番号に誤りがあります。");
  EXPECT_EQ(focus_name(), "HD_ビデオ貸出コード");
  // A stored slip asks to change to update mode; cancelling keeps the new slip's number.
  driver.key(fm::VK_BACK).key(fm::VK_BACK);
  driver.answer_box(fm::vbCancel);
  Enter(u"40");
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(message(), "動作モードの変更がキャンセルされました。");
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "42");
  EXPECT_EQ(pp().OperationMode, qx::runtime::kAppend);
  EXPECT_EQ(SlipRecords(), kStoredSlips);
}

TEST_F(SlipTest, ADamagedSlipFileIsReportedAndLosesNothing) {
  Lines damaged = kStoredSlips;
  damaged[1][0] = '7';  // neither live nor deleted
  WriteRaw(folder / "KobixCd.Fil", damaged);
  {  // a record cut short, as a crash while writing leaves it
    std::ofstream torn(folder / "KobixCd.Fil", std::ios::binary | std::ios::app);
    torn << "142    100001A2026";
  }
  const std::string before = qx::testing::ReadBytes(folder / "KobixCd.Fil");
  // The open meets the damaged record: said once, and the file is read up to it.
  driver.answer_box(fm::vbOK);
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("KobixCd.Fil は 2 番目のレコードから正しく読めません"),
            std::string::npos)
      << Prompts()[0];
  // The slip list says nothing again.
  driver.in_modal([this](qx::testing::Driver& d) {
    EXPECT_EQ(Prompts().size(), 1u);
    d.key(fm::VK_ESCAPE);
  });
  driver.key(fm::VK_F5);
  EXPECT_EQ(pp().OperationMode, qx::runtime::kAppend);
  // No number is proposed, none taken: the file stays as it was until it is mended.
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "");
  driver.type(u"100004");
  EXPECT_EQ(qx::testing::ReadBytes(folder / "KobixCd.Fil"), before);
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

// A line stored without a video (a file mended by hand) has nothing to bring back: a mark typed
// on it is taken away again, and never stored as a return.
TEST_F(SlipTest, AReturnMarkOnALineWithoutAVideoIsCleared) {
  Lines stored = kStoredSlips;
  stored[0].replace(27, 8, 8, ' ');
  WriteRaw(folder / "KobixCd.Fil", stored);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  OpenSlip(u"40");
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  driver.click(box(u"BD_返却チェック", 0));
  ASSERT_EQ(focus_name(), "BD_返却チェック(0)");
  driver.type(u"1");
  EXPECT_EQ(text(u"BD_返却チェック", 0), "");
  driver.key(fm::VK_F12);
  EXPECT_EQ(SlipRecords()[0].substr(42, 1), " ");
}

TEST_F(SlipTest, ASlipIsDeletedOnlyOnceEveryVideoIsBackAndStored) {
  Start();
  IssueTwoVideoSlip();
  // The slip is chosen from the slip list (F5), in update mode.
  const auto select_slip = [this] {
    driver.in_modal([](qx::testing::Driver& d) { d.key(fm::VK_RETURN); });
    driver.key(fm::VK_F5);
    ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
    ASSERT_EQ(text(u"HD_ビデオ貸出コード"), "1");
  };
  select_slip();
  // Nothing is back yet: the delete is refused and the slip stays.
  driver.answer_box(fm::vbOK);  // the delete question
  driver.answer_box(fm::vbOK);  // the refusal
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(Prompts().back(), "未返却があるか、または今返却されたばかりなので、削除はできません。");
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "1");
  // The first comes back: a mark made now is stored before the slip can go.
  ASSERT_EQ(focus_name(), "BD_返却チェック(0)");
  driver.type(u"1");
  driver.answer_box(fm::vbOK);  // the delete question
  driver.answer_box(fm::vbOK);  // the refusal
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "1");
  EXPECT_EQ(text(u"BD_返却チェック", 0), "X");
  EXPECT_EQ(SlipRecords()[0].substr(42, 1), " ");
  // The second comes back: the last mark of the slip executes the update.
  ASSERT_EQ(focus_name(), "BD_返却チェック(1)");
  driver.answer_box(fm::vbOK);  // the update question
  driver.type(u"1");
  ASSERT_EQ(SlipRecords().size(), 2u);
  // Each line returned today settles as one day; the totals sum both.
  EXPECT_EQ(SlipRecords()[0].substr(42), "P2026/12/14  -400  1000  -800");
  EXPECT_EQ(SlipRecords()[1].substr(42), "P2026/12/14  -400  1000  -800");
  EXPECT_EQ(pp().OperationMode, qx::runtime::kAppend);
  select_slip();
  driver.answer_box(fm::vbOK);  // the delete question
  driver.answer_box(fm::vbOK);  // no slip after it
  driver.answer_box(fm::vbOK);  // nor any slip at all
  driver.key('D', fm::CtrlMask);
  const Lines prompts = Prompts();
  ASSERT_GE(prompts.size(), 3u);
  EXPECT_EQ(
      Lines(prompts.end() - 3, prompts.end()),
      (Lines{"伝票を削除します。", "この後ろにデータはありません。", "データが存在しません。"}));
  // The last slip of the file: no delete message, and no current slip left.
  EXPECT_EQ(message().find("削除"), std::string::npos);
  EXPECT_TRUE(kobix->current_slip.is_null());
  const Lines after = SlipRecords();
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[0][0], '0');
  EXPECT_EQ(after[1][0], '0');
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

TEST_F(SlipTest, AnUpdateWhoseSlipIsGoneWritesNothing) {
  WriteRaw(folder / "KobixCd.Fil", kStoredSlips);
  Start();
  OpenSlip(u"40");
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  // Meanwhile the slip's records are deleted behind the program's back.
  {
    qx::apps::RecordFile other(RentalSlipRecord::kLayout);
    other.OpenFile(qx::text::from_utf8((folder / "KobixCd.Fil").string()));
    for (int n = 1; n <= 2; ++n) {
      other.ReadRec(n);
      other.set_position(n);
      other.DeleteRec();
    }
  }
  const Lines before = SlipRecords();
  driver.answer_box(fm::vbOK);  // the update question
  driver.answer_box(fm::vbOK);  // the slip is gone
  driver.type(u"1");
  driver.key(fm::VK_F12);
  EXPECT_EQ(Prompts().back(), "伝票が見つかりません。（伝票番号 000040）");
  EXPECT_EQ(SlipRecords(), before);
  EXPECT_EQ(pp().OperationMode, qx::runtime::kUpdate);
}

// A slip another program took a line of, or changed, while the screen showed it: neither a return
// nor a delete writes anything, and the box names the slip by its number and says what became of
// it.
struct GoneOrChanged {
  const char* name;
  bool returned;  // every line of slip 40 back: the delete's case; else a return is marked
  bool remove;    // the other program deletes its second line, else changes it
  const char* box;
};
void PrintTo(const GoneOrChanged& r, std::ostream* os) { *os << r.name; }

class ShownSlipGoneOrChanged : public SlipTest,
                               public ::testing::WithParamInterface<GoneOrChanged> {};

TEST_P(ShownSlipGoneOrChanged, WritesNothingAndNamesTheSlip) {
  const GoneOrChanged& r = GetParam();
  Lines stored = kStoredSlips;
  if (r.returned) stored[0][42] = stored[1][42] = 'P';
  WriteRaw(folder / "KobixCd.Fil", stored);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  OpenSlip(u"40");
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  {
    qx::apps::RecordFile other(RentalSlipRecord::kLayout);
    other.OpenFile(qx::text::from_utf8((folder / "KobixCd.Fil").string()));
    other.ReadRec(2);
    other.set_position(2);
    if (r.remove) {
      other.DeleteRec();
    } else {
      other.set_field(RentalSlipRecord::kPeriod.offset, RentalSlipRecord::kPeriod.width, u"9",
                      true);
      other.RewriteRec();
    }
  }
  const Lines before = SlipRecords();
  if (r.returned) {
    driver.key('D', fm::CtrlMask);
  } else {
    driver.type(u"1");
    driver.key(fm::VK_F12);
  }
  EXPECT_EQ(Prompts().back(), r.box);
  EXPECT_EQ(SlipRecords(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kobix, ShownSlipGoneOrChanged,
    ::testing::Values(
        GoneOrChanged{"ReturnGone", false, true,
                      "伝票の明細の一部が、表示した後でほかのプログラムに削除されたか、ファイルから"
                      "切り取られたため、更新できません（ファイルはそのままです）。表示し直すと、い"
                      "ま記録されている明細を表示します。（伝票番号 000040）"},
        GoneOrChanged{"ReturnChanged", false, false,
                      "伝票がほかで変更されたため、更新できません。（伝票番号 000040）"},
        GoneOrChanged{"DeleteGone", true, true,
                      "伝票の明細の一部が、表示した後でほかのプログラムに削除されたか、ファイルから"
                      "切り取られたため、削除できません（ファイルはそのままです）。表示し直すと、い"
                      "ま記録されている明細を表示します。（伝票番号 000040）"},
        GoneOrChanged{"DeleteChanged", true, false,
                      "伝票がほかで変更されたため、削除できません。（伝票番号 000040）"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipTest, ASettlementTooWideForItsFieldIsNotStored) {
  // Rented in 2000 and never brought back: the settlement runs to seven figures.
  WriteRaw(folder / "KobixCd.Fil",
           {"140    100001A2000/01/01  1AC-00001 3  800 2000/01/04         800      "});
  Start();
  OpenSlip(u"40");
  driver.answer_box(fm::vbOK);  // the update question
  driver.answer_box(fm::vbOK);  // too wide
  driver.type(u"1");
  EXPECT_EQ(text(u"BD_精算金額", 0), "\\1,968,200");
  EXPECT_EQ(Prompts().back(), "金額が大きすぎて記録できません。（精算金額）");
  EXPECT_EQ(SlipRecords(),
            Lines{"140    100001A2000/01/01  1AC-00001 3  800 2000/01/04         800      "});
}

TEST_F(SlipTest, HelpOpensItsContextAndTheEndClosesIt) {
  Start();
  driver.answer_box(fm::vbOK);  // no help file in the folder
  driver.key(fm::VK_F1, fm::CtrlMask);
  driver.answer_box(fm::vbOK);  // the end question
  driver.menu(menu(u"MN_EndCm"));
  std::vector<std::string> help;
  for (const auto& c : api.calls)
    if (c.rfind("WinHelpA", 0) == 0) help.push_back(c);
  ASSERT_EQ(help.size(), 2u);
  EXPECT_NE(help[0].find("AppOprtH.hlp 1 200"), std::string::npos) << help[0];
  EXPECT_NE(help[1].find("Dummy 2 0"), std::string::npos) << help[1];
  EXPECT_TRUE(driver.ended());
}

// Starts another copy of the program on `copy_folder`: it ends at once, without a window, with a
// box that names `in_use`, the file the running copy holds, and says that another copy uses it.
void EndsAtOnce(const std::filesystem::path& copy_folder, const std::filesystem::path& in_use) {
  fm::Session other;
  qx::testing::Driver other_driver{other};
  other_driver.answer_box(fm::vbOK);
  Kobix second(other, copy_folder);
  other_driver.run([&] { second.Show(); });
  EXPECT_TRUE(other_driver.ended());
  EXPECT_FALSE(second.form.Visible());
  ASSERT_EQ(other_driver.boxes().size(), 1u);
  const std::string box = qx::text::to_utf8(other_driver.boxes()[0].box.prompt);
  EXPECT_NE(box.find("ほかのコピーが"), std::string::npos) << box;
  EXPECT_NE(box.find(in_use.string() + " を使っているため、終了します"), std::string::npos) << box;
}

TEST_F(SlipTest, ASecondCopyOnTheSameFilesEndsAtOnce) {
  Start();
  EndsAtOnce(folder, folder / ".kobix.lock");
  // The first copy keeps its files and goes on issuing slips.
  EXPECT_FALSE(driver.ended());
  IssueTwoVideoSlip();
  EXPECT_EQ(Prompts(), Lines{"伝票を発行します。"});
  EXPECT_EQ(SlipRecords(), (Lines{kLine1, kLine2}));
}

// Two program folders whose slip file is one file, by a symbolic or a hard link: a copy in the
// second folder is a second copy on the same slips and ends, naming the slip file, whichever
// folder's copy made the file at its first start.
TEST_F(SlipTest, ACopyInAnotherFolderOnLinkedFilesEndsAtOnce) {
  namespace fs = std::filesystem;
  qx::testing::TempFolder by_symlink("kobix_symlink"), by_hard_link("kobix_hard_link");
  for (const fs::path& other : {by_symlink.path(), by_hard_link.path()})
    for (const char* master : {"Kyaku.Fil", "VideoCd.Fil"})
      fs::copy_file(folder / master, other / master);
  // Linked before the first start, to the file that start makes.
  fs::create_symlink(folder / "KobixCd.Fil", by_symlink / "KobixCd.Fil");
  Start();
  ASSERT_TRUE(fs::exists(folder / "KobixCd.Fil")) << "made by the first start";
  fs::create_hard_link(folder / "KobixCd.Fil", by_hard_link / "KobixCd.Fil");
  for (const fs::path& other_folder : {by_symlink.path(), by_hard_link.path()}) {
    SCOPED_TRACE(other_folder.string());
    EndsAtOnce(other_folder, other_folder / "KobixCd.Fil");
  }
  EXPECT_FALSE(driver.ended());
  IssueTwoVideoSlip();
  EXPECT_EQ(SlipRecords(), (Lines{kLine1, kLine2}));
}

// A program folder that takes no new file holds neither the lock nor the slip file's journal:
// the start says so, naming the folder, before the screen shows and anything can be typed,
// though the data files themselves are writable. Root writes anywhere, so the start runs as
// another user.
TEST_F(SlipTest, AReadOnlyProgramFolderIsSaidAtStartBeforeAnyTyping) {
  namespace fs = std::filesystem;
  qx::testing::WriteBytes(folder / "KobixCd.Fil", "");
  for (const auto& e : fs::directory_iterator(folder)) fs::permissions(e.path(), fs::perms::all);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  qx::testing::ChildAs clerk(qx::testing::kOtherUser, 022, [&] {
    fm::Session other;
    qx::testing::Driver other_driver{other};
    other_driver.answer_box(fm::vbOK);
    Kobix kobix(other, folder);
    other_driver.run([&] { kobix.Show(); });
    if (!other_driver.ended() || kobix.form.Visible()) return 1;
    if (other_driver.boxes().size() != 1) return 2;
    const std::u16string& box = other_driver.boxes()[0].box.prompt;
    if (box.find(u"プログラムのフォルダ " + qx::text::from_utf8(folder.string())) ==
        std::u16string::npos)
      return 3;
    return 0;
  });
  const int code = clerk.wait();
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
  QX_SKIP_UNLESS_OTHER_USERS(code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(SlipRecords(), Lines{});
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

TEST_F(SlipTest, RecordNavigationWalksTheSlipsSkippingDeletedOnes) {
  Lines slips = kStoredSlips;
  slips.push_back(kSlip42);
  WriteRaw(folder / "KobixCd.Fil", slips);
  Start();
  // Not in append mode: the data menu's keys only beep.
  const int beeps = driver.beeps();
  driver.key(fm::VK_F1);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "43");

  OpenSlip(u"40");
  const auto shown = [this] {
    return text(u"HD_ビデオ貸出コード") + " " + std::to_string(pp().UsedLines1) + " " +
           text(u"BD_ビデオ名称", 0);
  };
  EXPECT_EQ(shown(), "40 2 炎の追跡者");
  // Each move is confirmed first.
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F3);  // next: 41 is deleted
  EXPECT_EQ(shown(), "42 1 星の子供たち");
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F2);
  EXPECT_EQ(shown(), "40 2 炎の追跡者");
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F4);
  EXPECT_EQ(shown(), "42 1 星の子供たち");
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F1);
  EXPECT_EQ(shown(), "40 2 炎の追跡者");
  EXPECT_EQ(text(u"BD_明細番号", 1), "2");
  EXPECT_EQ(u8(qx::text::Trim(form().get<fm::Label>(u"HD_顧客氏名").Caption())), "山田　太郎");
}

}  // namespace
}  // namespace qx::video_rental::test

namespace qx::video_rental::test {
namespace {

// A slip that runs into a record the file does not hold whole (a byte lost in its third line,
// made up in the next slip) is shown as far as the file is read, and nothing the clerk does to it
// (returns marked, F12, Ctrl+D) writes or deletes any of it: the file stays byte for byte.
TEST_F(SlipTest, ASlipCutByAShiftIsNeitherWrittenNorDeleted) {
  const std::string line =
      "140    100001A2026/12/01  1AC-00001 3  800 2026/12/04         800      ";
  Lines slips;
  for (char n : {'1', '2', '3', '4'}) {
    std::string l = line;
    l[26] = n;
    slips.push_back(l);
  }
  slips.push_back(kStoredSlips[2]);
  slips.push_back(kSlip42);
  const std::filesystem::path path = folder / "KobixCd.Fil";
  WriteRaw(path, slips);
  std::string bytes = qx::testing::ReadBytes(path);
  const size_t L = RentalSlipRecord::kLength;
  bytes.insert(4 * L + 30, "x");
  bytes.erase(2 * L + 30, 1);
  qx::testing::WriteBytes(path, bytes);
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; },
                         [](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  Start();
  ASSERT_FALSE(Prompts().empty());
  EXPECT_NE(Prompts()[0].find(" 3 番目のレコードから正しく読めません"), std::string::npos)
      << Prompts()[0];
  driver.click(box(u"HD_ビデオ貸出コード"));
  driver.click_text(box(u"HD_ビデオ貸出コード"), 0);
  Enter(u"40");
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(pp().UsedLines1, 2);
  const auto told_cut = [this] {
    for (const std::string& p : Prompts())
      if (p.find("3 行目のところでファイルが壊れていて") != std::string::npos) return true;
    return false;
  };
  EXPECT_TRUE(told_cut());
  driver.type(u"1");
  driver.type(u"1");
  driver.key(fm::VK_F12);
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(qx::testing::ReadBytes(path), bytes);
  for (const std::string& p : Prompts()) EXPECT_EQ(p.find("しました"), std::string::npos) << p;
}

// A slip typed by its number after another program appended lines to it is shown with them: the
// slip as the file holds it now, not as it was counted at the start.
TEST_F(SlipTest, ASlipAnotherProgramAddedLinesToIsShownWithThem) {
  WriteRaw(folder / "KobixCd.Fil", {kStoredSlips[0], kStoredSlips[1]});
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  std::string bytes = qx::testing::ReadBytes(folder / "KobixCd.Fil");
  bytes += "140    100001A2026/12/01  3AN-00002 2  200 2026/12/03        1300      \r\n";
  qx::testing::WriteBytes(folder / "KobixCd.Fil", bytes);
  OpenSlip(u"40");
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(pp().UsedLines1, 3);
  EXPECT_EQ(text(u"BD_ビデオコード", 2), "AN-00002");
  // Again once the number's index is built: the lines appended since are there too.
  driver.key(fm::VK_F7);
  bytes += "140    100001A2026/12/01  4AC-00001 1  100 2026/12/02        1400      \r\n";
  qx::testing::WriteBytes(folder / "KobixCd.Fil", bytes);
  OpenSlip(u"40");
  EXPECT_EQ(pp().UsedLines1, 4);
  EXPECT_EQ(text(u"BD_ビデオコード", 3), "AC-00001");
  // Chosen from the slip list filled before the lines came.
  driver.key(fm::VK_F7);
  driver.click(box(u"HD_ビデオ貸出コード"));
  driver.in_modal([](qx::testing::Driver& d) { d.key(fm::VK_ESCAPE); });
  driver.key(fm::VK_F5);
  bytes += "140    100001A2026/12/01  5DR-00003 1  100 2026/12/02        1500      \r\n";
  qx::testing::WriteBytes(folder / "KobixCd.Fil", bytes);
  driver.in_modal([this](qx::testing::Driver& d) { d.dbl_pick(kobix->SlipList().list(), 0); });
  driver.key(fm::VK_F5);
  ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "40");
  EXPECT_EQ(pp().UsedLines1, 5);
}

}  // namespace
}  // namespace qx::video_rental::test
