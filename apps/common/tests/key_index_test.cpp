// Key searches through the index: what another program wrote after the open, the module's own
// writes, and the same answers as a scan over a file of any bytes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include <cctype>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "apps/common/key_index.h"
#include "apps/common/record_file.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::apps {
namespace {

namespace fs = std::filesystem;
using qx::testing::WriteBytes;
using qx::text::from_utf8;

// status 0:1, key 1:4, name 5:5, CR LF 10:2
const RecordLayout kLayout{12, {1, 4}};
const RecordLayout kFolded{12, {1, 4, /*ignore_case=*/true}};

std::string rec(char status, std::string key, std::string name) {
  key.resize(4, ' ');
  name.resize(5, ' ');
  return std::string(1, status) + key + name + "\r\n";
}

using qx::testing::AfterLastChange;
using qx::testing::HeapInUse;

std::string name_of(MasterFile& m) { return qx::text::to_utf8(m.field(5, 5)); }

// Bytes this thread has read from files so far (the index is built on a thread of its own).
long long ThreadReadBytes() {
  std::ifstream io("/proc/thread-self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value)
    if (name == "rchar:") return value;
  ADD_FAILURE() << "no read count for this thread";
  return 0;
}

// What a key search of `file` reads, in bytes.
template <class File>
long long BytesOfSearch(File& file, std::u16string_view key, int* found = nullptr) {
  const long long before = ThreadReadBytes();
  const int r = file.FindKey(key);
  if (found) *found = r;
  return ThreadReadBytes() - before;
}

// A search through the index reads its candidates, not the file. Waits until the searches of
// `file` go through it, however long the build takes on a loaded machine: a build always ends,
// so a fixed time limit here could only fail a sound module (and a build that never ends is
// caught by the suite's own time limit).
template <class File>
void WaitForIndex(File& file, long long file_bytes) {
  while (BytesOfSearch(file, u"A") >= file_bytes / 4) ::usleep(10000);
}

struct Timing {
  const char* name;
  bool later_tick;   // each change comes a clock tick after the last one; else within it
  bool index_first;  // each change comes once the searches go through the index
};
void PrintTo(const Timing& c, std::ostream* os) { *os << c.name; }

class AnotherProgram : public ::testing::TestWithParam<Timing> {
 protected:
  std::u16string upath() const { return from_utf8(path_.string()); }
  // Another program's change, a tick after the file's last change when the case says so.
  template <class Change>
  void change(MasterFile& master, Change c) {
    if (GetParam().index_first) {
      WaitForIndex(master, fs::file_size(path_));
    }
    if (GetParam().later_tick) AfterLastChange(path_);
    RecordFile other(kLayout);
    ASSERT_EQ(other.OpenFile(upath()), rfDone);
    c(other);
    ASSERT_TRUE(other.reports().empty());
  }

  qx::testing::TempFolder temp_{"keyindex"};
  fs::path path_ = temp_ / "Kyaku.Fil";
};

TEST_P(AnotherProgram, WritesAfterTheOpenAreSeenByTheNextSearch) {
  std::string bytes =
      rec('1', "A", "a") + rec('1', "B", "b") + rec('0', "C", "c") + rec('1', "D", "d");
  // Enough records that a search through the index reads less than a scan.
  for (int n = 0; n < 60; ++n) bytes += rec('0', "Z", "z");
  WriteBytes(path_, bytes);
  if (GetParam().later_tick) AfterLastChange(path_);
  MasterFile master(kLayout);
  ASSERT_EQ(master.OpenFile(upath()), rfDone);
  ASSERT_EQ(master.FindKey(u"B"), rfDone);

  change(master, [](RecordFile& f) {
    f.set_field(1, 4, u"N");
    f.set_field(5, 5, u"new");
    ASSERT_EQ(f.AppendRec(), rfDone);
  });
  EXPECT_EQ(master.FindKey(u"N"), rfDone);
  EXPECT_EQ(master.position(), 65);
  EXPECT_EQ(master.count(), 65);
  EXPECT_EQ(name_of(master), "new  ");

  change(master, [](RecordFile& f) {
    ASSERT_EQ(f.FindKey(u"B"), rfDone);
    ASSERT_EQ(f.DeleteRec(), rfDone);
  });
  EXPECT_EQ(master.FindKey(u"B"), rfNotFound);
  EXPECT_EQ(master.KeyExists(u"B"), rfNotFound);

  // In place: the file keeps its size. The record layer never revives a deleted record, but a
  // program of another kind may put its status byte back.
  if (GetParam().index_first) {
    WaitForIndex(master, fs::file_size(path_));
  }
  if (GetParam().later_tick) AfterLastChange(path_);
  {
    std::FILE* other = std::fopen(path_.c_str(), "r+b");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(std::fseek(other, 2 * kLayout.length, SEEK_SET), 0);
    ASSERT_EQ(std::fputc('1', other), '1');
    ASSERT_EQ(std::fclose(other), 0);
  }
  EXPECT_EQ(master.FindKey(u"C"), rfDone);
  EXPECT_EQ(master.position(), 3);

  change(master, [](RecordFile& f) {
    ASSERT_EQ(f.FindKey(u"D"), rfDone);
    f.set_field(1, 4, u"Q");
    ASSERT_EQ(f.RewriteRec(), rfDone);
  });
  EXPECT_EQ(master.FindKey(u"D"), rfNotFound);
  EXPECT_EQ(master.FindKey(u"Q"), rfDone);
  EXPECT_EQ(master.position(), 4);
  EXPECT_TRUE(master.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(KeyIndex, AnotherProgram,
                         ::testing::Values(Timing{"WithinTheTickOfTheLastChange", false, false},
                                           Timing{"ATickAfterTheLastChange", true, false},
                                           Timing{"WithTheIndexInUse", false, true}),
                         qx::testing::ByName());

// ---- the index trusted while the file's identity and times stay ----

struct Times {
  const char* name;
  long long mtime_from_now;  // seconds
};
void PrintTo(const Times& c, std::ostream* os) { *os << c.name; }

class FileTimes : public ::testing::TestWithParam<Times> {
 protected:
  std::u16string upath() const { return from_utf8(path_.string()); }
  qx::testing::TempFolder temp_{"keyindex"};
  fs::path path_ = temp_ / "Kyaku.Fil";
};

// A file restored with its old times, or written by a machine whose clock is ahead: whatever its
// modification time, the index is read once and then trusted until the file changes.
TEST_P(FileTimes, ChecksGoThroughTheIndexOnceItIsRead) {
  constexpr int kRecords = 4000;
  std::string bytes;
  for (int n = 0; n < kRecords; ++n) bytes += rec(n % 5 ? '1' : '0', std::to_string(n), "n");
  WriteBytes(path_, bytes);
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const struct timespec times[2] = {now, {now.tv_sec + GetParam().mtime_from_now, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path_.c_str(), times, 0), 0);

  MasterFile master(kLayout);
  ASSERT_EQ(master.OpenFile(upath()), rfDone);
  WaitForIndex(master, bytes.size());
  for (int n = 1; n < kRecords; n += 97) {
    int found = 0;
    // A few records and the read of the count itself, not the file's 48,000 bytes.
    EXPECT_LT(BytesOfSearch(master, from_utf8(std::to_string(n)), &found), 1024) << n;
    EXPECT_EQ(found, n % 5 ? rfDone : rfNotFound) << n;
    if (n % 5) {
      EXPECT_EQ(master.position(), n + 1);
    }
  }
  EXPECT_EQ(master.FindKey(u"4000"), rfNotFound);
}

INSTANTIATE_TEST_SUITE_P(KeyIndex, FileTimes,
                         ::testing::Values(Times{"ModifiedNow", 0},
                                           Times{"ModifiedLongAgo", -86400 * 365},
                                           Times{"ModifiedAheadOfTheClock", 86400}),
                         qx::testing::ByName());

// The program's index builds read one at a time, the smaller file first, whichever began first:
// a code file's checks go through its index while the slips are still read. Both begin while a
// scan holds every build, the slips first.
// A file whose last status change lies in the clock tick of a look may change again in that tick
// with its times as they were: it is settled only once its change time lies before the look.
TEST(FileSeenSettled, OnlyAChangeBeforeTheLooksTickIsSettled) {
  const struct timespec look { 1700000000, 500000000 };
  const struct {
    struct timespec ctime;
    bool settled;
  } cases[] = {
      {{1700000000, 499999999}, true},  {{1699999999, 999999999}, true},
      {{1700000000, 500000000}, false},  // the same tick
      {{1700000000, 500000001}, false}, {{1700000001, 0}, false},
  };
  for (const auto& c : cases) {
    FileSeen seen;
    seen.ctime = c.ctime;
    EXPECT_EQ(seen.Settled(look), c.settled) << c.ctime.tv_sec << "." << c.ctime.tv_nsec;
  }
}

TEST(KeyIndexBuilds, TheSmallerFileIsReadyFirstWhicheverBeganFirst) {
  qx::testing::TempFolder temp("keyindex");
  const auto write = [&](const char* name, int records) {
    std::ofstream out(temp.path() / name, std::ios::binary);
    for (int n = 0; n < records; ++n) out << rec('1', std::to_string(n % 10000), "x");
    return ::open((temp.path() / name).c_str(), O_RDONLY | O_CLOEXEC);
  };
  const int large_fd = write("slips.fil", 200000), small_fd = write("codes.fil", 10);
  ASSERT_GE(large_fd, 0);
  ASSERT_GE(small_fd, 0);
  KeyIndex large(kLayout.key, kLayout.length), small(kLayout.key, kLayout.length);
  KeyIndex::ScanBegins();
  large.build(large_fd);
  small.build(small_fd);
  KeyIndex::ScanEnds();
  while (small.refresh(small_fd) >= 0 && !small.ready()) ::usleep(1000);
  ASSERT_TRUE(small.ready());
  EXPECT_EQ(large.refresh(large_fd), 200000);
  EXPECT_FALSE(large.ready());
  while (large.refresh(large_fd) >= 0 && !large.ready()) ::usleep(1000);
  EXPECT_EQ(large.candidates(u"42").size(), 20u);
  ::close(large_fd);
  ::close(small_fd);
}

// Another file moved into the name with the same size and times: a new open searches the new
// file, and the module still open on the old one keeps searching the file it opened.
TEST(KeyIndexFile, AFileReplacedUnderTheSameNameIsAnotherFile) {
  qx::testing::TempFolder temp("keyindex");
  const fs::path path = temp / "Kyaku.Fil";
  std::string old_bytes, new_bytes;
  for (int n = 0; n < 200; ++n) {
    old_bytes += rec('1', "o" + std::to_string(n), "old");
    new_bytes += rec('1', "n" + std::to_string(n), "new");
  }
  WriteBytes(path, old_bytes);
  MasterFile before(kLayout);
  ASSERT_EQ(before.OpenFile(from_utf8(path.string())), rfDone);
  WaitForIndex(before, old_bytes.size());

  WriteBytes(temp / "new", new_bytes);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, (temp / "new").c_str(), times, 0), 0);
  fs::rename(temp / "new", path);

  EXPECT_EQ(before.FindKey(u"o7"), rfDone);  // the file it opened
  MasterFile after(kLayout);
  ASSERT_EQ(after.OpenFile(from_utf8(path.string())), rfDone);
  for (bool index_first : {false, true}) {
    if (index_first) {
      WaitForIndex(after, new_bytes.size());
    }
    EXPECT_EQ(after.FindKey(u"o7"), rfNotFound);
    ASSERT_EQ(after.FindKey(u"n7"), rfDone);
    EXPECT_EQ(after.position(), 8);
    EXPECT_EQ(name_of(after), "new  ");
  }
}

// A large file is scanned in parts side by side: the first live record of a key wins wherever the
// parts meet, case ignored or not, and damaged records before the record found are reported as
// a pass in record order reports them.
TEST(KeyIndexLargeFile, AScanInPartsFindsTheFirstLiveRecordOfAKey) {
  constexpr int kRecords = 120000;  // 1.4 MB
  std::mt19937 rng(5);
  std::vector<std::string> keys(kRecords);
  std::string bytes;
  for (int n = 0; n < kRecords; ++n) {
    // '@' and '`' differ from 'A' and 'a' only in the bit that folds a letter's case.
    static const char kChars[] = "aAbB12@`";
    keys[n] = {kChars[rng() % 8], kChars[rng() % 8]};
    bytes += rec(rng() % 3 ? '1' : '0', keys[n], "n");
  }
  // Codes of their own where the parts of two, three and four meet, and a deleted one before a
  // live one.
  for (int at : {kRecords / 4 - 1, kRecords / 4, kRecords / 3, kRecords / 2, kRecords - 1}) {
    keys[at] = "Z" + std::to_string(at % 10);
    bytes.replace(static_cast<size_t>(at) * 12, 12, rec('1', keys[at], "edge"));
  }
  bytes.replace(static_cast<size_t>(kRecords / 2 - 7) * 12, 12,
                rec('0', keys[kRecords / 2], "gone"));
  qx::testing::TempFolder temp{"keyindex"};
  const fs::path path = temp / "Large.Fil";
  const auto expect = [&](const std::string& key, bool fold) {
    const auto folded = [fold](std::string k) {
      if (fold)
        for (char& c : k) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return k;
    };
    for (int n = 0; n < kRecords; ++n)
      if (bytes[static_cast<size_t>(n) * 12] == '1' && folded(keys[n]) == folded(key)) return n + 1;
    return 0;
  };
  std::vector<std::string> probes = {"aB", "Ab", "21", "1a", "B", "zz", "@a", "`A", "a@", "``"};
  for (int at : {kRecords / 4 - 1, kRecords / 4, kRecords / 3, kRecords / 2, kRecords - 1})
    probes.push_back(keys[at]);
  probes.push_back("z" + keys[kRecords / 3].substr(1));
  for (bool damaged : {false, true}) {
    if (damaged) bytes[static_cast<size_t>(kRecords / 3 + 3) * 12] = 'X';
    WriteBytes(path, bytes);
    for (const RecordLayout& layout : {kLayout, kFolded}) {
      MasterFile file(layout);
      ASSERT_EQ(file.OpenFile(from_utf8(path.string())), rfDone);
      for (const std::string& key : probes) {
        const int32_t want = expect(key, layout.key.ignore_case);
        const size_t reports_before = file.reports().size();
        ASSERT_EQ(file.FindField(layout.key, from_utf8(key)), want) << key;
        if (want > 0) {
          EXPECT_EQ(qx::text::to_utf8(file.field(1, 4)), (keys[want - 1] + "    ").substr(0, 4))
              << key;
        }
        const bool passed_damage = damaged && (want == 0 || want > kRecords / 3 + 4);
        EXPECT_EQ(file.reports().size() - reports_before,
                  passed_damage && reports_before == 0 ? 1u : 0u)
            << key;
      }
    }
  }
}

// ---- the module's writes ----

// An entry added, changed or deleted costs what one entry costs whatever the file's size: no
// index is copied or grown as a whole for it (a million records made that a pause of seconds).
TEST(KeyIndexWrites, AnEntryWrittenTakesTheRoomOfOneEntryAtAnySize) {
  qx::testing::TempFolder temp("keyindex");
  const fs::path path = temp / "Kyaku.Fil";
  constexpr int kRecords = 200000;
  std::string bytes;
  bytes.reserve(kRecords * 12);
  for (int n = 0; n < kRecords; ++n)
    bytes += rec('1', std::to_string(n % 9999), "n" + std::to_string(n % 9999));
  WriteBytes(path, bytes);
  AfterLastChange(path);
  RecordFile file(kFolded);
  file.IndexField({5, 5, true});
  ASSERT_EQ(file.OpenFile(from_utf8(path.string())), rfDone);
  WaitForIndex(file, static_cast<long long>(bytes.size()));
  for (long long read = bytes.size(); read >= static_cast<long long>(bytes.size()) / 4;) {
    const long long before = ThreadReadBytes();
    file.FindField({5, 5, true}, u"x");
    read = ThreadReadBytes() - before;
    if (read >= static_cast<long long>(bytes.size()) / 4) ::usleep(10000);
  }
  const size_t heap = HeapInUse();
  file.set_field(1, 4, u"new");
  ASSERT_EQ(file.AppendRec(), rfDone);
  ASSERT_EQ(file.FindKey(u"17"), rfDone);
  file.set_field(5, 5, u"moved");
  ASSERT_EQ(file.RewriteRec(), rfDone);
  ASSERT_EQ(file.FindKey(u"18"), rfDone);
  ASSERT_EQ(file.DeleteRec(), rfDone);
  const long long grown = static_cast<long long>(HeapInUse()) - static_cast<long long>(heap);
  EXPECT_LT(grown, 64 * 1024) << "bytes taken by three writes to a file of " << kRecords
                              << " records";
  // The writes are found as a scan finds them.
  EXPECT_EQ(file.FindKey(u"new"), rfDone);
  EXPECT_EQ(file.position(), kRecords + 1);
  EXPECT_EQ(file.FindField({5, 5, true}, u"MOVED"), 18);
  EXPECT_EQ(file.FindKey(u"18"), rfDone);
  EXPECT_EQ(file.position(), 19 + 9999);
}

// ---- the same answers as a scan ----

struct Fuzz {
  const char* name;
  RecordLayout layout;
};
void PrintTo(const Fuzz& c, std::ostream* os) { *os << c.name; }

class IndexAgainstScan : public ::testing::TestWithParam<Fuzz> {
 protected:
  std::u16string upath() const { return from_utf8(path_.string()); }

  // Key bytes from a small alphabet, so keys repeat and differ only in case, in width of a
  // letter, in trailing blanks or NUL, or in bytes that are no CP932 at all.
  std::string random_key() {
    static const std::string kPieces[] = {
        "a", "A", "b", "B", " ", "1", "\x82\x81", "\x82\x60", std::string(1, '\t'), "\x81", "\xfd"};
    std::string key;
    for (int i = std::uniform_int_distribution<int>(0, 3)(rng_); i > 0; --i)
      key += kPieces[std::uniform_int_distribution<int>(0, 10)(rng_)];
    key.resize(4, ' ');
    return key;
  }
  std::string random_record() {
    // Whole records only: a file holding one that is not takes no write.
    static const char kStatus[] = {'1', '1', '1', '0'};
    return rec(kStatus[std::uniform_int_distribution<int>(0, 3)(rng_)], random_key(), random_key());
  }
  std::u16string random_probe() {
    const std::string bytes = random_key();
    std::u16string key = qx::text::from_cp932(bytes);
    if (std::uniform_int_distribution<int>(0, 4)(rng_) == 0) key = qx::text::RTrim(key);
    return key;
  }
  // Each probe through the key index and through the index of the name field, against a scan of
  // the same field by a module that keeps no index of it.
  void check_probes(RecordFile& file, int probes) {
    RecordFile plain(GetParam().layout);
    ASSERT_NE(plain.OpenFile(upath()), rfFailed);
    for (int i = 0; i < probes; ++i) {
      const std::u16string key = random_probe();
      const int found = file.FindKey(key);
      const std::string after_index(file.record());
      const int32_t position = file.position();
      const int32_t scanned = file.FindField(GetParam().layout.key, key);
      ASSERT_EQ(found == rfDone ? position : 0, scanned) << qx::text::to_utf8(key);
      ASSERT_EQ(after_index, std::string(file.record()));

      const KeyField name{5, 5, GetParam().layout.key.ignore_case};
      const int32_t by_name = file.FindField(name, key);
      const std::string after_name(file.record());
      ASSERT_EQ(by_name, plain.FindField(name, key)) << qx::text::to_utf8(key);
      ASSERT_EQ(after_name, std::string(plain.record()));
    }
  }

  std::mt19937 rng_{57};
  qx::testing::TempFolder temp_{"keyindex"};
  fs::path path_ = temp_ / "Fuzz.Fil";
};

TEST_P(IndexAgainstScan, EveryKeyFindsTheRecordAScanFindsAfterEveryWrite) {
  const RecordLayout& layout = GetParam().layout;
  std::string bytes;
  for (int n = 0; n < 600; ++n) bytes += random_record();
  bytes += "1ab";  // a torn tail
  WriteBytes(path_, bytes);
  AfterLastChange(path_);
  RecordFile file(layout);
  file.IndexField({5, 5, layout.key.ignore_case});
  ASSERT_EQ(file.OpenFile(upath()), rfDone);
  check_probes(file, 300);
  WaitForIndex(file, static_cast<long long>(bytes.size()));
  check_probes(file, 300);

  for (int step = 0; step < 60; ++step) {
    const int what = std::uniform_int_distribution<int>(0, 3)(rng_);
    const std::string r = random_record();
    const std::u16string key = qx::text::from_cp932(r.substr(1, 4));
    const std::u16string name = qx::text::from_cp932(r.substr(5, 5));
    if (what == 3) {
      // Another program's write, a tick after the file's last change.
      AfterLastChange(path_);
      RecordFile other(layout);
      ASSERT_NE(other.OpenFile(upath()), rfFailed);
      if (step % 2) {
        other.set_position(std::uniform_int_distribution<int>(1, other.count())(rng_));
        other.ReadRec(other.position());
        other.set_field(1, 4, key);
        // A damaged record is refused; the searches must agree all the same.
        step % 4 == 1 ? other.RewriteRec() : other.DeleteRec();
      } else {
        other.set_field(1, 4, key);
        ASSERT_EQ(other.AppendRec(), rfDone);
      }
    } else {
      // This module's own: a slip of two records, a rewrite or a delete of a found record.
      if (what == 0) {
        file.BeginUnit();
        file.set_field(1, 4, key);
        file.set_field(5, 5, name);
        ASSERT_EQ(file.AppendRec(), rfDone);
        file.set_field(5, 5, qx::text::from_cp932(random_key()));
        file.set_field(1, 4, qx::text::from_cp932(random_key()));
        ASSERT_EQ(file.AppendRec(), rfDone);
        ASSERT_EQ(file.CommitUnit(), rfDone);
      } else if (file.FindKey(random_probe()) == rfDone) {
        file.set_field(1, 4, key);
        file.set_field(5, 5, name);
        what == 1 ? file.RewriteRec() : file.DeleteRec();
      }
    }
    check_probes(file, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(KeyIndex, IndexAgainstScan,
                         ::testing::Values(Fuzz{"Bytes", kLayout}, Fuzz{"CaseIgnored", kFolded}),
                         qx::testing::ByName());

}  // namespace
}  // namespace qx::apps
