// Readings typed as kana become the half-width katakana reading fields hold.
#include <gtest/gtest.h>

#include "platform/text/kana.h"

namespace qx::text {
namespace {

struct KanaCase {
  // Becomes the last part of the test's name, so it must be unique and hold just letters, digits
  // or underscores.
  const char* name;
  const char16_t* typed;
  const char16_t* reading;
};
// Found by GoogleTest through the argument's namespace; without it a failure would show the
// struct's raw bytes.
void PrintTo(const KanaCase& c, std::ostream* os) { *os << c.name; }

class HalfWidthKana : public ::testing::TestWithParam<KanaCase> {};

TEST_P(HalfWidthKana, GivesEachKanaItsHalfWidthFormAndKeepsTheRest) {
  EXPECT_EQ(to_half_width_kana(GetParam().typed), GetParam().reading);
}

// A voiced kana becomes two characters, so a reading can outgrow what was typed: やまだ is three and
// ﾔﾏﾀﾞ four.
INSTANTIATE_TEST_SUITE_P(
    Readings, HalfWidthKana,
    ::testing::Values(KanaCase{"Hiragana", u"やまだ", u"ﾔﾏﾀﾞ"},
                      KanaCase{"Katakana", u"ヤマダ", u"ﾔﾏﾀﾞ"},
                      KanaCase{"SemiVoiced", u"ぽぷら", u"ﾎﾟﾌﾟﾗ"},
                      KanaCase{"SmallKanaAndTheProlongedMark", u"きゃっしゅー", u"ｷｬｯｼｭｰ"},
                      KanaCase{"TheRareOnes", u"ゐゑをヴヵヶヮ", u"ｲｴｦｳﾞｶｹﾜ"},
                      KanaCase{"Punctuation", u"「あ、い。」・", u"｢ｱ､ｲ｡｣･"},
                      KanaCase{"OtherCharactersStay", u"ABC山田1", u"ABC山田1"},
                      KanaCase{"HalfWidthStays", u"ｶﾞｰ", u"ｶﾞｰ"}, KanaCase{"Empty", u"", u""}),
    [](const auto& info) { return std::string(info.param.name); });

// One character that is not kana refuses the whole text, as the digit in やまだ1 does, and empty text
// is refused too.
TEST(IsKana, OnlyAWholeReadingCounts) {
  EXPECT_TRUE(is_kana(u"やまだ"));
  EXPECT_TRUE(is_kana(u"ヤマダー"));
  EXPECT_TRUE(is_kana(u"ﾔﾏﾀﾞ"));
  EXPECT_FALSE(is_kana(u""));
  EXPECT_FALSE(is_kana(u"山田"));
  EXPECT_FALSE(is_kana(u"やまだ1"));
  EXPECT_FALSE(is_kana(u"yamada"));
}

}  // namespace
}  // namespace qx::text
