// A dictionary another program left not whole (line ends converted, a NUL run, a byte lost, a
// record appended with an LF end): the lists show the entries before the first record not whole
// and nothing from it on, the start shows one box naming that record, and nothing is written, on a
// first start and on a start after one that kept the lists' orders of the file while it was
// whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/testing/tests/prompts.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

constexpr int kEntries = 12;

struct Damage {
  const char* name;
  // On the bytes of kEntries whole records: the first record not whole is then `k`.
  std::function<void(std::string&, int k)> edit;
};

std::string::size_type At(int record, int byte) {
  return static_cast<std::string::size_type>(record - 1) * DictEntry::kLength +
         static_cast<std::string::size_type>(byte);
}

const Damage kDamages[] = {
    {"LineEndsLf",
     [](std::string& b, int k) {
       std::string out = b.substr(0, At(k, 0));
       for (auto at = At(k, 0); at < b.size(); at += DictEntry::kLength)
         out += b.substr(at, DictEntry::kLength - 2) + "\n";
       b = out;
     }},
    {"NulRun", [](std::string& b, int k) { b.replace(At(k, 50), 10, std::string(10, '\0')); }},
    {"ByteLost", [](std::string& b, int k) { b.erase(At(k, 50), 1); }},
};

struct Case {
  const Damage* damage;  // none: a record appended with an LF end
  int k;
  bool kept;               // a run over the whole file kept the orders before the damage
  int entries = kEntries;  // more than a megabyte's: the damage lies before the open's own look
};

std::string NameOf(const Case& c) {
  return std::string(c.damage ? c.damage->name : "AppendedWithLf") +
         (c.damage ? std::to_string(c.k) : "") + (c.entries != kEntries ? "OfALargeFile" : "") +
         (c.kept ? "AfterAKeptOrder" : "");
}

void PrintTo(const Case& c, std::ostream* os) { *os << NameOf(c); }

class NotWholeDictionary : public HovakOnFiles, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    WriteKeywords({"IF"});
    WriteEntries(Numbered(GetParam().entries));
    qx::testing::AfterLastChange(DictPath());
  }
};

TEST_P(NotWholeDictionary,
       ListsOnlyTheEntriesBeforeTheFirstRecordNotWholeInOneBoxAndWritesNothing) {
  const Case& c = GetParam();
  if (c.kept) {
    ProgramRun whole(folder);
    whole.End();
    ASSERT_TRUE(whole.driver.ended());
    ASSERT_TRUE(std::filesystem::exists(cache / "quellor" / "hovak2"));
  }
  std::string bytes = qx::testing::ReadBytes(DictPath());
  int first = kEntries + 1;
  if (c.damage) {
    c.damage->edit(bytes, c.k);
    first = c.k;
  } else {
    bytes += qx::text::to_cp932(u16(Stored({"item12", "項目12", "ｺｳﾓｸ12"}))).value() + "\n";
    first = c.entries + 1;
  }
  qx::testing::WriteBytes(DictPath(), bytes);
  qx::testing::AfterLastChange(DictPath());

  ProgramRun run(folder, 1);
  ASSERT_FALSE(run.driver.ended());
  std::vector<std::string> prompts = qx::testing::Prompts(run.driver);
  ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
  EXPECT_NE(prompts[0].find("Hovak.Dct は " + std::to_string(first) +
                            " 番目のレコードから正しく読めません"),
            std::string::npos)
      << prompts[0];
  // Both views: the entries before it, each line's pick showing its own entry.
  std::vector<Entry> before = Numbered(c.entries);
  before.resize(static_cast<size_t>(first - 1));
  Listing want;
  want.first = before.empty() ? Entry{} : before.front();
  for (const Entry& e : before) {
    want.codes.push_back(e.code);
    want.readings.push_back(e.reading);
  }
  want.by_code = want.by_reading = before;
  EXPECT_EQ(run.See(), want);
  // The last entry, and a delete of it refused with the file's own box. With none, the move
  // says so as over a dictionary of deleted entries, and a delete of the empty screen gets the
  // file's refusal, not a blank code.
  if (before.empty()) {
    run.driver.answer_box(fm::vbOK);
    run.driver.key(fm::VK_PAGEDOWN);
    EXPECT_EQ(run.shown(), Entry{});
    EXPECT_EQ(qx::testing::Prompts(run.driver),
              (std::vector<std::string>{prompts[0], "データが存在しません。"}));
    run.driver.answer_box(fm::vbOK);  // the question
    run.driver.answer_box(fm::vbOK);  // the refusal
    run.driver.key('D', fm::CtrlMask);
    prompts = qx::testing::Prompts(run.driver);
    ASSERT_EQ(prompts.size(), 4u) << ::testing::PrintToString(prompts);
    EXPECT_NE(prompts[3].find("1 番目のレコードから正しく読めないため、書き込みません"),
              std::string::npos)
        << prompts[3];
  } else {
    run.driver.key(fm::VK_PAGEDOWN);
    EXPECT_EQ(run.shown(), before.back());
    EXPECT_EQ(qx::testing::Prompts(run.driver).size(), 1u);
    run.driver.answer_box(fm::vbOK);  // the question
    run.driver.answer_box(fm::vbOK);  // the refusal, its one box
    run.driver.key('D', fm::CtrlMask);
    prompts = qx::testing::Prompts(run.driver);
    ASSERT_EQ(prompts.size(), 3u) << ::testing::PrintToString(prompts);
    EXPECT_NE(prompts[2].find("番目のレコードから正しく読めないため、書き込みません"),
              std::string::npos)
        << prompts[2];
  }
  run.End();
  EXPECT_EQ(qx::testing::ReadBytes(DictPath()), bytes);
}

std::vector<Case> Cases() {
  std::vector<Case> out;
  for (bool kept : {false, true}) {
    for (const Damage& d : kDamages)
      for (int k : {1, kEntries / 2, kEntries}) out.push_back({&d, k, kept});
    out.push_back({nullptr, kEntries + 1, kept});
    out.push_back({&kDamages[1], 50, kept, 9000});
    out.push_back({&kDamages[2], 50, kept, 9000});
  }
  return out;
}

INSTANTIATE_TEST_SUITE_P(Hovak, NotWholeDictionary, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return NameOf(info.param); });

}  // namespace
}  // namespace qx::item_dictionary::test
