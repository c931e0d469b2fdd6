#include "apps/common/record_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "apps/common/tests/clerk_process.h"
#include "apps/common/tests/dying_disk.h"
#include "apps/common/tests/failing_calls.h"
#include "apps/common/tests/full_disk.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/common/undo_journal.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::apps {
namespace {

namespace fs = std::filesystem;
using qx::text::from_utf8;

// status 0:1, key 1:4, name 5:5, CR LF 10:2
const RecordLayout kLayout{12, {1, 4}};

std::string rec(char status, std::string key, std::string name) {
  key.resize(4, ' ');
  name.resize(5, ' ');
  return std::string(1, status) + key + name + "\r\n";
}

using qx::testing::FileHolds;
using qx::testing::ReadBytes;
using qx::testing::WriteBytes;

bool mentions(const std::u16string& report, const std::string& utf8) {
  return report.find(from_utf8(utf8)) != std::u16string::npos;
}

class RecordFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = temp_.path();
    path_ = dir_ / "Test.Fil";
  }
  void TearDown() override {
    // A test may have taken the rights away; the folder's removal needs them back.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
  }

  std::u16string upath() const { return from_utf8(path_.string()); }
  std::string key() const { return qx::text::to_utf8(file_.field(1, 4)); }

  // Live and deleted records; the first and the last are deleted.
  void open_mixed() {
    WriteBytes(path_, rec('0', "A", "first") + rec('1', "B", "two") + rec('0', "C", "three") +
                          rec('1', "D", "four") + rec('0', "E", "five"));
    ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  }

  qx::testing::TempFolder temp_{"recfile"};
  fs::path dir_;
  fs::path path_;
  RecordFile file_{kLayout};
};

// ---- every role on an empty file ----

TEST_F(RecordFileTest, MissingFileIsCreatedEmptyAndEveryReaderSeesNoRecord) {
  EXPECT_EQ(file_.OpenFile(upath()), rfEmpty);
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_EQ(fs::file_size(path_), 0u);
  EXPECT_TRUE(file_.reports().empty());

  EXPECT_EQ(file_.FirstRec(), rfNoNext);
  EXPECT_EQ(file_.position(), 1);
  EXPECT_EQ(file_.LastRec(), rfNoPrev);
  EXPECT_EQ(file_.position(), 0);
  EXPECT_EQ(file_.NextRec(), rfNoNext);
  EXPECT_EQ(file_.PrevRec(), rfNoPrev);
  EXPECT_EQ(file_.CurrentRec(), rfNoNext);
  int32_t cursor = 0;
  file_.ScanRec(cursor);
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(file_.FindKey(u"A"), rfNotFound);
  EXPECT_EQ(file_.KeyExists(u"A"), rfNotFound);
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_EQ(file_.DeleteRec(), rfNoCurrentDelete);
  EXPECT_EQ(file_.write_count(), 0);
  EXPECT_EQ(fs::file_size(path_), 0u);

  // The slip-number proposal reads record "count" = 0 here: an empty record, not stale data.
  file_.ReadRec(0);
  EXPECT_EQ(file_.record(), std::string(10, ' ') + "\r\n");

  file_.set_field(1, 4, u"A");
  EXPECT_EQ(file_.AppendRec(), rfDone);
  EXPECT_EQ(file_.count(), 1);
  EXPECT_EQ(file_.position(), 1);
  EXPECT_TRUE(FileHolds(path_, rec('1', "A", "")));
}

TEST_F(RecordFileTest, FileOfDeletedRecordsOnlyOpensButHasNoActiveRecord) {
  WriteBytes(path_, rec('0', "A", "") + rec('0', "B", ""));
  EXPECT_EQ(file_.OpenFile(upath()), rfDone);
  EXPECT_EQ(file_.FirstRec(), rfNoNext);
  EXPECT_EQ(file_.position(), 3);
  EXPECT_EQ(file_.LastRec(), rfNoPrev);
  EXPECT_EQ(file_.position(), 0);
  int32_t cursor = 0;
  file_.ScanRec(cursor);
  EXPECT_EQ(cursor, -1);
}

// ---- navigation over live and deleted records ----

using Role = int (RecordFile::*)();
struct Step {
  const char* name;
  Role role;
  int result;
  int32_t position;
  const char* key;  // the buffer's key after the step (nullptr: not looked at)
};

struct Walk {
  const char* name;
  int32_t start;  // position set before the first step
  std::vector<Step> steps;
};

void PrintTo(const Walk& w, std::ostream* os) { *os << w.name; }

class Navigation : public RecordFileTest, public ::testing::WithParamInterface<Walk> {};

TEST_P(Navigation, StopsOnlyOnActiveRecordsAndLeavesTheFileAtItsEnds) {
  open_mixed();
  file_.set_position(GetParam().start);
  for (const Step& s : GetParam().steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ((file_.*s.role)(), s.result);
    EXPECT_EQ(file_.position(), s.position);
    if (s.key) {
      EXPECT_EQ(key(), std::string(s.key) + "   ");
    }
  }
}

const Role kFirst = &RecordFile::FirstRec, kLast = &RecordFile::LastRec,
           kNext = &RecordFile::NextRec, kPrev = &RecordFile::PrevRec,
           kCurrent = &RecordFile::CurrentRec;

INSTANTIATE_TEST_SUITE_P(
    MixedFile, Navigation,
    ::testing::Values(
        Walk{"first_skips_deleted_first_record", 0, {{"first", kFirst, 0, 2, "B"}}},
        Walk{"last_skips_deleted_last_record", 0, {{"last", kLast, 0, 4, "D"}}},
        Walk{"next_past_end_then_back",
             0,
             {{"first", kFirst, 0, 2, "B"},
              {"next", kNext, 0, 4, "D"},
              {"next", kNext, 20, 6, nullptr},
              {"prev", kPrev, 0, 4, "D"}}},
        Walk{"prev_past_start_then_forward",
             0,
             {{"last", kLast, 0, 4, "D"},
              {"prev", kPrev, 0, 2, "B"},
              {"prev", kPrev, 30, 0, nullptr},
              {"next", kNext, 0, 2, "B"}}},
        Walk{"prev_at_position_1_stops_at_once", 1, {{"prev", kPrev, 30, 0, nullptr}}},
        Walk{"current_on_deleted_moves_on", 3, {{"current", kCurrent, 0, 4, "D"}}},
        Walk{"current_rereads_active", 2, {{"current", kCurrent, 0, 2, "B"}}},
        Walk{"current_after_last_active", 5, {{"current", kCurrent, 20, 6, nullptr}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordFileTest, ScanListsActiveRecordsWithoutMovingThePosition) {
  open_mixed();
  ASSERT_EQ(file_.FirstRec(), rfDone);
  std::vector<int32_t> seen;
  int32_t cursor = 0;
  for (file_.ScanRec(cursor); cursor > 0; file_.ScanRec(cursor)) seen.push_back(cursor);
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 4}));
  EXPECT_EQ(cursor, -1);
  EXPECT_EQ(file_.position(), 2);
}

TEST_F(RecordFileTest, ReadRecReadsAnyRecordAndKeepsThePosition) {
  open_mixed();
  file_.ReadRec(5);
  EXPECT_EQ(file_.record(), rec('0', "E", "five"));
  EXPECT_EQ(file_.position(), 0);
}

// ---- key search ----

struct Search {
  const char* name;
  const char16_t* key;
  int result;
  int32_t position;  // after FindKey from position 4
};

void PrintTo(const Search& s, std::ostream* os) { *os << s.name; }

class KeySearch : public RecordFileTest, public ::testing::WithParamInterface<Search> {};

TEST_P(KeySearch, FindsOnlyActiveRecordsAndMovesOnlyOnAHit) {
  WriteBytes(path_,
             rec('1', "B1", "") + rec('0', "X", "") + rec('1', "CC", "") + rec('1', "D", ""));
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  file_.set_position(4);
  EXPECT_EQ(file_.KeyExists(GetParam().key), GetParam().result);
  EXPECT_EQ(file_.position(), 4);
  EXPECT_EQ(file_.FindKey(GetParam().key), GetParam().result);
  EXPECT_EQ(file_.position(), GetParam().position);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeySearch,
                         ::testing::Values(Search{"full_width_key", u"CC  ", 0, 3},
                                           Search{"short_key_padded", u"CC", 0, 3},
                                           Search{"first_record", u"B1", 0, 1},
                                           Search{"only_in_deleted_record", u"X", 10, 4},
                                           Search{"leading_blank_counts", u" CC", 10, 4},
                                           Search{"longer_than_field", u"CC  1", 10, 4},
                                           Search{"case_counts", u"cc", 10, 4},
                                           Search{"no_cp932_form", u"\u00e9", 10, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordFileTest, MissLeavesLastRecordInBufferAndHitLeavesTheHit) {
  open_mixed();
  EXPECT_EQ(file_.FindKey(u"D"), rfDone);
  EXPECT_EQ(file_.record(), rec('1', "D", "four"));
  EXPECT_EQ(file_.FindKey(u"Z"), rfNotFound);
  EXPECT_EQ(file_.record(), rec('0', "E", "five"));
}

TEST_F(RecordFileTest, SearchReadsAcrossManyBlocks) {
  std::string bytes;
  for (int i = 1; i <= 1500; ++i) bytes += rec(i % 7 ? '1' : '0', std::to_string(i), "x");
  WriteBytes(path_, bytes);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  EXPECT_EQ(file_.FindKey(u"1499"), rfDone);
  EXPECT_EQ(file_.position(), 1499);
  EXPECT_EQ(file_.FindKey(u"1400"), rfNotFound);  // deleted (1400 = 7 x 200)
  EXPECT_EQ(file_.position(), 1499);
}

// A pass reads ahead in blocks of records: across their edges it gives each record once, with
// its number, its damage reported, the torn tail left out, and the module's own write mid-pass
// seen in a record already read ahead.
TEST_F(RecordFileTest, ScanReadsAcrossManyBlocks) {
  std::string bytes;
  for (int i = 1; i <= 1500; ++i) {
    bytes += rec(i % 7 ? '1' : '0', std::to_string(i), "x");
  }
  WriteBytes(path_, bytes + "1C  ");
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  std::vector<int32_t> seen, expect;
  int32_t cursor = 0;
  for (file_.ScanRec(cursor); cursor > 0; file_.ScanRec(cursor)) {
    seen.push_back(cursor);
    EXPECT_EQ(file_.record(), rec('1', std::to_string(cursor), "x"));
    if (cursor == 10) {
      file_.ReadRec(300);
      file_.set_position(300);
      ASSERT_EQ(file_.DeleteRec(), rfDone);
    }
  }
  for (int i = 1; i <= 1500; ++i)
    if (i % 7 && i != 300) expect.push_back(i);
  EXPECT_EQ(seen, expect);
  ASSERT_EQ(file_.reports().size(), 1u);  // the torn tail
}

TEST_F(RecordFileTest, CaseBlindKeyAndSearchByAnotherField) {
  WriteBytes(path_, rec('1', "Name", "Ab") + rec('1', "\x82\x60\x82\x61", "cd") /* ＡＢ */);
  MasterFile words({12, {1, 4, true}});
  ASSERT_EQ(words.OpenFile(upath()), rfDone);
  EXPECT_EQ(words.FindKey(u"name"), rfDone);
  EXPECT_EQ(words.FindKey(u"NAME "), rfDone);
  EXPECT_EQ(words.FindKey(u"ａｂ"), rfDone);  // full-width letters fold too
  EXPECT_EQ(words.position(), 2);
  EXPECT_EQ(words.FindKey(u"nam"), rfNotFound);

  EXPECT_EQ(words.FindField({5, 5, true}, u"AB"), 1);
  EXPECT_EQ(words.FindField({5, 5, false}, u"cd"), 2);
  EXPECT_EQ(words.FindField({5, 5, false}, u"CD"), 0);
  EXPECT_EQ(words.position(), 2);
}

// ---- writing ----

TEST_F(RecordFileTest, WriteCounterCountsOnlyRecordsWritten) {
  open_mixed();
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_EQ(file_.DeleteRec(), rfNoCurrentDelete);
  EXPECT_EQ(file_.write_count(), 0);
  ASSERT_EQ(file_.FirstRec(), rfDone);
  EXPECT_EQ(file_.RewriteRec(), rfDone);
  EXPECT_EQ(file_.write_count(), 1);
  EXPECT_EQ(file_.DeleteRec(), rfDone);
  EXPECT_EQ(file_.write_count(), 2);
  EXPECT_EQ(file_.AppendRec(), rfDone);
  EXPECT_EQ(file_.write_count(), 3);
  ASSERT_EQ(file_.NextRec(), rfNoNext);
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_EQ(file_.write_count(), 3);
}

TEST_F(RecordFileTest, DeleteThenCurrentMovesToTheNextActiveRecord) {
  open_mixed();
  ASSERT_EQ(file_.FirstRec(), rfDone);
  ASSERT_EQ(file_.DeleteRec(), rfDone);
  EXPECT_EQ(file_.CurrentRec(), rfDone);
  EXPECT_EQ(file_.position(), 4);
  ASSERT_EQ(file_.DeleteRec(), rfDone);
  EXPECT_EQ(file_.CurrentRec(), rfNoNext);
}

TEST_F(RecordFileTest, ADeletedRecordIsNeitherRewrittenNorDeletedAgain) {
  open_mixed();
  const std::string before = ReadBytes(path_);
  file_.ReadRec(3);
  file_.set_position(3);
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_EQ(file_.DeleteRec(), rfNoCurrentDelete);
  // Deleted after it was read: the rewrite finds it gone on disk.
  ASSERT_EQ(file_.FirstRec(), rfDone);
  RecordFile other(kLayout);
  ASSERT_EQ(other.OpenFile(upath()), rfDone);
  ASSERT_EQ(other.FirstRec(), rfDone);
  ASSERT_EQ(other.DeleteRec(), rfDone);
  const std::string deleted = ReadBytes(path_);
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_TRUE(FileHolds(path_, deleted));
  EXPECT_NE(deleted, before);
  EXPECT_EQ(before.substr(24, 12), rec('0', "C", "three"));
}

TEST_F(RecordFileTest, NothingIsWrittenWithoutACurrentRecord) {
  open_mixed();
  const std::string before = ReadBytes(path_);
  ASSERT_EQ(file_.FirstRec(), rfDone);
  ASSERT_EQ(file_.NextRec(), rfDone);
  ASSERT_EQ(file_.NextRec(), rfNoNext);
  file_.set_field(5, 5, u"new");
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_EQ(file_.DeleteRec(), rfNoCurrentDelete);
  EXPECT_TRUE(FileHolds(path_, before));
}

TEST_F(RecordFileTest, RewriteAfterAFailedSearchIsRefusedUntilARecordIsCurrentAgain) {
  open_mixed();
  const std::string before = ReadBytes(path_);
  ASSERT_EQ(file_.FindKey(u"B"), rfDone);
  ASSERT_EQ(file_.FindKey(u"nope"), rfNotFound);
  EXPECT_EQ(file_.position(), 2);
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_EQ(file_.DeleteRec(), rfNoCurrentDelete);
  EXPECT_EQ(file_.write_count(), 0);
  EXPECT_TRUE(FileHolds(path_, before));

  ASSERT_EQ(file_.FindKey(u"B"), rfDone);
  file_.set_field(5, 5, u"bee");
  EXPECT_EQ(file_.RewriteRec(), rfDone);
  EXPECT_EQ(ReadBytes(path_).substr(12, 12), rec('1', "B", "bee"));
}

TEST_F(RecordFileTest, BytesOnDiskAfterAppendRewriteAndDelete) {
  RecordFile slips({16, {1, 4}});  // status, key 1:4, name 5:6, amount 11:3, CR LF
  ASSERT_EQ(slips.OpenFile(upath()), rfEmpty);
  slips.set_field(1, 4, u"12");
  slips.set_field(5, 6, u"山田太郎");  // 8 bytes into 6
  slips.set_field(11, 3, u"7", true);
  ASSERT_EQ(slips.AppendRec(), rfDone);
  slips.set_field(1, 4, u"13");
  slips.set_field(5, 6, u"ｱｲ");
  slips.set_field(11, 3, u"1234", true);
  ASSERT_EQ(slips.AppendRec(), rfDone);
  const std::string first = "112  \x8e\x52\x93\x63\x91\xbe  7\r\n";
  const std::string second = "113  \xb1\xb2    234\r\n";
  EXPECT_TRUE(FileHolds(path_, first + second));

  ASSERT_EQ(slips.FindKey(u"12"), rfDone);
  EXPECT_EQ(slips.field(5, 6), u"山田太");
  slips.set_field(11, 3, u"8", true);
  ASSERT_EQ(slips.RewriteRec(), rfDone);
  const std::string rewritten = "112  \x8e\x52\x93\x63\x91\xbe  8\r\n";
  EXPECT_TRUE(FileHolds(path_, rewritten + second));

  ASSERT_EQ(slips.NextRec(), rfDone);
  ASSERT_EQ(slips.DeleteRec(), rfDone);
  EXPECT_TRUE(FileHolds(path_, rewritten + "0" + second.substr(1)));
}

struct FieldCase {
  const char* name;
  const char16_t* text;
  int width;
  bool right_align;
  const char* bytes;
};

void PrintTo(const FieldCase& f, std::ostream* os) { *os << f.name; }

class FieldPut : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldPut, FieldTakesExactlyItsByteWidth) {
  RecordFile f({20, {1, 4}});
  f.set_field(1, GetParam().width, GetParam().text, GetParam().right_align);
  EXPECT_EQ(f.record().substr(1, GetParam().width), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, FieldPut,
    ::testing::Values(FieldCase{"pads_left_aligned", u"ab", 4, false, "ab  "},
                      FieldCase{"pads_right_aligned", u"42", 4, true, "  42"},
                      FieldCase{"cuts_to_width", u"abcdef", 4, false, "abcd"},
                      FieldCase{"right_aligned_keeps_last", u"12345", 3, true, "345"},
                      FieldCase{"split_double_byte_is_blank", u"山田", 3, false, "\x8e\x52 "},
                      FieldCase{"half_width_kana_one_byte", u"ｶﾅ", 3, false, "\xb6\xc5 "},
                      FieldCase{"no_cp932_form_keeps_width", u"\u00e9x", 4, false, "?x  "},
                      FieldCase{"backslash_stays", u"a\\b", 3, false, "a\\b"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- damaged files ----

TEST_F(RecordFileTest, TornTailIsNotCountedAndTheNextAppendStartsAtTheBoundary) {
  const std::string whole = rec('1', "A", "") + rec('1', "B", "");
  WriteBytes(path_, whole + "1C  ");
  EXPECT_EQ(file_.OpenFile(upath()), rfDone);
  EXPECT_EQ(file_.count(), 2);
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0], path_.string()));
  EXPECT_TRUE(mentions(file_.reports()[0], "（4 バイト）"));

  file_.set_field(1, 4, u"D");
  file_.set_field(5, 5, u"dd");
  ASSERT_EQ(file_.AppendRec(), rfDone);
  EXPECT_EQ(file_.position(), 3);
  EXPECT_TRUE(FileHolds(path_, whole + rec('1', "D", "dd")));
}

// The first record not whole stops the file: it is named once, however often it is read, and
// nothing after it is read as a record.
TEST_F(RecordFileTest, DamagedRecordsAreReportedOnceWithTheFirstNumber) {
  std::string no_crlf = rec('1', "C", "");
  no_crlf.replace(10, 2, "xx");
  WriteBytes(path_, rec('1', "A", "") + rec('X', "B", "") + no_crlf + rec('1', "D", ""));
  std::vector<std::u16string> shown;
  file_.on_report = [&](const std::u16string& m) { shown.push_back(m); };
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  for (int pass = 0; pass < 2; ++pass) {
    int32_t cursor = 0;
    do file_.ScanRec(cursor);
    while (cursor > 0);
    EXPECT_EQ(file_.KeyExists(u"D"), rfNotFound);
    EXPECT_EQ(file_.KeyExists(u"A"), rfDone);
  }
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown, file_.reports());
  EXPECT_TRUE(mentions(shown[0], path_.string() + " は 2 番目のレコードから正しく読めません"));
}

TEST(FieldNumber, ReadsOnlyBlanksAroundASignAndDigits) {
  struct Case {
    std::string_view bytes;
    std::optional<std::int64_t> want;
  } const cases[] = {
      {"     1", 1},
      {"42    ", 42},
      {"  -120", -120},
      {"+7", 7},
      {"000999", 999},
      {"999999999999999999", 999999999999999999},  // the most digits that always fit
      {"      ", std::nullopt},
      {"", std::nullopt},
      {"1e999 ", std::nullopt},
      {"9e9   ", std::nullopt},
      {"abc   ", std::nullopt},
      {"12-3  ", std::nullopt},
      {"- 5   ", std::nullopt},
      {"-     ", std::nullopt},
      {"1 2   ", std::nullopt},
      {"1.5   ", std::nullopt},
      {"0x1F  ", std::nullopt},
      {"\x82\x4f", std::nullopt},             // a full-width digit
      {"9999999999999999999", std::nullopt},  // wider than any field a 64-bit integer holds
  };
  for (const Case& c : cases) EXPECT_EQ(FieldNumber(c.bytes), c.want) << '"' << c.bytes << '"';
}

TEST_F(RecordFileTest, ADamagedFieldIsReportedOncePerRecordAndField) {
  WriteBytes(path_, rec('1', "A", "x") + rec('1', "B", "y"));
  std::vector<std::u16string> shown;
  file_.on_report = [&](const std::u16string& m) { shown.push_back(m); };
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  for (int pass = 0; pass < 2; ++pass) {
    file_.report_damaged_field(2, u"料金");
    file_.report_damaged_field(2, u"日数");
    file_.report_damaged_field(1, u"料金");
  }
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown, file_.reports());
  EXPECT_TRUE(mentions(shown[0], path_.string()) && mentions(shown[0], " 2 ") &&
              mentions(shown[0], "料金"));
  EXPECT_TRUE(mentions(shown[1], " 2 ") && mentions(shown[1], "日数"));
  EXPECT_TRUE(mentions(shown[2], " 1 ") && mentions(shown[2], "料金"));
  // A new open reports again: the file may have been mended and damaged anew.
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  file_.report_damaged_field(2, u"料金");
  EXPECT_EQ(shown.size(), 4u);
}

struct Damage {
  const char* name;
  std::function<void(std::string&)> edit;  // on 30 records of 12 bytes, keys K01 to K30
  std::vector<std::string> reports;        // what each report says, in order
};
void PrintTo(const Damage& c, std::ostream* os) { *os << c.name; }

class DamageReports : public RecordFileTest, public ::testing::WithParamInterface<Damage> {};

// Reading every record, by every way in, twice.
TEST_P(DamageReports, TheFirstRecordNotWholeIsReportedOnce) {
  std::string bytes;
  for (int k = 1; k <= 30; ++k)
    bytes += rec('1', (k < 10 ? "K0" : "K") + std::to_string(k), "name");
  GetParam().edit(bytes);
  WriteBytes(path_, bytes);
  file_.OpenFile(upath());
  for (int pass = 0; pass < 2; ++pass) {
    int32_t cursor = 0;
    do file_.ScanRec(cursor);
    while (cursor > 0);
    file_.KeyExists(u"K30");
    for (int rc = file_.LastRec(); rc == rfDone;) rc = file_.PrevRec();
    for (int32_t n = 1; n <= file_.count(); ++n) file_.ReadRec(n);
  }
  const std::vector<std::string>& want = GetParam().reports;
  ASSERT_EQ(file_.reports().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_TRUE(mentions(file_.reports()[i], path_.string()));
    EXPECT_TRUE(mentions(file_.reports()[i], want[i])) << want[i];
  }
}

const char* const kShiftedFrom15 = "は 15 番目のレコードから正しく読めません";

INSTANTIATE_TEST_SUITE_P(
    RecordFile, DamageReports,
    ::testing::Values(
        Damage{"ByteLost", [](std::string& b) { b.erase(14 * 12 + 6, 1); }, {kShiftedFrom15}},
        Damage{"ByteAdded", [](std::string& b) { b.insert(14 * 12 + 6, "x"); }, {kShiftedFrom15}},
        Damage{"ByteLostThenAnotherAdded",
               [](std::string& b) {
                 b.erase(14 * 12 + 6, 1);
                 b.insert(24 * 12 + 6, "x");
               },
               {kShiftedFrom15}},
        // CR LF inside the record while the next one is in place: a line end where none belongs.
        Damage{"LineEndMovedInsideOneRecord",
               [](std::string& b) { b.replace(14 * 12 + 8, 4, "\r\nxx"); },
               {kShiftedFrom15}},
        Damage{"TwoRecordsDamagedInPlace",
               [](std::string& b) {
                 b[9 * 12] = 'X';
                 b.replace(19 * 12 + 10, 2, "xx");
               },
               {" 10 番目のレコードから正しく読めません（先頭の状態"}},
        Damage{
            "TornAppendAfterWholeRecords", [](std::string& b) { b += "1K31 "; }, {"（5 バイト）"}},
        // The last record a byte short, its CR LF kept: no write cut short, and no append may
        // take its place.
        Damage{"ByteLostInTheLastRecord",
               [](std::string& b) { b.erase(29 * 12 + 6, 1); },
               {"は 30 番目のレコードから正しく読めません"}},
        Damage{"ByteAddedInTheLastRecord",
               [](std::string& b) { b.insert(29 * 12 + 6, "x"); },
               {"は 30 番目のレコードから正しく読めません"}},
        Damage{"TornAppendOfARecordWithoutItsLineFeed",
               [](std::string& b) { b += "1K31 name \r"; },
               {"（11 バイト）"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Damage in place held over a pass is told once it is over: one report with the count and the
// first ten records, however many; alone, a damaged record keeps its own report; a shift found
// on the way is told at once, and stops the counting (what follows is its consequence).
struct HeldDamage {
  const char* name;
  int records;
  std::function<void(std::string&)> edit;
  std::vector<std::string> reports;
};
void PrintTo(const HeldDamage& d, std::ostream* os) { *os << d.name; }

class HeldDamageReports : public RecordFileTest,
                          public ::testing::WithParamInterface<HeldDamage> {};

TEST_P(HeldDamageReports, AreOneReportForAPass) {
  const HeldDamage& d = GetParam();
  std::string bytes;
  for (int k = 1; k <= d.records; ++k) bytes += rec('1', std::to_string(k), "name");
  d.edit(bytes);
  WriteBytes(path_, bytes);
  ASSERT_NE(file_.OpenFile(upath()), rfFailed);
  for (int pass = 0; pass < 2; ++pass) {
    const DamageTold told(file_);
    const DamageTold nested(file_);
    int32_t cursor = 0;
    do file_.ScanRec(cursor);
    while (cursor > 0);
    // The fields the program reads too, as a proposal's walk back does.
    for (int32_t n = file_.count(); n >= 1; --n) {
      file_.ReadRec(n);
      if (!FieldNumber(file_.record().substr(1, 4))) file_.report_damaged_field(n, u"番号");
    }
  }
  ASSERT_EQ(file_.reports().size(), d.reports.size()) << qx::text::to_utf8(file_.reports().back());
  for (size_t i = 0; i < d.reports.size(); ++i)
    EXPECT_TRUE(mentions(file_.reports()[i], d.reports[i]))
        << qx::text::to_utf8(file_.reports()[i]);
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, HeldDamageReports,
    ::testing::Values(HeldDamage{"ThousandsOfStatusesAndLineEnds",
                                 5000,
                                 [](std::string& b) {
                                   for (int k = 3; k <= 5000; k += 2) {
                                     if (k % 4 == 1)
                                       b[static_cast<size_t>(k - 1) * 12] = 'X';
                                     else
                                       b.replace(static_cast<size_t>(k) * 12 - 2, 2, "xx");
                                   }
                                 },
                                 {" は 3 番目のレコードから正しく読めません"}},
                      HeldDamage{"ThousandsOfNumbersNotNumbers",
                                 5000,
                                 [](std::string& b) {
                                   for (int k = 4001; k <= 5000; ++k)
                                     b[static_cast<size_t>(k - 1) * 12 + 1] = 'A';
                                 },
                                 {" の 1000 件のレコード（5000 番目、4999 番目"}},
                      HeldDamage{"OneAlone",
                                 30,
                                 [](std::string& b) { b[9 * 12] = 'X'; },
                                 {" 10 番目のレコードから正しく読めません"}},
                      HeldDamage{"ARecordAndItsField",
                                 30,
                                 [](std::string& b) {
                                   b[9 * 12] = 'X';
                                   b[9 * 12 + 1] = 'A';
                                 },
                                 {" 10 番目のレコードから正しく読めません"}},
                      HeldDamage{"DamageThenAShift",
                                 30,
                                 [](std::string& b) {
                                   b[2 * 12] = 'X';
                                   b[4 * 12] = 'X';
                                   b.erase(14 * 12 + 6, 1);
                                   b.insert(24 * 12 + 6,
                                            "x");  // the length stays whole: found only by a read
                                 },
                                 {"は 3 番目のレコードから正しく読めません"}}),
    [](const auto& info) { return std::string(info.param.name); });

// One byte lost in the third of 2,000 records: however many records and fields the program
// reads, the shift is one report; no record is added after it, so no number is issued twice, and
// the records before it are still read, but not rewritten until the file is mended.
TEST_F(RecordFileTest, AShiftedFileIsOneReportTakesNoAppendAndIsStillRead) {
  std::string bytes;
  for (int k = 1; k <= 2000; ++k) bytes += rec('1', std::to_string(k), "name");
  bytes.erase(2 * 12 + 6, 1);
  WriteBytes(path_, bytes);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  for (int pass = 0; pass < 2; ++pass) {
    // The walk back over unreadable numbers to the last sound record, as a proposal reads.
    for (int32_t n = file_.count(); n >= 3; --n) {
      file_.ReadRec(n);
      file_.report_damaged_field(n, u"番号");
    }
  }
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0], "は 3 番目のレコードから正しく読めません"));

  file_.set_field(1, 4, u"new");
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  file_.BeginUnit();
  EXPECT_EQ(file_.AppendRec(), rfDone);
  EXPECT_EQ(file_.CommitUnit(), rfFailed);
  ASSERT_EQ(file_.reports().size(), 3u);
  EXPECT_TRUE(
      mentions(file_.reports()[1],
               path_.string() + " は 3 番目のレコードから正しく読めないため、書き込みません"));
  EXPECT_EQ(file_.reports()[2], file_.reports()[1]);
  EXPECT_TRUE(FileHolds(path_, bytes));
  EXPECT_EQ(file_.count(), 1999);

  ASSERT_EQ(file_.FindKey(u"1"), rfDone);
  EXPECT_EQ(file_.record(), rec('1', "1", "name"));
  file_.set_field(5, 5, u"again");
  EXPECT_EQ(file_.RewriteRec(), rfFailed);
  EXPECT_TRUE(FileHolds(path_, bytes));
}

TEST_F(RecordFileTest, DamagedRecordIsNeverWrittenOver) {
  std::string no_crlf = rec('1', "C", "");
  no_crlf.replace(10, 2, "xx");
  WriteBytes(path_, rec('1', "A", "aaa") + no_crlf);
  const std::string before = ReadBytes(path_);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  EXPECT_EQ(file_.FindKey(u"C"), rfNotFound);
  file_.set_position(2);
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_EQ(file_.DeleteRec(), rfNoCurrentDelete);
  // Nor the whole record before it, while the file is not whole.
  ASSERT_EQ(file_.FindKey(u"A"), rfDone);
  EXPECT_EQ(file_.RewriteRec(), rfFailed);
  EXPECT_EQ(file_.DeleteRec(), rfFailed);
  EXPECT_EQ(file_.write_count(), 0);
  EXPECT_TRUE(FileHolds(path_, before));
}

TEST_F(RecordFileTest, ADamagedBufferIsWrittenWithItsLineEnd) {
  std::string no_crlf = rec('1', "C", "");
  no_crlf.replace(10, 2, "xx");
  WriteBytes(path_, rec('1', "A", ""));
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  ASSERT_EQ(file_.FirstRec(), rfDone);
  file_.set_record(no_crlf);
  ASSERT_EQ(file_.RewriteRec(), rfDone);
  EXPECT_EQ(ReadBytes(path_).substr(0, 12), rec('1', "C", ""));
}

TEST_F(RecordFileTest, FileShortenedWhileOpenIsReportedAndGivesNoStaleRecord) {
  open_mixed();
  file_.ReadRec(4);
  fs::resize_file(path_, 12 * 3);
  file_.ReadRec(4);
  EXPECT_EQ(file_.record(), std::string(10, ' ') + "\r\n");
  EXPECT_EQ(file_.LastRec(), rfDone);  // the records that remain are still read
  EXPECT_EQ(file_.position(), 2);
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0], path_.string()));
}

// Another program cuts bytes off the last record while this one is open: a write to any record
// the file still holds whole goes on, every time; only what it no longer holds is refused, and
// the box says what happened and what to do. An append would write over the cut record's
// remains: told first, so the next append does it knowingly.
TEST_F(RecordFileTest, AFileAnotherProgramShortenedRefusesOnlyWritesToWhatItNoLongerHolds) {
  const std::string before =
      rec('1', "A", "a") + rec('1', "B", "b") + rec('1', "C", "c") + rec('1', "D", "d");
  WriteBytes(path_, before);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  ASSERT_EQ(file_.FindKey(u"B"), rfDone);
  const std::string b_as_read(file_.record());
  fs::resize_file(path_, 12 * 4 - 5);
  const std::string cut = ReadBytes(path_);

  for (const char* name : {"b1", "b2"}) {
    ASSERT_EQ(file_.FindKey(u"B"), rfDone);
    file_.set_field(5, 5, from_utf8(name));
    EXPECT_EQ(file_.RewriteRec(), rfDone) << name;
  }
  EXPECT_EQ(ReadBytes(path_), before.substr(0, 12) + rec('1', "B", "b2") + cut.substr(24));
  EXPECT_TRUE(file_.reports().empty());

  file_.set_position(4);
  file_.set_field(5, 5, u"d2");
  EXPECT_EQ(file_.RewriteRec(), rfFailed);
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0],
                       path_.string() + " はこのプログラムが開いた後でほかのプログラムに短くされ、4"
                                        " 番目のレコードはもう最後まで残っていません"));
  EXPECT_TRUE(mentions(file_.reports()[0], "ファイルを元に戻してから"));

  file_.set_field(1, 4, u"E");
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  ASSERT_EQ(file_.reports().size(), 2u);
  EXPECT_TRUE(mentions(file_.reports()[1],
                       "最後の 4 番目のレコードは途中（7 バイト）までしか残っていません"));
  EXPECT_TRUE(mentions(file_.reports()[1], "もう一度追加すると、途中までのレコードの上に書きます"));
  const std::string now = ReadBytes(path_);
  EXPECT_EQ(now.size(), cut.size());

  file_.set_field(5, 5, u"e");
  EXPECT_EQ(file_.AppendRec(), rfDone);
  EXPECT_EQ(ReadBytes(path_), now.substr(0, 36) + rec('1', "E", "e"));
  EXPECT_EQ(file_.count(), 4);
  EXPECT_EQ(file_.reports().size(), 2u);
}

// A byte lost in one record and one added in a later one: the file's length stays a whole
// number of records, so only the records' line ends tell it. However large the file and wherever
// the shift, it is told before a record could be added (at the open, as the check goes on, or
// at the first append), and no record is added.
enum class ShiftTold { kAtOpen, kAsTheCheckGoesOn, kAtTheFirstAppend };
struct InsideShift {
  const char* name;
  int records;
  int lost_in, added_in;
  ShiftTold told;
};
void PrintTo(const InsideShift& c, std::ostream* os) { *os << c.name; }

class ShiftInside : public RecordFileTest, public ::testing::WithParamInterface<InsideShift> {};

TEST_P(ShiftInside, IsToldBeforeARecordCouldBeAddedAndTakesNone) {
  const InsideShift& c = GetParam();
  std::string bytes;
  bytes.reserve(static_cast<size_t>(c.records) * 12);
  for (int k = 1; k <= c.records; ++k) bytes += rec('1', std::to_string(k % 10000), "name");
  bytes.erase(static_cast<size_t>(c.lost_in - 1) * 12 + 6, 1);
  bytes.insert(static_cast<size_t>(c.added_in - 1) * 12 - 1 + 6, "x");
  ASSERT_EQ(bytes.size() % 12, 0u);
  WriteBytes(path_, bytes);
  const std::string shifted =
      "は " + std::to_string(c.lost_in) + " 番目のレコードから正しく読めません";

  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  EXPECT_EQ(file_.reports().empty(), c.told != ShiftTold::kAtOpen);
  if (c.told == ShiftTold::kAsTheCheckGoesOn) {
    int parts = 1;
    while (!file_.CheckLineEnds(64 * 1024)) ++parts;
    EXPECT_GT(parts, 1);
  }
  EXPECT_EQ(file_.takes_new_records(), c.told == ShiftTold::kAtTheFirstAppend);
  file_.set_field(1, 4, u"new");
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  ASSERT_FALSE(file_.reports().empty());
  EXPECT_TRUE(mentions(file_.reports()[0], shifted)) << qx::text::to_utf8(file_.reports()[0]);
  // Told once: the append's own refusal only where the shift was known before it.
  EXPECT_EQ(file_.reports().size(), c.told == ShiftTold::kAtTheFirstAppend ? 1u : 2u);
  EXPECT_EQ(file_.shifted_from(), c.lost_in);
  EXPECT_FALSE(file_.takes_new_records());
  // The record that holds the added byte, its line end back in place, is not written over either.
  file_.ReadRec(c.added_in);
  file_.set_position(c.added_in);
  EXPECT_EQ(file_.RewriteRec(), rfNoCurrentRewrite);
  EXPECT_TRUE(ReadBytes(path_) == bytes);
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, ShiftInside,
    ::testing::Values(
        InsideShift{"InASmallFile", 2000, 701, 1301, ShiftTold::kAtOpen},
        InsideShift{"InTheFirstRecords", 2000, 1, 3, ShiftTold::kAtOpen},
        InsideShift{"NearTheEndOfALargeFile", 200000, 199990, 199995, ShiftTold::kAtOpen},
        InsideShift{"FurtherInALargeFileAsTheCheckGoesOn", 200000, 50000, 50100,
                    ShiftTold::kAsTheCheckGoesOn},
        InsideShift{"EarlyInALargeFileAtTheFirstAppend", 200000, 701, 1301,
                    ShiftTold::kAtTheFirstAppend},
        InsideShift{"FromTheStartOfALargeFileToItsEnd", 200000, 2, 199999, ShiftTold::kAtOpen}),
    [](const auto& info) { return std::string(info.param.name); });

// Shifts that do not start cleanly: bytes lost one record after another, several at once, more
// than half a record, at different places, or line ends damaged where they stand before the first
// lost byte. Each is followed through its run of misplaced line ends, however long before the
// records fall into step: one report names the record where they stop being readable (the one
// that lost the first byte), and no record is added. The same however the file is read: the
// open's check (a small file), the check's parts (a run across two parts) and a pass reading
// every record before any part (as a program's totals check does).
std::string records_of(int count) {
  std::string bytes;
  bytes.reserve(static_cast<size_t>(count) * 12);
  for (int k = 1; k <= count; ++k) bytes += rec('1', std::to_string(k % 10000), "name");
  return bytes;
}
size_t place_in(int record, int at) {
  return static_cast<size_t>(record - 1) * 12 + static_cast<size_t>(at);
}

struct ShiftShape {
  const char* name;
  // On whole records, the shift starting at record `first`: later edits first, so that each
  // place is counted in the file as it was.
  std::function<void(std::string&, int first)> edit;
  bool line_ends_damaged_before;  // those of the three records before `first`
};
void PrintTo(const ShiftShape& s, std::ostream* os) { *os << s.name; }

enum class ReadBy { kTheOpen, kTheCheckInParts, kAPass };
struct ShiftRead {
  const char* name;
  ReadBy by;
  int records;
  int first;
};
void PrintTo(const ShiftRead& r, std::ostream* os) { *os << r.name; }

class ShiftShapes : public RecordFileTest,
                    public ::testing::WithParamInterface<std::tuple<ShiftShape, ShiftRead>> {};

TEST_P(ShiftShapes, AreToldOnceFromTheRecordWhereTheyStartAndTakeNoRecord) {
  const auto& [shape, read] = GetParam();
  std::string bytes = records_of(read.records);
  shape.edit(bytes, read.first);
  ASSERT_EQ(bytes.size() % 12, 0u);
  WriteBytes(path_, bytes);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  if (read.by == ReadBy::kTheCheckInParts) {
    int parts = 1;
    while (!file_.CheckLineEnds(64 * 1024)) ++parts;
    EXPECT_GT(parts, 1);
  }
  if (read.by == ReadBy::kAPass) {
    const DamageTold told(file_);
    int32_t cursor = 0;
    do file_.ScanRec(cursor);
    while (cursor > 0);
  }
  std::string all;
  for (const std::u16string& r : file_.reports()) all += qx::text::to_utf8(r) + "\n";
  // Line ends damaged where they stand before the lost byte are the first records not whole.
  const int first = read.first - (shape.line_ends_damaged_before ? 3 : 0);
  ASSERT_EQ(file_.reports().size(), 1u) << all;
  EXPECT_TRUE(mentions(file_.reports()[0],
                       "は " + std::to_string(first) + " 番目のレコードから正しく読めません"))
      << all;
  EXPECT_EQ(file_.shifted_from(), first);
  file_.set_field(1, 4, u"new");
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  EXPECT_EQ(file_.reports().size(), 2u);
  EXPECT_TRUE(FileHolds(path_, bytes));
}

void lose(std::string& b, int record, int at, int bytes = 1) {
  b.erase(place_in(record, at), static_cast<size_t>(bytes));
}
void add(std::string& b, int record, int at, int bytes = 1) {
  b.insert(place_in(record, at), static_cast<size_t>(bytes), 'x');
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, ShiftShapes,
    ::testing::Combine(::testing::Values(ShiftShape{"AByteLostInEachOfFourRecords",
                                                    [](std::string& b, int first) {
                                                      add(b, first + 600, 6, 4);
                                                      for (int k = first + 3; k >= first; --k)
                                                        lose(b, k, 6);
                                                    },
                                                    false},
                                         ShiftShape{"LineEndsDamagedInPlaceBeforeTheLostByte",
                                                    [](std::string& b, int first) {
                                                      add(b, first + 600, 6);
                                                      lose(b, first, 6);
                                                      for (int k = first - 3; k < first; ++k)
                                                        b.replace(place_in(k, 10), 2, "  ");
                                                    },
                                                    true},
                                         ShiftShape{"SeveralAdjacentBytesLost",
                                                    [](std::string& b, int first) {
                                                      add(b, first + 600, 6, 3);
                                                      lose(b, first, 4, 3);
                                                    },
                                                    false},
                                         ShiftShape{"MoreThanHalfARecordLost",
                                                    [](std::string& b, int first) {
                                                      add(b, first + 600, 6, 7);
                                                      lose(b, first, 1, 7);
                                                    },
                                                    false},
                                         // Nine records each a byte off the one before: they fall
                                         // into step only at the tenth, so a check that looks at
                                         // fewer records of a run misses it.
                                         ShiftShape{"LostAtDifferentPlacesInNineRecords",
                                                    [](std::string& b, int first) {
                                                      add(b, first + 600, 6, 9);
                                                      for (int k = first + 8; k >= first; --k)
                                                        lose(b, k, 1 + k % 8);
                                                    },
                                                    false},
                                         ShiftShape{"AByteAddedThenTwoLost",
                                                    [](std::string& b, int first) {
                                                      add(b, first + 600, 6);
                                                      lose(b, first + 1, 3, 2);
                                                      add(b, first, 5);
                                                    },
                                                    false}),
                       ::testing::Values(
                           ShiftRead{"AtTheOpen", ReadBy::kTheOpen, 2000, 701},
                           // 5,461 records a part: the shift starts in the fourth part.
                           ShiftRead{"ByTheCheckInParts", ReadBy::kTheCheckInParts, 200000, 16384},
                           ShiftRead{"ByAPassBeforeTheCheck", ReadBy::kAPass, 200000, 701})),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
    });

// Another program changes the file after the open's check: before a write the module proves the
// records where it read them (the file changed, so all of them and its tail again). No byte it
// did not prove a torn tail is written over, a whole record another program wrote included; the
// shift is told once, and no record is written until the file is whole again.
struct LaterChange {
  const char* name;
  std::function<void(std::string&)> edit;  // on 30 records
  int shifted_from;
};
void PrintTo(const LaterChange& c, std::ostream* os) { *os << c.name; }

class ChangedAfterTheCheck : public RecordFileTest,
                             public ::testing::WithParamInterface<LaterChange> {};

TEST_P(ChangedAfterTheCheck, NoRecordGoesInAndTheShiftIsToldOnce) {
  const LaterChange& c = GetParam();
  const std::string before = records_of(30);
  WriteBytes(path_, before);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  ASSERT_TRUE(file_.reports().empty());
  std::string changed = before;
  c.edit(changed);
  WriteBytes(path_, changed);

  file_.set_field(1, 4, u"new");
  for (int tries = 0; tries < 2; ++tries) EXPECT_EQ(file_.AppendRec(), rfFailed);
  ASSERT_EQ(file_.reports().size(), 2u);
  EXPECT_TRUE(mentions(file_.reports()[0], "は " + std::to_string(c.shifted_from) +
                                               " 番目のレコードから正しく読めません"))
      << qx::text::to_utf8(file_.reports()[0]);
  EXPECT_TRUE(mentions(file_.reports()[1], "番目のレコードから正しく読めないため、書き込みません"));
  EXPECT_TRUE(FileHolds(path_, changed));

  ASSERT_EQ(file_.FindKey(u"1"), rfDone);
  file_.set_field(5, 5, u"again");
  EXPECT_EQ(file_.RewriteRec(), rfFailed);
  EXPECT_TRUE(FileHolds(path_, changed));
  EXPECT_EQ(file_.reports().size(), 3u);

  // Mended by another program, the file takes writes again.
  WriteBytes(path_, before);
  ASSERT_EQ(file_.FindKey(u"1"), rfDone);
  file_.set_field(5, 5, u"again");
  EXPECT_EQ(file_.RewriteRec(), rfDone);
  EXPECT_TRUE(FileHolds(path_, rec('1', "1", "again") + before.substr(12)));
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, ChangedAfterTheCheck,
    ::testing::Values(
        LaterChange{"AByteAddedInAMiddleRecord", [](std::string& b) { add(b, 15, 6); }, 15},
        LaterChange{"AByteLostInAMiddleRecord", [](std::string& b) { lose(b, 15, 6); }, 15},
        LaterChange{"AByteLostInTheLastButOneRecord", [](std::string& b) { lose(b, 29, 6); }, 29},
        LaterChange{"AByteLostInTheLastRecord", [](std::string& b) { lose(b, 30, 6); }, 30},
        LaterChange{"TheLastRecordCutAndAWholeOneWrittenAfterIt",
                    [](std::string& b) {
                      b.resize(b.size() - 5);
                      b += rec('1', "31", "other");
                    },
                    30},
        LaterChange{"AByteLostAndOneAddedKeepingTheSize",
                    [](std::string& b) {
                      add(b, 25, 6);
                      lose(b, 15, 6);
                    },
                    15},
        LaterChange{"AByteLostInEachOfFourRecordsKeepingTheSize",
                    [](std::string& b) {
                      add(b, 26, 6, 4);
                      for (int k = 18; k >= 15; --k) lose(b, k, 6);
                    },
                    15}),
    [](const auto& info) { return std::string(info.param.name); });

// A rewrite into the shifted records another program made after the check is refused with the
// shift's report alone: one box, the file as the other program left it.
TEST_F(RecordFileTest, ARewriteIntoRecordsShiftedAfterTheCheckIsRefusedWithOneReport) {
  const std::string before = records_of(30);
  WriteBytes(path_, before);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  ASSERT_EQ(file_.FindKey(u"20"), rfDone);
  const std::string as_read(file_.record());
  std::string changed = before;
  lose(changed, 15, 6);
  WriteBytes(path_, changed);
  file_.set_field(5, 5, u"again");
  EXPECT_NE(file_.RewriteRecAt(20, as_read), rfDone);
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0], "は 15 番目のレコードから正しく読めません"));
  EXPECT_TRUE(FileHolds(path_, changed));
}

// The shift's report says which records stay readable: those before the first misplaced one.
TEST_F(RecordFileTest, AShiftsReportNamesTheRecordsThatStayReadable) {
  const std::pair<int, const char*> cases[] = {{15, "（1～14 番目のレコードは読めます）"},
                                               {2, "（1 番目のレコードは読めます）"},
                                               {1, "（読めるレコードはありません）"}};
  for (const auto& [first, readable] : cases) {
    SCOPED_TRACE(first);
    std::string bytes = records_of(30);
    lose(bytes, first, 6);
    WriteBytes(path_, bytes);
    RecordFile file(kLayout);
    file.OpenFile(upath());
    ASSERT_EQ(file.reports().size(), 1u);
    EXPECT_TRUE(mentions(file.reports()[0],
                         "は " + std::to_string(first) + " 番目のレコードから正しく読めません"))
        << qx::text::to_utf8(file.reports()[0]);
    EXPECT_TRUE(mentions(file.reports()[0], readable)) << qx::text::to_utf8(file.reports()[0]);
    EXPECT_FALSE(mentions(file.reports()[0], "今あるレコードは読めます"));
    // A file only read (a code file) says the same of its records.
    MasterFile codes(kLayout);
    codes.OpenFile(upath());
    ASSERT_EQ(codes.reports().size(), 1u);
    EXPECT_TRUE(mentions(codes.reports()[0], readable)) << qx::text::to_utf8(codes.reports()[0]);
  }
}

// Another program shifts records 15 to 24 after the check, the bytes made up for in record 25,
// whose line end is back in place and whose status is not. Whatever reads record 25 first, the
// shift is told, once, not record 25 as damaged in place and then the shift: one box.
struct ShiftEndRead {
  const char* name;
  std::function<void(RecordFile&)> read;
};
void PrintTo(const ShiftEndRead& r, std::ostream* os) { *os << r.name; }

class ReadAtAShiftsEnd : public RecordFileTest,
                         public ::testing::WithParamInterface<ShiftEndRead> {};

TEST_P(ReadAtAShiftsEnd, TellsTheShiftAlone) {
  const std::string before = records_of(30);
  WriteBytes(path_, before);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  std::string changed = before;
  lose(changed, 15, 6);
  add(changed, 25, 6);
  WriteBytes(path_, changed);
  GetParam().read(file_);
  ASSERT_EQ(file_.reports().size(), 1u) << qx::text::to_utf8(file_.reports()[0]);
  EXPECT_TRUE(mentions(file_.reports()[0], "は 15 番目のレコードから正しく読めません"))
      << qx::text::to_utf8(file_.reports()[0]);
  EXPECT_EQ(file_.shifted_from(), 15);
}

INSTANTIATE_TEST_SUITE_P(RecordFile, ReadAtAShiftsEnd,
                         ::testing::Values(ShiftEndRead{"ReadRec",
                                                        [](RecordFile& f) { f.ReadRec(25); }},
                                           ShiftEndRead{"BackFromTheLast",
                                                        [](RecordFile& f) {
                                                          f.LastRec();
                                                          for (int k = 0; k < 8; ++k) f.PrevRec();
                                                        }},
                                           ShiftEndRead{"APass",
                                                        [](RecordFile& f) {
                                                          int32_t cursor = 24;
                                                          f.ScanRec(cursor);
                                                        }}),
                         [](const auto& info) { return std::string(info.param.name); });

// Files other programs left not whole, as an editor, a converter or a careless append leaves
// them: the first record not read whole is the same at every open of the same bytes; nothing from
// it on is read (no number from it), and the file takes no append, rewrite or delete. Only a tail
// without a line end is a torn append, written over as before.
struct NotWholeFile {
  const char* name;
  std::function<void(std::string&)> edit;  // on 30 records of 12 bytes
  int first;                               // the first record not whole, 0: whole
};
void PrintTo(const NotWholeFile& c, std::ostream* os) { *os << c.name; }

// Every line end from record k on as `end`.
std::function<void(std::string&)> line_ends_from(int k, std::string end) {
  return [k, end](std::string& b) {
    std::string out = b.substr(0, place_in(k, 0));
    for (size_t at = place_in(k, 0); at < b.size(); at += 12) out += b.substr(at, 10) + end;
    b = out;
  };
}

class NotWholeFiles : public RecordFileTest, public ::testing::WithParamInterface<NotWholeFile> {};

TEST_P(NotWholeFiles, AreReadUpToTheFirstAndTakeNoWrite) {
  const NotWholeFile& c = GetParam();
  std::string bytes = records_of(30);
  c.edit(bytes);
  WriteBytes(path_, bytes);
  RecordFile again(kLayout);
  ASSERT_NE(file_.OpenFile(upath()), rfFailed);
  ASSERT_NE(again.OpenFile(upath()), rfFailed);
  EXPECT_EQ(file_.shifted_from(), c.first);
  EXPECT_EQ(again.shifted_from(), c.first);
  EXPECT_EQ(file_.takes_new_records(), c.first == 0);
  if (c.first == 0) {
    // A torn append: written over from the record boundary.
    file_.set_field(1, 4, u"new");
    ASSERT_EQ(file_.AppendRec(), rfDone);
    EXPECT_TRUE(FileHolds(path_, bytes.substr(0, bytes.size() / 12 * 12) + rec('1', "new", "")));
    return;
  }
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0],
                       "は " + std::to_string(c.first) + " 番目のレコードから正しく読めません"))
      << qx::text::to_utf8(file_.reports()[0]);
  EXPECT_EQ(again.reports(), file_.reports());
  // Nothing from it on is a record: no key found there, no number read from it.
  for (int32_t n = c.first; n <= file_.count(); ++n) {
    file_.ReadRec(n);
    EXPECT_EQ(file_.record(), std::string(10, ' ') + "\r\n") << n;
    EXPECT_EQ(file_.FindKey(qx::text::from_utf8(std::to_string(n))), rfNotFound) << n;
  }
  int live = 0;
  for (int rc = file_.FirstRec(); rc == rfDone; rc = file_.NextRec()) ++live;
  EXPECT_EQ(live, c.first - 1);
  int32_t cursor = 0, scanned = 0;
  for (file_.ScanRec(cursor); cursor > 0; file_.ScanRec(cursor)) ++scanned;
  EXPECT_EQ(scanned, c.first - 1);
  // No write: an append, a rewrite or a delete of a record before it, a unit.
  file_.set_field(1, 4, u"new");
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  if (c.first > 1) {
    ASSERT_EQ(file_.FindKey(u"1"), rfDone);
    EXPECT_EQ(file_.RewriteRec(), rfFailed);
    EXPECT_EQ(file_.DeleteRec(), rfFailed);
    file_.ReadRec(1);
    const std::string as_read(file_.record());
    EXPECT_EQ(file_.DeleteRecAt(1, as_read), rfFailed);
  }
  file_.BeginUnit();
  file_.AppendRec();
  EXPECT_EQ(file_.CommitUnit(), rfFailed);
  EXPECT_TRUE(FileHolds(path_, bytes));
  EXPECT_EQ(file_.write_count(), 0);
  // The same verdict once every record is checked, and at the next open.
  while (!again.CheckLineEnds(64)) {
  }
  EXPECT_EQ(again.shifted_from(), c.first);
  RecordFile third(kLayout);
  third.OpenFile(upath());
  EXPECT_EQ(third.shifted_from(), c.first);
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, NotWholeFiles,
    ::testing::Values(
        NotWholeFile{"EveryLineEndLf", line_ends_from(1, "\n"), 1},
        NotWholeFile{"LineEndsLfFromTheMiddle", line_ends_from(15, "\n"), 15},
        NotWholeFile{"TheLastLineEndLf", line_ends_from(30, "\n"), 30},
        NotWholeFile{"EveryLineEndLfCr", line_ends_from(1, "\n\r"), 1},
        NotWholeFile{"LineEndsLfCrFromTheMiddle", line_ends_from(15, "\n\r"), 15},
        NotWholeFile{"TheLastLineEndLfCr", line_ends_from(30, "\n\r"), 30},
        NotWholeFile{"OneRecordAppendedWithLf",
                     [](std::string& b) { b += rec('1', "31", "lf").substr(0, 10) + "\n"; }, 31},
        NotWholeFile{"TwoRecordsAppendedWithLf",
                     [](std::string& b) {
                       b += rec('1', "31", "lf").substr(0, 10) + "\n";
                       b += rec('1', "32", "lf").substr(0, 10) + "\n";
                     },
                     31},
        NotWholeFile{"ATornTailWithoutALineEnd", [](std::string& b) { b += "1new "; }, 0},
        NotWholeFile{"ATornTailEndingInItsCr", [](std::string& b) { b += "1new name \r"; }, 0},
        NotWholeFile{"AByteLostAndOneAddedARecordApart",
                     [](std::string& b) {
                       add(b, 16, 6);
                       lose(b, 15, 6);
                     },
                     15},
        // Two records in a row each a byte short, made up in the next: a run of exactly two.
        NotWholeFile{"ARunOfExactlyTwoMisplacedRecords",
                     [](std::string& b) {
                       add(b, 17, 6, 2);
                       lose(b, 16, 6);
                       lose(b, 15, 6);
                     },
                     15},
        NotWholeFile{"AShiftOfExactlyHalfARecord",
                     [](std::string& b) {
                       add(b, 20, 2, 6);
                       lose(b, 15, 2, 6);
                     },
                     15},
        // Record 14 lost its CR, record 15 a byte: the box names 14, where reading stops.
        NotWholeFile{"ARecordThatLostItsCrJustBeforeAShift",
                     [](std::string& b) {
                       add(b, 25, 6, 2);
                       lose(b, 15, 6);
                       lose(b, 14, 10);
                     },
                     14},
        NotWholeFile{"ANulRunInsideARecord",
                     [](std::string& b) { b.replace(place_in(9, 2), 5, 5, '\0'); }, 9},
        NotWholeFile{"AStatusThatIsNeither", [](std::string& b) { b[place_in(21, 0)] = 'X'; }, 21}),
    [](const auto& info) { return std::string(info.param.name); });

// A change another program makes in the clock tick of the module's last look leaves the file's
// times as they were: it is not taken as settled, and the next write checks the file again.
TEST_F(RecordFileTest, AChangeInTheTickOfTheLastLookIsCheckedBeforeAWrite) {
  const std::string before = records_of(30);
  std::string changed = before;
  add(changed, 20, 6);
  lose(changed, 15, 6);
  for (int attempt = 0; attempt < 200; ++attempt) {
    WriteBytes(path_, before);
    RecordFile file(kLayout);
    ASSERT_EQ(file.OpenFile(upath()), rfDone);
    struct stat opened {};
    ASSERT_EQ(::stat(path_.c_str(), &opened), 0);
    const int fd = ::open(path_.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, changed.data(), changed.size(), 0),
              static_cast<ssize_t>(changed.size()));
    ::close(fd);
    struct stat now {};
    ASSERT_EQ(::stat(path_.c_str(), &now), 0);
    // Only a change whose times are those the open saw is the case; else try again.
    if (now.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
        now.st_mtim.tv_nsec != opened.st_mtim.tv_nsec ||
        now.st_ctim.tv_nsec != opened.st_ctim.tv_nsec ||
        now.st_ctim.tv_sec != opened.st_ctim.tv_sec)
      continue;
    file.set_field(1, 4, u"new");
    EXPECT_EQ(file.AppendRec(), rfFailed);
    EXPECT_TRUE(FileHolds(path_, changed));
    return;
  }
  GTEST_SKIP() << "needs a change within one clock tick of the open";
}

// A search that reads the file itself (no index), over a megabyte or more, read in parts, gives
// no hit at or past the first record not whole, whatever keeps it from being whole, and tells it
// as the open would; a key in a record before it is still found.
struct DamageInPlace {
  const char* name;
  int record;  // the record damaged: early, or blocks further in
  int at;
  char byte;
};
void PrintTo(const DamageInPlace& c, std::ostream* os) { *os << c.name; }

class OneOffSearchOfALargeFile : public RecordFileTest,
                                 public ::testing::WithParamInterface<DamageInPlace> {};

TEST_P(OneOffSearchOfALargeFile, StopsAtTheFirstRecordNotWhole) {
  const DamageInPlace& c = GetParam();
  std::string bytes = records_of(100000);
  bytes[place_in(c.record, c.at)] = c.byte;
  // The only record of its key lies past the damage.
  bytes.replace(place_in(c.record + 10, 1), 4, "past");
  WriteBytes(path_, bytes);
  RecordFile file(kLayout);
  file.KeepsNoIndex();
  ASSERT_EQ(file.OpenFile(upath()), rfDone);
  ASSERT_TRUE(file.reports().empty());  // further in than the open's own look
  EXPECT_EQ(file.FindKey(u"3"), rfDone);
  EXPECT_EQ(file.position(), 3);
  EXPECT_EQ(file.FindKey(u"past"), rfNotFound);
  ASSERT_EQ(file.reports().size(), 1u);
  EXPECT_TRUE(mentions(file.reports()[0],
                       "は " + std::to_string(c.record) + " 番目のレコードから正しく読めません"))
      << qx::text::to_utf8(file.reports()[0]);
  EXPECT_EQ(file.FindKey(u"past"), rfNotFound);
  EXPECT_EQ(file.reports().size(), 1u);
  EXPECT_TRUE(FileHolds(path_, bytes));
}

// Other control bytes (a tab) keep a record whole: the search goes past it and tells nothing.
TEST_F(RecordFileTest, AOneOffSearchOfALargeFileGoesPastAControlByteThatIsNoLineEnd) {
  std::string bytes = records_of(100000);
  bytes[place_in(5, 7)] = '\t';
  bytes[place_in(12000, 8)] = '\x0c';
  bytes.replace(place_in(50000, 1), 4, "past");
  WriteBytes(path_, bytes);
  RecordFile file(kLayout);
  file.KeepsNoIndex();
  ASSERT_EQ(file.OpenFile(upath()), rfDone);
  EXPECT_EQ(file.FindKey(u"past"), rfDone);
  EXPECT_EQ(file.position(), 50000);
  EXPECT_TRUE(file.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(RecordFile, OneOffSearchOfALargeFile,
                         ::testing::Values(DamageInPlace{"ItsLineFeed", 5, 11, 'x'},
                                           DamageInPlace{"ItsStatus", 5, 0, ' '},
                                           DamageInPlace{"ANulInside", 5, 7, '\0'},
                                           DamageInPlace{"AnLfInside", 5, 3, '\n'},
                                           DamageInPlace{"ACrInside", 5, 6, '\r'},
                                           DamageInPlace{"ANulBlocksFurtherIn", 12000, 1, '\0'},
                                           DamageInPlace{"AnLfBlocksFurtherIn", 12000, 9, '\n'}),
                         [](const auto& info) { return std::string(info.param.name); });

// The key's own bytes elsewhere in the file (in a name, across the key and the name, in a deleted
// record's key, its head in every key) never make a hit: the first live record keyed so
// is, whether they turn up a few times or in every record.
TEST_F(RecordFileTest, AOneOffSearchOfALargeFileFindsTheKeyOnlyInTheKeyField) {
  struct Case {
    const char* name;
    std::function<void(std::string&)> strew;  // the key's bytes elsewhere, before its record
  };
  const auto put = [](std::string& b, int record, int at, std::string_view what) {
    b.replace(place_in(record, at), what.size(), what);
  };
  const Case cases[] = {
      {"InANameOnce", [&](std::string& b) { put(b, 7, 5, "QZ7W"); }},
      {"InEveryName",
       [&](std::string& b) {
         for (int r = 1; r < 90000; ++r) put(b, r, 5, "QZ7W");
       }},
      {"AcrossTheKeyAndTheName", [&](std::string& b) { put(b, 12, 3, "QZ7W"); }},
      {"InADeletedRecordsKey",
       [&](std::string& b) {
         put(b, 11, 0, "0");
         put(b, 11, 1, "QZ7W");
       }},
      {"ItsHeadInEveryKey",
       [&](std::string& b) {
         for (int r = 1; r < 90000; ++r) put(b, r, 1, "QZ7");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = records_of(100000);
    c.strew(bytes);
    put(bytes, 90000, 1, "QZ7W");
    WriteBytes(path_, bytes);
    RecordFile file(kLayout);
    file.KeepsNoIndex();
    ASSERT_EQ(file.OpenFile(upath()), rfDone);
    EXPECT_EQ(file.FindKey(u"QZ7W"), rfDone);
    EXPECT_EQ(file.position(), 90000);
    EXPECT_EQ(file.FindKey(u"QZ7V"), rfNotFound);
    EXPECT_TRUE(file.reports().empty());
  }
}

// The check that a run of records is whole, at every record length and every place: a status,
// a line end or a NUL out of place is found at its record, a tab or a kanji byte is no damage.
TEST(WholeRecords, TheFirstRecordNotWholeIsFoundAtEveryLengthAndPlace) {
  struct Damage {
    const char* name;
    bool whole;
    std::function<void(std::string& rec)> make;
  };
  const Damage damages[] = {
      {"none", true, [](std::string&) {}},
      {"a tab", true, [](std::string& r) { r[(r.size() - 2) / 2] = '\t'; }},
      {"a kanji byte", true, [](std::string& r) { r[1] = '\x88'; }},
      {"a deleted status", true, [](std::string& r) { r[0] = '0'; }},
      {"a bad status", false, [](std::string& r) { r[0] = '2'; }},
      {"a blank status", false, [](std::string& r) { r[0] = ' '; }},
      {"no CR", false, [](std::string& r) { r[r.size() - 2] = ' '; }},
      {"no LF", false, [](std::string& r) { r[r.size() - 1] = '\r'; }},
      {"an LF inside", false, [](std::string& r) { r[r.size() - 3] = '\n'; }},
      {"a CR inside", false, [](std::string& r) { r[1] = '\r'; }},
      {"a NUL inside", false, [](std::string& r) { r[(r.size() - 2) / 2] = '\0'; }},
  };
  for (const int length : {4, 5, 9, 12, 13, 16, 24, 31, 32, 33, 73, 237}) {
    std::string good(static_cast<size_t>(length), 'a');
    good[0] = '1';
    good[good.size() - 2] = '\r';
    good[good.size() - 1] = '\n';
    for (const int count : {1, 7, 8, 9, 40, 301}) {
      for (const int at : {0, count / 2, count - 1}) {
        for (const Damage& d : damages) {
          std::string bytes;
          for (int i = 0; i < count; ++i) bytes += good;
          // A tab before the damage sends the check record by record: both ways find it.
          if (at > 0 && length > 4) bytes[2] = '\t';
          std::string r = good;
          d.make(r);
          bytes.replace(static_cast<size_t>(at) * length, r.size(), r);
          EXPECT_EQ(FirstNotWholeIn(bytes.data(), static_cast<size_t>(count), length),
                    d.whole ? static_cast<size_t>(count) : static_cast<size_t>(at))
              << d.name << ", length " << length << ", record " << at << " of " << count;
        }
      }
    }
  }
}

// The look for a key's bytes finds what memmem finds, over bytes made of few letters so that
// its first and last bytes keep turning up apart.
TEST(WholeRecords, TheLookForAKeysBytesFindsWhatMemmemFinds) {
  std::mt19937 random(7);
  const std::string letters = "KX0 1";
  const auto draw = [&](size_t n) {
    std::string s(n, ' ');
    for (char& c : s) c = letters[random() % letters.size()];
    return s;
  };
  for (int i = 0; i < 4000; ++i) {
    const std::string hay = draw(random() % 150);
    const std::string key = draw(1 + random() % 8);
    const void* want = ::memmem(hay.data(), hay.size(), key.data(), key.size());
    EXPECT_EQ(FindBytes(hay.data(), hay.data() + hay.size(), key), want)
        << "'" << key << "' in '" << hay << "'";
  }
}

// The one look over short records stops where a byte-by-byte look would: at the first step
// holding a byte no whole record holds there, or a key field holding the key (in either case
// where case is ignored), over records of every short length, keys sharing their head and last
// byte, kanji bytes and damage anywhere.
TEST(WholeRecords, TheShortRecordLookStopsWhereEachByteTellsItTo) {
  std::mt19937 random(11);
  const std::string all_letters = "KXkx9 \x82\xa0\t", low_letters = "012 ";
  for (int round = 0; round < 3000; ++round) {
    const size_t length = 4 + random() % 29;
    const size_t width = 1 + random() % std::min<size_t>(6, length - 3);
    const size_t offset = 1 + random() % (length - 2 - width);
    const bool blind = random() % 3 == 0;
    // Every fourth block long, its key rare and its other bytes below the key's, so that the
    // first step to stop at lies anywhere in it.
    const bool sparse = round % 4 == 0;
    const std::string& letters = sparse ? low_letters : all_letters;
    const size_t records = 1 + random() % (sparse ? 400 : 60);
    std::string key;
    for (size_t i = 0; i < width; ++i) key += "KX9 "[random() % 4];
    if (blind)
      for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string bytes;
    for (size_t r = 0; r < records; ++r) {
      std::string rec(length, ' ');
      rec[0] = random() % 4 ? '1' : '0';
      for (size_t i = 1; i < length - 2; ++i) rec[i] = letters[random() % letters.size()];
      if (random() % (sparse ? 300 : 4) == 0) rec.replace(offset, width, key);
      rec[length - 2] = '\r';
      rec[length - 1] = '\n';
      bytes += rec;
    }
    if (random() % (sparse ? 6 : 3) == 0) bytes[random() % bytes.size()] = "\0\n\r 2"[random() % 5];
    const size_t steps = bytes.size() / ShortRecordLook::kStep;
    bytes.append(ShortRecordLook::kStep, ' ');
    const auto holds = [&](size_t at) {
      for (size_t i = 0; i < width; ++i) {
        const auto c = static_cast<unsigned char>(bytes[at + i]);
        if ((blind && c >= 'A' && c <= 'Z' ? c | 0x20 : c) != static_cast<unsigned char>(key[i]))
          return false;
      }
      return true;
    };
    ShortRecordLook::Seen want{steps, 0, false};
    for (size_t s = 0; s < steps; ++s) {
      bool damage = false;
      uint32_t places = 0;
      for (size_t k = 0; k < ShortRecordLook::kStep; ++k) {
        const size_t at = s * ShortRecordLook::kStep + k, in = at % length;
        const auto b = static_cast<unsigned char>(bytes[at]);
        const bool whole = in == 0            ? b == '0' || b == '1'
                           : in == length - 2 ? b == '\r'
                           : in == length - 1 ? b == '\n'
                                              : b >= 14;
        damage |= !whole;
        if (in == offset && holds(at)) places |= uint32_t{1} << k;
      }
      if (damage || places != 0) {
        want = {s, places, damage};
        break;
      }
    }
    const ShortRecordLook look(length, offset, key, blind);
    const ShortRecordLook::Seen got = look.Next(bytes.data(), 0, steps);
    const std::string shown = "length " + std::to_string(length) + ", key '" + key + "' at " +
                              std::to_string(offset) + (blind ? ", blind" : "");
    EXPECT_EQ(got.step, want.step) << shown;
    EXPECT_EQ(got.damage, want.damage) << shown;
    if (!want.damage) EXPECT_EQ(got.places, want.places) << shown;
  }
}

struct FileChange {
  const char* name;
  std::function<void(const fs::path& file, const fs::path& folder)> change;
};
void PrintTo(const FileChange& c, std::ostream* os) { *os << c.name; }

class ChangedUnderTheProgram : public RecordFileTest,
                               public ::testing::WithParamInterface<FileChange> {};

TEST_P(ChangedUnderTheProgram, EveryWriteIsRefusedReportedAndTouchesNoFile) {
  open_mixed();
  ASSERT_EQ(file_.LastRec(), rfDone);
  const std::string before = ReadBytes(path_);
  GetParam().change(path_, dir_);
  const bool replaced = fs::exists(path_);
  const std::string now_named = replaced ? ReadBytes(path_) : "";

  file_.set_field(5, 5, u"new");
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  EXPECT_EQ(file_.RewriteRec(), rfFailed);
  EXPECT_EQ(file_.DeleteRec(), rfFailed);
  EXPECT_EQ(file_.count(), 5);
  EXPECT_EQ(file_.write_count(), 0);
  ASSERT_EQ(file_.reports().size(), 3u);
  for (const std::u16string& r : file_.reports()) EXPECT_TRUE(mentions(r, path_.string()));
  EXPECT_EQ(fs::exists(path_), replaced);
  if (replaced) {
    EXPECT_TRUE(FileHolds(path_, now_named));
  }
  if (fs::exists(dir_ / "moved")) {
    EXPECT_TRUE(FileHolds(dir_ / "moved", before));
  }
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, ChangedUnderTheProgram,
    ::testing::Values(
        FileChange{"Deleted", [](const fs::path& f, const fs::path&) { fs::remove(f); }},
        FileChange{"RenamedOver",
                   [](const fs::path& f, const fs::path& d) {
                     WriteBytes(d / "other", rec('1', "Z", "other"));
                     fs::rename(d / "other", f);
                   }},
        FileChange{"MovedAway",
                   [](const fs::path& f, const fs::path& d) { fs::rename(f, d / "moved"); }},
        FileChange{"MovedAwayAndRecreated",
                   [](const fs::path& f, const fs::path& d) {
                     fs::rename(f, d / "moved");
                     WriteBytes(f, "");
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a unit of records ----

using test::FullDisk;

class UnitTest : public RecordFileTest {
 protected:
  // Slip A of two records, slip B of three.
  void open_slips(const std::string& tail = "") {
    WriteBytes(path_, rec('1', "A", "a1") + rec('1', "A", "a2") + rec('1', "B", "b1") +
                          rec('1', "B", "b2") + rec('1', "B", "b3") + tail);
    ASSERT_EQ(file_.OpenFile(upath()), rfDone);
    file_.clear_reports();
  }
  void append_slip_c() {
    file_.BeginUnit();
    for (const char16_t* name : {u"c1", u"c2", u"c3"}) {
      file_.set_field(1, 4, u"C");
      file_.set_field(5, 5, name);
      ASSERT_EQ(file_.AppendRec(), rfDone);
    }
  }
  static std::string slip_c() {
    return rec('1', "C", "c1") + rec('1', "C", "c2") + rec('1', "C", "c3");
  }
};

TEST_F(UnitTest, RecordsAreCollectedAndWrittenTogetherAtTheCommit) {
  open_slips();
  const std::string before = ReadBytes(path_);
  append_slip_c();
  EXPECT_EQ(file_.count(), 5);
  EXPECT_EQ(file_.FindKey(u"C"), rfNotFound);  // readers see the file as it was
  EXPECT_TRUE(FileHolds(path_, before));
  ASSERT_EQ(file_.CommitUnit(), rfDone);
  EXPECT_TRUE(FileHolds(path_, before + slip_c()));
  EXPECT_EQ(file_.count(), 8);
  EXPECT_EQ(file_.position(), 8);
  EXPECT_EQ(file_.write_count(), 3);

  // A cancelled unit writes nothing.
  ASSERT_EQ(file_.FindKey(u"B"), rfDone);
  file_.BeginUnit();
  EXPECT_EQ(file_.DeleteRec(), rfDone);
  file_.CancelUnit();
  EXPECT_TRUE(FileHolds(path_, before + slip_c()));
}

// Another program writes a record between the collection of a unit's write over it and the
// commit: the commit finds it changed under its lock, writes nothing of the unit, and the other
// program's record stays as that program wrote it.
TEST_F(UnitTest, ARecordAnotherProgramWroteAfterTheCollectionIsNotWrittenOver) {
  for (const bool remove : {false, true}) {
    SCOPED_TRACE(remove ? "the unit deletes" : "the unit rewrites");
    open_slips();
    const std::string a1 = rec('1', "A", "a1"), a2 = rec('1', "A", "a2");
    file_.BeginUnit();
    file_.set_record(a1);
    file_.set_field(5, 5, u"mine");
    ASSERT_EQ(remove ? file_.DeleteRecAt(1, a1) : file_.RewriteRecAt(1, a1), rfDone);
    file_.set_record(a2);
    ASSERT_EQ(file_.DeleteRecAt(2, a2), rfDone);
    {
      RecordFile other(kLayout);
      ASSERT_NE(other.OpenFile(upath()), rfFailed);
      other.ReadRec(2);
      other.set_position(2);
      other.set_field(5, 5, u"other");
      ASSERT_EQ(other.RewriteRec(), rfDone);
      other.CloseFile();
    }
    const std::string theirs = ReadBytes(path_);
    EXPECT_EQ(file_.CommitUnit(), rfChanged);
    EXPECT_EQ(ReadBytes(path_), theirs);
    EXPECT_EQ(theirs.substr(kLayout.length, kLayout.length), rec('1', "A", "other"));
    file_.CloseFile();
  }
}

struct AppendFailure {
  const char* name;
  std::string tail;  // a torn append left by an earlier crash
};
void PrintTo(const AppendFailure& c, std::ostream* os) { *os << c.name; }

class FullDiskAppend : public UnitTest, public ::testing::WithParamInterface<AppendFailure> {};

TEST_P(FullDiskAppend, LeavesTheFileAsItWasAndTheRetryWritesOneCopy) {
  open_slips(GetParam().tail);
  file_.clear_reports();
  const std::string before = ReadBytes(path_);
  {
    FullDisk disk(path_, 12 + 6);  // room for one record and a half
    append_slip_c();
    EXPECT_EQ(file_.CommitUnit(), rfFailed);
  }
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(file_.count(), 5);
  EXPECT_EQ(file_.write_count(), 0);
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0], path_.string()));

  append_slip_c();
  ASSERT_EQ(file_.CommitUnit(), rfDone);
  EXPECT_TRUE(FileHolds(path_, before.substr(0, 60) + slip_c()));
}

INSTANTIATE_TEST_SUITE_P(RecordFile, FullDiskAppend,
                         ::testing::Values(AppendFailure{"WholeFile", ""},
                                           AppendFailure{"TornTail", "1K3 "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitTest, AFailedAppendPutsBackTheRecordsTheUnitRewrote) {
  open_slips();
  const std::string before = ReadBytes(path_);
  {
    FullDisk disk(path_, 6);
    ASSERT_EQ(file_.FindKey(u"B"), rfDone);
    file_.BeginUnit();
    file_.set_field(5, 5, u"new");
    ASSERT_EQ(file_.RewriteRec(), rfDone);
    ASSERT_EQ(file_.NextRec(), rfDone);
    ASSERT_EQ(file_.DeleteRec(), rfDone);
    file_.set_field(1, 4, u"C");
    ASSERT_EQ(file_.AppendRec(), rfDone);
    EXPECT_EQ(file_.CommitUnit(), rfFailed);
  }
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(file_.count(), 5);
}

struct Refusal {
  const char* name;
  char status;  // what the unit writes over each record of slip B
  int refused;
};
void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }

class DamagedLineInAUnit : public UnitTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(DamagedLineInAUnit, RefusesTheWholeSlipAndChangesNothing) {
  std::string damaged = rec('1', "B", "b2");
  damaged[0] = 'x';
  WriteBytes(path_, rec('1', "A", "a1") + rec('1', "B", "b1") + damaged + rec('1', "B", "b3"));
  const std::string before = ReadBytes(path_);
  ASSERT_EQ(file_.OpenFile(upath()), rfDone);
  ASSERT_EQ(file_.FindKey(u"B"), rfDone);
  file_.BeginUnit();
  std::vector<int> answers;
  for (int n = 2; n <= 4; ++n) {
    file_.ReadRec(n);
    file_.set_position(n);
    answers.push_back(GetParam().status == '1' ? file_.RewriteRec() : file_.DeleteRec());
  }
  // The damaged line and every one after it.
  EXPECT_EQ(answers, (std::vector<int>{rfDone, GetParam().refused, GetParam().refused}));
  EXPECT_EQ(file_.CommitUnit(), GetParam().refused);
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(file_.write_count(), 0);
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0], " 3 番目のレコードから正しく読めません"));
}

INSTANTIATE_TEST_SUITE_P(RecordFile, DamagedLineInAUnit,
                         ::testing::Values(Refusal{"Update", '1', rfNoCurrentRewrite},
                                           Refusal{"Delete", '0', rfNoCurrentDelete}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UnitTest, RecordsAnotherModuleAppendedAreNeverWrittenOver) {
  open_slips();
  RecordFile other(kLayout);
  ASSERT_EQ(other.OpenFile(upath()), rfDone);
  other.set_field(1, 4, u"X");
  ASSERT_EQ(other.AppendRec(), rfDone);
  append_slip_c();
  ASSERT_EQ(file_.CommitUnit(), rfDone);
  EXPECT_EQ(ReadBytes(path_).substr(60), rec('1', "X", "") + slip_c());
  EXPECT_EQ(file_.count(), 9);
  EXPECT_EQ(file_.FindKey(u"X"), rfDone);
}

// A writer killed at any point of its slips of up to 120 lines, each appended as a unit and every
// other one then rewritten as a unit: every slip it reported written is there whole, no slip is
// there in part, no record half new and half old, and no record is shifted.
TEST_F(RecordFileTest, AKilledWriterLeavesEverySlipWholeOrNotThere) {
  // status, slip number 6, line "i/m" 7, mark 1 ("a" appended, "b" rewritten), blanks, CR LF
  const int L = 256;
  const RecordLayout layout{L, {1, 6}};
  const auto lines_of = [](int slip) { return 1 + (slip * 37) % 120; };
  // In memory where there is room: without a disk's flushes the kills land in the writes more
  // often.
  std::optional<qx::testing::TempFolder> in_memory;
  if (::access("/dev/shm", W_OK) == 0)
    in_memory.emplace("/dev/shm/recfile-kill");  // an absolute prefix
  const fs::path file = (in_memory ? in_memory->path() : dir_) / "Test.Fil";
  const std::u16string path = from_utf8(file.string());
  std::mt19937 random(20261215);
  std::map<int, char> reported;  // slip number -> mark
  for (int round = 0; round < 300; ++round) {
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const int first_slip = round * 100 + 1;
    const pid_t pid = qx::testing::ForkAlone();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipe_fds[0]);
      RecordFile slips(layout);
      if (slips.OpenFile(path) == rfFailed) ::_exit(1);
      const auto tell = [&](int slip, char mark) {
        const int word = mark == 'b' ? -slip : slip;
        if (::write(pipe_fds[1], &word, sizeof word) != sizeof word) ::_exit(3);
      };
      for (int slip = first_slip; slip < first_slip + 100; ++slip) {
        const int lines = lines_of(slip);
        slips.BeginUnit();
        for (int i = 1; i <= lines; ++i) {
          slips.set_field(1, 6, from_utf8(std::to_string(slip)));
          slips.set_field(7, 7, from_utf8(std::to_string(i) + "/" + std::to_string(lines)));
          slips.set_field(14, 1, u"a");
          slips.AppendRec();
        }
        if (slips.CommitUnit() != rfDone) ::_exit(2);
        tell(slip, 'a');
        if (slip % 2) continue;
        const int32_t last = slips.count();
        slips.BeginUnit();
        for (int32_t n = last - lines + 1; n <= last; ++n) {
          slips.ReadRec(n);
          slips.set_position(n);
          slips.set_field(14, 1, u"b");
          slips.RewriteRec();
        }
        if (slips.CommitUnit() != rfDone) ::_exit(2);
        tell(slip, 'b');
      }
      ::_exit(0);
    }
    ::close(pipe_fds[1]);
    int word = 0;
    const auto note = [&] {
      reported[std::abs(word)] = word < 0 ? 'b' : std::max(reported[word], 'a');
    };
    // On a loaded machine a writer may not finish a slip before any kill: every tenth round the
    // random wait starts once it has, so that some slips are always reported.
    if (round % 10 == 0 && ::read(pipe_fds[0], &word, sizeof word) == sizeof word) note();
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 8000)(random));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        << "round " << round;
    while (::read(pipe_fds[0], &word, sizeof word) == sizeof word) note();
    ::close(pipe_fds[0]);
  }

  // The programs open the file before they read it: the last kill's unit is rolled back.
  RecordFile({L, {1, 6}}).OpenFile(path);
  const std::string bytes = ReadBytes(file);
  ASSERT_EQ(bytes.size() % L, 0u);
  std::map<int, std::string> found;  // slip number -> marks of its lines
  for (size_t at = 0; at < bytes.size(); at += L) {
    const std::string r = bytes.substr(at, L);
    ASSERT_EQ(r.substr(L - 2), "\r\n") << "record " << at / L + 1 << " is shifted";
    ASSERT_EQ(r[0], '1');
    const int slip = std::stoi(r.substr(1, 6));
    found[slip] += r[14];
    ASSERT_EQ(
        r.substr(7, 7),
        test::Pad(std::to_string(found[slip].size()) + "/" + std::to_string(lines_of(slip)), 7))
        << "slip " << slip;
  }
  ASSERT_FALSE(reported.empty());
  for (const auto& [number, mark] : reported) {
    ASSERT_EQ(found[number].size(), static_cast<size_t>(lines_of(number))) << "slip " << number;
    if (mark == 'b') {
      EXPECT_EQ(found[number], std::string(found[number].size(), 'b')) << "slip " << number;
    }
  }
  for (const auto& [number, marks] : found) {
    EXPECT_EQ(marks.size(), static_cast<size_t>(lines_of(number)))
        << "slip " << number << " is there in part";
    EXPECT_TRUE(marks == std::string(marks.size(), marks[0]))
        << "slip " << number << " is half rewritten: " << marks;
  }
}

// ---- the undo journal ----

// A file's reports but that of the torn tail the test started with.
std::vector<std::u16string> UnitReports(const RecordFile& file) {
  std::vector<std::u16string> out;
  for (const auto& r : file.reports())
    if (!mentions(r, "半端なデータ") && !mentions(r, "番目のレコードから正しく読めません"))
      out.push_back(r);
  return out;
}

class JournalTest : public UnitTest {
 public:
  using RecordFileTest::file_;
  using UnitTest::append_slip_c;
  fs::path journal() const { return dir_ / ".Test.Fil.undo"; }
  // Rewrites slip B's first line and appends a line of slip C, as one unit.
  void rewrite_b_and_append_c() { rewrite_b_and_append_c(file_); }
  static void rewrite_b_and_append_c(RecordFile& file) {
    ASSERT_EQ(file.FindKey(u"B"), rfDone);
    file.BeginUnit();
    file.set_field(5, 5, u"new");
    ASSERT_EQ(file.RewriteRec(), rfDone);
    file.set_field(1, 4, u"C");
    ASSERT_EQ(file.AppendRec(), rfDone);
  }
  // The file `before` (slips A and B and a torn tail) once that unit is written.
  static std::string with_the_unit(const std::string& before) {
    return before.substr(0, 24) + rec('1', "B", "new") + before.substr(36, 24) +
           rec('1', "C", "new");
  }
  // An open while the disk dies at its n-th call, then, the disk working again with what it
  // `kept`, the open after it: every unit box the two told, and whether the disk died at all.
  struct TwoOpens {
    std::vector<std::u16string> told;
    bool died = false;
  };
  TwoOpens OpenWhileTheDiskDiesAt(int n, test::DyingDisk::Kept kept) {
    TwoOpens opens;
    {
      test::DyingDisk disk(dir_, n);
      RecordFile first(kLayout);
      first.OpenFile(upath());
      opens.died = disk.died();
      opens.told = UnitReports(first);
      first.CloseFile();
      disk.Restart(kept);
    }
    RecordFile next(kLayout);
    EXPECT_EQ(next.OpenFile(upath()), rfDone);
    for (const auto& r : UnitReports(next)) opens.told.push_back(r);
    return opens;
  }
};

struct DiskFailure {
  const char* name;
  test::FailingCalls::Call call;
  int nth;  // of the unit's calls: writes: journal, rewrite, append; fsyncs: the file's note of
            // where its journal lies (the first unit through a name), the journal, its folder,
            // the file, the folder once the journal is gone
  bool for_good;
  std::vector<std::string> reports;  // the unit's, then the next open's
};
void PrintTo(const DiskFailure& c, std::ostream* os) { *os << c.name; }

class FailingDisk : public JournalTest, public ::testing::WithParamInterface<DiskFailure> {};

TEST_P(FailingDisk, LeavesNothingOfTheUnitAndSaysWhy) {
  open_slips("1K3 ");
  const std::string before = ReadBytes(path_);
  {
    test::FailingCalls disk(GetParam().call, GetParam().nth, GetParam().for_good);
    rewrite_b_and_append_c();
    EXPECT_EQ(file_.CommitUnit(), rfFailed);
  }
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(file_.count(), 5);
  EXPECT_EQ(file_.write_count(), 0);
  RecordFile next(kLayout);
  EXPECT_EQ(next.OpenFile(upath()), rfDone);
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_FALSE(fs::exists(journal()));
  std::vector<std::u16string> reports = UnitReports(file_);
  for (const auto& r : UnitReports(next)) reports.push_back(r);
  const std::vector<std::string>& want = GetParam().reports;
  ASSERT_EQ(reports.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(mentions(reports[i], want[i])) << want[i];

  // The same unit once the disk works again.
  file_.clear_reports();
  rewrite_b_and_append_c();
  ASSERT_EQ(file_.CommitUnit(), rfDone);
  EXPECT_TRUE(file_.reports().empty());
  EXPECT_FALSE(fs::exists(journal()));
  EXPECT_TRUE(FileHolds(path_, with_the_unit(before)));
}

const char* const kWriteFailed = "Test.Fil に書き込めません。";
using test::FailingCalls;

INSTANTIATE_TEST_SUITE_P(
    RecordFile, FailingDisk,
    ::testing::Values(
        DiskFailure{"JournalWrite", FailingCalls::Write, 1, false, {kWriteFailed}},
        DiskFailure{"NoteFsync", FailingCalls::Fsync, 1, false, {kWriteFailed}},
        DiskFailure{"JournalFsync", FailingCalls::Fsync, 2, false, {kWriteFailed}},
        DiskFailure{"JournalFolderFsync", FailingCalls::Fsync, 3, false, {kWriteFailed}},
        DiskFailure{"RewriteWrite", FailingCalls::Write, 2, false, {kWriteFailed}},
        DiskFailure{"AppendWrite", FailingCalls::Write, 3, false, {kWriteFailed}},
        DiskFailure{"FileFsync", FailingCalls::Fsync, 4, false, {kWriteFailed}},
        DiskFailure{"JournalRemovalFsync", FailingCalls::Fsync, 5, false, {kWriteFailed}},
        // The undo cannot be put on disk either: the journal stays for the next open,
        // which tells the disk's error rather than a crash.
        DiskFailure{
            "FsyncForGood",
            FailingCalls::Fsync,
            4,
            true,
            {"に書き込めず、書き込みの前の状態にもまだ戻せていません", "ディスクのエラーで失敗"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Every call of a unit fails in turn, once or from then on, alone or with the other calls: the
// unit's answer always tells what the file holds. A failure leaves the file as it was (at once,
// or, when even the put-back failed, as the next open finds it), and a unit answered written is
// there whole.
struct CallsFailing {
  const char* name;
  FailingCalls::Call calls;
  bool for_good;
};
void PrintTo(const CallsFailing& c, std::ostream* os) { *os << c.name; }

class EveryCallFailing : public JournalTest, public ::testing::WithParamInterface<CallsFailing> {};

TEST_P(EveryCallFailing, TheAnswerMatchesTheFile) {
  const CallsFailing& c = GetParam();
  open_slips("1K3 ");
  file_.CloseFile();
  const std::string before = ReadBytes(path_);
  const std::string whole_unit = with_the_unit(before);
  for (int n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    WriteBytes(path_, before);
    RecordFile file(kLayout);
    ASSERT_EQ(file.OpenFile(upath()), rfDone);
    rewrite_b_and_append_c(file);
    int answer;
    bool reached;
    {
      FailingCalls disk(c.calls, n, c.for_good);
      answer = file.CommitUnit();
      reached = FailingCalls::used() >= n;
    }
    if (answer == rfDone) {
      EXPECT_TRUE(FileHolds(path_, whole_unit));
      EXPECT_FALSE(fs::exists(journal()));
      EXPECT_EQ(file.count(), 6);
      if (!reached) break;  // no call failed: every one has had its turn
      continue;
    }
    ASSERT_EQ(answer, rfFailed);
    ASSERT_TRUE(reached);
    EXPECT_FALSE(UnitReports(file).empty());
    EXPECT_EQ(file.count(), 5);
    if (!c.for_good) {
      EXPECT_TRUE(FileHolds(path_, before)) << "a failure once is put back at once";
    }
    RecordFile next(kLayout);
    EXPECT_EQ(next.OpenFile(upath()), rfDone);
    EXPECT_TRUE(FileHolds(path_, before));
    EXPECT_FALSE(fs::exists(journal()));
  }
}

INSTANTIATE_TEST_SUITE_P(RecordFile, EveryCallFailing,
                         ::testing::Values(CallsFailing{"AnyOnce", FailingCalls::Any, false},
                                           CallsFailing{"AnyForGood", FailingCalls::Any, true},
                                           CallsFailing{"WritesForGood", FailingCalls::Write, true},
                                           CallsFailing{"FsyncsForGood", FailingCalls::Fsync,
                                                        true}),
                         qx::testing::ByName());

// A disk that dies at each call of a unit in turn (the call fails, and nothing after it reaches
// the disk), whatever the disk kept of what came before: what the unit's answer and its reports
// said is what the next open finds. Written: the unit is there, and nothing is told. Failed: the
// file is as it was. Written, but not confirmed on disk: the unit is there, or the next open
// names it as taken out.
class DiskDyingMidUnit : public JournalTest,
                         public ::testing::WithParamInterface<test::DyingDisk::Kept> {};

TEST_P(DiskDyingMidUnit, WhatTheUnitSaidIsWhatTheNextOpenFinds) {
  open_slips("1K3 ");
  file_.CloseFile();
  const std::string before = ReadBytes(path_);
  const std::string whole_unit = with_the_unit(before);
  int unsure = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    WriteBytes(path_, before);
    RecordFile file(kLayout);
    ASSERT_EQ(file.OpenFile(upath()), rfDone);
    rewrite_b_and_append_c(file);
    test::DyingDisk disk(dir_, n);
    const int answer = file.CommitUnit();
    const bool died = disk.died();
    const std::vector<std::u16string> said = UnitReports(file);
    file.CloseFile();
    disk.Restart(GetParam());
    RecordFile next(kLayout);
    EXPECT_EQ(next.OpenFile(upath()), rfDone);
    const std::vector<std::u16string> told = UnitReports(next);
    EXPECT_FALSE(fs::exists(journal()));
    if (answer == rfFailed) {
      EXPECT_FALSE(said.empty());
      EXPECT_TRUE(FileHolds(path_, before));
      continue;
    }
    ASSERT_EQ(answer, rfDone);
    if (said.empty()) {
      EXPECT_TRUE(FileHolds(path_, whole_unit));
      EXPECT_TRUE(told.empty());
      if (!died) break;  // every call has had its turn
      continue;
    }
    ++unsure;
    ASSERT_EQ(said.size(), 1u);
    EXPECT_TRUE(mentions(said[0],
                         "Test.Fil "
                         "への書き込み（B、C）はファイルに入りましたが、ディスクのエラーで書き込み"
                         "を確定できませんでした"));
    if (ReadBytes(path_) == whole_unit) {
      EXPECT_TRUE(told.empty());
    } else {
      EXPECT_TRUE(FileHolds(path_, before));
      ASSERT_EQ(told.size(), 1u);
      EXPECT_TRUE(mentions(told[0], "途中で止まっていました"));
      EXPECT_TRUE(mentions(told[0], "取り消したレコード: 2 件（B、C）"));
    }
  }
  // Only the last call, the folder's flush after the journal's removal, leaves it unsure.
  EXPECT_EQ(unsure, 1);
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, DiskDyingMidUnit,
    ::testing::Values(test::DyingDisk::Kept::Reached, test::DyingDisk::Kept::Flushed),
    [](const auto& info) {
      return std::string(info.param == test::DyingDisk::Kept::Reached ? "Reached" : "Flushed");
    });

struct Cut {
  const char* name;
  bool in_journal;   // the kill comes while the journal is written, before the file is touched
  std::string tail;  // a torn append an earlier crash left
  const char* unit;  // the clerk's name of the unit (journal_clerk.cpp)
};
void PrintTo(const Cut& c, std::ostream* os) { *os << c.name; }

// The unit is written and killed by a program of its own: half of the write the kill cuts goes
// out, then the process dies.
class KilledUnit : public JournalTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(KilledUnit, TheNextOpenFindsTheFileAsBeforeAndSaysSoOnce) {
  open_slips(GetParam().tail);
  const std::string before = ReadBytes(path_);
  const test::ClerkRun killed = test::RunClerk(
      {"cut", path_.string(), GetParam().in_journal ? "journal" : "file", GetParam().unit});
  ASSERT_EQ(killed.code, 9) << killed.output;
  ASSERT_TRUE(fs::exists(journal()));
  if (!GetParam().in_journal) {
    ASSERT_NE(ReadBytes(path_), before);
  }

  for (int open = 0; open < 2; ++open) {
    RecordFile next(kLayout);
    EXPECT_EQ(next.OpenFile(upath()), rfDone);
    EXPECT_TRUE(FileHolds(path_, before));
    EXPECT_EQ(next.count(), 5);
    EXPECT_FALSE(fs::exists(journal()));
    const std::vector<std::u16string> unit_reports = UnitReports(next);
    if (open == 0 && !GetParam().in_journal) {
      ASSERT_EQ(unit_reports.size(), 1u);
      EXPECT_TRUE(mentions(unit_reports[0],
                           path_.string() + " への前回の書き込みは途中で止まっていました"));
    } else {
      EXPECT_TRUE(unit_reports.empty());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(RecordFile, KilledUnit,
                         ::testing::Values(Cut{"AppendInTheJournal", true, "", "append-c"},
                                           Cut{"Append", false, "", "append-c"},
                                           Cut{"AppendOverATornTail", false, "1K3 ", "append-c"},
                                           Cut{"Delete", false, "", "delete-b"},
                                           Cut{"RewriteAndAppend", false, "",
                                               "rewrite-b-append-c"}),
                         [](const auto& info) { return std::string(info.param.name); });

const auto kAppendC = [](JournalTest& t) { t.append_slip_c(); };
const auto kRewriteBAppendC = [](JournalTest& t) { t.rewrite_b_and_append_c(); };

// A unit cut off once its records are on disk, before its journal goes: as far as the file and
// the journal tell, the program died there.
class CutOffBeforeTheJournalGoes {
 public:
  CutOffBeforeTheJournalGoes() : saved_(file_calls()) {
    file_calls().unlink = [](const char*) { return 0; };
    file_calls().fremovexattr = [](int, const char*) { return 0; };
  }
  ~CutOffBeforeTheJournalGoes() { file_calls() = saved_; }
  CutOffBeforeTheJournalGoes(const CutOffBeforeTheJournalGoes&) = delete;
  CutOffBeforeTheJournalGoes& operator=(const CutOffBeforeTheJournalGoes&) = delete;

 private:
  FileCalls saved_;
};

// The mark a unit left on `file` (unit_mark.h), and the same put back: a crash's state set again.
std::string MarkOf(const fs::path& file) {
  char value[8192];
  const ssize_t n = ::getxattr(file.c_str(), "user.qx.undo", value, sizeof value);
  return n > 0 ? std::string(value, static_cast<size_t>(n)) : std::string();
}
void SetMarkOf(const fs::path& file, const std::string& mark) {
  if (!mark.empty()) ::setxattr(file.c_str(), "user.qx.undo", mark.data(), mark.size(), 0);
}

// `unit`, written by the fixture's file and cut off before its journal went; the file closed.
void CrashedUnit(JournalTest& t, const std::function<void(JournalTest&)>& unit) {
  {
    CutOffBeforeTheJournalGoes crash;
    unit(t);
    ASSERT_EQ(t.file_.CommitUnit(), rfDone);
  }
  t.file_.CloseFile();
}

// Fifty records another program writes at `at` (a byte offset).
void OtherProgramWrites(const fs::path& file, long long at) {
  std::string records;
  for (int i = 0; i < 50; ++i) records += rec('1', "Z", "z" + std::to_string(i));
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(at);
  out << records;
}

// A unit cut off by a crash, then another program's writes before the next open: the roll-back
// takes out the unit's own records only. Every record the unit never wrote stays as it is; an
// appended record of the unit that other records follow is marked deleted rather than cut off
// with them; a record of the unit another program wrote over since stays, named in the box.
struct AfterTheCrash {
  const char* name;
  std::function<void(JournalTest&)> unit;
  long long unwritten;  // bytes at the end of the unit's appends the crash kept off the disk
  std::function<void(const fs::path& file)> other;
  // The file as the open leaves it, from the file before the unit and as the other program left it.
  std::function<std::string(const std::string& before, const std::string& now)> expected;
  std::vector<std::string> told;
};
void PrintTo(const AfterTheCrash& c, std::ostream* os) { *os << c.name; }

class AnotherWriterAfterACrash : public JournalTest,
                                 public ::testing::WithParamInterface<AfterTheCrash> {};

TEST_P(AnotherWriterAfterACrash, EveryRecordTheUnitNeverWroteStays) {
  const AfterTheCrash& c = GetParam();
  open_slips();
  const std::string before = ReadBytes(path_);
  ASSERT_NO_FATAL_FAILURE(CrashedUnit(*this, c.unit));
  ASSERT_TRUE(fs::exists(journal()));
  if (c.unwritten > 0)
    fs::resize_file(path_, fs::file_size(path_) - static_cast<std::uintmax_t>(c.unwritten));
  c.other(path_);
  const std::string expected = c.expected(before, ReadBytes(path_));

  RecordFile next(kLayout);
  next.OpenFile(upath());
  EXPECT_TRUE(FileHolds(path_, expected));
  EXPECT_FALSE(fs::exists(journal()));
  const std::vector<std::u16string> told = UnitReports(next);
  ASSERT_EQ(told.size(), 1u);
  for (const std::string& part : c.told)
    EXPECT_TRUE(mentions(told[0], part)) << part << "\n" << text::to_utf8(told[0]);
  // Once is enough.
  RecordFile again(kLayout);
  again.OpenFile(upath());
  EXPECT_TRUE(UnitReports(again).empty());
  EXPECT_TRUE(FileHolds(path_, expected));
}

const auto kAppendFifty = [](const fs::path& f) {
  OtherProgramWrites(f, static_cast<long long>(fs::file_size(f)));
};
// As a record module appends: after the last whole record, over a torn one.
const auto kAppendFiftyAtTheLastRecord = [](const fs::path& f) {
  OtherProgramWrites(f, static_cast<long long>(fs::file_size(f)) / 12 * 12);
};
// Status bytes of the records from `first` (from 1) on, `count` of them, made "0".
std::string Deleted(std::string bytes, int first, int count) {
  for (int n = first; n < first + count; ++n) bytes[static_cast<size_t>(n - 1) * 12] = '0';
  return bytes;
}
void RewriteRecord(const fs::path& file, int n, const std::string& record) {
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp((n - 1) * 12);
  out << record;
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, AnotherWriterAfterACrash,
    ::testing::Values(
        AfterTheCrash{"NothingWrittenSince",
                      kRewriteBAppendC,
                      0,
                      [](const fs::path&) {},
                      [](const std::string& before, const std::string&) { return before; },
                      {"途中で止まっていました", "取り消したレコード: 2 件（B、C）"}},
        AfterTheCrash{"RecordsAppendedAfterTheSlip",
                      kAppendC,
                      0,
                      kAppendFifty,
                      [](const std::string&, const std::string& now) { return Deleted(now, 6, 3); },
                      {"取り消したレコード: 3 件（C）",
                       "これらは、後ろにほかのプログラムが追加したレコードがあるため"}},
        AfterTheCrash{"RecordsAppendedOverTheSlipCutShort",
                      kAppendC,
                      18,
                      kAppendFiftyAtTheLastRecord,
                      [](const std::string&, const std::string& now) { return Deleted(now, 6, 1); },
                      {"取り消したレコード: 1 件（C）", "これらは、"}},
        AfterTheCrash{"OtherRecordsRewrittenAndAppended",
                      kRewriteBAppendC,
                      0,
                      [](const fs::path& f) {
                        RewriteRecord(f, 1, rec('1', "A", "other"));
                        kAppendFifty(f);
                      },
                      [](const std::string& before, const std::string& now) {
                        return Deleted(now.substr(0, 24) + before.substr(24, 12) + now.substr(36),
                                       6, 1);
                      },
                      {"取り消したレコード: 2 件（B、C）",
                       "このうち 1 件は、後ろにほかのプログラムが追加したレコード"}},
        AfterTheCrash{"TheSlipsRecordRewritten",
                      kRewriteBAppendC,
                      0,
                      [](const fs::path& f) { RewriteRecord(f, 3, rec('1', "B", "other")); },
                      [](const std::string&, const std::string& now) { return now.substr(0, 60); },
                      {"取り消したレコード: 1 件（C）", "戻さなかったレコード: 1 件（B）"}}),
    qx::testing::ByName());

// A whole journal of another file (a unit on a copy of its first hundred records) beside a file
// of two hundred: the file bears no mark of it, so it is named and left, and the file with it.
TEST_F(JournalTest, AnotherFilesJournalLeavesTheFileAsItIs) {
  std::string records;
  for (int i = 0; i < 200; ++i) records += rec('1', std::to_string(i), "r");
  qx::testing::TempFolder elsewhere("recfile_copy");
  WriteBytes(elsewhere / "Test.Fil", records.substr(0, 1200));
  {
    RecordFile copy(kLayout);
    ASSERT_EQ(copy.OpenFile(from_utf8((elsewhere / "Test.Fil").string())), rfDone);
    CutOffBeforeTheJournalGoes crash;
    copy.set_field(1, 4, u"N");
    ASSERT_EQ(copy.AppendRec(), rfDone);
  }
  WriteBytes(path_, records);
  fs::rename(elsewhere / ".Test.Fil.undo", journal());
  RecordFile opened(kLayout);
  EXPECT_EQ(opened.OpenFile(upath()), rfDone);
  EXPECT_TRUE(FileHolds(path_, records));
  EXPECT_EQ(opened.count(), 200);
  ASSERT_EQ(UnitReports(opened).size(), 1u);
  EXPECT_TRUE(mentions(UnitReports(opened)[0], "このファイル自身にその書き込みの印がなく"));
  EXPECT_TRUE(fs::exists(journal()));
}

// A place is the unit's only where a write cut short could have left it: each aligned sector of
// it (512 bytes of the file) all the unit's bytes or all the old ones. Bytes old in one field and
// the unit's in the next of one sector were written by another program since: they stay, named.
struct Sectors {
  const char* name;
  int record;  // the record the unit rewrote (record 43 lies across the first sector's end)
  std::function<std::string(const std::string& old_record, const std::string& unit)> now;
  bool the_units;
};
void PrintTo(const Sectors& c, std::ostream* os) { *os << c.name; }

class PlaceAfterACrash : public JournalTest, public ::testing::WithParamInterface<Sectors> {};

TEST_P(PlaceAfterACrash, IsTheUnitsOnlyWhereACutWriteCouldHaveLeftIt) {
  const Sectors& c = GetParam();
  std::string before;
  for (int i = 1; i <= 50; ++i) before += rec('1', std::to_string(i), "olddd");
  WriteBytes(path_, before);
  const auto at = static_cast<off_t>(c.record - 1) * 12;
  const std::string old_record = before.substr(static_cast<size_t>(at), 12);
  const std::string unit = rec('1', "X", "newww");
  const auto size = static_cast<long long>(before.size());
  ASSERT_TRUE(UndoJournal(path_.string()).Write(size, {{at, old_record, unit}}));
  std::string crashed = before;
  crashed.replace(static_cast<size_t>(at), 12, c.now(old_record, unit));
  WriteBytes(path_, crashed);
  RecordFile next(kLayout);
  EXPECT_EQ(next.OpenFile(upath()), rfDone);
  const std::vector<std::u16string> told = UnitReports(next);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_FALSE(fs::exists(journal()));
  if (c.the_units) {
    EXPECT_TRUE(FileHolds(path_, before));
    EXPECT_TRUE(mentions(told[0], "取り消したレコード: 1 件（X）")) << text::to_utf8(told[0]);
  } else {
    EXPECT_TRUE(FileHolds(path_, crashed));
    EXPECT_TRUE(mentions(told[0], "ほかのプログラムがファイルを書き換えたか詰めたため"))
        << text::to_utf8(told[0]);
  }
}

// Record 43 lies at 504: its key (505-508) and the first bytes of its name (509-511) in the first
// sector, the rest of its name (512-513) and its line end in the second.
INSTANTIATE_TEST_SUITE_P(
    RecordFile, PlaceAfterACrash,
    ::testing::Values(
        Sectors{"Whole", 5, [](const std::string&, const std::string& u) { return u; }, true},
        Sectors{
            "FirstSectorWritten", 43,
            [](const std::string& o, const std::string& u) { return u.substr(0, 8) + o.substr(8); },
            true},
        Sectors{
            "SecondSectorWritten", 43,
            [](const std::string& o, const std::string& u) { return o.substr(0, 8) + u.substr(8); },
            true},
        Sectors{
            "KeyOldNameNewInOneSector", 5,
            [](const std::string& o, const std::string& u) { return o.substr(0, 5) + u.substr(5); },
            false},
        Sectors{
            "KeyOldNameNewAcrossTheSectorsEnd", 43,
            [](const std::string& o, const std::string& u) { return o.substr(0, 5) + u.substr(5); },
            false}),
    qx::testing::ByName());

// File calls as on a file system that keeps no user attributes: no file bears a mark.
class NoMarks {
 public:
  NoMarks() : saved_(file_calls()) {
    file_calls().fgetxattr = [](int, const char*, void*, size_t) -> ssize_t {
      return errno = ENOTSUP, -1;
    };
    file_calls().fsetxattr = [](int, const char*, const void*, size_t, int) {
      return errno = ENOTSUP, -1;
    };
    file_calls().fremovexattr = [](int, const char*) { return errno = ENOTSUP, -1; };
  }
  ~NoMarks() { file_calls() = saved_; }
  NoMarks(const NoMarks&) = delete;
  NoMarks& operator=(const NoMarks&) = delete;

 private:
  FileCalls saved_;
};

// Where there are no marks, a journal anyone else may write proves nothing, whatever its group
// may: it is named, and the file is left as the crash left it.
TEST_F(JournalTest, WithoutMarksAJournalOthersMayWriteIsNotActedOn) {
  NoMarks no_marks;
  for (const mode_t mode : {0646, 0666, 0602}) {
    SCOPED_TRACE(mode);
    open_slips();
    fs::permissions(path_, static_cast<fs::perms>(0644));
    ASSERT_NO_FATAL_FAILURE(CrashedUnit(*this, kAppendC));
    const std::string crashed = ReadBytes(path_);
    ASSERT_EQ(::chmod(journal().c_str(), mode), 0);
    RecordFile next(kLayout);
    EXPECT_EQ(next.OpenFile(upath()), rfDone);
    EXPECT_TRUE(FileHolds(path_, crashed));
    ASSERT_EQ(UnitReports(next).size(), 1u);
    EXPECT_TRUE(mentions(UnitReports(next)[0], "このファイルに書き込めない利用者"));
    fs::remove(journal());
  }
}

// A roll-back whose journal could not be taken away names its records in its box, and no later
// start names them again as another write cut off.
TEST_F(JournalTest, ARollBackIsNamedOnceWhenItsJournalStays) {
  open_slips();
  const std::string before = ReadBytes(path_);
  ASSERT_NO_FATAL_FAILURE(CrashedUnit(*this, kAppendC));
  {
    const FileCalls saved = file_calls();
    file_calls().unlink = [](const char*) { return errno = EIO, -1; };
    RecordFile first(kLayout);
    EXPECT_EQ(first.OpenFile(upath()), rfDone);
    file_calls() = saved;
    ASSERT_EQ(UnitReports(first).size(), 1u);
    EXPECT_TRUE(mentions(UnitReports(first)[0], "取り消したレコード: 3 件（C）"));
  }
  EXPECT_TRUE(FileHolds(path_, before));
  ASSERT_TRUE(fs::exists(journal()));
  RecordFile next(kLayout);
  EXPECT_EQ(next.OpenFile(upath()), rfDone);
  for (const auto& r : UnitReports(next))
    EXPECT_FALSE(mentions(r, "取り消した")) << text::to_utf8(r);
  EXPECT_FALSE(fs::exists(journal()));
  EXPECT_TRUE(FileHolds(path_, before));
}

// A second link to a unit's journal, made while the unit was under way (a folder where the
// system lets anyone link another user's file) and put back in the journal's place once the unit
// is whole, proves nothing: the whole unit stays in the file, and the link is named.
TEST_F(JournalTest, ASecondLinkToAnOldJournalIsNoUnitsJournal) {
  open_slips();
  const std::string before = ReadBytes(path_);
  static fs::path linked_from, linked_to;
  linked_from = journal();
  linked_to = dir_ / "kept.undo";
  const FileCalls saved = file_calls();
  file_calls().pwrite = [](int fd, const void* bytes, size_t n, off_t at) -> ssize_t {
    if (!fs::exists(linked_to)) ::link(linked_from.c_str(), linked_to.c_str());
    return ::pwrite(fd, bytes, n, at);
  };
  file_.set_field(1, 4, u"C");
  const int written = file_.AppendRec();
  file_calls() = saved;
  ASSERT_EQ(written, rfDone);
  const std::string with_the_unit = ReadBytes(path_);
  ASSERT_NE(with_the_unit, before);
  file_.CloseFile();
  ASSERT_FALSE(fs::exists(journal()));
  ASSERT_TRUE(fs::exists(linked_to));
  fs::rename(linked_to, journal());
  RecordFile next(kLayout);
  EXPECT_EQ(next.OpenFile(upath()), rfDone);
  EXPECT_TRUE(FileHolds(path_, with_the_unit));
  for (const auto& r : UnitReports(next))
    EXPECT_FALSE(mentions(r, "取り消した")) << text::to_utf8(r);
}

// A copy of a file made with its attributes carries its mark, which names the journal of the
// original's unit: the copy's start leaves that journal alone (it names another inode), and the
// original's rolls it back.
TEST_F(JournalTest, AJournalTheMarkNamesIsTakenOnlyForTheFileItNames) {
  open_slips();
  const std::string before = ReadBytes(path_);
  file_.CloseFile();
  qx::testing::TempFolder links("recfile_links"), copies("recfile_copies");
  const fs::path link = links / "Test.Fil", copy = copies / "Test.Fil";
  fs::create_hard_link(path_, link);
  {
    RecordFile through_link(kLayout);
    ASSERT_EQ(through_link.OpenFile(from_utf8(link.string())), rfDone);
    CutOffBeforeTheJournalGoes crash;
    through_link.set_field(1, 4, u"C");
    ASSERT_EQ(through_link.AppendRec(), rfDone);
  }
  const fs::path left = links / ".Test.Fil.undo";
  ASSERT_TRUE(fs::exists(left));
  const std::string crashed = ReadBytes(path_), mark = MarkOf(path_);
  if (mark.empty()) GTEST_SKIP() << "needs user attributes: this file system keeps none";
  WriteBytes(copy, crashed);
  SetMarkOf(copy, mark);
  RecordFile copied(kLayout);
  EXPECT_EQ(copied.OpenFile(from_utf8(copy.string())), rfDone);
  EXPECT_TRUE(UnitReports(copied).empty());
  EXPECT_TRUE(FileHolds(copy, crashed));
  EXPECT_TRUE(fs::exists(left));
  RecordFile original(kLayout);
  EXPECT_EQ(original.OpenFile(upath()), rfDone);
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_FALSE(fs::exists(left));
}

// A disk that dies at each call of the next open's roll-back in turn, whatever it kept: once the
// disk works again, the file is as before the unit, and a box named the records taken out, at
// that open or the one after. So a slip number is never proposed again without a box.
class DiskDyingInTheRollBack : public JournalTest,
                               public ::testing::WithParamInterface<test::DyingDisk::Kept> {};

TEST_P(DiskDyingInTheRollBack, ABoxNamesTheRecordsItTookOut) {
  open_slips();
  const std::string before = ReadBytes(path_);
  ASSERT_NO_FATAL_FAILURE(CrashedUnit(*this, kRewriteBAppendC));
  const std::string crashed = ReadBytes(path_), left_journal = ReadBytes(journal());
  const std::string mark = MarkOf(path_);
  ASSERT_NE(crashed, before);
  for (int n = 1;; ++n) {
    SCOPED_TRACE("call " + std::to_string(n));
    WriteBytes(path_, crashed);
    WriteBytes(journal(), left_journal);
    SetMarkOf(path_, mark);
    const auto [told, died] = OpenWhileTheDiskDiesAt(n, GetParam());
    EXPECT_TRUE(FileHolds(path_, before));
    EXPECT_FALSE(fs::exists(journal()));
    EXPECT_TRUE(std::any_of(told.begin(), told.end(), [](const std::u16string& r) {
      return mentions(r, "取り消したレコード: 2 件（B、C）");
    }));
    for (const auto& r : told) EXPECT_FALSE(mentions(r, "所有者か管理者")) << text::to_utf8(r);
    if (!died) break;  // every call has had its turn
  }
}

INSTANTIATE_TEST_SUITE_P(RecordFile, DiskDyingInTheRollBack,
                         ::testing::Values(test::DyingDisk::Kept::Reached,
                                           test::DyingDisk::Kept::Flushed),
                         [](const auto& info) { return std::string(test::KeptName(info.param)); });

// A roll-back cut off by a dying disk at each of its calls in turn and done again at the next
// open: every box that names the records taken out names each of them once, as a roll-back never
// cut off does, whatever the first one had put back, cut off or marked deleted.
struct RollBackAgain {
  const char* name;
  std::function<void(JournalTest&)> unit;
  // What the crash and other programs left, from the file before the unit.
  std::function<void(const fs::path& file, const std::string& before)> after;
  const char* told;
};
void PrintTo(const RollBackAgain& c, std::ostream* os) { *os << c.name; }

class RollBackDoneAgain : public JournalTest,
                          public ::testing::WithParamInterface<RollBackAgain> {};

TEST_P(RollBackDoneAgain, NamesEachRecordItTookOutOnce) {
  const RollBackAgain& c = GetParam();
  open_slips();
  const std::string before = ReadBytes(path_);
  ASSERT_NO_FATAL_FAILURE(CrashedUnit(*this, c.unit));
  c.after(path_, before);
  const std::string crashed = ReadBytes(path_), left_journal = ReadBytes(journal());
  const std::string mark = MarkOf(path_);
  const auto taken = [](const std::u16string& box) { return mentions(box, "取り消したレコード"); };
  std::string rolled_back;
  {
    RecordFile once(kLayout);
    ASSERT_EQ(once.OpenFile(upath()), rfDone);
    ASSERT_EQ(UnitReports(once).size(), 1u);
    ASSERT_TRUE(mentions(UnitReports(once)[0], c.told)) << text::to_utf8(UnitReports(once)[0]);
    rolled_back = ReadBytes(path_);
  }
  for (const auto kept : {test::DyingDisk::Kept::Reached, test::DyingDisk::Kept::Flushed}) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(test::KeptName(kept)) + ", call " + std::to_string(n));
      WriteBytes(path_, crashed);
      WriteBytes(journal(), left_journal);
      SetMarkOf(path_, mark);
      const auto [told, died] = OpenWhileTheDiskDiesAt(n, kept);
      EXPECT_TRUE(FileHolds(path_, rolled_back));
      EXPECT_TRUE(std::any_of(told.begin(), told.end(), taken));
      for (const auto& r : told)
        if (taken(r)) EXPECT_TRUE(mentions(r, c.told)) << text::to_utf8(r);
      if (!died) break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, RollBackDoneAgain,
    ::testing::Values(
        RollBackAgain{"RecordsAppendedAfterTheSlip", kRewriteBAppendC,
                      [](const fs::path& f, const std::string&) { kAppendFifty(f); },
                      "取り消したレコード: 2 件（B、C）"},
        // The rewrite never reached the disk, the append did, and other records follow it.
        RollBackAgain{"RewriteNeverOnDisk", kRewriteBAppendC,
                      [](const fs::path& f, const std::string& before) {
                        RewriteRecord(f, 3, before.substr(24, 12));
                        kAppendFifty(f);
                      },
                      "取り消したレコード: 1 件（C）"},
        RollBackAgain{"LastAppendNeverOnDisk", kAppendC,
                      [](const fs::path& f, const std::string&) {
                        fs::resize_file(f, fs::file_size(f) - 12);
                      },
                      "取り消したレコード: 2 件（C）"},
        RollBackAgain{"LastAppendNeverOnDiskOthersAfter", kAppendC,
                      [](const fs::path& f, const std::string&) {
                        fs::resize_file(f, fs::file_size(f) - 12);
                        kAppendFifty(f);
                      },
                      "取り消したレコード: 2 件（C）"}),
    qx::testing::ByName());

// A unit another module is writing (its lock held, its journal on disk) is left alone by an open.
TEST_F(JournalTest, AUnitAnotherModuleIsWritingIsLeftAlone) {
  open_slips();
  const std::string before = ReadBytes(path_);
  // Another writer, mid-unit: its lock held, its journal on disk, its records half written.
  FileHandle writer(::open(path_.c_str(), O_RDWR | O_CLOEXEC));
  UnitLock lock;
  ASSERT_TRUE(lock.Take(writer.get(), false));
  const auto size = static_cast<long long>(before.size());
  ASSERT_TRUE(UndoJournal(path_.string()).Write(size, {{size, "", rec('1', "D", "d1")}}));
  WriteBytes(path_, before + rec('1', "D", "d1"));

  RecordFile reader(kLayout);
  EXPECT_EQ(reader.OpenFile(upath()), rfDone);
  EXPECT_TRUE(fs::exists(journal()));
  EXPECT_TRUE(FileHolds(path_, before + rec('1', "D", "d1")));
  // Not ended within the open's wait, it may be a unit cut off while a reader holds the file:
  // the open says its roll-back waits, and takes no new record until then.
  ASSERT_EQ(reader.reports().size(), 1u);
  EXPECT_NE(reader.reports()[0].find(u"まだ元に戻せません"), std::u16string::npos);
  EXPECT_FALSE(reader.takes_new_records());
  EXPECT_TRUE(reader.RollBackWaits());
  // Killed now: the roll-back runs at the next try, and the next open finds nothing.
  lock.Release();
  EXPECT_FALSE(reader.RollBackWaits());
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(reader.count(), 5);
  EXPECT_TRUE(reader.takes_new_records());
  ASSERT_EQ(reader.reports().size(), 2u);
  EXPECT_NE(reader.reports()[1].find(u"途中で止まっていました"), std::u16string::npos);
  reader.clear_reports();
  EXPECT_EQ(reader.OpenFile(upath()), rfDone);
  EXPECT_TRUE(reader.reports().empty());
}

// A journal is outside input: whatever file lies in its place, the open reads no more of it than
// a journal of the data file can hold, acts only on numbers that fit the file as it is, and never
// grows or changes the file for one that does not.
struct Crafted {
  const char* name;
  // Makes the journal beside a data file of `size` bytes.
  std::function<void(const fs::path& journal, long long size)> make;
  // What the box says: a whole journal that is not this file's is told, and so is one of its own
  // units whose places another program has rewritten since; a stray one is only dropped.
  const char* told;
};
constexpr const char* kNotThisFiles = " はこのファイルに合わないため、使わずに消しました";
void PrintTo(const Crafted& c, std::ostream* os) { *os << c.name; }

// Counts the bytes read of a journal.
class JournalReadsCounted : public JournalTest {
 protected:
  static long long& bytes_read() {
    static long long n = 0;
    return n;
  }
  static ssize_t counted_pread(int fd, void* bytes, size_t count, off_t at) {
    const ssize_t r = ::pread(fd, bytes, count, at);
    if (r > 0) bytes_read() += r;
    return r;
  }
};

class CraftedJournal : public JournalReadsCounted, public ::testing::WithParamInterface<Crafted> {};

// A file of `size` bytes holding nothing but what `head` says, the rest a hole.
void Sparse(const fs::path& file, std::string_view head, long long size) {
  WriteBytes(file, head);
  fs::resize_file(file, static_cast<std::uintmax_t>(size));
}

// A journal written whole, with its checksum, of whatever numbers it is given.
// Each place's unit wrote bytes as many as the old ones.
void Whole(const fs::path& journal, long long old_size,
           std::vector<UndoJournal::OldBytes> old_bytes) {
  const fs::path data = journal.parent_path() / journal.filename().string().substr(
                                                    1, journal.filename().string().size() - 6);
  std::vector<UndoJournal::Place> places;
  for (const auto& [at, bytes] : old_bytes)
    places.push_back({at, bytes, std::string(bytes.size(), '9')});
  ASSERT_TRUE(UndoJournal(data.string()).Write(old_size, places));
}

constexpr long long kGigabyte = 1LL << 30;
const std::string kOld = rec('1', "A", "a2");

// A whole journal of the form before journals held the unit's bytes: the old bytes of record 2.
void EarlierForm(const fs::path& journal, long long size) {
  std::string text = "QXUNDO1\nsize " + std::to_string(size) + "\nat 12 12\n" + kOld + "\n";
  std::uint64_t sum = 1469598103934665603ull;  // FNV-1a, as its end line holds it
  for (unsigned char c : text) sum = (sum ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(sum));
  WriteBytes(journal, text + "end " + hex + "\n");
}

TEST_P(CraftedJournal, NeverChangesTheFileAndReadsABoundedAmount) {
  open_slips();
  file_.CloseFile();
  const std::string before = ReadBytes(path_);
  GetParam().make(journal(), static_cast<long long>(before.size()));
  const FileCalls saved = file_calls();
  bytes_read() = 0;
  file_calls().pread = counted_pread;
  RecordFile opened(kLayout);
  const int answer = opened.OpenFile(upath());
  file_calls() = saved;
  EXPECT_EQ(answer, rfDone);
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(opened.count(), 5);
  EXPECT_LE(bytes_read(), 64 * 1024);
  EXPECT_FALSE(fs::exists(journal()));
  const std::vector<std::u16string> reports = UnitReports(opened);
  if (GetParam().told) {
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(mentions(reports[0], GetParam().told)) << text::to_utf8(reports[0]);
  } else {
    EXPECT_TRUE(reports.empty());
  }
  // The file takes its next unit as usual.
  opened.set_field(1, 4, u"C");
  EXPECT_EQ(opened.AppendRec(), rfDone);
  EXPECT_TRUE(FileHolds(path_, before + rec('1', "C", "")));
}

const std::string kTwelve = "1Z   zzzzz\r\n";

INSTANTIATE_TEST_SUITE_P(
    RecordFile, CraftedJournal,
    ::testing::Values(
        Crafted{"StrayGigabyte", [](const fs::path& j, long long) { Sparse(j, "", kGigabyte); },
                kNotThisFiles},
        Crafted{"GigabyteWithAJournalsHead",
                [](const fs::path& j, long long size) {
                  Sparse(j, "QXUNDO1\nsize " + std::to_string(size) + "\n", kGigabyte);
                },
                kNotThisFiles},
        Crafted{"EarlierBuildsForm", EarlierForm, "前の版のプログラムが残したもので"},
        Crafted{"StrayBesideTheFile",
                [](const fs::path& j, long long) { WriteBytes(j, "stray bytes\n"); }, nullptr},
        Crafted{"OffsetTenToTheTwelve",
                [](const fs::path& j, long long size) {
                  Whole(j, size, {{1000000000000LL, kTwelve}});
                },
                kNotThisFiles},
        Crafted{"OldSizeBeyondTheFile",
                [](const fs::path& j, long long) {
                  Whole(j, 1000000000012LL, {{1000000000000LL, kTwelve}});
                },
                "ほかのプログラムがファイルを書き換えたか詰めたため、元に戻せませんでした"},
        Crafted{"PlaceOverflowing",
                [](const fs::path& j, long long size) {
                  Whole(j, size, {{std::numeric_limits<off_t>::max() - 4, kTwelve}});
                },
                kNotThisFiles},
        Crafted{"PlacesOverlapping",
                [](const fs::path& j, long long size) {
                  std::vector<UndoJournal::OldBytes> places;
                  for (int i = 0; i < 6; ++i) places.emplace_back(12, kTwelve);
                  Whole(j, size, places);
                },
                kNotThisFiles},
        Crafted{"NumbersPastEveryInteger",
                [](const fs::path& j, long long) {
                  WriteBytes(j,
                             "QXUNDO1\nsize 99999999999999999999999\nat 99999999999999999999 12\n" +
                                 kTwelve + "\nend 0000000000000000\n");
                },
                nullptr},
        Crafted{"CountPastItsBytes",
                [](const fs::path& j, long long size) {
                  WriteBytes(j, "QXUNDO1\nsize " + std::to_string(size) +
                                    "\nat 0 9223372036854775807\n" + kTwelve +
                                    "\nend 0000000000000000\n");
                },
                nullptr}),
    qx::testing::ByName());

// A journal's reader is bounded by what one unit can write over, not by the data file: beside a
// file of a million records, a gigabyte with a journal's first and last lines, or with one place
// as long as the file, is told from a journal within a bounded read.
struct LargeCrafted {
  const char* name;
  std::function<std::string(long long data_size)> head;  // at the start of a gigabyte
};
void PrintTo(const LargeCrafted& c, std::ostream* os) { *os << c.name; }

class CraftedBesideALargeFile : public JournalReadsCounted,
                                public ::testing::WithParamInterface<LargeCrafted> {};

TEST_P(CraftedBesideALargeFile, IsReadNoFurtherThanOneUnitsJournal) {
  // Slip records as long as a rental slip's, a million of them (a hole but for the last).
  constexpr RecordLayout kSlips{73, {1, 6}};
  constexpr long long kRecords = 1000000;
  const std::string last = "1" + std::string(70, '9') + "\r\n";
  Sparse(path_, "", (kRecords - 1) * kSlips.length);
  { std::ofstream(path_, std::ios::binary | std::ios::app) << last; }
  const long long size = kRecords * kSlips.length;
  const std::string end = "end 0123456789abcdef\n";
  Sparse(journal(), GetParam().head(size), kGigabyte);
  {
    std::fstream j(journal(), std::ios::binary | std::ios::in | std::ios::out);
    j.seekp(kGigabyte - static_cast<long long>(end.size()));
    j << end;
  }
  const FileCalls saved = file_calls();
  bytes_read() = 0;
  file_calls().pread = counted_pread;
  RecordFile opened(kSlips);
  const int answer = opened.OpenFile(upath());
  file_calls() = saved;
  EXPECT_EQ(answer, rfDone);
  EXPECT_EQ(opened.count(), kRecords);
  EXPECT_EQ(fs::file_size(path_), static_cast<std::uintmax_t>(size));
  EXPECT_LE(bytes_read(), 1 << 20);
  EXPECT_FALSE(fs::exists(journal()));
  ASSERT_EQ(UnitReports(opened).size(), 1u);
  EXPECT_TRUE(mentions(UnitReports(opened)[0], "はこのファイルに合わないため、使わずに消しました"));
}

INSTANTIATE_TEST_SUITE_P(RecordFile, CraftedBesideALargeFile,
                         ::testing::Values(LargeCrafted{"FirstAndLastLines",
                                                        [](long long size) {
                                                          return "QXUNDO1\nsize " +
                                                                 std::to_string(size) + "\n";
                                                        }},
                                           LargeCrafted{"OnePlaceAsLongAsTheFile",
                                                        [](long long size) {
                                                          return "QXUNDO1\nsize " +
                                                                 std::to_string(size) + "\nat 0 " +
                                                                 std::to_string(size) + "\n";
                                                        }}),
                         qx::testing::ByName());

// A whole journal followed by stray bytes (a failure note torn off, the zeros a file system
// shows after a power loss) is still whole: its unit is rolled back and told, never dropped as a
// journal cut short.
struct StrayTail {
  const char* name;
  std::string tail;
  const char* told;
};
void PrintTo(const StrayTail& c, std::ostream* os) { *os << c.name; }

class WholeJournalThenStrayBytes : public JournalTest,
                                   public ::testing::WithParamInterface<StrayTail> {};

TEST_P(WholeJournalThenStrayBytes, RollsItsUnitBack) {
  open_slips();
  file_.CloseFile();
  const std::string before = ReadBytes(path_);
  // Killed mid-unit: the journal whole, slip C half written.
  const auto size = static_cast<long long>(before.size());
  ASSERT_TRUE(
      UndoJournal(path_.string())
          .Write(size, {{size, "", rec('1', "C", "c1")}, {size + 12, "", rec('1', "C", "c2")}}));
  { std::ofstream(journal(), std::ios::binary | std::ios::app) << GetParam().tail; }
  WriteBytes(path_, before + rec('1', "C", "c1") + rec('1', "C", "c2").substr(0, 5));
  RecordFile next(kLayout);
  EXPECT_EQ(next.OpenFile(upath()), rfDone);
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(next.count(), 5);
  EXPECT_FALSE(fs::exists(journal()));
  const std::vector<std::u16string> told = UnitReports(next);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(mentions(told[0], GetParam().told));
  EXPECT_TRUE(mentions(told[0], "取り消したレコード: 2 件（C）"));
}

const std::string kZeros(4096, '\0');
INSTANTIATE_TEST_SUITE_P(
    RecordFile, WholeJournalThenStrayBytes,
    ::testing::Values(
        StrayTail{"FailureNoteTornOff", "fail", "途中で止まっていました"},
        StrayTail{"Zeros", kZeros, "途中で止まっていました"},
        StrayTail{"FailureNoteThenZeros", "failed 5\n" + kZeros, "ディスクのエラーで失敗"},
        StrayTail{"FailureNoteCutAndZeros", "failed 5" + kZeros, "途中で止まっていました"},
        StrayTail{"FailureNoteCutAtTheEnd", "failed 5", "途中で止まっていました"},
        StrayTail{"FailureNoteCutInItsNumber", "failed 28", "途中で止まっていました"},
        StrayTail{"AnotherJournalsStart", "QXUNDO1\nsize 12\n", "途中で止まっていました"}),
    qx::testing::ByName());

// Something other than a file in the journal's place: no unit could have left it, so the file
// is read as it is; every write is refused, and the box names the journal and what to do, with
// no word of records half written.
struct JournalPlace {
  const char* name;
  std::function<void(const fs::path& journal)> make;
  const char* what;
};
void PrintTo(const JournalPlace& c, std::ostream* os) { *os << c.name; }

class NotAFileInTheJournalsPlace : public JournalTest,
                                   public ::testing::WithParamInterface<JournalPlace> {};

TEST_P(NotAFileInTheJournalsPlace, TheFileIsReadAndEveryWriteRefusedNamingTheJournal) {
  open_slips();
  file_.CloseFile();
  const std::string before = ReadBytes(path_);
  GetParam().make(journal());
  const auto there = fs::symlink_status(journal()).type();
  const auto says_what_to_do = [&](const std::u16string& r) {
    return mentions(r, path_.string()) &&
           mentions(r, journal().string() + " の場所に" + GetParam().what) &&
           mentions(r, "を消すか別の場所へ移して") && !mentions(r, "途中まで書かれた");
  };
  RecordFile opened(kLayout);
  EXPECT_EQ(opened.OpenFile(upath()), rfDone);
  EXPECT_EQ(opened.count(), 5);
  EXPECT_EQ(opened.FindKey(u"B"), rfDone);
  ASSERT_EQ(opened.reports().size(), 1u);
  EXPECT_TRUE(says_what_to_do(opened.reports()[0])) << text::to_utf8(opened.reports()[0]);

  opened.set_field(5, 5, u"new");
  EXPECT_EQ(opened.RewriteRec(), rfFailed);
  opened.set_field(1, 4, u"C");
  EXPECT_EQ(opened.AppendRec(), rfFailed);
  ASSERT_EQ(opened.reports().size(), 3u);
  EXPECT_TRUE(says_what_to_do(opened.reports()[2]));
  EXPECT_TRUE(FileHolds(path_, before));
  EXPECT_EQ(fs::symlink_status(journal()).type(), there);
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, NotAFileInTheJournalsPlace,
    ::testing::Values(
        JournalPlace{"Folder", [](const fs::path& j) { fs::create_directory(j); }, "フォルダ"},
        JournalPlace{"Fifo", [](const fs::path& j) { ::mkfifo(j.c_str(), 0666); },
                     "名前付きパイプ"},
        JournalPlace{"DanglingLink",
                     [](const fs::path& j) { fs::create_symlink(j.parent_path() / "nowhere", j); },
                     "シンボリックリンク"},
        JournalPlace{"LinkToAFile",
                     [](const fs::path& j) {
                       WriteBytes(j.parent_path() / "elsewhere", "QXUNDO1\n");
                       fs::create_symlink(j.parent_path() / "elsewhere", j);
                     },
                     "シンボリックリンク"}),
    qx::testing::ByName());

// ---- opening ----

struct NotAFile {
  const char* name;
  std::function<bool(const fs::path&)> make;
};
void PrintTo(const NotAFile& c, std::ostream* os) { *os << c.name; }

class NotARegularFile : public RecordFileTest, public ::testing::WithParamInterface<NotAFile> {};

// A FIFO would block an open that waits for a writer; it must be refused at once instead.
TEST_P(NotARegularFile, IsReportedByBothFormsNotShownAsEmpty) {
  ASSERT_TRUE(GetParam().make(path_));
  EXPECT_EQ(file_.OpenFile(upath()), rfFailed);
  EXPECT_FALSE(file_.is_open());
  ASSERT_EQ(file_.reports().size(), 1u);
  EXPECT_TRUE(mentions(file_.reports()[0], path_.string()));
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  EXPECT_EQ(file_.reports().size(), 2u);
  EXPECT_EQ(file_.write_count(), 0);

  MasterFile master(kLayout);
  EXPECT_EQ(master.OpenFile(upath()), rfFailed);
  EXPECT_FALSE(master.is_open());
  ASSERT_EQ(master.reports().size(), 1u);
  EXPECT_TRUE(mentions(master.reports()[0], path_.string()));
}

INSTANTIATE_TEST_SUITE_P(
    RecordFile, NotARegularFile,
    ::testing::Values(NotAFile{"Folder", [](const fs::path& p) { return fs::create_directory(p); }},
                      NotAFile{"Fifo",
                               [](const fs::path& p) { return ::mkfifo(p.c_str(), 0666) == 0; }}),
    [](const auto& info) { return std::string(info.param.name); });

// Root ignores file permissions, so the child drops to an unprivileged user first. Its exit code
// is fn's answer; 254 means the privileges could not be dropped.
int run_unprivileged(const std::function<int()>& fn) {
  const pid_t pid = qx::testing::ForkAlone();
  if (pid < 0) return -1;
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(254);
    ::_exit(fn());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RecordFileTest, ReadOnlyFileIsReportedToTheFullFormAndReadByTheMasterForm) {
  const std::string bytes = rec('1', "A", "") + rec('1', "B", "");
  WriteBytes(path_, bytes);
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(path_, fs::perms::owner_read | fs::perms::others_read);
  const std::u16string path = upath();
  int answer = run_unprivileged([&] {
    RecordFile slips(kLayout);
    if (slips.OpenFile(path) != rfFailed) return 1;
    if (slips.reports().size() != 1 || !mentions(slips.reports()[0], path_.string())) return 2;
    if (slips.FirstRec() != rfNoNext) return 3;
    if (slips.AppendRec() != rfFailed) return 4;
    MasterFile master(kLayout);
    if (master.OpenFile(path) != rfDone || master.count() != 2) return 5;
    if (master.FindKey(u"B") != rfDone || !master.reports().empty()) return 6;
    return 0;
  });
  if (answer == 254)
    GTEST_SKIP() << "needs a user without root's rights: root could not become user 65534";
  EXPECT_EQ(answer, 0);
  EXPECT_TRUE(FileHolds(path_, bytes));
}

TEST_F(RecordFileTest, MasterFormCreatesAMissingFileEmpty) {
  MasterFile master(kLayout);
  EXPECT_EQ(master.OpenFile(upath()), rfEmpty);
  EXPECT_TRUE(fs::exists(path_));
  EXPECT_EQ(master.FindKey(u"A"), rfNotFound);
  EXPECT_EQ(master.write_count(), 0);
}

TEST_F(RecordFileTest, AnOpenThatRefusesToCreateLeavesAMissingFileMissing) {
  EXPECT_EQ(file_.OpenFile(upath(), RecordFile::Missing::Refuse), rfFailed);
  EXPECT_FALSE(fs::exists(path_));
  EXPECT_EQ(file_.reports().size(), 1u);
  EXPECT_FALSE(file_.is_open());
  EXPECT_EQ(file_.AppendRec(), rfFailed);
  EXPECT_FALSE(fs::exists(path_));
}

TEST_F(RecordFileTest, CloseKeepsTheStateAndMayRunTwice) {
  open_mixed();
  ASSERT_EQ(file_.LastRec(), rfDone);
  ASSERT_EQ(file_.RewriteRec(), rfDone);
  file_.CloseFile();
  file_.CloseFile();
  EXPECT_FALSE(file_.is_open());
  EXPECT_EQ(file_.count(), 5);
  EXPECT_EQ(file_.position(), 4);
  EXPECT_EQ(file_.write_count(), 1);
}

TEST_F(RecordFileTest, ReopeningResetsTheState) {
  open_mixed();
  ASSERT_EQ(file_.LastRec(), rfDone);
  ASSERT_EQ(file_.AppendRec(), rfDone);
  EXPECT_EQ(file_.OpenFile(upath()), rfDone);
  EXPECT_EQ(file_.count(), 6);
  EXPECT_EQ(file_.position(), 0);
  EXPECT_EQ(file_.write_count(), 0);
}

}  // namespace
}  // namespace qx::apps
