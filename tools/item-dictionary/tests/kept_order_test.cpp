// Each view's list order is kept from one run to the next, so a large dictionary shows its first
// entry at once. A start shows what a start that reads the whole file shows, whatever this program
// or another one did to the file in between, and a kept order that is damaged, cut short or of
// another file is not used, without a word.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tools/item-dictionary/order_cache.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

namespace fs = std::filesystem;

class KeptOrder : public HovakOnFiles {
 protected:
  void SetUp() override { WriteKeywords({"IF", "THEN"}); }
  void Write(const std::vector<Entry>& entries, const std::vector<bool>& deleted = {}) {
    WriteEntries(entries, deleted);
    qx::testing::AfterLastChange(DictPath());
  }
  // A run that leaves the kept orders: started, worked by `work`, ended.
  void FirstRun(const std::function<void(ProgramRun&)>& work = {}) {
    ProgramRun run(folder);
    if (work) work(run);
    run.End();
    ASSERT_TRUE(run.driver.ended());
  }
  // The kept files, by name.
  std::vector<fs::path> KeptFiles() {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(cache / "quellor" / "hovak2", ec))
      out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
  }
  Listing Seen() { return ProgramRun(folder).See(); }
  // What a start that reads the whole file shows: the kept orders removed first.
  Listing Fresh() {
    fs::remove_all(cache);
    return Seen();
  }

 public:
  // Another program's write of record `n`'s bytes `at` on, in place.
  void OtherWrites(int n, int at, const std::string& bytes) {
    std::fstream other(DictPath(), std::ios::in | std::ios::out | std::ios::binary);
    other.seekp(static_cast<std::streamoff>(n - 1) * DictEntry::kLength + at);
    other << bytes;
  }
  void OtherAppends(const Entry& e) {
    std::ofstream(DictPath(), std::ios::binary | std::ios::app)
        << qx::text::to_cp932(u16(Stored(e))).value() << "\r\n";
  }
  // The whole file written again with the bytes it holds.
  void OtherRewritesTheFile() { WriteRaw(DictPath(), EntryRecords()); }
};

// The view a kept file is of: its name's end (the field's place and width).
std::string ViewOf(const fs::path& kept) {
  const std::string name = kept.filename().string();
  return name.substr(name.find('-', name.find('-') + 1));
}

const std::vector<Entry> kFive = {{"delta", "デルタ", "ﾃﾞﾙﾀ"},
                                  {"alpha", "アルファ", "ｱﾙﾌｧ"},
                                  {"echo", "エコー", "ｴｺｰ"},
                                  {"Beta", "ベータ", "ﾍﾞｰﾀ"},
                                  {"charlie", "チャーリー", "ﾁｬｰﾘｰ"}};

// What happens between the run that keeps the orders and the next start: this program's own
// writes in that run, or another program's after it.
struct Between {
  const char* name;
  std::function<void(ProgramRun&)> own;
  std::function<void(KeptOrder&)> other;
};

void PrintTo(const Between& c, std::ostream* os) { *os << c.name; }

class KeptOrderBetween : public KeptOrder, public ::testing::WithParamInterface<Between> {};

TEST_P(KeptOrderBetween, TheNextStartShowsWhatReadingTheWholeFileShows) {
  const Between& c = GetParam();
  Write(kFive);
  FirstRun(c.own);
  // The code view's order at least (the readings' read aside stops at a write made during it).
  ASSERT_FALSE(KeptFiles().empty());
  if (c.other) c.other(*this);
  const Listing kept = Seen();
  EXPECT_EQ(kept, Fresh());
}

const Between kBetween[] = {
    {"NothingChanged", {}, {}},
    // The same size and, within a second, the same modification second: only the times' fractions
    // and the status change tell.
    {"AnotherRewritesOneCodeInPlace", {}, [](KeptOrder& t) { t.OtherWrites(1, 1, "aardvark"); }},
    {"AnotherRewritesOneReadingInPlace",
     {},
     [](KeptOrder& t) { t.OtherWrites(3, 101, qx::text::to_cp932(u"ｱｱ").value()); }},
    {"AnotherDeletesTheFirstCode", {}, [](KeptOrder& t) { t.OtherWrites(2, 0, "0"); }},
    {"AnotherAppendsAFirstCode",
     {},
     [](KeptOrder& t) {
       t.OtherAppends({"aaron", "アーロン", "ｱｰﾛﾝ"});
     }},
    {"AnotherRewritesTheWholeFileAsItWas", {}, [](KeptOrder& t) { t.OtherRewritesTheFile(); }},
    {"OwnAppend",
     [](ProgramRun& r) {
       r.Append({"bravo", "ブラボー", "ｱｱｱ"});
     },
     {}},
    {"OwnAppendInTheReadingView",
     [](ProgramRun& r) {
       r.driver.key(fm::VK_F2);
       r.Append({"zulu", "ズールー", "ｱｱｱ"});
     },
     {}},
    {"OwnCodeChange", [](ProgramRun& r) { r.ChangeCode(4, "aaa"); }, {}},
    {"OwnCodeChangeToSortLast", [](ProgramRun& r) { r.ChangeCode(0, "zzz"); }, {}},
    {"OwnDelete", [](ProgramRun& r) { r.Delete(0); }, {}},
    {"OwnWritesThenAnotherRewritesACode",
     [](ProgramRun& r) {
       r.Append({"bravo", "ブラボー", "ｱｱｱ"});
       r.Delete(2);
     },
     [](KeptOrder& t) { t.OtherWrites(4, 1, "a"); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, KeptOrderBetween, ::testing::ValuesIn(kBetween),
                         qx::testing::ByName());

// A kept file that is not what a run keeps is passed over: the start reads the file.
struct Damage {
  const char* name;
  std::function<void(const fs::path& kept)> apply;
};

void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamagedKeptOrder : public KeptOrder, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedKeptOrder, IsNotUsedAndNothingIsSaid) {
  Write(kFive);
  FirstRun();
  for (const fs::path& kept : KeptFiles()) GetParam().apply(kept);
  const size_t boxes = driver.boxes().size();
  ProgramRun run(folder);
  EXPECT_TRUE(run.driver.boxes().empty());
  EXPECT_EQ(driver.boxes().size(), boxes);
  const Listing seen = run.See();
  run.hovak.reset();
  EXPECT_EQ(seen, Fresh());
}

std::string Bytes(const fs::path& p) { return qx::testing::ReadBytes(p); }
void Put(const fs::path& p, const std::string& bytes) { qx::testing::WriteBytes(p, bytes); }

const Damage kDamages[] = {
    {"CutShort", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 4); }},
    {"CutInItsHead", [](const fs::path& p) { fs::resize_file(p, 20); }},
    {"Empty", [](const fs::path& p) { fs::resize_file(p, 0); }},
    {"APlaceChanged",
     [](const fs::path& p) {
       std::string b = Bytes(p);
       b[b.size() - 4] = static_cast<char>(b[b.size() - 4] ^ 1);
       Put(p, b);
     }},
    {"TwoPlacesSwapped",
     [](const fs::path& p) {
       std::string b = Bytes(p);
       std::swap_ranges(b.end() - 8, b.end() - 4, b.end() - 4);
       Put(p, b);
     }},
    {"ALongerTail", [](const fs::path& p) { Put(p, Bytes(p) + std::string(4, '\x01')); }},
    {"AnotherKind",
     [](const fs::path& p) {
       std::string b = Bytes(p);
       b[0] = 'X';
       Put(p, b);
     }},
    {"AFolderInItsPlace",
     [](const fs::path& p) {
       fs::remove(p);
       fs::create_directory(p);
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedKeptOrder, ::testing::ValuesIn(kDamages),
                         qx::testing::ByName());

// A list longer than what a start reads of its kept order at once: damage past that head is found
// by the check of the whole, and the lines are then the file's order all the same.
TEST_F(KeptOrder, DamagePastTheHeadReadAtOnceIsFoundAndTheFileIsRead) {
  std::vector<Entry> entries;
  for (int i = 0; i < kKeptHeadLines + 100; ++i) {
    const std::string n = std::to_string(100000 + (i * 7919) % (kKeptHeadLines + 100));
    entries.push_back({"item" + n, "項目" + n, "ｺｳ"});
  }
  Write(entries);
  FirstRun();
  for (const fs::path& kept : KeptFiles()) {
    std::string b = Bytes(kept);
    std::swap_ranges(b.end() - 8, b.end() - 4, b.end() - 4);
    Put(kept, b);
  }
  auto codes = [&] {
    ProgramRun run(folder);
    std::vector<std::string> lines;
    for (int i = 0; i < run.list().ListCount(); ++i)
      lines.push_back(u8(qx::text::RTrim(run.list().List(i))));
    return lines;
  };
  const std::vector<std::string> seen = codes();
  fs::remove_all(cache);
  EXPECT_EQ(seen, codes());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// The kept orders of another dictionary of as many entries, in another order, put in the place of
// this one's: they name another file and are passed over.
TEST_F(KeptOrder, AnotherDictionarysOrderIsNotUsed) {
  qx::testing::TempFolder other_folder("hovak-other");
  std::vector<Entry> reversed(kFive.rbegin(), kFive.rend());
  for (Entry& e : reversed) e.code = "z" + e.code;
  Lines lines;
  for (const Entry& e : reversed) lines.push_back(Stored(e));
  WriteRaw(other_folder / "Hovak.Dct", lines);
  WriteRaw(other_folder / "KeyWd.Dct", {"1" + Pad("IF", 19) + " "});
  qx::testing::AfterLastChange(other_folder / "Hovak.Dct");
  {
    ProgramRun other(other_folder.path());
    other.End();
  }
  const std::vector<fs::path> theirs = KeptFiles();
  ASSERT_EQ(theirs.size(), 2u);
  Write(kFive);
  FirstRun();
  std::vector<fs::path> ours;
  for (const fs::path& p : KeptFiles())
    if (std::find(theirs.begin(), theirs.end(), p) == theirs.end()) ours.push_back(p);
  ASSERT_EQ(ours.size(), 2u);
  for (const fs::path& mine : ours)
    for (const fs::path& t : theirs)
      if (ViewOf(t) == ViewOf(mine)) fs::copy_file(t, mine, fs::copy_options::overwrite_existing);
  const Listing seen = Seen();
  EXPECT_EQ(seen.codes, (std::vector<std::string>{"alpha", "Beta", "charlie", "delta", "echo"}));
  EXPECT_EQ(seen, Fresh());
}

// A link in a kept file's place is neither followed nor written through: what it points to stays
// as it was.
TEST_F(KeptOrder, ALinkInTheKeptFilesPlaceIsNotWrittenThrough) {
  Write(kFive);
  FirstRun();
  const std::vector<fs::path> kept = KeptFiles();
  ASSERT_EQ(kept.size(), 2u);
  const fs::path target = temp.path() / "precious";
  Put(target, "keep me");
  for (const fs::path& p : kept) {
    fs::remove(p);
    fs::create_symlink(target, p);
  }
  // Another program's change makes the next run keep its orders anew.
  OtherWrites(1, 1, "aardvark");
  qx::testing::AfterLastChange(DictPath());
  FirstRun([](ProgramRun& r) { r.Append({"bravo", "ブラボー", "ｱｱｱ"}); });
  EXPECT_EQ(Bytes(target), "keep me");
  EXPECT_EQ(Seen(), Fresh());
}

// A cache folder that cannot be made leaves the program as it was without one.
TEST_F(KeptOrder, WithoutACacheFolderTheProgramWorksAsBefore) {
  Put(cache, "a file where the folder would be");
  Write(kFive);
  FirstRun([](ProgramRun& r) { r.Append({"bravo", "ブラボー", "ｱｱｱ"}); });
  const Listing seen = Seen();
  EXPECT_EQ(seen.codes,
            (std::vector<std::string>{"alpha", "Beta", "bravo", "charlie", "delta", "echo"}));
  EXPECT_TRUE(driver.boxes().empty());
}

// A number in half-width kana, one for each digit: readings that no other entry has.
std::string KanaOf(int n) {
  std::u16string kana;
  for (char digit : std::to_string(n)) kana += u"ｱｲｳｴｵｶｷｸｹｺ"[digit - '0'];
  return u8(kana);
}

// Generated dictionaries: codes and readings that repeat (in another letter case too), double-byte
// and half-width characters, bytes that sort high, blanks inside, deleted entries; the first run
// appends, changes and deletes entries at random. The next start shows what a fresh read shows.
class KeptOrderOverGenerated : public KeptOrder,
                               public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(KeptOrderOverGenerated, TheNextStartShowsWhatReadingTheWholeFileShows) {
  std::mt19937 gen(GetParam());
  const std::vector<std::string> codes = {"abc", "ABC", "Abc", "a b", "z",  "表示", "ｱｲｳ", "ソ",
                                          "a~",  "a_",  "a\\", "A0",  "zz", "ｺｰﾄﾞ", "abc "};
  const std::vector<std::string> readings = {"ｱ", "ｲ", "ｱｱ", "ｶﾞ", "ｶ", "ﾝ", "ｰ", "ｱ ｲ", "ｱ\x7f"};
  const int count = 8 + static_cast<int>(gen() % 12);
  std::vector<Entry> entries;
  std::vector<bool> deleted;
  for (int i = 0; i < count; ++i) {
    entries.push_back({codes[gen() % codes.size()], "項目" + std::to_string(i),
                       readings[gen() % readings.size()]});
    deleted.push_back(i > 0 && gen() % 4 == 0);
  }
  Write(entries, deleted);
  int added = 0;
  FirstRun([&](ProgramRun& r) {
    for (int step = 0; step < 4; ++step) {
      const int lines = r.list().ListCount();
      switch (gen() % 4) {
        case 0: {
          const std::string n = std::to_string(++added);
          r.Append({"new" + n + codes[gen() % 3], "追加" + n, "ﾖﾐ" + KanaOf(added)});
          break;
        }
        case 1:
          if (lines > 0)
            r.ChangeCode(static_cast<int>(gen() % lines),
                         "chg" + std::to_string(step) + codes[gen() % 3]);
          break;
        case 2:
          if (lines > 1) r.Delete(static_cast<int>(gen() % lines));
          break;
        default: r.driver.key(gen() % 2 ? fm::VK_F2 : fm::VK_F1); break;
      }
    }
  });
  const Listing kept = Seen();
  EXPECT_EQ(kept, Fresh());
}

INSTANTIATE_TEST_SUITE_P(Seeds, KeptOrderOverGenerated, ::testing::Range(1u, 13u));

}  // namespace
}  // namespace qx::item_dictionary::test
