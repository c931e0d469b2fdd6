/*
 * Checks the three record layouts and the sample files built on them, from single field offsets up
 * to key lookups. The layout tests need no files; the others write into temporary folders and read
 * back through MasterFile, RecordFile or the raw bytes. Expected counts, prices and names repeat
 * the tables of the sample data, so a change there has to be made here too. The last suite writes
 * its own small slip file to pin down how slip numbers match as keys.
 */
#include "apps/order-entry/data_files.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/common/tests/record_bytes.h"
#include "apps/order-entry/sample_data.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::order_entry {
namespace {

namespace fs = std::filesystem;
using qx::apps::MasterFile;
using qx::apps::RecordFile;
using qx::apps::RecordLayout;
using qx::testing::ReadBytes;
using qx::text::from_utf8;
using qx::text::RTrim;
using qx::text::to_utf8;

// What one record type should look like. The key and the field list are stated beside the layout,
// so that the layout's own key and length can be compared with them.
struct LayoutCase {
  const char* name;
  std::u16string_view file;
  RecordLayout layout;
  Field key;
  bool ignore_case;
  std::vector<Field> fields;  // in record order, status first, CR LF last
};

// GoogleTest finds this by argument lookup and prints the name of a failing case instead of its
// raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class RecordLayouts : public ::testing::TestWithParam<LayoutCase> {};

// Proves that the fields leave no gap and do not overlap, by adding up their widths in record
// order.
TEST_P(RecordLayouts, FieldsTileTheRecordAndTheKeyFollowsTheStatus) {
  const LayoutCase& c = GetParam();
  EXPECT_EQ(to_utf8(c.file), std::string(c.name) + ".Fil");
  // Where the next field must begin. In the slip record the status takes 0, the six-wide number
  // starts at 1, the three-wide line number at 7 and the date at 10.
  int at = 0;
  for (const Field& f : c.fields) {
    EXPECT_EQ(f.offset, at);
    at += f.width;
  }
  // After the last field the sum of the widths must be the whole record, line end included.
  EXPECT_EQ(at, c.layout.length);
  EXPECT_EQ(c.fields.front().width, 1);
  EXPECT_EQ(c.fields.back().width, 2);
  // Offset 1 is the place right after the one-byte status.
  EXPECT_EQ(c.layout.key.offset, 1);
  EXPECT_EQ(c.layout.key.offset, c.key.offset);
  EXPECT_EQ(c.layout.key.width, c.key.width);
  EXPECT_EQ(c.layout.key.ignore_case, c.ignore_case);
}

using S = OrderSlipRecord;
using O = OrdererRecord;
using P = ProductRecord;

// The orderer file is the one whose key ignores case; slips and products must match exactly. A
// field added to a record belongs in its list here, at its place in the record.
INSTANTIATE_TEST_SUITE_P(
    , RecordLayouts,
    ::testing::Values(LayoutCase{"MefraCd",
                                 S::kFile,
                                 S::kLayout,
                                 S::kSlipNumber,
                                 false,
                                 {S::kStatus, S::kSlipNumber, S::kLineNumber, S::kOrderDate,
                                  S::kOrdererCode, S::kProductCode, S::kUnitPrice, S::kQuantity,
                                  S::kAmount, S::kRemark, S::kCrLf}},
                      LayoutCase{"HatmtCd",
                                 O::kFile,
                                 O::kLayout,
                                 O::kCode,
                                 true,
                                 {O::kStatus, O::kCode, O::kName, O::kMark, O::kCrLf}},
                      LayoutCase{"SyohnCd",
                                 P::kFile,
                                 P::kLayout,
                                 P::kCode,
                                 false,
                                 {P::kStatus, P::kCode, P::kName, P::kUnitPrice, P::kCrLf}}),
    qx::testing::ByName());

// Fixes the sizes in bytes as plain numbers, since files already written can be read only while
// these stay the same.
TEST(RecordFields, RecordsHaveTheirFilesLengthsAndNumbersAreRightAligned) {
  EXPECT_EQ(S::kLength, 106);
  EXPECT_EQ(O::kLength, 34);
  EXPECT_EQ(P::kLength, 37);
  // Numbers sit at the right of their field with blanks before them, while codes and texts start
  // at the left. The offset is printed to tell which field failed.
  for (const Field f : {S::kLineNumber, S::kUnitPrice, S::kQuantity, S::kAmount, P::kUnitPrice})
    EXPECT_TRUE(f.right_aligned) << f.offset;
  for (const Field f : {S::kSlipNumber, S::kOrdererCode, S::kProductCode, S::kRemark, O::kCode,
                        O::kName, P::kCode, P::kName})
    EXPECT_FALSE(f.right_aligned) << f.offset;
}

// Gives each test a temporary folder of its own, with the data folder one level below it and not
// yet made.
class SampleData : public ::testing::Test {
 protected:
  // The record files take their path as UTF-16 text, so the folder path is joined in UTF-8 and
  // converted.
  std::u16string In(std::u16string_view file) const {
    return from_utf8((dir / to_utf8(file)).string());
  }
  // Active and deleted records of a file, each checked whole.
  std::pair<int, int> Census(std::u16string_view file, int length) const {
    return qx::apps::test::Census(dir / to_utf8(file), length);
  }
  // Declared before dir, which is built from it; members are initialised in this order.
  qx::testing::TempFolder temp{"mefra-sample"};
  fs::path dir = temp / "MEFRA";
};

// WriteSampleData has to make the folder itself here, because the fixture only names it.
TEST_F(SampleData, WritesWholeCp932RecordsToEachFile) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  // The pairs are active and deleted records: 17 orderers and 32 products with one deleted in
  // each, and 6 slip lines from slips of 3, 1 and 2 lines.
  EXPECT_EQ(Census(O::kFile, O::kLength), std::pair(16, 1));
  EXPECT_EQ(Census(P::kFile, P::kLength), std::pair(31, 1));
  EXPECT_EQ(Census(S::kFile, S::kLength), std::pair(6, 0));
  // No file under the part name may stay behind next to the finished slip file.
  EXPECT_FALSE(fs::exists(dir / "MefraCd.Fil.part"));
}

// Every line of every slip as the program would have written it: the slips numbered from 1 in
// file order, lines numbered from 1 within a slip, the head and remark the same in each line,
// orderer and product in the masters, the master's price, and amount = price x quantity.
TEST_F(SampleData, SlipsAreRunsOfLinesPricedFromTheMasters) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  MasterFile orderers(O::kLayout), products(P::kLayout);
  RecordFile slips(S::kLayout);
  ASSERT_EQ(orderers.OpenFile(In(O::kFile)), qx::apps::rfDone);
  ASSERT_EQ(products.OpenFile(In(P::kFile)), qx::apps::rfDone);
  ASSERT_EQ(slips.OpenFile(In(S::kFile)), qx::apps::rfDone);

  int slip = 0, line = 0;
  std::u16string head;  // slip number, date, orderer and remark of the slip's first line
  // ScanRec takes the position by reference and moves it on; the comma makes the test look at the
  // new value, and the loop ends once that is no longer above 0.
  for (int32_t at = 0; slips.ScanRec(at), at > 0;) {
    SCOPED_TRACE(to_utf8(qx::text::from_cp932(slips.record())));
    const std::u16string number = FieldText(slips, S::kSlipNumber);
    const std::u16string this_head = number + FieldText(slips, S::kOrderDate) +
                                     FieldText(slips, S::kOrdererCode) +
                                     FieldText(slips, S::kRemark);
    // The head starts with the slip number at its full width, so "1" with its blanks cannot match
    // the head of a slip 11. The empty head at the start makes the first record open slip 1. Lines
    // of one slip that were not together would count as a new slip and then fail the number check.
    if (!head.starts_with(number)) {
      ++slip;
      line = 0;
      head = this_head;
    }
    ++line;
    // Blanks fill the number up to its field, so slip 1 is expected as "1" and five blanks.
    std::string expected_number = std::to_string(slip);
    expected_number.resize(6, ' ');
    EXPECT_EQ(to_utf8(number), expected_number);
    EXPECT_EQ(this_head, head);
    // Two blanks and one digit make up the three-wide field, which holds for slips of up to nine
    // lines.
    EXPECT_EQ(to_utf8(FieldText(slips, S::kLineNumber)), "  " + std::to_string(line));
    const std::string date = to_utf8(FieldText(slips, S::kOrderDate));
    EXPECT_TRUE(date.size() == 10 && date.starts_with("2026/") && date[7] == '/') << date;

    // Slip 2 has ng-001 where the master has NG-001, so this passes only because the orderer key
    // ignores case.
    EXPECT_EQ(orderers.FindKey(FieldText(slips, S::kOrdererCode)), qx::apps::rfDone);
    // Has to stop the test on failure, because the price check below reads the product record
    // found here.
    ASSERT_EQ(products.FindKey(FieldText(slips, S::kProductCode)), qx::apps::rfDone);
    // Compared as stored, blanks included, which works because both price fields are equally wide
    // and right-aligned.
    EXPECT_EQ(FieldText(slips, S::kUnitPrice), FieldText(products, P::kUnitPrice));
    // Cuts the field out of the record by its byte offset and width, and leaves the conversion to
    // FieldNumber.
    const auto number_in = [&slips](Field f) {
      return qx::apps::FieldNumber(slips.record().substr(f.offset, f.width));
    };
    const auto price = number_in(S::kUnitPrice);
    const auto quantity = number_in(S::kQuantity);
    const auto amount = number_in(S::kAmount);
    // Each value may be missing, so they are tested before being dereferenced.
    ASSERT_TRUE(price && quantity && amount);
    // A quantity of 0 with an amount of 0 would satisfy the multiplication without proving
    // anything.
    EXPECT_GT(*quantity, 0);
    EXPECT_EQ(*amount, *price * *quantity);
  }
  // Also catches a scan that found no record, in which case none of the checks in the loop would
  // have run.
  EXPECT_EQ(slip, 3);
  EXPECT_TRUE(orderers.reports().empty() && products.reports().empty() && slips.reports().empty());
}

// First two of the three files exist and only the product file is written; then all three exist
// and a second run changes none of those compared.
TEST_F(SampleData, FilesThereAlreadyAreLeftAsTheyAre) {
  fs::create_directories(dir);
  {
    // Lives in a block of its own so that the object is gone before the bytes are read back.
    RecordFile slips(S::kLayout);
    slips.OpenFile(In(S::kFile));
    slips.set_field(S::kSlipNumber.offset, S::kSlipNumber.width, u"7");
    ASSERT_EQ(slips.AppendRec(), qx::apps::rfDone);
  }
  // Much shorter than an orderer record of 34 bytes, so the file would look different if it were
  // rewritten in any way.
  std::ofstream(dir / "HatmtCd.Fil", std::ios::binary) << "1zz-001ZZ\r\n";
  const std::string slips_before = ReadBytes(dir / "MefraCd.Fil");

  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(ReadBytes(dir / "MefraCd.Fil"), slips_before);
  EXPECT_EQ(ReadBytes(dir / "HatmtCd.Fil"), "1zz-001ZZ\r\n");
  // The files that were kept do not stop the missing one from being written in full.
  EXPECT_EQ(Census(P::kFile, P::kLength), std::pair(31, 1));

  const std::string products_before = ReadBytes(dir / "SyohnCd.Fil");
  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(ReadBytes(dir / "SyohnCd.Fil"), products_before);
  EXPECT_EQ(ReadBytes(dir / "MefraCd.Fil"), slips_before);
}

// A plain file takes the place of the data folder, so no folder can be made beneath it.
// WriteSampleData returns at that point, which is why there is exactly one problem.
TEST_F(SampleData, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(dir.parent_path());
  std::ofstream(dir) << "a file where the folder should be";
  const auto problems = WriteSampleData(dir / "sub");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(u"作成できません"), std::u16string::npos) << to_utf8(problems[0]);
}

// A code looked up in a sample master, and what the record found holds (nothing: not found).
struct LookupCase {
  const char* name;
  bool orderer;  // else the product file
  std::u16string_view key;
  std::u16string_view found_name;
  std::u16string_view third_field;  // the orderer's mark or the product's price, as stored
};

void PrintTo(const LookupCase& c, std::ostream* os) { *os << c.name; }

// The sample files are written once for the whole suite, and the cases only look keys up in them.
class SampleLookups : public ::testing::TestWithParam<LookupCase> {
 protected:
  static void SetUpTestSuite() {
    temp_ = new qx::testing::TempFolder("mefra-lookups");
    ASSERT_TRUE(WriteSampleData(temp_->path()).empty());
  }
  static void TearDownTestSuite() {
    delete temp_;
    temp_ = nullptr;
  }
  static std::u16string In(std::u16string_view file) {
    return from_utf8((temp_->path() / to_utf8(file)).string());
  }
  // A pointer, so that the folder is made and removed by the suite's set-up and tear-down and not
  // at program start and exit.
  static qx::testing::TempFolder* temp_;
};
qx::testing::TempFolder* SampleLookups::temp_ = nullptr;

// Asks both ways of looking up a key for the same answer. FindKey comes last because the fields
// read afterwards are those of the record it found.
TEST_P(SampleLookups, FindKeyAndKeyExistsAgree) {
  const LookupCase& c = GetParam();
  MasterFile file(c.orderer ? O::kLayout : P::kLayout);
  file.OpenFile(In(c.orderer ? O::kFile : P::kFile));
  const int expected = c.found_name.empty() ? qx::apps::rfNotFound : qx::apps::rfDone;
  EXPECT_EQ(file.KeyExists(c.key), expected);
  ASSERT_EQ(file.FindKey(c.key), expected);
  // Without a record there are no fields to compare.
  if (c.found_name.empty()) return;
  // The name loses its trailing blanks before it is compared, but the third field does not, so "
  // 120" also proves the alignment of the price.
  EXPECT_EQ(to_utf8(RTrim(FieldText(file, c.orderer ? O::kName : P::kName))),
            to_utf8(c.found_name));
  EXPECT_EQ(to_utf8(FieldText(file, c.orderer ? O::kMark : P::kUnitPrice)), to_utf8(c.third_field));
}

// The same change of case is tried on both masters: TK-001 finds tk-001, while bp-00001 does not
// find BP-00001. Deleted records and beginnings of codes must not be found.
INSTANTIATE_TEST_SUITE_P(
    , SampleLookups,
    ::testing::Values(LookupCase{"OrdererCodeAsTyped", true, u"tk-001", u"株式会社山田商事", u"A"},
                      LookupCase{"OrdererCodeInCapitalsFindsALowerCaseMaster", true, u"TK-001",
                                 u"株式会社山田商事", u"A"},
                      LookupCase{"LowerCaseOrdererCodeFindsAMasterInCapitals", true, u"ng-001",
                                 u"名古屋ビジネス販売", u"A"},
                      LookupCase{"OrdererNameFillingItsField", true, u"sd-001",
                                 u"みちのく文具センター東北", u"B"},
                      LookupCase{"DeletedOrdererIsNotFound", true, u"sp-001", u"", u""},
                      LookupCase{"PartOfAnOrdererCodeIsNotFound", true, u"tk-00", u"", u""},
                      LookupCase{"ProductWithItsPriceRightAligned", false, u"BP-00001",
                                 u"ボールペン　黒", u"   120"},
                      LookupCase{"ProductPriceFillingItsField", false, u"OA-00005", u"ﾚｰｻﾞｰﾌﾟﾘﾝﾀｰ",
                                 u"128000"},
                      LookupCase{"ProductNameFillingItsField", false, u"PA-00001",
                                 u"コピー用紙Ａ４ 500枚", u"   450"},
                      LookupCase{"ProductCodeInLowerCaseIsNotFound", false, u"bp-00001", u"", u""},
                      LookupCase{"DeletedProductIsNotFound", false, u"ER-00002", u"", u""}),
    qx::testing::ByName());

// A slip number as typed or chosen, against slips "11", "12" (two lines) and "120": the record
// found first (0: none).
struct SlipKeyCase {
  const char* name;
  std::u16string_view key;
  // Counted from 1 in the order written: 11 is record 1, 12 is records 2 and 3, and 120 is record
  // 4.
  int32_t record;
};

void PrintTo(const SlipKeyCase& c, std::ostream* os) { *os << c.name; }

class SlipNumberKeys : public ::testing::TestWithParam<SlipKeyCase> {};

// Writes the four records through one RecordFile and searches them through another, so the keys
// are matched against what the file holds.
TEST_P(SlipNumberKeys, FindTheFirstLineOfTheirSlip) {
  qx::testing::TempFolder temp("mefra-keys");
  const std::u16string path = from_utf8((temp.path() / "MefraCd.Fil").string());
  {
    RecordFile file(S::kLayout);
    // A path with no file yet opens as an empty file, ready for the records to be appended.
    ASSERT_EQ(file.OpenFile(path), qx::apps::rfEmpty);
    for (std::u16string_view number : {u"11", u"12", u"12", u"120"}) {
      // Just the slip number is set, as the key is made of nothing else.
      file.set_field(S::kSlipNumber.offset, S::kSlipNumber.width, number);
      ASSERT_EQ(file.AppendRec(), qx::apps::rfDone);
    }
  }
  // Skips the whole first record and the status byte of the second, which leads to the key of
  // record 2 with its blanks.
  ASSERT_EQ(ReadBytes(temp.path() / "MefraCd.Fil").substr(S::kLength + 1, 6), "12    ");

  const SlipKeyCase& c = GetParam();
  RecordFile file(S::kLayout);
  file.OpenFile(path);
  ASSERT_EQ(file.FindKey(c.key), c.record ? qx::apps::rfDone : qx::apps::rfNotFound);
  if (c.record) {
    EXPECT_EQ(file.position(), c.record);
  }
}

// A short key counts as if filled with blanks on the right, so "12" finds record 2 and not 120,
// and "1" finds nothing. A blank in front is part of the key.
INSTANTIATE_TEST_SUITE_P(, SlipNumberKeys,
                         ::testing::Values(SlipKeyCase{"ShortNumber", u"12", 2},
                                           SlipKeyCase{"NumberWithItsBlanks", u"12    ", 2},
                                           SlipKeyCase{"LongerNumberBeginningAlike", u"120", 4},
                                           SlipKeyCase{"PrefixOfOtherNumbers", u"1", 0},
                                           SlipKeyCase{"LeadingBlankCounts", u" 12", 0}),
                         qx::testing::ByName());

}  // namespace
}  // namespace qx::order_entry
