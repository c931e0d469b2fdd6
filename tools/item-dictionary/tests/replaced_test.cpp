// Another program renames a new dictionary over the one Hovak2 has open: the program goes over to
// the new file, says so in one box, and writes nothing to either file for it.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct ReplacedCase {
  const char* name;
  bool during_start;  // renamed 0.1 s after the start's first tick, while its read may still run
  bool delete_key;    // Ctrl+D, else PageDown
};

void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }

const ReplacedCase kReplaced[] = {
    {"PageDownAfterTheRead", false, false},
    {"CtrlDAfterTheRead", false, true},
    {"PageDownDuringTheStart", true, false},
    {"CtrlDDuringTheStart", true, true},
};

class Replaced : public HovakOnFiles, public ::testing::WithParamInterface<ReplacedCase> {
 protected:
  // The new dictionary, written aside and renamed over the open one; the old one stays reachable
  // by a link of its own, to see that nothing is written to it.
  void RenameNewOver() {
    std::filesystem::create_hard_link(DictPath(), folder / "old.lnk");
    const std::filesystem::path aside = folder / "new.tmp";
    Lines lines;
    for (const Entry& e : fresh) lines.push_back(Stored(e));
    WriteRaw(aside, lines);
    std::filesystem::rename(aside, DictPath());
  }
  std::vector<std::string> ListLines() {
    std::vector<std::string> out;
    for (int i = 0; i < list().ListCount(); ++i) out.push_back(line(i));
    return out;
  }

  const std::vector<Entry> old = Numbered(12);
  const std::vector<Entry> fresh{
      {"delta", "デルタ", "ﾃﾞﾙﾀ"}, {"epsilon", "イプシロン", "ｲﾌﾟｼﾛﾝ"}, {"zeta", "ゼータ", "ｾﾞｰﾀ"}};
};

TEST_P(Replaced, TheNewFileIsShownAfterOneBoxAndNeitherFileIsWritten) {
  const ReplacedCase& c = GetParam();
  WriteKeywords({"select"});
  WriteEntries(old);
  std::string old_bytes;
  if (c.during_start) {
    hovak = std::make_unique<Hovak>(session, folder, u"");
    driver.run([&] { hovak->Show(); });
    driver.tick(5);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    old_bytes = Bytes(DictPath());
    RenameNewOver();
    // The box of the replaced file, when the start finds it so.
    driver.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
    StartTicks(driver, *hovak);
    LinesTicks(driver, *hovak);
    driver.answer_unqueued({}, {});
  } else {
    Start();
    driver.pick(list(), 3);
    ASSERT_EQ(shown(), old[3]);
    old_bytes = Bytes(DictPath());
    RenameNewOver();
  }
  const std::string new_bytes = Bytes(DictPath());
  const auto replaced_boxes = [this] {
    int n = 0;
    for (const std::string& p : Prompts()) {
      EXPECT_EQ(p.find("（コード ）"), std::string::npos) << p;
      EXPECT_NE(p, "データが存在しません。");
      if (p.find("ほかのプログラムで置き換えられた") != std::string::npos) ++n;
    }
    return n;
  };
  const auto index_of = [this](const Entry& e) {
    return static_cast<size_t>(std::find(fresh.begin(), fresh.end(), e) - fresh.begin());
  };
  // The start that found the new file in place shows it already.
  const bool told_at_start = replaced_boxes() == 1;
  ASSERT_TRUE(c.during_start || !told_at_start);
  const Entry before_key = shown();
  if (told_at_start) ASSERT_LT(index_of(before_key), fresh.size());
  // The delete's question, then the box of the replaced file, when not told yet.
  if (c.delete_key) driver.answer_box(fm::vbOK);
  if (!told_at_start) driver.answer_box(fm::vbOK);
  if (c.delete_key)
    driver.key('D', fm::CtrlMask);
  else
    driver.key(fm::VK_PAGEDOWN);
  EXPECT_EQ(replaced_boxes(), 1) << ::testing::PrintToString(Prompts());
  EXPECT_EQ(Bytes(folder / "old.lnk"), old_bytes);
  std::string expected = new_bytes;
  if (!told_at_start) {
    // Refused: the key is over with the box, the new file's first entry shown.
    EXPECT_EQ(ListLines(), (std::vector<std::string>{"delta", "epsilon", "zeta"}));
    EXPECT_EQ(shown(), fresh.front());
  } else if (c.delete_key) {
    expected[index_of(before_key) * DictEntry::kLength] = '0';
  } else {
    EXPECT_EQ(shown(), fresh.back());
  }
  EXPECT_EQ(Bytes(DictPath()), expected);

  // The next delete names and marks the new file's entry shown.
  const size_t at = index_of(shown());
  ASSERT_LT(at, fresh.size());
  driver.answer_box(fm::vbOK);
  driver.key('D', fm::CtrlMask);
  expected[at * DictEntry::kLength] = '0';
  EXPECT_EQ(Bytes(DictPath()), expected);
  EXPECT_EQ(Bytes(folder / "old.lnk"), old_bytes);
  EXPECT_EQ(driver.boxes_pending(), 0u) << ::testing::PrintToString(Prompts());
}

INSTANTIATE_TEST_SUITE_P(Renames, Replaced, ::testing::ValuesIn(kReplaced),
                         [](const auto& info) { return std::string(info.param.name); });

// The single-copy guard goes over to the new file: a copy from another folder naming it ends.
TEST_F(Replaced, ACopyFromAnotherFolderOnTheNewFileEndsAfterTheProgramWentOverToIt) {
  WriteKeywords({"select"});
  WriteEntries(old);
  Start();
  RenameNewOver();
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_PAGEDOWN);
  ASSERT_EQ(shown(), fresh.front());
  qx::testing::TempFolder other_folder("hovak_other");
  std::filesystem::copy_file(folder / "KeyWd.Dct", other_folder / "KeyWd.Dct");
  ExpectSecondCopyEnds(other_folder.path(), DictPath());
  EXPECT_FALSE(driver.ended());
}

}  // namespace
}  // namespace qx::item_dictionary::test
