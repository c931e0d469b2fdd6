/*
 * Checks the customer record's byte layout, how RecordFile stores and finds records of that
 * layout, and the sample file that WriteSampleData lays out. The layout tests hold the field
 * constants against numbers written out by hand and against the raw bytes on disk, so a moved or
 * resized field shows in both. The sample tests let WriteSampleData run first and then read its
 * result, some as plain bytes and some through RecordFile. Each test works in a temporary folder
 * of its own.
 */
#include "apps/customer/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/customer/sample_data.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::customer {
namespace {

namespace fs = std::filesystem;
using qx::apps::RecordFile;
using qx::testing::ReadBytes;
using qx::text::from_utf8;
using qx::text::RTrim;
using qx::text::to_utf8;
using R = CustomerRecord;

// value() ends the test when the text has no CP932 form, instead of letting a wrong expectation be
// compared.
std::string Cp932(std::string_view utf8) { return qx::text::to_cp932(from_utf8(utf8)).value(); }

std::u16string In(const fs::path& folder) {
  return from_utf8((folder / to_utf8(R::kFile)).string());
}

// ---- the customer record ----

// A field of the customer record and the bytes a text given to it becomes.
struct FieldCase {
  const char* name;
  // The constant under test; offset and width below repeat its numbers independently, so a change
  // to the record has to be made here as well.
  Field field;
  int offset, width;
  std::string_view text;
  // Padded with blanks to the full width, counted in bytes: a full-width character takes two, a
  // half-width one takes one.
  std::string_view stored;  // UTF-8 of the field's CP932 bytes
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// File order: code, name, reading, telephone, fax, person, postal code, two address lines.
const std::vector<FieldCase>& CustomerFields() {
  // The name has 8 full-width characters, 16 bytes, so 16 blanks fill its 32. The last row has 10
  // such characters, 20 bytes, for a field of 16: the first 8 stay and the last two are dropped.
  static const std::vector<FieldCase> fields = {
      {"Code", R::kCode, 1, 4, "12", "12  "},
      {"Name", R::kName, 5, 32, "株式会社加藤電機", "株式会社加藤電機                "},
      {"Reading", R::kReading, 37, 24, "ｶﾄｳﾃﾞﾝｷ", "ｶﾄｳﾃﾞﾝｷ                 "},
      {"Tel", R::kTel, 61, 13, "090-1234-5678", "090-1234-5678"},
      {"Fax", R::kFax, 74, 13, "12-3456", "12-3456      "},
      {"Tantou", R::kTantou, 87, 20, "フロント　長谷川一郎", "フロント　長谷川一郎"},
      {"Postal", R::kPostal, 107, 8, "530-0001", "530-0001"},
      {"Address1", R::kAddress1, 115, 32, "鹿児島県鹿児島市東千石町１－３８",
       "鹿児島県鹿児島市東千石町１－３８"},
      {"Address2", R::kAddress2, 147, 16, "大阪駅前ビル８階です", "大阪駅前ビル８階"},  // cut
  };
  return fields;
}

TEST(CustomerDataLayout, FieldsFollowOneAnotherBetweenStatusAndLineEnd) {
  EXPECT_EQ(to_utf8(R::kFile), "WalnuCd.Fil");
  EXPECT_EQ(R::kLength, 165);
  // `at` is the byte where the next field must begin. It starts at 1, behind the status byte, goes
  // to 5 after the code and to 37 after the name, and has to reach 163, where the two line-end
  // bytes complete the 165. A gap or an overlap fails at the first field that is out of step.
  int at = R::kStatus.offset + R::kStatus.width;
  for (const FieldCase& c : CustomerFields()) {
    EXPECT_EQ(c.field.offset, at) << c.name;
    at += c.field.width;
  }
  EXPECT_EQ(at, R::kCrLf.offset);
  EXPECT_EQ(R::kCrLf.offset + R::kCrLf.width, R::kLength);
  EXPECT_EQ(R::kLayout.length, R::kLength);
  EXPECT_EQ(R::kLayout.key.offset, R::kCode.offset);
  EXPECT_EQ(R::kLayout.key.width, R::kCode.width);
}

class CustomerDataFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(CustomerDataFields, AFieldWrittenAloneTakesItsBytesAndLeavesTheRestBlank) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(c.field.offset, c.offset);
  EXPECT_EQ(c.field.width, c.width);

  qx::testing::TempFolder temp("walnu-field");
  RecordFile file(R::kLayout);
  // A fresh folder holds no customer file yet, which is answered with rfEmpty; appending works all
  // the same.
  ASSERT_EQ(file.OpenFile(In(temp.path())), qx::apps::rfEmpty);
  file.set_field(c.field.offset, c.field.width, from_utf8(c.text));
  ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
  // Closed before the bytes are compared and opened again further down, so that the field is read
  // back from disk and not from what the object still held.
  file.CloseFile();

  // The whole record is expected, not just the field: 165 blanks, the status of a live record in
  // front and the line end at the back. A write that spilled into a neighbouring field would show.
  std::string expected(R::kLength, ' ');
  expected[0] = '1';
  expected.replace(R::kCrLf.offset, 2, "\r\n");
  const std::string stored = Cp932(c.stored);
  // Guards the table itself: a `stored` text of another length would shift everything behind it in
  // the replace below.
  ASSERT_EQ(stored.size(), static_cast<size_t>(c.width));
  expected.replace(c.offset, c.width, stored);
  EXPECT_EQ(ReadBytes(temp / "WalnuCd.Fil"), expected);

  ASSERT_EQ(file.OpenFile(In(temp.path())), qx::apps::rfDone);
  ASSERT_EQ(file.FirstRec(), qx::apps::rfDone);
  // field() keeps the padding, so the comparison is with the stored text and not with the text
  // given.
  EXPECT_EQ(to_utf8(file.field(c.field.offset, c.field.width)), c.stored);
}

INSTANTIATE_TEST_SUITE_P(, CustomerDataFields, ::testing::ValuesIn(CustomerFields()),
                         qx::testing::ByName());

// A code shorter than the field is stored with trailing blanks: found without them, not with a
// leading blank, and never in a deleted record.
TEST(CustomerDataKey, TrailingBlanksDoNotCountLeadingOnesDoAndDeletedCodesAreNotFound) {
  qx::testing::TempFolder temp("walnu-key");
  RecordFile file(R::kLayout);
  file.OpenFile(In(temp.path()));
  // "7" becomes record 1 and "12" record 2.
  for (const char16_t* code : {u"7", u"12"}) {
    file.set_field(R::kCode.offset, R::kCode.width, code);
    ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
  }
  // FindKey makes the record it finds the current one, and DeleteRec works on the current record.
  ASSERT_EQ(file.FindKey(u"7"), qx::apps::rfDone);
  ASSERT_EQ(file.DeleteRec(), qx::apps::rfDone);

  for (const char16_t* key : {u"12", u"12  "}) {
    EXPECT_EQ(file.FindKey(key), qx::apps::rfDone) << to_utf8(key);
    // Still 2 after record 1 was deleted: a deleted record keeps its place in the file and the
    // later ones do not move up.
    EXPECT_EQ(file.position(), 2);
  }
  EXPECT_EQ(file.FindKey(u" 12"), qx::apps::rfNotFound);
  EXPECT_EQ(file.FindKey(u"7"), qx::apps::rfNotFound);
}

// ---- the sample data ----

// The forms the telephone and fax items accept: with an area code three groups, the first of two
// characters or more, the last of four; without, two groups, the last of four.
bool IsPhone(const std::string& s) {
  // regex_match wants the whole text to fit. "03-1234-5678" takes the first form and "12-3456" the
  // second; "0-1234-5678" takes neither, since an area code needs a digit after its 0.
  static const std::regex form("0[0-9]+-[0-9]+-[0-9]{4}|[1-9][0-9]*-[0-9]{4}");
  return std::regex_match(s, form);
}

bool IsPostal(const std::string& s) {
  static const std::regex form("[0-9]{3}-[0-9]{4}");
  return std::regex_match(s, form);
}

// Half-width katakana, voiced marks and the long-vowel mark included.
bool IsHalfWidthKana(std::u16string_view s) {
  // The loop alone would let an empty reading pass.
  if (s.empty()) return false;
  // The range holds no blank, so a reading with a gap between two words fails too.
  for (char16_t c : s)
    if (c < u'\uFF66' || c > u'\uFF9F') return false;
  return true;
}

class SampleData : public ::testing::Test {
 protected:
  qx::testing::TempFolder temp{"walnu-sample"};
  // Built from `temp`, so it must be declared after it. The folder does not exist yet;
  // WriteSampleData has to make it.
  fs::path dir = temp / "WALNU";
};

TEST_F(SampleData, WritesAboutThirtyCustomersSomeDeletedAsWholeRecords) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  std::set<std::string> files;
  // The exact set of names also shows that no temporary file was left beside the customer file.
  for (const auto& entry : fs::directory_iterator(dir)) files.insert(entry.path().filename());
  EXPECT_EQ(files, std::set<std::string>{"WalnuCd.Fil"});

  const std::string bytes = ReadBytes(dir / "WalnuCd.Fil");
  ASSERT_EQ(bytes.size() % R::kLength, 0u);
  int active = 0, deleted = 0;
  for (size_t at = 0; at < bytes.size(); at += R::kLength) {
    const std::string rec = bytes.substr(at, R::kLength);
    EXPECT_TRUE(rec[0] == '1' || rec[0] == '0') << at;
    EXPECT_EQ(rec.substr(R::kCrLf.offset), "\r\n") << at;
    // Decoding and encoding again must give the same bytes, which a two-byte character cut in half
    // at a field's end could not be relied on to do.
    EXPECT_EQ(qx::text::to_cp932(qx::text::from_cp932(rec)).value_or(""), rec) << at;
    (rec[0] == '1' ? active : deleted)++;
  }
  EXPECT_GE(active, 25);
  EXPECT_LE(active + deleted, 40);
  EXPECT_GE(deleted, 2);
}

// Every customer as the screen would have stored it: a unique four-digit code, every required
// item filled, a reading of half-width katakana, a telephone and (where given) a fax number of
// phone form, a postal code of its form.
TEST_F(SampleData, EveryCustomerPassesTheScreensRules) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  RecordFile file(R::kLayout);
  ASSERT_EQ(file.OpenFile(In(dir)), qx::apps::rfDone);
  // Reads from whichever record is current, so ReadRec has to come first in each round.
  const auto text = [&file](Field f) { return RTrim(file.field(f.offset, f.width)); };
  std::set<std::u16string> codes;
  bool fax_left_empty = false, tel_without_area_code = false;
  // Record numbers start at 1. The status is not looked at, so a deleted record that is read here
  // must keep the rules as well, and its code must not be used a second time.
  for (int32_t n = 1; n <= file.count(); ++n) {
    file.ReadRec(n);
    SCOPED_TRACE(to_utf8(qx::text::from_cp932(file.record())));
    const std::u16string code = text(R::kCode);
    EXPECT_EQ(code.size(), 4u);
    EXPECT_EQ(to_utf8(code).find_first_not_of("0123456789"), std::string::npos);
    EXPECT_TRUE(codes.insert(code).second) << "code twice";
    for (Field f : {R::kName, R::kTantou, R::kAddress1}) EXPECT_FALSE(text(f).empty()) << f.offset;
    EXPECT_TRUE(IsHalfWidthKana(text(R::kReading)));
    EXPECT_TRUE(IsPhone(to_utf8(text(R::kTel))));
    const std::string fax = to_utf8(text(R::kFax));
    EXPECT_TRUE(fax.empty() || IsPhone(fax)) << fax;
    EXPECT_TRUE(IsPostal(to_utf8(text(R::kPostal))));
    // Collected over all records: the sample must contain at least one customer without a fax and
    // one telephone without an area code.
    fax_left_empty |= fax.empty();
    tel_without_area_code |= to_utf8(text(R::kTel)).front() != '0';
  }
  EXPECT_TRUE(fax_left_empty);
  EXPECT_TRUE(tel_without_area_code);
  EXPECT_TRUE(file.reports().empty());
}

TEST_F(SampleData, AFileThereAlreadyIsLeftAsItIs) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  {
    // The inner block ends this RecordFile before the bytes are read below.
    RecordFile file(R::kLayout);
    file.OpenFile(In(dir));
    ASSERT_EQ(file.FirstRec(), qx::apps::rfDone);
    // Changes the record buffer only; RewriteRec puts it over the current record, which is why
    // FirstRec comes before.
    file.set_field(R::kName.offset, R::kName.width, u"書き換えた得意先");
    ASSERT_EQ(file.RewriteRec(), qx::apps::rfDone);
  }
  const std::string worked = ReadBytes(dir / "WalnuCd.Fil");
  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(ReadBytes(dir / "WalnuCd.Fil"), worked);
}

TEST_F(SampleData, AFileThatCannotBeWrittenIsReportedAndNothingHalfWrittenStays) {
  // A folder stands where the temporary file would go, and its own subfolder keeps a plain remove
  // from clearing it away, so the write must fail.
  fs::create_directories(dir / "WalnuCd.Fil.part" / "keep");
  const std::vector<std::u16string> problems = WriteSampleData(dir);
  ASSERT_FALSE(problems.empty());
  // Only the last message is checked, since others may come before it.
  const std::string last = to_utf8(problems.back());
  EXPECT_NE(last.find("WalnuCd.Fil」を作成できません"), std::string::npos) << last;
  EXPECT_FALSE(fs::exists(dir / "WalnuCd.Fil"));
}

TEST_F(SampleData, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(dir.parent_path());
  // With a plain file at `dir`, no folder can be made below it. Exactly one problem is expected:
  // nothing further is reported once the folder has failed.
  qx::testing::WriteBytes(dir, "a file where the folder should be");
  const std::vector<std::u16string> problems = WriteSampleData(dir / "sub");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(to_utf8(problems[0]).find("作成できません"), std::string::npos) << to_utf8(problems[0]);
}

}  // namespace
}  // namespace qx::customer
