/*
 * Pins down that text is measured and cut in bytes of a double-byte code, where Latin letters and
 * half-width kana take one byte and full-width characters two. A parameterised table checks the
 * length of texts and numbers. A second table checks the left, right and middle cuts, together
 * with the QX_ forms that also take a screen.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/testing/tests/support.h"
#include "runtime/tests/fixture.h"

namespace qx::runtime::test {
namespace {

struct Width {
  const char* name;
  ItemValue value;
  long bytes;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Width.
void PrintTo(const Width& w, std::ostream* os) { *os << w.name << " " << w.value; }

class LenWidOf : public ::testing::TestWithParam<Width> {};

TEST_P(LenWidOf, CountsBytesOfTheText) { EXPECT_EQ(LenWid(GetParam().value), GetParam().bytes); }

// Numbers are measured by their text: 123 counts 3, with no place kept for a sign, and -1.5 counts
// 4.
INSTANTIATE_TEST_SUITE_P(Values, LenWidOf,
                         ::testing::Values(Width{"LatinLetters", ItemValue(u"abc"), 3},
                                           Width{"FullWidth", ItemValue(u"顧客"), 4},
                                           Width{"HalfWidthKana", ItemValue(u"ｶﾅｰ"), 3},
                                           // the first and last codes of both lead-byte ranges
                                           Width{"Lead81First8140", ItemValue(u"\u3000"), 2},
                                           Width{"Lead9FLast9FFC", ItemValue(u"滌"), 2},
                                           Width{"LeadE0FirstE040", ItemValue(u"漾"), 2},
                                           Width{"LeadFCLastFC4B", ItemValue(u"黑"), 2},
                                           Width{"EmptyString", ItemValue(u""), 0},
                                           Width{"Empty", ItemValue(), 0},
                                           Width{"Integer", ItemValue(std::int16_t{123}), 3},
                                           Width{"Double", ItemValue(-1.5), 4}),
                         qx::testing::ByName());

struct Cut {
  const char* what;
  std::u16string got;
  const char* expected;
};

// In the sample 顧 fills bytes 1 and 2, 客 bytes 3 and 4, A byte 5 and B byte 6, and MidWid counts
// from 1. "mid 2 for 2" therefore takes the second half of 顧 and the first half of 客, and each
// half turns into a blank.
TEST(ByteCuts, CutByBytes) {
  ScreenBlock s;
  const std::u16string t = u"顧客AB";
  const Cut cuts[] = {
      {"left 4", LeftWid(t, 4), "顧客"},
      {"right 2", RightWid(t, 2), "AB"},
      {"mid 3 for 2", MidWid(t, 3, 2), "客"},
      {"mid 3 to the end", MidWid(t, 3), "客AB"},
      {"left beyond the text", LeftWid(t, 99), "顧客AB"},
      {"right beyond the text", RightWid(t, 99), "顧客AB"},
      {"mid beyond the end", MidWid(t, 9, 2), ""},
      {"mid with a negative length", MidWid(t, 1, -1), ""},
      {"left 0", LeftWid(t, 0), ""},
      // A split double-byte character leaves a blank, so the width holds.
      {"left 3", LeftWid(t, 3), "顧 "},
      {"right 5", RightWid(t, 5), " 客AB"},
      {"mid 2 for 2", MidWid(t, 2, 2), "  "},
      {"screen form of left", QX_LeftWid(s, t, 2), "顧"},
      {"screen form of right", QX_RightWid(s, t, 1), "B"},
      {"screen form of mid", QX_MidWid(s, t, 5), "AB"},
      {"screen form of mid with length", QX_MidWid(s, t, 1, 3), "顧 "},
  };
  for (const auto& c : cuts) EXPECT_EQ(u8(c.got), c.expected) << c.what;
  EXPECT_EQ(QX_LenWid(s, ItemValue(t)), 6);
}

}  // namespace
}  // namespace qx::runtime::test
