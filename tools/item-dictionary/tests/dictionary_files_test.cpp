/*
 * Checks the dictionary and reserved-word files against real files in temporary folders: record
 * layouts, path rules, finds, opening and the sample data. Table-driven cases cover the layouts,
 * paths and finds, while fixtures hold a folder and the boxes a module raised. Files are mostly
 * written through a plain RecordFile, then opened through DictionaryFile or KeywordFile, and the
 * bytes on disk are compared where a write must change nothing else. The find tests share one
 * dictionary of four records whose numbers the expectations rely on.
 */
#include "tools/item-dictionary/dictionary_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "tools/item-dictionary/sample_data.h"

namespace qx::item_dictionary {
namespace {

namespace fs = std::filesystem;
using qx::apps::RecordFile;
using qx::apps::RecordLayout;
using qx::testing::ReadBytes;
using qx::text::from_utf8;
using qx::text::LCase;
using qx::text::RTrim;
using qx::text::to_utf8;

// A literal without a CP932 form makes value() throw, so a mistake in a case's own text fails the
// test instead of passing unseen.
std::string Cp932(std::string_view utf8) { return qx::text::to_cp932(from_utf8(utf8)).value(); }

std::u16string U16(const fs::path& p) { return from_utf8(p.string()); }

// The boxes a module asked for.
struct Box {
  std::string text;
  // The tests expect 16 when the dictionary cannot be used, and 48 for a partial record or trouble
  // with the reserved words.
  int icon;
};

// A template because DictionaryFile and KeywordFile each have their own `on_box`. The callback
// holds a reference, so `boxes` must still exist whenever the module raises one. Call it before
// OpenFile, since opening is what raises the boxes tested here.
template <class Module>
void Collect(Module& m, std::vector<Box>& boxes) {
  m.on_box = [&boxes](const std::u16string& t, int icon) { boxes.push_back({to_utf8(t), icon}); };
}

// ---- the two record layouts ----

struct FieldCase {
  const char* name;
  RecordLayout layout;
  Field field;
  // Written out as numbers and not taken from the layout, so that a shifted field is noticed.
  int offset, width;
  std::string_view text;
  std::string_view stored;  // UTF-8 of the field's CP932 bytes
};

// GoogleTest finds this by argument lookup and prints the case's name in place of its raw bytes.
void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

// The texts on the right are padded to the field's full width in bytes: 社員コード is 10 bytes in CP932
// and takes 50 blanks to fill 60. DictNameCut holds 32 full-width characters, 64 bytes, of which
// the first 30 fit. Half-width katakana take one byte each, the voiced mark counting as its own.
const std::vector<FieldCase>& LayoutFields() {
  static const std::vector<FieldCase> fields = {
      {"DictCode", DictEntry::kLayout, DictEntry::kCode, 1, 40, "SyainCode",
       "SyainCode                               "},
      {"DictName", DictEntry::kLayout, DictEntry::kName, 41, 60, "社員コード",
       "社員コード                                                  "},
      {"DictNameCut", DictEntry::kLayout, DictEntry::kName, 41, 60,
       "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十余り",
       "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"},
      {"DictReading", DictEntry::kLayout, DictEntry::kReading, 101, 30, "ｼｬｲﾝｺｰﾄﾞ",
       "ｼｬｲﾝｺｰﾄﾞ                      "},
      {"Keyword", KeywordRecord::kLayout, KeywordRecord::kKeyword, 1, 19, "Function",
       "Function           "},
  };
  return fields;
}

TEST(DictionaryLayout, FieldsFollowOneAnotherBetweenStatusAndLineEnd) {
  EXPECT_EQ(to_utf8(DictEntry::kFile), "Hovak.Dct");
  EXPECT_EQ(DictEntry::kLength, 133);
  // Walks the record from the status to the line end: the code at 1, the name at 1 + 40 = 41, the
  // reading at 41 + 60 = 101, and the line end at 101 + 30 = 131, which leaves 2 bytes of the 133.
  int at = DictEntry::kStatus.offset + DictEntry::kStatus.width;
  for (Field f : {DictEntry::kCode, DictEntry::kName, DictEntry::kReading}) {
    EXPECT_EQ(f.offset, at);
    at += f.width;
  }
  EXPECT_EQ(at, DictEntry::kCrLf.offset);
  EXPECT_EQ(DictEntry::kCrLf.offset + DictEntry::kCrLf.width, DictEntry::kLength);
  EXPECT_EQ(DictEntry::kLayout.length, DictEntry::kLength);
  // The code is the record's key and ignores letter case, which the finds by code below depend on.
  EXPECT_EQ(DictEntry::kLayout.key.offset, DictEntry::kCode.offset);
  EXPECT_EQ(DictEntry::kLayout.key.width, DictEntry::kCode.width);
  EXPECT_TRUE(DictEntry::kLayout.key.ignore_case);

  EXPECT_EQ(to_utf8(KeywordRecord::kFile), "KeyWd.Dct");
  EXPECT_EQ(KeywordRecord::kLength, 23);
  // The keyword ends at 1 + 19 = 20, so the unused field has to bridge what is left before the
  // line end.
  EXPECT_EQ(KeywordRecord::kKeyword.offset + KeywordRecord::kKeyword.width,
            KeywordRecord::kUnused.offset);
  EXPECT_EQ(KeywordRecord::kUnused.offset + KeywordRecord::kUnused.width,
            KeywordRecord::kCrLf.offset);
  EXPECT_EQ(KeywordRecord::kCrLf.offset + KeywordRecord::kCrLf.width, KeywordRecord::kLength);
  EXPECT_EQ(KeywordRecord::kLayout.length, KeywordRecord::kLength);
  EXPECT_TRUE(KeywordRecord::kLayout.key.ignore_case);
}

class DictionaryLayoutFields : public ::testing::TestWithParam<FieldCase> {};

// Only one field is set before the append, so the whole record on disk shows both where that field
// goes and that the others are stored as blanks, not as zero bytes.
TEST_P(DictionaryLayoutFields, AFieldWrittenAloneTakesItsBytesAndLeavesTheRestBlank) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(c.field.offset, c.offset);
  EXPECT_EQ(c.field.width, c.width);

  qx::testing::TempFolder temp("hovak-field");
  RecordFile file(c.layout);
  file.OpenFile(U16(temp / "f.Dct"));
  file.set_field(c.field.offset, c.field.width, from_utf8(c.text));
  ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
  // Closed before the bytes are read back, so that the comparison sees the finished file.
  file.CloseFile();

  // The expected record is built by hand: blanks throughout, status 1 in the first byte for a live
  // record, and a line end in the last two.
  std::string expected(c.layout.length, ' ');
  expected[0] = '1';
  expected.replace(c.layout.length - 2, 2, "\r\n");
  const std::string stored = Cp932(c.stored);
  // Guards the case itself: a stored text of the wrong length would make the replace below shift
  // the line end and give a misleading difference.
  ASSERT_EQ(stored.size(), static_cast<size_t>(c.width));
  expected.replace(c.offset, c.width, stored);
  EXPECT_EQ(ReadBytes(temp / "f.Dct"), expected);
}

INSTANTIATE_TEST_SUITE_P(, DictionaryLayoutFields, ::testing::ValuesIn(LayoutFields()),
                         qx::testing::ByName());

// ---- the dictionary's path ----

struct PathCase {
  const char* name;
  std::u16string_view command_line;
  std::u16string_view path;
};

void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

class DictionaryPath : public ::testing::TestWithParam<PathCase> {};

// The program's folder is the same in every case, so the result shows which part the command line
// overrides: nothing, the folder, or the whole path.
TEST_P(DictionaryPath, TheCommandLineNamesTheFolderOrTheFile) {
  const PathCase& c = GetParam();
  EXPECT_EQ(to_utf8(DictCommandLine(c.command_line, u"/opt/hovak2/")), to_utf8(c.path));
}

// What counts is whether the text ends in .dct, in any letter case. /d/a.dct2 does not, so it is
// taken as a folder and gets a slash and Hovak.Dct. Blanks are not trimmed, not even before the
// added slash.
INSTANTIATE_TEST_SUITE_P(
    , DictionaryPath,
    ::testing::Values(PathCase{"NoneIsTheProgramFolders", u"", u"/opt/hovak2/Hovak.Dct"},
                      PathCase{"AFolder", u"/data", u"/data/Hovak.Dct"},
                      PathCase{"AFolderWithItsSlash", u"/data/", u"/data/Hovak.Dct"},
                      PathCase{"AFileOfAnyFolder", u"/data/MY.dct", u"/data/MY.dct"},
                      PathCase{"TheEndingInAnyCase", u"x/a.DcT", u"x/a.DcT"},
                      PathCase{"AnEndingNotLastIsAFolder", u"/d/a.dct2", u"/d/a.dct2/Hovak.Dct"},
                      PathCase{"TakenWholeBlanksKept", u" /data ", u" /data /Hovak.Dct"}),
    qx::testing::ByName());

// The folder is given with and without its last slash; one is added when missing and never
// doubled.
TEST(DictionaryFolderPath, TheProgramFolderGetsItsSlashAndTheReservedWordsLieThere) {
  EXPECT_EQ(to_utf8(DictCommandLine(u"", u"/opt/hovak2")), "/opt/hovak2/Hovak.Dct");
  EXPECT_EQ(to_utf8(KeywordPath(u"/opt/hovak2")), "/opt/hovak2/KeyWd.Dct");
  EXPECT_EQ(to_utf8(KeywordPath(u"/opt/hovak2/")), "/opt/hovak2/KeyWd.Dct");
}

// ---- the finds ----

struct Entry {
  std::u16string_view code, name, reading;
  bool deleted = false;
};

// Writes a dictionary of `entries` as the program stores them.
void WriteDictionary(const fs::path& path, const std::vector<Entry>& entries) {
  // A plain RecordFile does the writing, so the test data does not depend on the DictionaryFile
  // under test. ASSERT_EQ needs a function returning void and leaves only this helper on failure.
  RecordFile file(DictEntry::kLayout);
  file.OpenFile(U16(path));
  for (const Entry& e : entries) {
    file.set_field(DictEntry::kCode.offset, DictEntry::kCode.width, e.code);
    file.set_field(DictEntry::kName.offset, DictEntry::kName.width, e.name);
    file.set_field(DictEntry::kReading.offset, DictEntry::kReading.width, e.reading);
    ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
    // The record just appended is the current one, so the delete falls on it. It stays in the file
    // with its status changed, and the numbers of the entries after it do not move.
    if (e.deleted) {
      ASSERT_EQ(file.DeleteRec(), qx::apps::rfDone);
    }
  }
}

class DictionaryFinds : public ::testing::Test {
 protected:
  void SetUp() override {
    // Gives record 1 Abc, 2 a deleted Gone, 3 SyainCode and 4 a live Gone. Records 2 and 4 share
    // all their texts, so a find that stops at a deleted record would answer 2 instead of 4.
    WriteDictionary(path, {{u"Abc", u"項目Ａｂｃ", u"ｴｰﾋﾞｰｼｰ"},
                           {u"Gone", u"消えた項目", u"ｷｴﾀ", true},
                           {u"SyainCode", u"社員コード", u"ｼｬｲﾝｺｰﾄﾞ"},
                           {u"Gone", u"消えた項目", u"ｷｴﾀ"}});
    Collect(dict, boxes);
    ASSERT_EQ(dict.OpenFile(U16(path)), qx::apps::rfDone);
  }

  // Declared before `path`, which is built from it; members are initialised in the order they
  // stand.
  qx::testing::TempFolder temp{"hovak-find"};
  fs::path path = temp / "Hovak.Dct";
  DictionaryFile dict;
  std::vector<Box> boxes;
};

struct FindCase {
  const char* name;
  // A pointer to the member function lets one test body run the finds by code, by name and by
  // reading.
  int (DictionaryFile::*find)(std::u16string_view, int32_t*);
  std::u16string_view key;
  int32_t found;  // 0: none
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

// Joins the four-record fixture with the case parameter, so that SetUp writes a new dictionary for
// each case.
class DictionaryFind : public DictionaryFinds, public ::testing::WithParamInterface<FindCase> {};

TEST_P(DictionaryFind, TrailingBlanksAndLetterCaseDoNotCountAndDeletedEntriesAreNeverFound) {
  const FindCase& c = GetParam();
  // Starts at -1 so that a find which leaves the number alone is told from one that reports 0 for
  // nothing found.
  int32_t number = -1;
  const int result = (dict.*c.find)(c.key, &number);
  EXPECT_EQ(number, c.found);
  EXPECT_EQ(result, c.found ? qx::apps::rfDone : qx::apps::rfNotFound);
  if (c.found) {
    // Besides the number, the found entry's fields must be readable, as stored and not as the key
    // was typed: abc answers Abc.
    EXPECT_EQ(to_utf8(RTrim(dict.code())), c.found == 1   ? "Abc"
                                           : c.found == 3 ? "SyainCode"
                                                          : "Gone");
  }
}

// Blanks count at the front of a key but not at its end, and a key must match whole, so abcd does
// not find Abc. Full-width letters are matched in any case too. An empty key finds nothing, even
// though no entry has an empty code.
INSTANTIATE_TEST_SUITE_P(
    , DictionaryFind,
    ::testing::Values(
        FindCase{"CodeAsStored", &DictionaryFile::FindCode, u"Abc", 1},
        FindCase{"CodeInLowerCase", &DictionaryFile::FindCode, u"abc", 1},
        FindCase{"CodeInCapitalsWithABlank", &DictionaryFile::FindCode, u"ABC ", 1},
        FindCase{"CodeWithALeadingBlank", &DictionaryFile::FindCode, u" abc", 0},
        FindCase{"CodeLongerByALetter", &DictionaryFile::FindCode, u"abcd", 0},
        FindCase{"CodeDeletedThenEnteredAgainIsTheLiveOne", &DictionaryFile::FindCode, u"gone", 4},
        FindCase{"NameWithFullWidthLettersInOtherCase", &DictionaryFile::FindName, u"項目ａＢＣ",
                 1},
        FindCase{"NameWithTrailingBlanks", &DictionaryFile::FindName, u"社員コード   ", 3},
        FindCase{"NameOfACodeIsNotAName", &DictionaryFile::FindName, u"SyainCode", 0},
        FindCase{"ReadingAsStored", &DictionaryFile::FindReading, u"ｼｬｲﾝｺｰﾄﾞ", 3},
        FindCase{"ReadingOfTheLiveOneOnly", &DictionaryFile::FindReading, u"ｷｴﾀ ", 4},
        FindCase{"ReadingUnknown", &DictionaryFile::FindReading, u"ﾅｲ", 0},
        FindCase{"EmptyKey", &DictionaryFile::FindCode, u"", 0}),
    qx::testing::ByName());

// The count of 4 includes the deleted record. Both writes must refuse until an entry is made
// current, since they would have no record to go to.
TEST_F(DictionaryFinds, AfterAnOpenNoEntryIsCurrentAndNothingIsBoxed) {
  EXPECT_EQ(dict.current(), 0);
  EXPECT_EQ(dict.count(), 4);
  EXPECT_EQ(dict.RewriteRec(), qx::apps::rfNoCurrentRewrite);
  EXPECT_EQ(dict.DeleteRec(), qx::apps::rfNoCurrentDelete);
  EXPECT_TRUE(boxes.empty());
}

// Record 2 is deleted and 5 lies past the end; both are refused alike. The delete after the first
// refusal shows that no entry became current by it.
TEST_F(DictionaryFinds, ADeletedRecordCannotBeMadeCurrent) {
  EXPECT_EQ(dict.MakeCurrent(2), qx::apps::rfNotFound);
  EXPECT_EQ(dict.DeleteRec(), qx::apps::rfNoCurrentDelete);
  EXPECT_EQ(dict.MakeCurrent(5), qx::apps::rfNotFound);
  EXPECT_EQ(dict.MakeCurrent(3), qx::apps::rfDone);
  // Making an entry current also loads its fields.
  EXPECT_EQ(to_utf8(RTrim(dict.reading())), "ｼｬｲﾝｺｰﾄﾞ");
}

// The checks find other entries while one is shown: the shown entry stays the one written.
TEST_F(DictionaryFinds, AFindLeavesTheShownEntryCurrentSoADeleteChangesOnlyItsStatus) {
  const std::string before = ReadBytes(path);
  ASSERT_EQ(dict.MakeCurrent(3), qx::apps::rfDone);
  ASSERT_EQ(dict.FindCode(u"abc"), qx::apps::rfDone);
  ASSERT_EQ(dict.FindReading(u"ﾅｲ"), qx::apps::rfNotFound);
  // Neither the find that hit record 1 nor the one that failed may move the current entry.
  EXPECT_EQ(dict.current(), 3);

  ASSERT_EQ(dict.DeleteRec(), qx::apps::rfDone);
  std::string expected = before;
  // Record 3 starts at byte 2 * 133 = 266, where its status lies. Every other byte must be as
  // before, so the delete may not write back fields that a find has loaded.
  expected[2 * DictEntry::kLength] = '0';
  EXPECT_EQ(ReadBytes(path), expected);
  EXPECT_EQ(dict.FindCode(u"SyainCode"), qx::apps::rfNotFound);
}

TEST_F(DictionaryFinds, AnUpdateAfterAFindRewritesTheShownEntry) {
  ASSERT_EQ(dict.MakeCurrent(1), qx::apps::rfDone);
  ASSERT_EQ(dict.FindCode(u"syaincode"), qx::apps::rfDone);
  // The find loaded record 3 into the fields; all three are set again here, and the rewrite must
  // still go to record 1.
  dict.set_entry(u"AbcNew", u"項目Ａｂｃ", u"ｴｰﾋﾞｰｼｰ");
  ASSERT_EQ(dict.RewriteRec(), qx::apps::rfDone);

  int32_t n = 0;
  EXPECT_EQ(dict.FindCode(u"abcnew", &n), qx::apps::rfDone);
  EXPECT_EQ(n, 1);
  // Record 3 has to keep its code: had the rewrite gone to the found entry, SyainCode would be
  // gone.
  EXPECT_EQ(dict.FindCode(u"SYAINCODE", &n), qx::apps::rfDone);
  EXPECT_EQ(n, 3);
  // The rewrite counts as one write, while the finds before and after it count as none.
  EXPECT_EQ(dict.write_count(), 1);
}

// The append goes after record 4 and does not reuse the place of deleted record 2, so the file
// grows to 5 * 133 = 665 bytes. The find by name must see the new entry without the file being
// opened again.
TEST_F(DictionaryFinds, AnAppendedEntryGoesLastBecomesCurrentAndIsFoundAtOnce) {
  dict.set_entry(u"NewItem", u"新項目", u"ｼﾝｺｳﾓｸ");
  ASSERT_EQ(dict.AppendRec(), qx::apps::rfDone);
  EXPECT_EQ(dict.count(), 5);
  EXPECT_EQ(dict.current(), 5);
  int32_t n = 0;
  EXPECT_EQ(dict.FindName(u"新項目", &n), qx::apps::rfDone);
  EXPECT_EQ(n, 5);
  EXPECT_EQ(ReadBytes(path).size(), 5u * DictEntry::kLength);
}

TEST_F(DictionaryFinds, AScanListsTheLiveEntriesOnlyAndLeavesTheShownEntryCurrent) {
  ASSERT_EQ(dict.MakeCurrent(4), qx::apps::rfDone);
  std::vector<std::string> codes;
  // The scan begins with a cursor of 0. ScanRec moves the cursor to the next live record and sets
  // it to 0 or below at the end, so it has to be tested before the fields are read.
  for (int32_t cursor = 0;;) {
    dict.ScanRec(cursor);
    if (cursor <= 0) break;
    codes.push_back(to_utf8(RTrim(dict.code())));
  }
  EXPECT_EQ(codes, (std::vector<std::string>{"Abc", "SyainCode", "Gone"}));
  // The scan loads one entry after another, yet the entry shown before it stays the target of a
  // later rewrite or delete.
  EXPECT_EQ(dict.current(), 4);
}

// ---- opening: nothing is ever made or removed ----

class DictionaryOpen : public ::testing::Test {
 protected:
  // Left empty by the fixture, as each test puts its own missing, empty, partial or unreadable
  // file here.
  qx::testing::TempFolder temp{"hovak-open"};
  std::vector<Box> boxes;
};

TEST_F(DictionaryOpen, AMissingDictionaryIsBoxedAndNoFileIsMade) {
  DictionaryFile dict;
  Collect(dict, boxes);
  const fs::path path = temp / "data" / "Hovak.Dct";
  // A folder of its own lets the test check that it stays empty, so that a file made under any
  // other name would be noticed as well.
  fs::create_directories(temp / "data");
  EXPECT_EQ(dict.OpenFile(U16(path)), qx::apps::rfEmpty);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "項目辞書ファイル " + path.string() + " が存在しません。");
  EXPECT_EQ(boxes[0].icon, 16);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_empty(temp / "data"));
  EXPECT_FALSE(dict.is_open());
}

// An empty file gives the same result and text as a missing one, but must still be there
// afterwards.
TEST_F(DictionaryOpen, AnEmptyDictionaryIsBoxedAndStaysThere) {
  DictionaryFile dict;
  Collect(dict, boxes);
  temp.write("MY.DCT", "");
  EXPECT_EQ(dict.OpenFile(U16(temp / "MY.DCT")), qx::apps::rfEmpty);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "項目辞書ファイル " + (temp / "MY.DCT").string() + " が存在しません。");
  EXPECT_EQ(boxes[0].icon, 16);
  EXPECT_TRUE(temp.exists("MY.DCT"));
  EXPECT_EQ(dict.RewriteRec(), qx::apps::rfNoCurrentRewrite);
}

TEST_F(DictionaryOpen, ADictionaryThatCannotBeOpenedIsBoxedWithTheReason) {
  DictionaryFile dict;
  Collect(dict, boxes);
  // A folder in place of the file is a simple way to make the open fail although the path exists.
  fs::create_directories(temp / "dir.dct");
  EXPECT_EQ(dict.OpenFile(U16(temp / "dir.dct")), qx::apps::rfEmpty);
  ASSERT_EQ(boxes.size(), 1u);
  const std::string head =
      "項目辞書ファイル " + (temp / "dir.dct").string() + " がオープンできません。\r\n\r\n";
  // Only the beginning is compared, because the reason that follows comes from the system and its
  // wording may differ. The length check then shows that some reason was given.
  EXPECT_EQ(boxes[0].text.substr(0, head.size()), head);
  EXPECT_GT(boxes[0].text.size(), head.size());
  EXPECT_EQ(boxes[0].icon, 16);
}

// Less than one record is not empty: the dictionary opens, without entries, and says so.
TEST_F(DictionaryOpen, APartialRecordOpensWithoutEntriesAndIsTold) {
  DictionaryFile dict;
  Collect(dict, boxes);
  // Four bytes, a live status and a code, are far short of the 133 of one record. The open
  // succeeds with a count of 0 and a box of the milder kind, 48, not 16.
  temp.write("Hovak.Dct", "1Abc");
  EXPECT_EQ(dict.OpenFile(U16(temp / "Hovak.Dct")), qx::apps::rfDone);
  EXPECT_EQ(dict.count(), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, 48);
}

TEST_F(DictionaryOpen, AMissingReservedWordFileIsBoxedNoFileIsMadeAndNothingIsReserved) {
  KeywordFile words;
  Collect(words, boxes);
  const fs::path path = temp / "KeyWd.Dct";
  words.OpenFile(U16(path));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "キーワード辞書ファイル " + path.string() + " が存在しません。");
  EXPECT_EQ(boxes[0].icon, 48);
  EXPECT_FALSE(fs::exists(path));
  // Without its file the module still answers lookups, and a word such as Name, which would be
  // reserved, counts as free.
  EXPECT_EQ(words.FindKey(u"Name"), qx::apps::rfNotFound);
  words.CloseFile();
}

TEST_F(DictionaryOpen, AnEmptyReservedWordFileIsBoxedAndStaysThere) {
  KeywordFile words;
  Collect(words, boxes);
  temp.write("KeyWd.Dct", "");
  words.OpenFile(U16(temp / "KeyWd.Dct"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].icon, 48);
  EXPECT_TRUE(temp.exists("KeyWd.Dct"));
  EXPECT_EQ(words.FindKey(u"x"), qx::apps::rfNotFound);
}

// As with the dictionary, a folder of that name makes the open fail. The lookup afterwards must
// answer not found instead of failing.
TEST_F(DictionaryOpen, AReservedWordFileThatCannotBeOpenedIsBoxedWithTheReasonAndReservesNothing) {
  KeywordFile words;
  Collect(words, boxes);
  fs::create_directories(temp / "KeyWd.Dct");
  words.OpenFile(U16(temp / "KeyWd.Dct"));
  ASSERT_EQ(boxes.size(), 1u);
  const std::string head =
      "キーワード辞書ファイル " + (temp / "KeyWd.Dct").string() + " がオープンできません。\r\n\r\n";
  EXPECT_EQ(boxes[0].text.substr(0, head.size()), head);
  EXPECT_EQ(boxes[0].icon, 48);
  EXPECT_EQ(words.FindKey(u"KeyWd"), qx::apps::rfNotFound);
}

TEST_F(DictionaryOpen, AReservedWordMatchesInAnyCaseAndADeletedOneDoesNot) {
  {
    // The block ends this writer's life before KeywordFile opens the same path.
    RecordFile file(KeywordRecord::kLayout);
    file.OpenFile(U16(temp / "KeyWd.Dct"));
    for (const char16_t* w : {u"Name", u"Dim"}) {
      file.set_field(KeywordRecord::kKeyword.offset, KeywordRecord::kKeyword.width, w);
      ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
    }
    // Falls on Dim, the word appended last, and leaves Name live.
    ASSERT_EQ(file.DeleteRec(), qx::apps::rfDone);
  }
  const std::string before = temp.read("KeyWd.Dct");
  KeywordFile words;
  Collect(words, boxes);
  words.OpenFile(U16(temp / "KeyWd.Dct"));
  EXPECT_TRUE(boxes.empty());
  for (const char16_t* key : {u"name", u"NAME", u"Name "})
    EXPECT_EQ(words.FindKey(key), qx::apps::rfDone) << to_utf8(key);
  EXPECT_EQ(words.FindKey(u"Names"), qx::apps::rfNotFound);
  EXPECT_EQ(words.FindKey(u"dim"), qx::apps::rfNotFound);
  words.CloseFile();
  // Opening, looking up and closing must not change a byte of the reserved words.
  EXPECT_EQ(temp.read("KeyWd.Dct"), before);
}

// ---- the sample data ----

bool IsHalfWidthKana(std::u16string_view s) {
  // An empty reading is refused here, as the loop alone would let it through.
  if (s.empty()) return false;
  for (char16_t c : s)
    if (c < u'\uFF66' || c > u'\uFF9F') return false;
  return true;
}

class SampleData : public ::testing::Test {
 protected:
  qx::testing::TempFolder temp{"hovak-sample"};
  // Not made by the fixture, so WriteSampleData has to make the folder itself.
  fs::path dir = temp / "HOVAK2";
};

TEST_F(SampleData, WritesAboutFiftyEntriesSomeDeletedAndTheReservedWordsAsWholeRecords) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  std::set<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.insert(entry.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"Hovak.Dct", "KeyWd.Dct"}));

  for (auto [file, length] : {std::pair{"Hovak.Dct", DictEntry::kLength},
                              std::pair{"KeyWd.Dct", KeywordRecord::kLength}}) {
    SCOPED_TRACE(file);
    const std::string bytes = ReadBytes(dir / file);
    // A remainder would mean a record cut short or one of the wrong length, and the loop below
    // would then read across record boundaries.
    ASSERT_EQ(bytes.size() % length, 0u);
    int active = 0, deleted = 0;
    for (size_t at = 0; at < bytes.size(); at += length) {
      const std::string rec = bytes.substr(at, length);
      EXPECT_TRUE(rec[0] == '1' || rec[0] == '0') << at;
      EXPECT_EQ(rec.substr(length - 2), "\r\n") << at;
      // Decoding and encoding again must give the same bytes, which a field cut in the middle of a
      // two-byte character would not.
      EXPECT_EQ(qx::text::to_cp932(qx::text::from_cp932(rec)).value_or(""), rec) << at;
      (rec[0] == '1' ? active : deleted)++;
    }
    if (length == DictEntry::kLength) {
      // The bounds leave room to change the sample. Today's table has 50 live and 3 deleted
      // entries, 53 in all.
      EXPECT_GE(active, 45);
      EXPECT_LE(active + deleted, 60);
      EXPECT_GE(deleted, 2);
    } else {
      EXPECT_GE(active, 20);
      EXPECT_EQ(deleted, 0);
    }
  }
}

// Every live entry as the tool's checks would have let it in: each field given, a code name that
// begins with a letter and is no reserved word, a reading of half-width katakana, and no code
// name, item name or reading twice in any letter case.
TEST_F(SampleData, EveryEntryPassesTheToolsChecks) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  DictionaryFile dict;
  KeywordFile words;
  std::vector<Box> boxes;
  Collect(dict, boxes);
  Collect(words, boxes);
  // Goes through the same path functions as the tests above, so the sample's file names must agree
  // with the ones the tool derives from a folder.
  ASSERT_EQ(dict.OpenFile(DictCommandLine(U16(dir), u"")), qx::apps::rfDone);
  words.OpenFile(KeywordPath(U16(dir)));
  EXPECT_TRUE(boxes.empty());

  std::set<std::u16string> codes, names, readings;
  std::vector<std::u16string> entries;
  for (int32_t cursor = 0;;) {
    dict.ScanRec(cursor);
    if (cursor <= 0) break;
    const std::u16string code = RTrim(dict.code()), name = RTrim(dict.name()),
                         reading = RTrim(dict.reading());
    SCOPED_TRACE(to_utf8(code));
    ASSERT_FALSE(code.empty());
    EXPECT_TRUE(LCase(code.substr(0, 1)) >= u"a" && LCase(code.substr(0, 1)) <= u"z");
    EXPECT_EQ(to_utf8(code).find_first_not_of(
                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_"),
              std::string::npos);
    EXPECT_FALSE(name.empty());
    EXPECT_TRUE(IsHalfWidthKana(reading));
    // insert answers false in `second` when the value is there already. Lower-casing first makes
    // SyainCode and SYAINCODE count as the same name.
    EXPECT_TRUE(codes.insert(LCase(code)).second) << "code twice";
    EXPECT_TRUE(names.insert(LCase(name)).second) << "name twice";
    EXPECT_TRUE(readings.insert(LCase(reading)).second) << "reading twice";
    entries.push_back(code);
  }
  for (const std::u16string& code : entries)
    EXPECT_EQ(words.FindKey(code), qx::apps::rfNotFound) << to_utf8(code);
  // Shows that the reserved words were really loaded: with an empty or unopened file the loop
  // above would pass for any code name.
  EXPECT_EQ(words.FindKey(u"name"), qx::apps::rfDone);
}

TEST_F(SampleData, FilesThereAlreadyAreLeftAsTheyAre) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  {
    DictionaryFile dict;
    ASSERT_EQ(dict.OpenFile(U16(dir / "Hovak.Dct")), qx::apps::rfDone);
    ASSERT_EQ(dict.MakeCurrent(1), qx::apps::rfDone);
    // Deleting entry 1 makes the file differ from a fresh sample, so that writing it anew would
    // show in the comparison.
    ASSERT_EQ(dict.DeleteRec(), qx::apps::rfDone);
  }
  // An empty file counts as existing too and must not be filled again.
  qx::testing::WriteBytes(dir / "KeyWd.Dct", "");
  const std::string worked = ReadBytes(dir / "Hovak.Dct");
  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(ReadBytes(dir / "Hovak.Dct"), worked);
  EXPECT_EQ(ReadBytes(dir / "KeyWd.Dct"), "");
}

}  // namespace
}  // namespace qx::item_dictionary
