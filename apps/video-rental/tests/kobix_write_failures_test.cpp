// Slips the disk or the slip file cannot take: nothing of the slip is stored, the clerk is told
// why and keeps the slip on the screen.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <fstream>
#include <optional>

#include "apps/common/tests/dying_disk.h"
#include "apps/common/tests/full_disk.h"
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

class WriteFailureTest : public KobixTest {
 protected:
  std::filesystem::path slip_file() const { return folder / "KobixCd.Fil"; }
  std::string bytes() const { return qx::testing::ReadBytes(slip_file()); }
  // Records given as text; the line end of record `damaged` (from 0) is broken in place.
  void WriteSlips(const Lines& records, int damaged = -1) {
    WriteRaw(slip_file(), records);
    if (damaged < 0) return;
    std::fstream f(slip_file(), std::ios::binary | std::ios::in | std::ios::out);
    f.seekp((damaged + 1) * RentalSlipRecord::kLength - 2);
    f << "xx";
  }
  // Types a slip of three videos for customer 100004, up to the empty fourth line.
  void TypeThreeVideoSlip() {
    driver.type(u"100004");
    driver.key(fm::VK_RETURN);  // today's date
    for (const char16_t* video : {u"AC-00001", u"DR-00003", u"AN-00002"}) {
      driver.type(video);
      driver.key(fm::VK_RETURN);  // three days
    }
  }
  // Brings stored slip 40 to the screen in update mode.
  void SelectSlip40() {
    OpenSlip(u"40");
    ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
    ASSERT_EQ(text(u"HD_顧客コード"), "100001");
  }
  bool Mentions(const std::string& prompt, const std::string& part) {
    return prompt.find(part) != std::string::npos;
  }

  // A disk that dies in turn at each call of the write of slip 42 (after stored slips 40 and
  // 41, `before`): `lay_out` puts the program's files as before, `die_at(n)` makes the disk die
  // at the write's nth call, `died` says whether it did, `restart` brings back what the disk
  // kept. After each write the program starts again, and what the screen said at the write is
  // checked against what it finds. The answer: how many writes were told not confirmed.
  int SlipOnADyingDisk(const std::string& before, const std::function<void()>& lay_out,
                       const std::function<void(int)>& die_at, const std::function<bool()>& died,
                       const std::function<void()>& restart) {
    namespace t = qx::apps::test;
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    int unsure = 0;
    for (int n = 1;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n));
      lay_out();
      Start();
      EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "42");
      TypeThreeVideoSlip();
      t::DyingWrite w;
      die_at(n);
      const size_t asked = Prompts().size();
      driver.key(fm::VK_F12);
      const bool dead = died();
      w.said = t::BoxesAbout(Prompts(), asked, "KobixCd.Fil");
      w.announced = message() == "伝票を発行しました．（伝票番号 000042）";
      kobix.reset();
      restart();
      const size_t shown = Prompts().size();
      Start();
      w.told = t::BoxesAbout(Prompts(), shown, "KobixCd.Fil");
      w.there = text(u"HD_ビデオ貸出コード") == "43";
      kobix.reset();
      EXPECT_FALSE(std::filesystem::exists(folder / ".KobixCd.Fil.undo"));
      unsure +=
          t::SaidIsFound(w, slip_file(), before,
                         "KobixCd.Fil への書き込み（伝票番号 000042）はファイルに入りましたが",
                         "取り消したレコード: 3 件（伝票番号 000042）");
      if (!dead) return unsure;  // every call has had its turn
    }
  }
};

TEST_F(WriteFailureTest, ASlipTheDiskCannotHoldStaysOnScreenAndTheRetryWritesItOnce) {
  Start();
  const std::string before = bytes();
  TypeThreeVideoSlip();
  {
    qx::apps::test::FullDisk disk(slip_file(), RentalSlipRecord::kLength + 30);
    driver.answer_box(fm::vbOK);  // the append question
    driver.answer_box(fm::vbOK);  // the failure
    driver.key(fm::VK_RETURN);
  }
  const Lines prompts = Prompts();
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_TRUE(Mentions(prompts[1], "KobixCd.Fil に書き込めません。")) << prompts[1];
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(message().find("発行しました"), std::string::npos);
  EXPECT_EQ(pp().OperationMode, qx::runtime::kAppend);
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "1");
  EXPECT_EQ(text(u"HD_顧客コード"), "100004");
  EXPECT_EQ(pp().UsedLines1, 3);

  driver.answer_box(fm::vbOK);  // the append question
  driver.key(fm::VK_F12);
  const Lines records = SlipRecords();
  ASSERT_EQ(records.size(), 3u);
  for (int n = 0; n < 3; ++n) EXPECT_EQ(records[n].substr(0, 7), "11     ") << n;
  EXPECT_EQ(message(), "伝票を発行しました．（伝票番号 000001）");
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "2");
}

// The disk dies at each call of the slip's write in turn (the call fails and nothing after it
// reaches the disk), whatever it kept of what came before. What the screen said is what the next
// start finds: a slip announced issued is there, with the next number proposed; a slip told not
// written left the file as it was; a slip announced but told not confirmed on disk is there, or
// the next start's box names it before its number is proposed again.
class DiskDyingUnderASlip : public WriteFailureTest,
                            public ::testing::WithParamInterface<qx::apps::test::DyingDisk::Kept> {
};

TEST_P(DiskDyingUnderASlip, WhatTheScreenSaidIsWhatTheNextStartFinds) {
  WriteSlips(kStoredSlips);
  const std::string before = bytes();
  std::optional<qx::apps::test::DyingDisk> disk;
  const int unsure = SlipOnADyingDisk(
      before, [&] { qx::testing::WriteBytes(slip_file(), before); },
      [&](int n) { disk.emplace(folder, n); }, [&] { return disk->died(); },
      [&] {
        disk->Restart(GetParam());
        disk.reset();
      });
  // Only the last call, the folder's flush once the journal is removed, leaves it unsure.
  EXPECT_EQ(unsure, 1);
}

INSTANTIATE_TEST_SUITE_P(Kobix, DiskDyingUnderASlip,
                         ::testing::Values(qx::apps::test::DyingDisk::Kept::Reached,
                                           qx::apps::test::DyingDisk::Kept::Flushed),
                         [](const auto& info) {
                           return std::string(qx::apps::test::KeptName(info.param));
                         });

// A real ext4 file system on a loop device, shut down at a chosen call of the unit layer as a
// dying disk is (that call and everything after it fail, and nothing after it reaches the
// disk), then mounted again as at the next boot. Only root can; elsewhere the test skips.
class LoopExt4 {
 public:
  explicit LoopExt4(const std::filesystem::path& scratch)
      : image_(scratch / "disk.img"), mount_(scratch / "mnt") {
    if (::geteuid() != 0) {
      why_not_ = "needs root: to mount a loop device";
      return;
    }
    std::filesystem::create_directories(mount_);
    if (!Run("truncate -s 16M " + image_.string() + " && mkfs.ext4 -q -F " + image_.string()) ||
        !Run("losetup -f --show " + image_.string() + " >" + (scratch / "device").string())) {
      why_not_ = "needs a free loop device and mkfs.ext4";
      return;
    }
    std::ifstream(scratch / "device") >> device_;
    if (device_.empty() || !Mount()) why_not_ = "needs a loop device this machine lets mount";
  }
  ~LoopExt4() {
    file_calls_restore();
    if (mounted_) Run("umount " + mount_.string());
    if (!device_.empty()) Run("losetup -d " + device_);
  }
  LoopExt4(const LoopExt4&) = delete;
  LoopExt4& operator=(const LoopExt4&) = delete;

  const std::string& why_not() const { return why_not_; }
  const std::filesystem::path& root() const { return mount_; }

  // The file system shuts down at the `nth` call from now on, before the call is made.
  void DieAt(int nth) {
    saved_ = qx::apps::file_calls();
    left() = nth;
    died() = false;
    mount_fd() = ::open(mount_.c_str(), O_RDONLY | O_DIRECTORY);
    qx::apps::FileCalls& c = qx::apps::file_calls();
    c.pwrite = [](int fd, const void* b, size_t n, off_t at) {
      Step();
      return ::pwrite(fd, b, n, at);
    };
    c.fsync = [](int fd) {
      Step();
      return ::fsync(fd);
    };
    c.ftruncate = [](int fd, off_t length) {
      Step();
      return ::ftruncate(fd, length);
    };
    c.unlink = [](const char* path) {
      Step();
      return ::unlink(path);
    };
    restore_ = true;
  }
  bool has_died() const { return died(); }
  // Unmounted and mounted again: what the disk kept.
  bool Reboot() {
    file_calls_restore();
    if (mount_fd() >= 0) ::close(mount_fd());
    mount_fd() = -1;
    mounted_ = !Run("umount " + mount_.string());
    return !mounted_ && Mount();
  }

 private:
  static bool Run(const std::string& command) {
    return std::system(("(" + command + ") >/dev/null 2>&1").c_str()) == 0;
  }
  bool Mount() { return mounted_ = Run("mount -t ext4 " + device_ + " " + mount_.string()); }
  static int& left() {
    static int n = 0;
    return n;
  }
  static bool& died() {
    static bool b = false;
    return b;
  }
  static int& mount_fd() {
    static int fd = -1;
    return fd;
  }
  static void Step() {
    if (died() || --left() != 0) return;
    died() = true;
    unsigned flags = 2;  // no flush of the file system's own log: what it had not written is lost
    ::ioctl(mount_fd(), _IOR('X', 125, unsigned), &flags);
  }
  void file_calls_restore() {
    if (restore_) qx::apps::file_calls() = saved_;
    restore_ = false;
  }

  std::filesystem::path image_, mount_;
  std::string device_, why_not_;
  bool mounted_ = false;
  bool restore_ = false;
  qx::apps::FileCalls saved_;
};

// The real program on a real ext4 shut down at each call of the slip's write in turn: what the
// screen said is what the program finds once the file system is mounted again.
TEST_F(WriteFailureTest, ARealDiskShutDownMidSlipKeepsWhatTheScreenSaid) {
  qx::testing::TempFolder scratch{"kobix-ext4"};
  LoopExt4 disk(scratch.path());
  if (!disk.why_not().empty()) GTEST_SKIP() << disk.why_not();
  WriteSlips(kStoredSlips);
  const std::string before = bytes();
  const std::filesystem::path masters = folder;
  folder = disk.root() / "kobix";
  const int unsure = SlipOnADyingDisk(
      before,
      [&] {
        std::filesystem::remove_all(folder);
        std::filesystem::copy(masters, folder);
        ::sync();
      },
      [&](int n) { disk.DieAt(n); }, [&] { return disk.has_died(); },
      [&] { ASSERT_TRUE(disk.Reboot()); });
  EXPECT_EQ(unsure, 1);
}

struct DamagedLine {
  const char* name;
  Lines slip;  // slip 40; its second line's line end is broken
  std::function<void(WriteFailureTest&, qx::testing::Driver&)> write;
  const char* refusal;
};
void PrintTo(const DamagedLine& c, std::ostream* os) { *os << c.name; }

class DamagedLineOfASlip : public WriteFailureTest,
                           public ::testing::WithParamInterface<DamagedLine> {};

TEST_P(DamagedLineOfASlip, RefusesTheWholeSlipAndChangesNothing) {
  WriteSlips(GetParam().slip, 1);
  const std::string before = bytes();
  driver.answer_box(fm::vbOK);  // the damaged record, met at the open
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(Mentions(Prompts()[0], " 2 番目のレコードから正しく読めません")) << Prompts()[0];
  driver.answer_box(fm::vbOK);  // the slip shown as far as it is read
  SelectSlip40();
  driver.answer_box(fm::vbOK);  // the question
  driver.answer_box(fm::vbOK);  // the refusal
  GetParam().write(*this, driver);
  EXPECT_EQ(Prompts().back(), GetParam().refusal);
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(pp().OperationMode, qx::runtime::kUpdate);
  EXPECT_EQ(text(u"HD_顧客コード"), "100001");
}

INSTANTIATE_TEST_SUITE_P(
    Kobix, DamagedLineOfASlip,
    ::testing::Values(
        DamagedLine{"Update",
                    {"140    100001A2026/12/01  1AC-00001 3  800 2026/12/04        1100      ",
                     "140    100001A2026/12/01  2DR-00003 2  300 2026/12/03        1100      "},
                    [](WriteFailureTest&, qx::testing::Driver& d) {
                      d.type(u"1");            // the first video is back: the update is asked
                      d.answer_box(fm::vbOK);  // F12's question
                      d.answer_box(fm::vbOK);  // its refusal
                      d.key(fm::VK_F12);
                    },
                    "この伝票は 2 行目のところでファイルが壊れていて、その先が読めないため、読めた "
                    "1 行だけを表示します。ここでは更新も削除もできません。（伝票番号 000040）"},
        DamagedLine{"Delete",
                    {"140    100001A2026/12/01  1AC-00001 3  800P2026/12/04     0  1100     0",
                     "140    100001A2026/12/01  2DR-00003 2  300P2026/12/03     0  1100     0"},
                    [](WriteFailureTest&, qx::testing::Driver& d) { d.key('D', fm::CtrlMask); },
                    "この伝票は 2 行目のところでファイルが壊れていて、その先が読めないため、読めた "
                    "1 行だけを表示します。ここでは更新も削除もできません。（伝票番号 000040）"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WriteFailureTest, ASlipCutShortIsReportedOnceAndItsNumberIsNotProposedAgain) {
  // Slip 40 was meant to have two lines (its total says 1100); only the first reached the file.
  WriteSlips({"112    100001A2026/12/01  1AC-00001 3  800 2026/12/04         800      ",
              "140    100001A2026/12/01  1AC-00001 3  800 2026/12/04        1100      "});
  driver.answer_box(fm::vbOK);
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(Mentions(Prompts()[0], "伝票 000040 は、明細が伝票の合計と合いません。"))
      << Prompts()[0];
  // The last whole slip is 12; a new slip never takes 40.
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "13");
}

struct UnopenedFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};
void PrintTo(const UnopenedFile& c, std::ostream* os) { *os << c.name; }

class SlipFileNotOpened : public WriteFailureTest,
                          public ::testing::WithParamInterface<UnopenedFile> {};

// The clerk learns it at the first item, before typing a slip that could not be stored.
TEST_P(SlipFileNotOpened, NoNumberIsProposedAndTheSlipNumberIsRefusedWithTheReason) {
  if (::geteuid() == 0 && std::string(GetParam().name) == "ReadOnly")
    GTEST_SKIP() << "root writes any file";
  GetParam().make(slip_file());
  driver.answer_box(fm::vbOK);  // the open's report
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  const std::string reason = Prompts()[0];
  EXPECT_TRUE(Mentions(reason, "KobixCd.Fil がオープンできません。")) << reason;
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "");

  // Each Enter of a number is refused in the message line; the box was shown once.
  Enter(u"1");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(message(), "伝票ファイルが開かれていないため、伝票を扱えません。");
  EXPECT_EQ(focus_name(), "HD_ビデオ貸出コード");
  // A command answers with the reason: select (once the typed number may go), and execute by its
  // key and by the menu.
  driver.answer_box(fm::vbOK);  // to select mode
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F5);
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F12);
  driver.answer_box(fm::vbOK);
  driver.menu(menu(u"MN_Execute"));
  const Lines prompts = Prompts();
  ASSERT_EQ(prompts.size(), 5u);
  EXPECT_TRUE(Mentions(prompts[1], "選択モードに変更してよいですか")) << prompts[1];
  EXPECT_EQ(Lines(prompts.begin() + 2, prompts.end()), (Lines{reason, reason, reason}));
}

INSTANTIATE_TEST_SUITE_P(Kobix, SlipFileNotOpened,
                         ::testing::Values(UnopenedFile{"Folder",
                                                        [](const std::filesystem::path& p) {
                                                          std::filesystem::create_directory(p);
                                                        }},
                                           UnopenedFile{"ReadOnly",
                                                        [](const std::filesystem::path& p) {
                                                          WriteRaw(p, {});
                                                          ::chmod(p.c_str(), 0444);
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::video_rental::test
