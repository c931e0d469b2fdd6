// Slips while another program holds the slip file's lock, as a backup tool or a reader that may
// only read the file does with a shared flock: the write waits a moment with the window kept
// drawn, then refuses with a box naming that program, and the slip stays on the screen; a start
// after a crash proposes no number until the cut-off slip is rolled back.
#include <sys/xattr.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "apps/common/undo_journal.h"
#include "apps/order-entry/tests/slip_fixture.h"

namespace qx::order_entry::test {
namespace {

// A reader's shared lock on a file, held for a minute unless let go before: an open file
// description of this process, whose flock conflicts with the program's own as another
// process's would.
class Reader {
 public:
  explicit Reader(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (fd_ < 0 || ::flock(fd_, LOCK_SH | LOCK_NB) != 0) return;
    held_ = true;
    clock_ = std::thread([this] {
      std::unique_lock<std::mutex> lock(mutex_);
      let_go_.wait_for(lock, std::chrono::minutes(1), [this] { return done_; });
      ::flock(fd_, LOCK_UN);
    });
  }
  ~Reader() {
    LetGo();
    if (fd_ >= 0) ::close(fd_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  bool held() const { return held_; }
  void LetGo() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    let_go_.notify_all();
    if (clock_.joinable()) clock_.join();
  }

 private:
  int fd_;
  bool held_ = false;
  std::mutex mutex_;
  std::condition_variable let_go_;
  bool done_ = false;
  std::thread clock_;
};

std::string ThisProcess() { return "プロセス番号 " + std::to_string(::getpid()); }

class LockedSlipFile : public SlipTest {
 protected:
  // A line from its product code: quantity and price, on to the next line's product code.
  void TypeLine(std::u16string_view product, std::u16string_view quantity) {
    driver.type(product);
    Enter(quantity);
    Enter(u"");
  }
  void TypeSlip() {
    driver.key(fm::VK_RETURN);
    driver.type(u"tk-001");
    TypeLine(u"BP-00001", u"3");
    TypeLine(u"NB-00001", u"2");
  }
  // Counts the repaints a step lets through; `at` runs at the given one.
  void CountRepaints(int at = 0, std::function<void()> then = {}) {
    driver.on_keep_drawn([this, at, then] {
      if (++repaints == at && then) then();
    });
  }
  int repaints = 0;
};

// The reader keeps its lock for a minute: the slip's write gives up within its wait, the window
// drawn all the while, says who holds the file, writes nothing and keeps the slip; once the reader
// has let go the same slip is written.
TEST_F(LockedSlipFile, AReadersLockRefusesTheSlipWithinTheWaitAndKeepsIt) {
  Start();
  TypeSlip();
  const std::string before = SlipBytes();
  Reader reader(folder / "MefraCd.Fil");
  ASSERT_TRUE(reader.held());
  CountRepaints();
  driver.answer_box(fm::vbOK);
  driver.click(button(u"CM_Execute"));
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("が使っているため、書き込めませんでした"), std::string::npos)
      << Prompts()[0];
  EXPECT_NE(Prompts()[0].find(ThisProcess()), std::string::npos) << Prompts()[0];
  EXPECT_GT(repaints, 20) << "the window was not kept drawn while the write waited";
  EXPECT_EQ(SlipBytes(), before);
  EXPECT_FALSE(std::filesystem::exists(folder / ".MefraCd.Fil.undo"));
  EXPECT_EQ(pp().OperationMode, rt::kAppend);
  EXPECT_EQ(text(u"HD_受注コード"), "1");
  EXPECT_EQ(pp().UsedLines1, 2);
  EXPECT_EQ(message().find("発行しました"), std::string::npos) << message();

  reader.LetGo();
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(Prompts().size(), 1u);
  EXPECT_EQ(SlipRecords().size(), 2u);
  EXPECT_EQ(message(), "伝票を発行しました。（伝票番号 000001）");
}

// Esc while the write waits gives the wait up at once, with the same box.
TEST_F(LockedSlipFile, EscGivesTheWaitUp) {
  Start();
  TypeSlip();
  const std::string before = SlipBytes();
  Reader reader(folder / "MefraCd.Fil");
  ASSERT_TRUE(reader.held());
  CountRepaints(3, [this] { session.SendKeys(u"{ESC}"); });
  driver.answer_box(fm::vbOK);
  driver.click(button(u"CM_Execute"));
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("書き込めませんでした"), std::string::npos) << Prompts()[0];
  EXPECT_EQ(repaints, 3);
  EXPECT_EQ(SlipBytes(), before);
  EXPECT_EQ(pp().UsedLines1, 2);
}

// A slip cut off by a crash while a reader holds the file: the start cannot roll it back and says
// so, and proposes no number (one that counted the cut slip would be skipped later). Once the
// reader lets go the slip is rolled back, told, and the number proposed follows the slips kept.
TEST_F(LockedSlipFile, AStartProposesNoNumberUntilTheCutSlipIsRolledBack) {
  const std::filesystem::path file = folder / "MefraCd.Fil";
  WriteRaw(file, {SlipLine("1", "1", 1, "2026/12/01", "tk-001", "BP-00001", 120, 1, 120)});
  const std::string kept = SlipBytes();
  {
    // Slip 2 written whole, its journal and the file's mark left as a kill before its removal
    // leaves them.
    qx::apps::RecordFile cut(OrderSlipRecord::kLayout);
    ASSERT_EQ(cut.OpenFile(u16(file.string())), qx::apps::rfDone);
    qx::apps::file_calls().unlink = [](const char*) { return 0; };
    qx::apps::file_calls().fremovexattr = [](int, const char*) { return 0; };
    cut.set_record(SlipLine("1", "2", 1, "2026/12/02", "tk-002", "NB-00001", 150, 2, 300) + "\r\n");
    const int appended = cut.AppendRec();
    qx::apps::file_calls().unlink = ::unlink;
    qx::apps::file_calls().fremovexattr = ::fremovexattr;
    ASSERT_EQ(appended, qx::apps::rfDone);
  }
  ASSERT_TRUE(std::filesystem::exists(folder / ".MefraCd.Fil.undo"));
  Reader reader(file);
  ASSERT_TRUE(reader.held());
  driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_NE(Prompts()[0].find("まだ元に戻せません"), std::string::npos) << Prompts()[0];
  EXPECT_NE(Prompts()[0].find(ThisProcess()), std::string::npos) << Prompts()[0];
  EXPECT_EQ(text(u"HD_受注コード"), "");
  driver.tick(2000);
  EXPECT_EQ(Prompts().size(), 1u) << "the roll-back ran while the reader held the file";

  reader.LetGo();
  driver.tick(1000);
  ASSERT_EQ(Prompts().size(), 2u);
  EXPECT_NE(Prompts()[1].find("その書き込みの前の状態に戻しました"), std::string::npos)
      << Prompts()[1];
  EXPECT_EQ(SlipBytes(), kept);
  EXPECT_EQ(focus_name(), "HD_受注コード");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(text(u"HD_受注コード"), "2");
  TypeHead();
  TypeLine(u"BP-00001", u"3");
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(message(), "伝票を発行しました。（伝票番号 000002）");
  ASSERT_EQ(SlipRecords().size(), 2u);
  EXPECT_EQ(SlipRecords()[1].substr(0, 10), "12       1");
}

}  // namespace
}  // namespace qx::order_entry::test
