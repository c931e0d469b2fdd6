/*
 * Pins down the helpers behind the removal run: progress figures, folder and path texts, the file
 * check, the pointer count and the progress window's place. The percent and slash rules run from
 * tables, where a row is passed to a parameterised test and its name identifies it in a failure.
 * The other tests are self-contained, and the file check works in a temporary folder.
 */
#include "removal/support.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing/tests/support.h"

namespace qx::removal {
namespace {

struct PercentCase {
  const char* name;
  float fraction;
  int percent;
  float bar;  // share of the box the bar covers; 0 is the empty state
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PercentCase; otherwise a failure prints raw bytes.
void PrintTo(const PercentCase& c, std::ostream* os) { *os << c.name; }

// Percent and bar differ near zero: 54 of 55 files gone leaves 0.018, shown as 2, while exactly 0
// still shows 1 with a 0.0051 bar.
const PercentCase kPercentCases[] = {
    {"WholeIsAHundred", 1.0f, 100, 1.0f},
    {"NothingShowsOneAndASliver", 0.0f, 1, 0.0051f},
    {"BelowNothingShowsZeroAndNoBar", -0.01f, 0, 0.0f},
    {"JustBelowHalfAPercentStillShowsOne", -0.005f, 1, 0.0051f},
    {"OneFileOfFiftyFive", 1.0f - 1.0f / 55, 98, 1.0f - 1.0f / 55},
    {"FiftyFourOfFiftyFive", 1.0f - 54.0f / 55, 2, 1.0f - 54.0f / 55},
    {"FiftyFiveOfFiftyFive", 1.0f - 55.0f / 55, 1, 0.0051f},
    {"PastTheTotal", 1.0f - 60.0f / 55, 0, 0.0f},
    {"AboveWholeStaysAHundred", 1.5f, 100, 1.0f},
};

class Percent : public ::testing::TestWithParam<PercentCase> {};

TEST_P(Percent, FollowsTheBarsRounding) {
  const PercentCase& c = GetParam();
  EXPECT_EQ(ProgressPercent(c.fraction), c.percent);
  EXPECT_FLOAT_EQ(ProgressBarFraction(c.fraction), c.bar);
  EXPECT_EQ(ProgressText(c.fraction), text::from_utf8(std::to_string(c.percent)) + u"%");
}

INSTANTIATE_TEST_SUITE_P(Fractions, Percent, ::testing::ValuesIn(kPercentCases),
                         qx::testing::ByName());

struct SlashCase {
  const char* name;
  const char16_t* in;
  const char16_t* out;
};

void PrintTo(const SlashCase& c, std::ostream* os) { *os << c.name; }

// Trailing blanks are dropped only when a slash has to be added.
const SlashCase kSlashCases[] = {
    {"NoSlashGetsOne", u"/opt/zornika", u"/opt/zornika/"},
    {"ASlashStays", u"/opt/zornika/", u"/opt/zornika/"},
    {"ASlashBeforeBlanksStaysAsItIs", u"/opt/zornika/  ", u"/opt/zornika/  "},
    {"BlanksWithoutASlashGoBeforeIt", u"/opt/zornika  ", u"/opt/zornika/"},
    {"EmptyBecomesASlash", u"", u"/"},
};

class TrailingSlash : public ::testing::TestWithParam<SlashCase> {};

TEST_P(TrailingSlash, EndsTheFolderInOne) {
  ustring s = GetParam().in;
  EnsureTrailingBackslash(s);
  EXPECT_EQ(s, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Paths, TrailingSlash, ::testing::ValuesIn(kSlashCases),
                         qx::testing::ByName());

TEST(PathTexts, CutAtNulAndInStrNoCaseKeepTheirRules) {
  // The length 11 (6 + 1 + 4) keeps the NUL inside the string; the bare literal would already end
  // at "/state".
  EXPECT_EQ(CutAtNul(ustring(u"/state\0junk", 11)), u"/state");
  EXPECT_EQ(CutAtNul(u"/state"), u"/state");
  EXPECT_EQ(InStrNoCase(1, u"Appoprth.Hlp", u".HLP"), 9);
  // With 0 as the last argument case counts, so ".HLP" no longer matches ".Hlp".
  EXPECT_EQ(InStrNoCase(1, u"Appoprth.Hlp", u".HLP", 0), 0);
}

TEST(PathExistsTest, OnlyAReadableRegularFileExists) {
  qx::testing::TempFolder dir("gorvina");
  dir.write("ZORNIKA.ini", "x");
  EXPECT_TRUE(PathExists((dir / "ZORNIKA.ini").string()));
  EXPECT_TRUE(PathExists((dir / "ZORNIKA.ini").string() + "/"));
  EXPECT_FALSE(PathExists((dir / "QUELLOR.ini").string()));
  EXPECT_FALSE(PathExists(dir.path().string()));
}

TEST(PointerCounterTest, MoreDefaultsThanHourglassesLeaveTheDefaultPointer) {
  PointerCounter p;
  EXPECT_EQ(p.SetPointer(kPointerHourglass), kPointerHourglass);
  EXPECT_EQ(p.SetPointer(kPointerHourglass), kPointerHourglass);
  EXPECT_EQ(p.SetPointer(kPointerDefault), kPointerHourglass);
  EXPECT_EQ(p.SetPointer(kPointerDefault), kPointerDefault);
  EXPECT_EQ(p.SetPointer(kPointerDefault), kPointerDefault);
  // The surplus default did not push the count below zero, so one hourglass is enough to show
  // again below.
  EXPECT_EQ(p.count(), 0);
  // Another pointer is set directly and leaves the count alone.
  EXPECT_EQ(p.SetPointer(1), 1);
  EXPECT_EQ(p.count(), 0);
  EXPECT_EQ(p.SetPointer(kPointerHourglass), kPointerHourglass);
}

TEST(CenterProgressFormTest, CentresAcrossAndSitsAboveTheMiddle) {
  // 1024 x 768 pixels at 15 twips, the progress window's 5910 x 1830.
  const FormPlace at = CenterProgressForm(15360, 11520, 5910, 1830);
  EXPECT_EQ(at.left, 7680 - 2955);
  // 9792 is 85% of 11520, giving 3981 where true centring would give 4845.
  EXPECT_EQ(at.top, 9792 / 2 - 915);
}

}  // namespace
}  // namespace qx::removal
