/*
 * Checks the personnel data files down to their bytes, then the sample data built on them. The
 * change record is described by one table of fields, which a layout test walks in order and a
 * parameterized test writes and reads back one field at a time. The code files go through a shared
 * test that appends, deletes and looks up records by code. The sample data tests call
 * WriteSampleData on a folder of their own, then read the result with the same record classes and
 * compare it with rules restated here. The folders are temporary, so no test depends on the files
 * of another.
 */
#include "apps/personnel/data_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/common/tests/record_bytes.h"
#include "apps/personnel/sample_data.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::personnel {
namespace {

namespace fs = std::filesystem;
using qx::apps::MasterFile;
using qx::apps::RecordFile;
using qx::apps::RecordLayout;
using qx::testing::ReadBytes;
using qx::text::from_utf8;
using qx::text::RTrim;
using qx::text::to_utf8;
using R = PersonnelRecord;

// Expected file contents are compared as bytes, so literals written in UTF-8 go through this
// first. In CP932 a kanji takes two bytes and a half-width katakana one, which is what the field
// widths count.
std::string Cp932(std::string_view utf8) { return qx::text::to_cp932(from_utf8(utf8)).value(); }

// Gives the full path as UTF-16, the form in which the tests hand paths to OpenFile.
std::u16string In(const fs::path& folder, std::u16string_view file) {
  return from_utf8((folder / to_utf8(file)).string());
}

// ---- the change record ----

// A field of the change record where its item's record text is stored, and the bytes a text
// given to it becomes.
struct FieldCase {
  const char* name;
  Field field;
  // Written out as numbers, in bytes from the record's start, and not taken from the field
  // constants. A constant that shifts therefore fails against them.
  int offset, width;
  std::string_view text;
  std::string_view stored;  // UTF-8 of the field's CP932 bytes
};

// Makes a failing case show up by its field name instead of as a dump of the struct's bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// Record order: operator, two dates, staff number and name, the before side, the kind of change,
// the after side, three amounts (right-aligned digits), two text lines.
const std::vector<FieldCase>& PersonnelFields() {
  // Keep the rows in offset order without gaps, since the layout test adds up their widths.
  // Left-aligned texts get trailing blanks and the amounts leading ones: 162000 has 6 digits, so
  // one blank goes in front to fill 7.
  static const std::vector<FieldCase> fields = {
      {"Oprname", R::kOprname, 1, 16, "人事部　山本一郎", "人事部　山本一郎"},
      {"Sysday", R::kSysday, 17, 10, "2026/03/16", "2026/03/16"},
      {"Idouday", R::kIdouday, 27, 10, "2026/04/01", "2026/04/01"},
      {"Syokuban", R::kSyokuban, 37, 7, "0012034", "0012034"},
      {"Simei", R::kSimei, 44, 16, "佐藤　健一", "佐藤　健一      "},
      {"ButencA", R::kButencA, 60, 3, "006", "006"},
      {"ButennA", R::kButennA, 63, 6, "名古屋", "名古屋"},
      {"SikakucA", R::kSikakucA, 69, 2, "13", "13"},
      {"SikakunA", R::kSikakunA, 71, 8, "主事", "主事    "},
      {"SyokucA", R::kSyokucA, 79, 2, "12", "12"},
      {"SyokunA", R::kSyokunA, 81, 4, "窓口", "窓口"},
      {"YakucA", R::kYakucA, 85, 3, "110", "110"},
      {"YakunA", R::kYakunA, 88, 6, "主任", "主任  "},
      {"IdoucB", R::kIdoucB, 94, 2, "01", "01"},
      {"IdounB", R::kIdounB, 96, 4, "昇格", "昇格"},
      {"ButencB", R::kButencB, 100, 3, "202", "202"},
      {"ButennB", R::kButennB, 103, 6, "愛媛", "愛媛  "},
      {"SikakucB", R::kSikakucB, 109, 2, "21", "21"},
      {"SikakunB", R::kSikakunB, 111, 8, "事務一級", "事務一級"},
      {"SyokucB", R::kSyokucB, 119, 2, "20", "20"},
      {"SyokunB", R::kSyokunB, 121, 4, "ﾁｭｳｹﾝ", "ﾁｭｳｹ"},  // cut at its width
      {"YakucB", R::kYakucB, 125, 3, "300", "300"},
      {"YakunB", R::kYakunB, 128, 6, "調査役", "調査役"},
      {"Syokunou", R::kSyokunou, 134, 7, "162000", " 162000"},
      {"Honnin", R::kHonnin, 141, 7, "99999", "  99999"},
      {"Yakufu", R::kYakufu, 148, 7, "1100000", "1100000"},
      {"MongonA", R::kMongonA, 155, 40, "名古屋支店勤務を命ずる",
       "名古屋支店勤務を命ずる                  "},
      {"MongonB", R::kMongonB, 195, 40, "主事補に昇格させる（四月一日付）以上",
       "主事補に昇格させる（四月一日付）以上    "},
  };
  return fields;
}

// Proves that the fields leave no gap and do not overlap, which the per-field test alone would not
// show for the record as a whole.
TEST(PersonnelDataLayout, FieldsFollowOneAnotherInItemOrderBetweenStatusAndLineEnd) {
  EXPECT_EQ(to_utf8(R::kFile), "Dervalt.Fil");
  EXPECT_EQ(R::kLength, 237);
  // The running offset starts behind the status byte, at 1. The operator's 16 bytes take it to 17,
  // where the first date has to begin, and so on down the table.
  int at = R::kStatus.offset + R::kStatus.width;
  for (const FieldCase& c : PersonnelFields()) {
    EXPECT_EQ(c.field.offset, at) << c.name;
    at += c.field.width;
  }
  // The last text line starts at 195 and is 40 wide, so the sum ends at 235. The two bytes of the
  // line end then make up the 237 of the record.
  EXPECT_EQ(at, R::kCrLf.offset);
  EXPECT_EQ(R::kCrLf.offset + R::kCrLf.width, R::kLength);
  EXPECT_EQ(R::kLayout.length, R::kLength);
  // The staff number is the key of the change file, so the key must move along with that field.
  EXPECT_EQ(R::kLayout.key.offset, R::kSyokuban.offset);
  EXPECT_EQ(R::kLayout.key.width, R::kSyokuban.width);
}

class PersonnelDataFields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(PersonnelDataFields, AFieldWrittenAloneTakesItsBytesAndLeavesTheRestBlank) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(c.field.offset, c.offset);
  EXPECT_EQ(c.field.width, c.width);
  // The amounts are told apart by their offsets. Any other field that became right-aligned would
  // fail here, just as an amount that lost its alignment would.
  EXPECT_EQ(c.field.right_aligned, c.field.offset == R::kSyokunou.offset ||
                                       c.field.offset == R::kHonnin.offset ||
                                       c.field.offset == R::kYakufu.offset);

  qx::testing::TempFolder temp("dervalt-field");
  RecordFile file(R::kLayout);
  // The folder is new, so opening finds no records and answers rfEmpty, not rfDone. The reopening
  // further down expects rfDone because one record exists by then.
  ASSERT_EQ(file.OpenFile(In(temp.path(), R::kFile)), qx::apps::rfEmpty);
  file.set_field(c.field.offset, c.field.width, from_utf8(c.text), c.field.right_aligned);
  ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
  // Closed before the bytes are read from outside the class, and so that the same object can open
  // the file again below.
  file.CloseFile();

  // The expected record is built independently of RecordFile: blanks throughout, the active mark 1
  // in front, CR LF at the end, and only the one field filled in.
  std::string expected(R::kLength, ' ');
  expected[0] = '1';
  expected.replace(R::kCrLf.offset, 2, "\r\n");
  const std::string stored = Cp932(c.stored);
  // A stored text of another size would make the replace below shift the rest of the record and
  // change its length, so the case stops here with a clear message.
  ASSERT_EQ(stored.size(), static_cast<size_t>(c.width));
  expected.replace(c.offset, c.width, stored);
  EXPECT_EQ(ReadBytes(temp / "Dervalt.Fil"), expected);

  ASSERT_EQ(file.OpenFile(In(temp.path(), R::kFile)), qx::apps::rfDone);
  ASSERT_EQ(file.FirstRec(), qx::apps::rfDone);
  // Reading gives the field back with its blanks, not trimmed, so the comparison is with the
  // stored form and not with the text that was set.
  EXPECT_EQ(to_utf8(FieldText(file, c.field)), c.stored);
}

INSTANTIATE_TEST_SUITE_P(, PersonnelDataFields, ::testing::ValuesIn(PersonnelFields()),
                         qx::testing::ByName());

// ---- the code files ----

struct CodeFileCase {
  // Doubles as the stem of the file name: the test expects the file constant to be this name
  // followed by .Fil.
  const char* name;
  std::u16string_view file;
  RecordLayout layout;
  int length;
  Field code, name_field;
  std::string_view short_code;  // narrower than the field: stored with trailing blanks
  // Has to fill the name field exactly, because the expected bytes add no blanks after it. For the
  // branch file 名古屋 gives 6 bytes, and 1 + 3 + 6 + 2 makes the length of 12.
  std::string_view code_name;
  // As wide as the code field, since the expected bytes put it directly after the status with no
  // padding.
  std::string_view deleted_code;
};

void PrintTo(const CodeFileCase& c, std::ostream* os) { *os << c.name; }

class CodeDataFiles : public ::testing::TestWithParam<CodeFileCase> {};

// A deleted record of one code, then an active one of a code narrower than its field: the bytes
// are those of the layout, the narrow code is found with or without its blanks and gives its
// name, the deleted code is not found.
TEST_P(CodeDataFiles, CodesAreFoundWithTheirBlanksAndDeletedOnesAreNot) {
  const CodeFileCase& c = GetParam();
  EXPECT_EQ(to_utf8(c.file), std::string(c.name) + ".Fil");
  EXPECT_EQ(c.layout.length, c.length);
  EXPECT_EQ(c.code.offset, 1);
  EXPECT_EQ(c.name_field.offset, c.code.offset + c.code.width);
  // The 2 is the CR LF: code and name are the only fields between the status byte and the line
  // end.
  EXPECT_EQ(c.name_field.offset + c.name_field.width + 2, c.length);
  EXPECT_EQ(c.layout.key.offset, c.code.offset);
  EXPECT_EQ(c.layout.key.width, c.code.width);

  qx::testing::TempFolder temp("dervalt-codes");
  const std::u16string path = In(temp.path(), c.file);
  {
    // The block ends the writer's life before the bytes are read and before MasterFile opens the
    // same path.
    RecordFile file(c.layout);
    file.OpenFile(path);
    file.set_field(c.code.offset, c.code.width, from_utf8(c.deleted_code));
    file.set_field(c.name_field.offset, c.name_field.width, u"閉鎖");
    ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
    // Deleting acts on the record just appended. It only turns the status to 0 and leaves the
    // record in place, which is why the file still holds two records below.
    ASSERT_EQ(file.DeleteRec(), qx::apps::rfDone);
    // Both fields are set again, so nothing of the deleted record can be left over in the appended
    // one.
    file.set_field(c.code.offset, c.code.width, from_utf8(c.short_code));
    file.set_field(c.name_field.offset, c.name_field.width, from_utf8(c.code_name));
    ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
  }
  std::string padded_code(c.short_code);
  padded_code.resize(c.code.width, ' ');
  const std::string bytes = ReadBytes(temp / to_utf8(c.file));
  ASSERT_EQ(bytes.size(), 2u * c.length);
  EXPECT_EQ(bytes.substr(0, 1 + c.code.width), "0" + std::string(c.deleted_code));
  EXPECT_EQ(bytes.substr(c.length), "1" + padded_code + Cp932(c.code_name) + "\r\n");

  MasterFile file(c.layout);
  ASSERT_EQ(file.OpenFile(path), qx::apps::rfDone);
  for (const std::string& key : {padded_code, std::string(c.short_code)}) {
    ASSERT_EQ(file.FindKey(from_utf8(key)), qx::apps::rfDone) << '"' << key << '"';
    // Record numbers count from 1 and include deleted records, so the active record behind the
    // deleted one is number 2.
    EXPECT_EQ(file.position(), 2);
    EXPECT_EQ(to_utf8(FieldText(file, c.name_field)), c.code_name);
  }
  EXPECT_EQ(file.FindKey(from_utf8(c.deleted_code)), qx::apps::rfNotFound);
  // A code that is not found is an ordinary answer and must not leave a report behind.
  EXPECT_TRUE(file.reports().empty());
}

// The lengths are literals so that they check the layouts. The short codes are one character
// narrower than their fields, for example 60 in the three-wide post code.
INSTANTIATE_TEST_SUITE_P(
    , CodeDataFiles,
    ::testing::Values(CodeFileCase{"Buten", BranchRecord::kFile, BranchRecord::kLayout, 12,
                                   BranchRecord::kCode, BranchRecord::kName, "01", "名古屋", "103"},
                      CodeFileCase{"Sikaku", QualificationRecord::kFile,
                                   QualificationRecord::kLayout, 13, QualificationRecord::kCode,
                                   QualificationRecord::kName, "5", "主任主事", "18"},
                      CodeFileCase{"Syoku", GradeRecord::kFile, GradeRecord::kLayout, 9,
                                   GradeRecord::kCode, GradeRecord::kName, "7", "一般", "19"},
                      CodeFileCase{"Yaku", PostRecord::kFile, PostRecord::kLayout, 12,
                                   PostRecord::kCode, PostRecord::kName, "60", "支店長", "130"}),
    qx::testing::ByName());

// ---- the sample data ----

// The ranges of grade and post that go with an after-change qualification; the codes compare as
// texts.
bool RelationHolds(const std::string& q, const std::string& g, const std::string& p) {
  // Comparing as text gives the numeric order only because the codes are digits of a fixed width.
  // Qualification 21 with grade 20 and post 300 holds, since it falls into the second range; grade
  // 12 would fail there.
  const auto in = [](const std::string& v, std::string_view low, std::string_view high) {
    return v >= low && v <= high;
  };
  if (q <= "19") return in(g, "10", "19") && in(p, "100", "199");
  if (q <= "29") return in(g, "20", "29") && in(p, "300", "399");
  if (q <= "39") return in(g, "30", "39") && in(p, "400", "499");
  return in(g, "40", "49") && in(p, "600", "699");
}

// The length is tested first, so the fixed positions can be read, and the digits before stoi,
// which would throw on letters. The day is held to 1 to 31 whatever the month.
bool IsDate(const std::string& s) {
  if (s.size() != 10 || s[4] != '/' || s[7] != '/') return false;
  for (size_t i = 0; i < s.size(); ++i)
    if (i != 4 && i != 7 && (s[i] < '0' || s[i] > '9')) return false;
  const int month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
  return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

class SampleData : public ::testing::Test {
 protected:
  // Hides the free function of the same name, hence the qualified call. It fills in the fixture's
  // folder.
  std::u16string In(std::u16string_view file) const { return personnel::In(dir, file); }
  // Active and deleted records of a file, each checked whole.
  std::pair<int, int> Census(std::u16string_view file, int length) const {
    return qx::apps::test::Census(dir / to_utf8(file), length);
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
  }
  // Must be declared before dir, whose initializer uses it; members are initialized in the order
  // of their declaration.
  qx::testing::TempFolder temp{"dervalt-sample"};
  // Only a path: the fixture does not create the folder, so WriteSampleData has to do it.
  fs::path dir = temp / "DERVALT";
};

// Comparing whole sets makes the order of the directory listing irrelevant and also catches an
// extra file, such as a leftover from writing.
const std::set<std::string> kFiveFiles = {"Buten.Fil", "Dervalt.Fil", "Sikaku.Fil", "Syoku.Fil",
                                          "Yaku.Fil"};

TEST_F(SampleData, WritesWholeRecordsToTheFiveFilesAndLeavesTheMapsKochiOut) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(Files(), kFiveFiles);
  // The pairs are active and deleted records. Here 12 active branches and one deleted make 13
  // records of 12 bytes.
  EXPECT_EQ(Census(BranchRecord::kFile, 12), std::pair(12, 1));
  EXPECT_EQ(Census(QualificationRecord::kFile, 13), std::pair(10, 1));
  EXPECT_EQ(Census(GradeRecord::kFile, 9), std::pair(10, 1));
  EXPECT_EQ(Census(PostRecord::kFile, 12), std::pair(11, 1));
  EXPECT_EQ(Census(R::kFile, 237), std::pair(32, 4));
  EXPECT_EQ(ReadBytes(dir / "Dervalt.Fil").front(), '1');

  MasterFile branches(BranchRecord::kLayout);
  branches.OpenFile(In(BranchRecord::kFile));
  // The names are expected with the blanks that fill their six bytes: 本店 takes 4, so two follow.
  // Code 201 lies between two codes that exist and must not be found.
  for (const auto& [code, name] :
       std::vector<std::pair<std::u16string, std::string>>{{u"001", "本店  "},
                                                           {u"002", "大津  "},
                                                           {u"003", "京都  "},
                                                           {u"004", "大阪  "},
                                                           {u"005", "神戸  "},
                                                           {u"006", "名古屋"},
                                                           {u"100", "広島  "},
                                                           {u"101", "岡山  "},
                                                           {u"200", "徳島  "},
                                                           {u"202", "愛媛  "}}) {
    ASSERT_EQ(branches.FindKey(code), qx::apps::rfDone) << to_utf8(code);
    EXPECT_EQ(to_utf8(FieldText(branches, BranchRecord::kName)), name);
  }
  EXPECT_EQ(branches.FindKey(u"201"), qx::apps::rfNotFound);
}

// Every change, deleted or not, as the screen would have stored it: its eight codes in the code
// files with their names as stored there, the after-change qualification, grade and post (and
// the before-change ones, an earlier change's after side) within the relation ranges, the
// amounts within their bounds, both dates and the other typed fields filled.
TEST_F(SampleData, EveryChangeAgreesWithTheCodeFilesAndTheRules) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  MasterFile branches(BranchRecord::kLayout), qualifications(QualificationRecord::kLayout),
      grades(GradeRecord::kLayout), posts(PostRecord::kLayout);
  ASSERT_EQ(branches.OpenFile(In(BranchRecord::kFile)), qx::apps::rfDone);
  ASSERT_EQ(qualifications.OpenFile(In(QualificationRecord::kFile)), qx::apps::rfDone);
  ASSERT_EQ(grades.OpenFile(In(GradeRecord::kFile)), qx::apps::rfDone);
  ASSERT_EQ(posts.OpenFile(In(PostRecord::kFile)), qx::apps::rfDone);
  RecordFile changes(R::kLayout);
  ASSERT_EQ(changes.OpenFile(In(R::kFile)), qx::apps::rfDone);
  // The count takes in deleted records, so the loop below checks those too.
  ASSERT_GE(changes.count(), 30);

  // Both helpers read whatever record was read last. A blank field is a run of blanks and not an
  // empty text, so filled has to trim first.
  const auto text = [&changes](Field f) { return to_utf8(FieldText(changes, f)); };
  const auto filled = [&](Field f) { return !RTrim(FieldText(changes, f)).empty(); };
  // Ties a code and its name in the change to the file that explains them. The file is held by
  // reference, so the before and after rows of one kind share one open file.
  struct Lookup {
    MasterFile& file;
    Field code_in_change, name_in_change, name_in_file;
  };
  const Lookup lookups[] = {
      {branches, R::kButencA, R::kButennA, BranchRecord::kName},
      {qualifications, R::kSikakucA, R::kSikakunA, QualificationRecord::kName},
      {grades, R::kSyokucA, R::kSyokunA, GradeRecord::kName},
      {posts, R::kYakucA, R::kYakunA, PostRecord::kName},
      {branches, R::kButencB, R::kButennB, BranchRecord::kName},
      {qualifications, R::kSikakucB, R::kSikakunB, QualificationRecord::kName},
      {grades, R::kSyokucB, R::kSyokunB, GradeRecord::kName},
      {posts, R::kYakucB, R::kYakunB, PostRecord::kName},
  };
  std::set<std::string> staff_numbers;
  int leading_zeros = 0;
  for (int32_t n = 1; n <= changes.count(); ++n) {
    changes.ReadRec(n);
    // Adds the whole record to any failure message below, since the loop itself does not name the
    // record.
    SCOPED_TRACE(to_utf8(qx::text::from_cp932(changes.record())));
    const std::string staff = text(R::kSyokuban);
    EXPECT_EQ(staff.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_TRUE(staff_numbers.insert(staff).second) << "staff number twice";
    leading_zeros += staff.front() == '0';
    for (Field f : {R::kOprname, R::kSimei, R::kIdoucB, R::kIdounB, R::kMongonA})
      EXPECT_TRUE(filled(f)) << f.offset;
    EXPECT_TRUE(IsDate(text(R::kSysday))) << text(R::kSysday);
    EXPECT_TRUE(IsDate(text(R::kIdouday))) << text(R::kIdouday);
    // Year, month and day stand in that order with leading zeros, so comparing the texts compares
    // the dates.
    EXPECT_LE(text(R::kSysday), text(R::kIdouday));

    for (const Lookup& l : lookups) {
      // Stops the test when the code is missing, because the name comparison that follows relies
      // on the file standing on the record found.
      ASSERT_EQ(l.file.FindKey(FieldText(changes, l.code_in_change)), qx::apps::rfDone)
          << l.code_in_change.offset << " " << text(l.code_in_change);
      EXPECT_EQ(text(l.name_in_change), to_utf8(FieldText(l.file, l.name_in_file)));
      EXPECT_TRUE(filled(l.name_in_change));
    }
    EXPECT_TRUE(RelationHolds(text(R::kSikakucB), text(R::kSyokucB), text(R::kYakucB)));
    EXPECT_TRUE(RelationHolds(text(R::kSikakucA), text(R::kSyokucA), text(R::kYakucA)));

    for (Field f : {R::kSyokunou, R::kHonnin, R::kYakufu}) {
      const std::optional<std::int64_t> amount =
          qx::apps::FieldNumber(changes.record().substr(f.offset, f.width));
      ASSERT_TRUE(amount.has_value()) << f.offset;
      // Bounds of 100000 to 300000 mean six digits. In a field seven wide that leaves one blank in
      // front, which the last check of the loop looks for.
      EXPECT_GE(*amount, 100000);
      EXPECT_LE(*amount, 300000);
      EXPECT_EQ(text(f).front(), ' ') << "right-aligned";
    }
  }
  // At least one number must begin with 0, so that the sample shows staff numbers being kept as
  // text.
  EXPECT_GT(leading_zeros, 0);
  for (const MasterFile* f : {&branches, &qualifications, &grades, &posts})
    EXPECT_TRUE(f->reports().empty());
  EXPECT_TRUE(changes.reports().empty());
}

// A change file that has been worked on is kept byte for byte; a code file removed meanwhile
// comes back as it was written first.
TEST_F(SampleData, FilesThereAlreadyAreLeftAsTheyAre) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  const std::string posts_first = ReadBytes(dir / "Yaku.Fil");
  {
    RecordFile changes(R::kLayout);
    changes.OpenFile(In(R::kFile));
    ASSERT_EQ(changes.FirstRec(), qx::apps::rfDone);
    changes.set_field(R::kSimei.offset, R::kSimei.width, u"書き換えた氏名");
    ASSERT_EQ(changes.RewriteRec(), qx::apps::rfDone);
  }
  fs::remove(dir / "Yaku.Fil");
  // Taken after the edit and before the second run, so the comparison would notice the edited name
  // being overwritten.
  const std::string changes_worked = ReadBytes(dir / "Dervalt.Fil");
  const std::string branches_first = ReadBytes(dir / "Buten.Fil");

  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(ReadBytes(dir / "Dervalt.Fil"), changes_worked);
  EXPECT_EQ(ReadBytes(dir / "Buten.Fil"), branches_first);
  // Equal bytes also show that the post file is written the same way on each of the two runs.
  EXPECT_EQ(ReadBytes(dir / "Yaku.Fil"), posts_first);
  EXPECT_EQ(Files(), kFiveFiles);
}

// A leftover that cannot be cleared stands where the grade file is written first.
TEST_F(SampleData, AFileThatCannotBeWrittenIsReportedAndTheOthersAreStillWritten) {
  // The folder is not empty, so removing it as a single entry fails, and no file can be created
  // under its name.
  fs::create_directories(dir / "Syoku.Fil.part" / "keep");
  const std::vector<std::u16string> problems = WriteSampleData(dir);
  ASSERT_FALSE(problems.empty());
  // Only the last message is examined; there may be others before it.
  const std::string last = to_utf8(problems.back());
  EXPECT_NE(last.find("Syoku.Fil」を作成できません"), std::string::npos) << last;
  EXPECT_FALSE(fs::exists(dir / "Syoku.Fil"));
  for (const char* name : {"Buten.Fil", "Sikaku.Fil", "Yaku.Fil", "Dervalt.Fil"})
    EXPECT_TRUE(fs::is_regular_file(dir / name)) << name;
}

TEST_F(SampleData, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(dir.parent_path());
  // A plain file now bears the folder's name, so no subfolder can be created beneath it. One
  // message is expected in all, not one for each data file.
  qx::testing::WriteBytes(dir, "a file where the folder should be");
  const std::vector<std::u16string> problems = WriteSampleData(dir / "sub");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(to_utf8(problems[0]).find("作成できません"), std::string::npos) << to_utf8(problems[0]);
}

}  // namespace
}  // namespace qx::personnel
