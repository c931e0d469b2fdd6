// A start reads the dictionary once, at the window's own priority: both lists, their lines and
// the checks' lookups come from that one read, on a machine as busy as it may be.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/forms/forms.h"
#include "platform/text/text.h"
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

// Codes of a dictionary of `count` records that are in order, or nearly, as files that grew one
// code after the other are.
struct NearlyInOrder {
  const char* name;
  std::string (*code)(int n, int count);
};

std::string Numbered7(const char* prefix, int k) {
  char out[32];
  std::snprintf(out, sizeof out, "%s%07d", prefix, k);
  return out;
}

// Records that end the first and begin the second of the start's stretches on a machine of two
// processors or more.
constexpr int kStretchEnd = 140000 / 3;

const NearlyInOrder kNearlyInOrder[] = {
    {"Ascending", [](int n, int) { return Numbered7("item", n); }},
    {"Descending", [](int n, int count) { return Numbered7("item", count - n); }},
    {"AscendingWithRepeats", [](int n, int) { return Numbered7("item", n / 3); }},
    // Each record of a third paired with the next: none astride a stretch's end.
    {"DescendingWithRepeats",
     [](int n, int count) { return Numbered7("item", count - n - (n % 3 == 1 ? 1 : 0)); }},
    // In order of their keys, not of their bytes: "ITEM" goes before "item".
    {"AscendingInEitherCase", [](int n, int) { return Numbered7(n % 2 ? "item" : "ITEM", n); }},
    {"DescendingInEitherCase",
     [](int n, int count) { return Numbered7(n % 2 ? "item" : "ITEM", count - n); }},
    {"TwoSwappedAcrossAStretchsEnd",
     [](int n, int) {
       return Numbered7("item", n == kStretchEnd - 1 ? n + 1 : n == kStretchEnd ? n - 1 : n);
     }},
    {"DescendingButTheLast",
     [](int n, int count) { return Numbered7("item", n == count - 1 ? count : count - n); }},
    // 纊 as the code page writes it otherwise: its key is FA 5C, the next code's bytes F0 40 its
    // own.
    {"AscendingInBytesButOneOnTheBoxsWay",
     [](int n, int) {
       return n == 70000   ? "item0069999\xED\x40"
              : n == 70001 ? "item0069999\xF0\x40"
                           : Numbered7("item", n);
     }},  // 纊
    // In order of their bytes, not of their keys.
    {"CapitalsThenSmallLettersGoingBack",
     [](int n, int) { return n < 90000 ? Numbered7("ITEM", n) : Numbered7("item", n - 50000); }},
};

class CodeListOfAFirstStart : public HovakOnFiles,
                              public ::testing::WithParamInterface<NearlyInOrder> {};

// The code list a first start makes of a dictionary large enough for several threads, deleted
// entries among its records, is the order of the live entries' codes as the list box orders
// them, equal codes in file order, whether the file was in that order, the other way round, or
// nearly.
TEST_P(CodeListOfAFirstStart, IsTheOrderOfTheCodesEqualOnesInFileOrder) {
  constexpr int kCount = 140000;
  WriteKeywords({"IF"});
  // The file's own bytes: a code may hold a character the code page writes otherwise.
  std::string bytes;
  std::vector<bool> deleted;
  std::vector<std::string> keys;
  for (int n = 0; n < kCount; ++n) {
    std::string code = GetParam().code(n, kCount);
    code.resize(static_cast<size_t>(DictEntry::kCode.width), ' ');
    deleted.push_back(n % 11 == 5);
    std::string record = (deleted.back() ? "0" : "1") + code;
    record.resize(DictEntry::kLength - 2, ' ');
    bytes += record + "\r\n";
    keys.emplace_back();
    fm::AppendListKey(keys.back(), qx::text::from_cp932(code));
  }
  qx::testing::WriteBytes(DictPath().string(), bytes);
  std::vector<int32_t> order;
  for (int32_t p = 1; p <= kCount; ++p)
    if (!deleted[static_cast<size_t>(p - 1)]) order.push_back(p);
  std::stable_sort(order.begin(), order.end(),
                   [&](int32_t a, int32_t b) { return keys[a - 1] < keys[b - 1]; });
  Start();
  const EntryList& codes = hovak->lists[kCodeView];
  ASSERT_EQ(codes.count(), static_cast<int>(order.size()));
  std::vector<int32_t> listed;
  for (int i = 0; i < codes.count(); ++i) listed.push_back(codes.place(i));
  EXPECT_EQ(listed, order);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CodeListOfAFirstStart, ::testing::ValuesIn(kNearlyInOrder),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::item_dictionary::test
