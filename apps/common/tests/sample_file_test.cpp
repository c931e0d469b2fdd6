/*
 * Sample records go through WriteSampleFile into a temporary folder of the test's own, and the
 * bytes on disk are then compared with the layout. The list of problems that comes back is empty
 * both when the file was written and when something already stood at its name, so the tests also
 * look at the folder itself.
 */
#include "apps/common/sample_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "apps/common/tests/record_bytes.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::apps {
namespace {

namespace fs = std::filesystem;
using qx::testing::ReadBytes;

// status 0:1, code 1:3, amount 4:5, CR LF 9:2
const RecordLayout kLayout{11, {1, 3}};

// A program's field as the programs without right-aligned fields declare it.
struct PlainField {
  int offset = 0;
  int width = 0;
};
// Both field shapes appear in one record below, so a record has to accept a field with or without
// right_aligned.
struct AlignedField {
  int offset = 0;
  int width = 0;
  bool right_aligned = false;
};
constexpr PlainField kCode{1, 3};
constexpr AlignedField kAmount{4, 5, true};

class SampleFileTest : public ::testing::Test {
 protected:
  std::vector<std::u16string> Write(const std::vector<SampleRecord>& records) {
    std::vector<std::u16string> problems;
    WriteSampleFile(dir, u"Test.Fil", kLayout, records, problems);
    return problems;
  }
  // Members are initialised in this order: dir needs temp, and target needs dir.
  qx::testing::TempFolder temp{"sample-file"};
  fs::path dir = temp.path();
  fs::path target = dir / "Test.Fil";
};

TEST_F(SampleFileTest, RecordsAreWrittenAtTheirFieldsWithDeletedOnesMarked) {
  EXPECT_TRUE(
      Write({{{{kCode, u"A1"}, {kAmount, u"250"}}}, {{{kCode, u"B2"}, {kAmount, u"7"}}, true}})
          .empty());
  const test::Lines records = test::Records(target, kLayout.length);
  ASSERT_EQ(records.size(), 2u);
  // Past the status byte, "A1" is padded on the right to 3 and "250" on the left to 5, which puts
  // three spaces between them.
  EXPECT_EQ(records[0].substr(1), "A1   250");
  EXPECT_EQ(records[1].substr(1), "B2     7");
  EXPECT_NE(records[0][0], records[1][0]);
  EXPECT_FALSE(fs::exists(dir / "Test.Fil.part"));
}

TEST_F(SampleFileTest, ATextWiderThanItsFieldIsReported) {
  const std::vector<std::u16string> problems = Write({{{{kCode, u"ABCD"}}}});
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find(u"ABCD"), std::u16string::npos) << qx::text::to_utf8(problems[0]);
}

// Records written meanwhile are never lost: a file there, or a link wherever it points, stays.
TEST_F(SampleFileTest, WhatStandsWhereTheFileGoesIsLeftAsItIs) {
  qx::testing::WriteBytes(target, "kept");
  EXPECT_TRUE(Write({{{{kCode, u"A1"}}}}).empty());
  EXPECT_EQ(ReadBytes(target), "kept");

  fs::remove(target);
  // The link dangles, so fs::exists(target) would be false although the name is taken; writing
  // through it would create elsewhere.Fil.
  fs::create_symlink(dir / "elsewhere.Fil", target);
  EXPECT_TRUE(Write({{{{kCode, u"A1"}}}}).empty());
  EXPECT_TRUE(fs::is_symlink(target));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.Fil"));
}

// A leftover that cannot be cleared stands where the file is written first.
TEST_F(SampleFileTest, AFileThatCannotBeWrittenIsReportedAndLeavesNothingBehind) {
  // The "keep" inside makes this a folder that is not empty, which a plain remove cannot delete.
  fs::create_directories(dir / "Test.Fil.part" / "keep");
  const std::vector<std::u16string> problems = Write({{{{kCode, u"A1"}}}});
  ASSERT_FALSE(problems.empty());
  const std::string last = qx::text::to_utf8(problems.back());
  EXPECT_NE(last.find("Test.Fil」を作成できません"), std::string::npos) << last;
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(SampleFileTest, AFolderThatCannotBeMadeIsReported) {
  // A regular file as the parent stops even root from making "sub".
  qx::testing::WriteBytes(dir / "plain", "a file where the folder should be");
  std::vector<std::u16string> problems;
  EXPECT_FALSE(MakeSampleFolder(dir / "plain" / "sub", problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(qx::text::to_utf8(problems[0]).find("作成できません"), std::string::npos);
  // Two missing levels are made in one call; problems still holds the earlier entry, so only the
  // result counts.
  EXPECT_TRUE(MakeSampleFolder(dir / "a" / "b", problems));
  EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
}

}  // namespace
}  // namespace qx::apps
