// The lists as entries are written: an entry this program adds costs what one entry costs however
// large the dictionary, and entries another program appends show in both views once the lists
// are read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tools/item-dictionary/entry_list.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

// ---- the order in runs, beside a plain vector ----

// Lines added and taken out at both ends, at the edges of the runs and in bursts at one place
// (which cut a run in two), and whole runs taken out: every line, and where each place stands,
// as a vector that made the same changes holds them.
TEST(PlaceRuns, HoldsTheLinesAVectorHoldsThroughAnyChanges) {
  std::mt19937 random(11);
  for (const int32_t lines : {0, 1, 4095, 4096, 4097, 20000}) {
    std::vector<int32_t> model(static_cast<size_t>(lines));
    for (int32_t i = 0; i < lines; ++i) model[static_cast<size_t>(i)] = i + 1;
    std::shuffle(model.begin(), model.end(), random);
    PlaceRuns runs(model);
    int32_t next = lines + 1;
    const auto somewhere = [&](size_t end) {
      const size_t edges[] = {0, end, 4095, 4096, 4097, 8192, end / 2};
      const size_t pick = random() % 10;
      return std::min(pick < 7 ? edges[pick] : static_cast<size_t>(random()) % (end + 1), end);
    };
    for (int step = 0; step < 400; ++step) {
      const int what = static_cast<int>(random() % 20);
      if (what < 8) {
        const size_t at = somewhere(model.size());
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), next);
        runs.insert(at, next++);
      } else if (what < 9) {  // a burst at one place, each line before the one added last
        const size_t at = somewhere(model.size());
        std::vector<int32_t> burst(5000);
        for (size_t k = burst.size(); k-- > 0;) runs.insert(at, burst[k] = next++);
        model.insert(model.begin() + static_cast<std::ptrdiff_t>(at), burst.begin(), burst.end());
      } else if (what < 19 && !model.empty()) {
        const size_t at = somewhere(model.size() - 1);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
        runs.erase(at);
      } else if (!model.empty()) {  // a run's worth of lines from one place
        const size_t at = somewhere(model.size() - 1);
        const size_t n = std::min<size_t>(4200, model.size() - at);
        for (size_t k = 0; k < n; ++k) runs.erase(at);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(at),
                    model.begin() + static_cast<std::ptrdiff_t>(at + n));
      }
      ASSERT_EQ(runs.size(), model.size());
    }
    ASSERT_EQ(runs.whole(), model) << lines;
    for (size_t i = 0; i < model.size(); i += 97) {
      ASSERT_EQ(runs[i], model[i]);
      ASSERT_EQ(runs.find(model[i]), static_cast<int>(i));
    }
    EXPECT_EQ(runs.find(next), -1);
  }
}

// ---- an entry added after a first start ----

// `n` entries in no order.
void WriteMany(const std::filesystem::path& path, int n) {
  Lines lines;
  lines.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(static_cast<int64_t>(i) * 7919 % n);
    lines.push_back(Stored({"item" + k, "項目" + k, "ｺｳﾓｸ" + k}));
  }
  WriteRaw(path, lines);
}

// The first word added after a first start over a dictionary of 200,000 entries: neither view's
// order (nor an index) is copied or grown as a whole for it; each view gets the new line where a
// list read afresh has it.
TEST_F(HovakOnFiles, AWordAddedAfterAFirstStartTakesTheRoomOfOneEntry) {
  constexpr int kEntries = 200000;
  session.logging(false);
  WriteKeywords({"IF"});
  WriteMany(DictPath(), kEntries);
  qx::testing::AfterLastChange(DictPath());
  Start();
  ASSERT_EQ(list().ListCount(), kEntries);
  driver.key(fm::VK_F3);
  // The reading's and the name's checks take the indexes the start made.
  EnterHere(u"ｻｲｺﾞ");
  EnterHere(u"最後の項目");
  ASSERT_EQ(focus_name(), "HD_Eisuuji");
  driver.type(u"zzlast");
  driver.answer_box(fm::vbOK);
  const size_t heap = qx::testing::HeapInUse();
  driver.key(fm::VK_RETURN);
  const long long grown =
      static_cast<long long>(qx::testing::HeapInUse()) - static_cast<long long>(heap);
  EXPECT_LT(grown, 64 * 1024) << "bytes taken by one word added to a dictionary of " << kEntries
                              << " entries";
  ASSERT_EQ(list().ListCount(), kEntries + 1);
  EXPECT_EQ(list().ListIndex(), kEntries);
  EXPECT_EQ(line(kEntries), "zzlast");
  driver.key(fm::VK_F2);
  EXPECT_EQ(line(list().ListIndex()), "ｻｲｺﾞ");
}

// ---- another program's entries ----

// Another program appends entries after the start has read the dictionary (or while its read is
// held past the first lines): a view read again after a switch has their lines, and a line picked
// shows its entry.
class OthersAppend : public HovakOnFiles, public ::testing::WithParamInterface<bool> {};

TEST_P(OthersAppend, TheirEntriesShowInBothViewsOnceTheListsAreReadAgain) {
  const bool during_the_start = GetParam();
  WriteKeywords({"IF"});
  std::vector<Entry> entries;
  for (int i = 0; i < 700; ++i)
    entries.push_back({"code" + std::to_string(1000 + i), "名前", "ﾖﾐ" + std::to_string(1000 + i)});
  WriteEntries(entries);
  qx::testing::AfterLastChange(DictPath());
  // Held past the first lines until the other program has written.
  struct Hold {
    explicit Hold(bool on) : held(on) {
      if (held) EntryList::hold_after_head();
    }
    ~Hold() { release(); }
    void release() {
      if (held) EntryList::release_after_head();
      held = false;
    }
    bool held;
  } hold(during_the_start);
  hovak = std::make_unique<Hovak>(session, folder, u"");
  driver.run([&] { hovak->Show(); });
  StartTicks(driver, *hovak);
  if (!during_the_start) LinesTicks(driver, *hovak);
  {
    std::ofstream other(DictPath(), std::ios::binary | std::ios::app);
    other << qx::apps::test::FileBytes(
        {Stored({"aaOther", "他の名前", "ｱｱﾀ"}), Stored({"zzOther", "他の名前二", "ﾝﾝﾀ"})});
  }
  hold.release();
  LinesTicks(driver, *hovak);
  const auto lines = [&] {
    std::vector<std::string> out;
    for (int i = 0; i < list().ListCount(); ++i) out.push_back(line(i));
    return out;
  };
  driver.key(fm::VK_F2);
  std::vector<std::string> readings = lines();
  ASSERT_EQ(readings.size(), entries.size() + 2);
  EXPECT_EQ(readings.front(), "ｱｱﾀ");
  EXPECT_EQ(readings.back(), "ﾝﾝﾀ");
  driver.pick(list(), list().ListCount() - 1);
  EXPECT_EQ(shown(), (Entry{"zzOther", "他の名前二", "ﾝﾝﾀ"}));
  driver.key(fm::VK_F1);
  const std::vector<std::string> codes = lines();
  ASSERT_EQ(codes.size(), entries.size() + 2);
  EXPECT_EQ(codes.front(), "aaOther");
  EXPECT_EQ(codes.back(), "zzOther");
  EXPECT_EQ(list().ListIndex(), list().ListCount() - 1);
  driver.pick(list(), 0);
  EXPECT_EQ(shown(), (Entry{"aaOther", "他の名前", "ｱｱﾀ"}));
}

INSTANTIATE_TEST_SUITE_P(Starts, OthersAppend, ::testing::Values(false, true),
                         [](const auto& info) {
                           return std::string(info.param ? "DuringTheStart" : "AfterTheStart");
                         });

}  // namespace
}  // namespace qx::item_dictionary::test
