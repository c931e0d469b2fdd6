/*
 * Tests slip navigation, writing and opening against a real file in a temporary folder. A slip is
 * a run of records with the same key, and a move loads its lines through one callback while
 * refusals and notices go to another. Both callbacks append to vectors that the tests compare. The
 * file handle, current slip and screen block belong to the fixture, so they carry over from one
 * short-lived SlipFile to the next.
 */
#include "apps/common/slip_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/basic/format.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"

namespace qx::apps {
namespace {

using qx::runtime::ItemValue;

// Status, a two-byte slip number, a two-byte line number, CR LF.
const RecordLayout kLayout{7, {1, 2}};

class SlipFileTest : public ::testing::Test {
 protected:
  // Slip "A" of two lines, "B" of one, "C" of three.
  SlipFileTest() {
    // Each record is 7 bytes: in "1A 1 \r\n" the key at offset 1 is "A " and the line number at
    // offset 3 is "1 ".
    temp.write("slips.fil", "1A 1 \r\n1A 2 \r\n1B 1 \r\n1C 1 \r\n1C 2 \r\n1C 3 \r\n");
    // An ASSERT cannot be used in a constructor, so a failed open is reported here and the test
    // body still runs.
    EXPECT_EQ(records.OpenFile(qx::text::from_utf8((temp / "slips.fil").string())), rfDone);
    // The index of the last screen line, counted from 0: 3 leaves room for four lines, so even
    // slip C fits.
    pp.LastLine1 = 3;
  }

  // Builds a new SlipFile for each call; a move continues from the last one only because they all
  // refer to the same members.
  SlipFile file() {
    return SlipFile(
        records, kLayout.key, current, shown_records, pp,
        [this](int n) { shown.push_back(std::to_string(n) + ":" + Key() + Line()); },
        [this](std::u16string_view text) { warnings.push_back(qx::text::to_utf8(text)); });
  }
  ShownRecords shown_records;
  // Keeps the key's trailing blank, which is why a shown line reads "0:A 1" and not "0:A1".
  std::string Key() { return qx::text::to_utf8(records.field(1, 2)); }
  std::string Line() { return qx::text::to_utf8(qx::text::RTrim(records.field(3, 2))); }
  std::string Current() {
    if (current.is_null()) return "none";
    return qx::text::to_utf8(qx::text::RTrim(qx::basic::Format(current)));
  }
  // Which slip a move reached: "<lines loaded> <current slip>", or "none".
  std::string Reached(const std::optional<int>& lines) {
    return lines ? std::to_string(*lines) + " " + Current() : "none " + Current();
  }

  // Declared before the record file, so the folder is destroyed after it.
  qx::testing::TempFolder temp{"slip-file"};
  RecordFile records{kLayout};
  ItemValue current = ItemValue::null();
  qx::runtime::ScreenBlock pp;
  std::vector<std::string> shown, warnings;
};

TEST_F(SlipFileTest, TheMovesWalkTheFileSlipBySlip) {
  EXPECT_EQ(Reached(file().First()), "2 A");
  EXPECT_EQ(shown, (std::vector<std::string>{"0:A 1", "1:A 2"}));
  EXPECT_EQ(Reached(file().Next()), "1 B");
  EXPECT_EQ(Reached(file().Next()), "3 C");
  EXPECT_EQ(Reached(file().Next()), "none none");
  // With none current, the previous slip is the last one.
  EXPECT_EQ(Reached(file().Prev()), "3 C");
  EXPECT_EQ(Reached(file().Prev()), "1 B");
  EXPECT_EQ(Reached(file().Prev()), "2 A");
  EXPECT_EQ(Reached(file().Prev()), "none none");
  // Shown lines pile up over all moves, so the earlier ones are dropped before the last load is
  // checked.
  shown.clear();
  EXPECT_EQ(Reached(file().Last()), "3 C");
  // The last slip is loaded from its first line, not from the last record.
  EXPECT_EQ(shown, (std::vector<std::string>{"0:C 1", "1:C 2", "2:C 3"}));
}

TEST_F(SlipFileTest, ASlipLongerThanTheScreenShowsItsFirstLinesAndTheNextSlipFollows) {
  pp.LastLine1 = 1;
  EXPECT_EQ(Reached(file().Last()), "2 C");
  EXPECT_EQ(Reached(file().Prev()), "1 B");
  EXPECT_EQ(Reached(file().Next()), "2 C");
  // Each load of it says so; neither a rewrite nor a delete touches a record of it, the line
  // never shown above all.
  ASSERT_EQ(warnings.size(), 2u);
  EXPECT_NE(warnings[0].find("明細が 3 行あり、画面には 2 行まで"), std::string::npos)
      << warnings[0];
  const std::string before = qx::testing::ReadBytes(temp / "slips.fil");
  // As many lines as were loaded, so the slip does not count as empty when the rewrite is refused.
  pp.UsedLines1 = 2;
  EXPECT_FALSE(file().Rewrite([](int) {}));
  EXPECT_FALSE(file().Delete());
  // The two load warnings plus one for each refusal.
  EXPECT_EQ(warnings.size(), 4u);
  EXPECT_EQ(qx::testing::ReadBytes(temp / "slips.fil"), before);
}

TEST_F(SlipFileTest, AWriteStepThatThrowsLeavesNothingForTheNextWrite) {
  const auto append = [this](const char* key) {
    records.set_field(1, 2, qx::text::from_utf8(key));
    records.set_field(3, 2, u"1");
    records.AppendRec();
  };
  // The record of D is already appended when the step throws, so the write has something to
  // discard.
  EXPECT_THROW(file().Write(u"登録", ItemValue(std::u16string(u"D")),
                            [&] {
                              append("D");
                              throw std::runtime_error("cut short");
                            }),
               std::runtime_error);
  EXPECT_TRUE(file().Write(u"登録", ItemValue(std::u16string(u"E")), [&] { append("E"); }));
  // Six records from the fixture plus E; a surviving D would make eight.
  EXPECT_EQ(records.count(), 7);
  EXPECT_EQ(Reached(file().Last()), "1 E");
  EXPECT_TRUE(warnings.empty());
}

TEST_F(SlipFileTest, ASlipWithoutLinesIsRefusedWithABoxAndNothingIsWritten) {
  pp.UsedLines1 = 0;
  // The line callback fails the test if it runs, so the refusal must come before any line is
  // filled.
  EXPECT_FALSE(file().Append(ItemValue(std::u16string(u"D")), [](int) { FAIL(); }));
  EXPECT_EQ(warnings, (std::vector<std::string>{"明細のない伝票は登録できません。"}));
  EXPECT_EQ(records.count(), 6);
}

TEST(SlipFileOpen, AFileThatCannotBeOpenedIsNamedByItsReportWhenUsed) {
  qx::testing::TempFolder temp{"slip-file-open"};
  RecordFile records{kLayout};
  // Starts non-empty so that the later successful open has to clear it.
  std::u16string problem = u"earlier";
  // A folder where the file should be.
  EXPECT_FALSE(OpenSlipFile(records, qx::text::from_utf8(temp.path().string()), problem));
  EXPECT_FALSE(problem.empty());
  std::vector<std::u16string> warned;
  const auto warn = [&](std::u16string_view t) { warned.emplace_back(t); };
  EXPECT_FALSE(SlipFileUsable(records, problem, warn));
  EXPECT_EQ(warned, std::vector<std::u16string>{problem});
  // No such file exists in this folder yet, and opening it still succeeds.
  EXPECT_TRUE(OpenSlipFile(records, qx::text::from_utf8((temp / "slips.fil").string()), problem));
  EXPECT_TRUE(problem.empty());
  EXPECT_TRUE(SlipFileUsable(records, problem, warn));
  EXPECT_EQ(warned.size(), 1u);
}

}  // namespace
}  // namespace qx::apps
