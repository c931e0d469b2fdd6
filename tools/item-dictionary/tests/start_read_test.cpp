// A start reads the dictionary once, at the window's own priority: both lists, their lines and
// the checks' lookups come from that one read, on a machine as busy as it may be.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/item-dictionary/entry_list.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

namespace fs = std::filesystem;

// Bytes read from files so far by the whole process, or by this thread alone.
long long ReadBytes(const char* of) {
  std::ifstream io(of);
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  ADD_FAILURE() << "no read count in " << of;
  return 0;
}
long long ProcessRead() { return ReadBytes("/proc/self/io"); }
long long ThreadRead() { return ReadBytes("/proc/thread-self/io"); }

// The nice value of every thread of the process.
std::vector<int> ThreadNiceness() {
  std::vector<int> out;
  for (const auto& task : fs::directory_iterator("/proc/self/task")) {
    std::ifstream in(task.path() / "stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t end = text.rfind(')');
    if (end == std::string::npos) continue;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    // After the name: state (field 3) on to nice (field 19).
    for (int i = 3; i <= 19 && fields >> field; ++i)
      if (i == 19) out.push_back(std::stoi(field));
  }
  return out;
}

class OneRead : public HovakOnFiles, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    WriteKeywords({"IF"});
    std::vector<Entry> entries;
    for (int i = 0; i < 6000; ++i)
      entries.push_back({"c" + std::to_string(i * 7919 % 6000), "名" + std::to_string(i),
                         "ﾖﾐ" + std::to_string(i)});
    WriteEntries(entries);
    qx::testing::AfterLastChange(DictPath());
    file_bytes = static_cast<long long>(fs::file_size(DictPath()));
  }
  // Until the lists have their lines and the three checks look their values up without reading
  // the file: the bytes the waits' own searches read meanwhile.
  long long WaitUntilAllIsRead() {
    for (EntryList& lines : hovak->lists) lines.hold();
    long long own = 0;
    for (;;) {
      const long long before = ThreadRead();
      hovak->dictionary.FindCode(u"nosuch");
      hovak->dictionary.FindName(u"ないもの");
      hovak->dictionary.FindReading(u"ﾅｲ");
      const long long read = ThreadRead() - before;
      own += read;
      if (read < file_bytes / 4) return own;
      ::usleep(10000);
    }
  }
  long long file_bytes = 0;
};

TEST_P(OneRead, TheDictionaryIsReadOnceAStart) {
  if (GetParam()) {  // a later start: each view's order kept by the one before
    Start();
    WaitUntilAllIsRead();
    hovak.reset();
    rt::QX_SetMessageModule({});
  }
  const long long before = ProcessRead();
  Start();
  ASSERT_TRUE(pp().Ready);
  EXPECT_EQ(list().ListCount(), 6000);
  EXPECT_EQ(line(0), "c0");
  driver.key(fm::VK_F2);
  EXPECT_EQ(line(0), "ﾖﾐ0");
  const long long searches = WaitUntilAllIsRead();
  const long long read = ProcessRead() - before - searches;
  // Apart from the start's read, the line ends' check for a shift inside the file reads it once
  // more (the last megabyte at the open, the rest over the ticks after), and a first start's look
  // for the first lines of the code order once more before it, in small blocks.
  const long long apart = GetParam() ? 1 : 2;
  EXPECT_LT(read, file_bytes * (1 + apart) + file_bytes / 4)
      << read << " bytes read of a dictionary of " << file_bytes;
  EXPECT_GE(read, file_bytes);
}

INSTANTIATE_TEST_SUITE_P(Starts, OneRead, ::testing::Values(false, true), [](const auto& info) {
  return std::string(info.param ? "Later" : "First");
});

// While the start's read is held, every thread of the program keeps the window's priority: the
// window waits for that read.
TEST_F(OneRead, NoThreadOfTheStartYieldsToOtherPrograms) {
  EntryList::hold_fills();
  hovak = std::make_unique<Hovak>(session, folder, u"");
  driver.run([&] { hovak->Show(); });
  driver.tick(5);
  for (int i = 0; i < 100000 && EntryList::fills_held() == 0; ++i) ::usleep(100);
  const int own = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
  for (int nice : ThreadNiceness()) EXPECT_EQ(nice, own);
  EntryList::release_fills();
  StartTicks(driver, *hovak);
  EXPECT_TRUE(pp().Ready);
}

}  // namespace
}  // namespace qx::item_dictionary::test
