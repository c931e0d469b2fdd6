/*
 * Checks the record layouts of the three data files and the sample files that WriteSampleData lays
 * out. The layout test works on constants alone; the others write into a folder below a temporary
 * one and read the result back through MasterFile and RecordFile or as raw bytes. Between them
 * they cover a new folder, files that exist beforehand and a folder that cannot be created.
 */
#include "apps/video-rental/data_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "apps/common/tests/record_bytes.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::video_rental {
namespace {

namespace fs = std::filesystem;
using qx::apps::MasterFile;
using qx::apps::RecordFile;
using qx::apps::RecordLayout;
using qx::text::from_utf8;
using qx::text::to_utf8;

struct Layout {
  const char* file;
  RecordLayout layout;
  Field key;
  std::vector<Field> fields;  // in record order, status first, CR LF last
};

// Adds up the widths field by field: each field must start where the one before it ended, so a
// gap, an overlap or a wrong order fails. In the slip record the status is at 0, the six-byte slip
// number at 1 and the customer code at 7.
TEST(RecordLayouts, FieldsTileTheRecordAndTheKeyFollowsTheStatus) {
  using K = RenterRecord;
  using V = VideoRecord;
  using S = RentalSlipRecord;
  const Layout kLayouts[] = {
      {"Kyaku.Fil",
       K::kLayout,
       K::kCode,
       {K::kStatus, K::kCode, K::kName, K::kKind, K::kAge, K::kCrLf}},
      {"VideoCd.Fil",
       V::kLayout,
       V::kCode,
       {V::kStatus, V::kCode, V::kTitle, V::kFee1, V::kFee2, V::kRestriction, V::kCrLf}},
      {"KobixCd.Fil",
       S::kLayout,
       S::kSlipNumber,
       {S::kStatus, S::kSlipNumber, S::kCustomerCode, S::kCustomerKind, S::kRentalDate,
        S::kLineNumber, S::kVideoCode, S::kPeriod, S::kDeposit, S::kReturnMark, S::kReturnDate,
        S::kSettlement, S::kDepositTotal, S::kSettlementTotal, S::kCrLf}},
  };
  EXPECT_EQ(to_utf8(K::kFile), "Kyaku.Fil");
  EXPECT_EQ(to_utf8(V::kFile), "VideoCd.Fil");
  EXPECT_EQ(to_utf8(S::kFile), "KobixCd.Fil");
  // Written out as numbers on purpose of comparison: files on disk have records of these lengths,
  // so a changed field width must show up here.
  EXPECT_EQ(K::kLength, 24);
  EXPECT_EQ(V::kLength, 32);
  EXPECT_EQ(S::kLength, 73);
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.file);
    int at = 0;
    for (const Field& f : l.fields) {
      EXPECT_EQ(f.offset, at);
      at += f.width;
    }
    EXPECT_EQ(at, l.layout.length);
    EXPECT_EQ(l.fields.front().width, 1);
    EXPECT_EQ(l.fields.back().width, 2);
    EXPECT_EQ(l.layout.key.offset, 1);
    EXPECT_EQ(l.layout.key.width, l.key.width);
    EXPECT_FALSE(l.layout.key.ignore_case);
  }
}

using qx::testing::ReadBytes;

class SampleData : public ::testing::Test {
 protected:
  std::u16string In(std::u16string_view file) const {
    return from_utf8((dir / to_utf8(file)).string());
  }
  // Active and deleted records of a file, each checked whole.
  std::pair<int, int> Census(std::u16string_view file, int length) const {
    return qx::apps::test::Census(dir / to_utf8(file), length);
  }
  qx::testing::TempFolder temp{"kobix-sample"};
  // Initialised from temp, so it must stay declared after it. The fixture does not create the
  // folder; a test that needs it beforehand does so itself.
  fs::path dir = temp / "KOBIX";
};

TEST_F(SampleData, CustomersAndVideosToLookUpAndNoSlips) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(Census(RenterRecord::kFile, RenterRecord::kLength), std::pair(32, 1));
  EXPECT_EQ(Census(VideoRecord::kFile, VideoRecord::kLength), std::pair(31, 1));
  EXPECT_EQ(fs::file_size(dir / "KobixCd.Fil"), 0u);

  using R = RenterRecord;
  MasterFile customers(R::kLayout);
  ASSERT_EQ(customers.OpenFile(In(R::kFile)), qx::apps::rfDone);
  // The count includes the deleted record: 32 active and 1 deleted make 33, although FindKey below
  // does not find the deleted one.
  EXPECT_EQ(customers.count(), 33);
  ASSERT_EQ(customers.FindKey(u"100014"), qx::apps::rfDone);
  EXPECT_EQ(to_utf8(FieldText(customers, R::kName)), "井上　真由美");
  EXPECT_EQ(to_utf8(FieldText(customers, R::kKind)), "A");
  EXPECT_EQ(to_utf8(FieldText(customers, R::kAge)), "33");
  EXPECT_EQ(customers.FindKey(u"100033"), qx::apps::rfNotFound) << "a deleted customer";

  using V = VideoRecord;
  MasterFile videos(V::kLayout);
  ASSERT_EQ(videos.OpenFile(In(V::kFile)), qx::apps::rfDone);
  ASSERT_EQ(videos.FindKey(u"SF-00005"), qx::apps::rfDone);
  // Titles come back with their padding. Both fill 14 bytes: twelve half-width characters, or six
  // full-width ones of two bytes each, plus two blanks.
  EXPECT_EQ(to_utf8(FieldText(videos, V::kTitle)), "ｷﾞｬﾗｸｼｰ･ﾎﾟﾘｽ  ");
  ASSERT_EQ(videos.FindKey(u"HR-00002"), qx::apps::rfDone);
  EXPECT_EQ(to_utf8(FieldText(videos, V::kTitle)), "呪われた病棟  ");
  EXPECT_EQ(to_utf8(FieldText(videos, V::kFee1) + FieldText(videos, V::kFee2)), "400200");
  EXPECT_EQ(to_utf8(FieldText(videos, V::kRestriction)), "A");

  RecordFile slips(RentalSlipRecord::kLayout);
  EXPECT_EQ(slips.OpenFile(In(RentalSlipRecord::kFile)), qx::apps::rfEmpty);
  EXPECT_TRUE(customers.reports().empty() && videos.reports().empty() && slips.reports().empty());
}

TEST_F(SampleData, LetEveryFeeAndAgeRuleBeTried) {
  ASSERT_TRUE(WriteSampleData(dir).empty());
  std::set<std::u16string> kinds;
  bool minor = false, restricted = false;
  MasterFile customers(RenterRecord::kLayout);
  customers.OpenFile(In(RenterRecord::kFile));
  // ScanRec moves at on to the next record; starting from 0 gives the first, and the loop ends
  // when at is no longer above 0.
  for (int32_t at = 0; customers.ScanRec(at), at > 0;) {
    kinds.insert(FieldText(customers, RenterRecord::kKind));
    minor |= std::stoi(to_utf8(FieldText(customers, RenterRecord::kAge))) < 18;
  }
  MasterFile videos(VideoRecord::kLayout);
  videos.OpenFile(In(VideoRecord::kFile));
  for (int32_t at = 0; videos.ScanRec(at), at > 0;)
    restricted |= FieldText(videos, VideoRecord::kRestriction) == u"A";
  // Compares the whole set, so a kind beyond these three fails as well as a missing one.
  EXPECT_EQ(kinds, (std::set<std::u16string>{u"A", u"S", u"T"}));
  EXPECT_TRUE(minor);
  EXPECT_TRUE(restricted);
}

TEST_F(SampleData, FilesThereAlreadyAreLeftAsTheyAre) {
  fs::create_directories(dir);
  {
    // The inner scope destroys the RecordFile before the file's bytes are read for comparison.
    RecordFile slips(RentalSlipRecord::kLayout);
    slips.OpenFile(In(RentalSlipRecord::kFile));
    slips.set_field(RentalSlipRecord::kSlipNumber.offset, RentalSlipRecord::kSlipNumber.width,
                    u"000001");
    ASSERT_EQ(slips.AppendRec(), qx::apps::rfDone);
  }
  // At 11 bytes this is shorter than the 24-byte customer record, so completing or replacing it
  // would change the bytes compared below.
  std::ofstream(dir / "Kyaku.Fil", std::ios::binary) << "1100001ZZ\r\n";
  const std::string slips_before = ReadBytes(dir / "KobixCd.Fil");

  ASSERT_TRUE(WriteSampleData(dir).empty());
  EXPECT_EQ(ReadBytes(dir / "KobixCd.Fil"), slips_before);
  EXPECT_EQ(ReadBytes(dir / "Kyaku.Fil"), "1100001ZZ\r\n");
  EXPECT_EQ(Census(VideoRecord::kFile, VideoRecord::kLength), std::pair(31, 1));
  // The video file is the one of the three that had to be written here, and no partial file may
  // remain beside it.
  EXPECT_FALSE(fs::exists(dir / "VideoCd.Fil.part"));
}

TEST_F(SampleData, AFolderThatCannotBeMadeIsReported) {
  fs::create_directories(dir.parent_path());
  // A plain file now has the folder's name, so creating a folder below it must fail. One problem
  // is expected for the folder, not one for each data file.
  std::ofstream(dir) << "a file where the folder should be";
  const auto problems = WriteSampleData(dir / "sub");
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(u"作成できません"), std::u16string::npos) << to_utf8(problems[0]);
}

}  // namespace
}  // namespace qx::video_rental
