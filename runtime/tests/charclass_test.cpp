/*
 * Checks which characters each entry class accepts and how it rewrites them. One table runs
 * QX_CharOk over pairs of class and character and compares both the verdict and the character left
 * behind. Two sweeps then send a single character, a blank and a full-width letter, through
 * QX_StdCharOk for every class listed in kClasses.
 */
#include <gtest/gtest.h>

#include <string>

#include "runtime/charclass.h"
#include "runtime/tests/fixture.h"

namespace qx::runtime::test {
namespace {

using CharClass = RuntimeTest;

// `ok` and `out` are independent, because a refused character may still come back rewritten: class
// E turns "a" into "A" and refuses it.
struct Case {
  char16_t cls;
  const char16_t* in;
  const char16_t* out;  // the character as the test leaves it
  bool ok;
};
// Supplies the text for PrintToString in the trace, so a failure names the class and the
// character.
void PrintTo(const Case& c, std::ostream* os) {
  *os << u8(std::u16string(1, c.cls)) << " '" << u8(c.in) << "'";
}

// The rows sit at the edges of each class. A takes the hyphen but not the underscore, and B the
// reverse. Class 0 refuses a full-width 5, and K takes half-width kana but not the full-width
// form. W maps "s" and "S" to 昭 and also accepts 昭 itself, so a character already converted passes
// again. Input that is empty or longer than one character is refused whatever the class.
const Case kCases[] = {
    // digits only
    {u'0', u"5", u"5", true},
    {u'0', u"a", u"a", false},
    {u'0', u"５", u"５", false},
    {u'1', u"0", u"0", true},
    {u'2', u"9", u"9", true},
    {u'3', u" ", u" ", false},
    {u'3', u"-", u"-", false},
    // letters of both cases as typed
    {u'A', u"a", u"a", true},
    {u'A', u"Z", u"Z", true},
    {u'A', u"-", u"-", true},
    {u'A', u"_", u"_", false},
    {u'A', u"ｱ", u"ｱ", false},
    {u'B', u"b", u"b", true},
    {u'B', u"_", u"_", true},
    {u'B', u"-", u"-", false},
    {u'C', u"+", u"+", true},
    {u'C', u"-", u"-", true},
    {u'C', u".", u".", true},
    {u'C', u"7", u"7", true},
    {u'C', u",", u",", false},
    {u'C', u"e", u"e", false},
    // single-byte, upper-cased
    {u'D', u"a", u"A", true},
    {u'D', u"ｱ", u"ｱ", true},
    {u'D', u"\x1b", u"\x1b", true},
    {u'D', u"\r", u"\r", false},
    {u'D', u"\b", u"\b", false},
    {u'D', u"ａ", u"Ａ", false},
    {u'E', u"a", u"A", false},
    {u'E', u"ｱ", u"ｱ", true},
    {u'E', u"｡", u"｡", true},
    {u'E', u"ﾟ", u"ﾟ", true},
    {u'E', u"7", u"7", true},
    {u'E', u"ア", u"ア", false},
    {u'F', u"a", u"A", true},
    {u'F', u"-", u"-", true},
    {u'F', u"_", u"_", false},
    {u'G', u"a", u"A", true},
    {u'G', u"-", u"-", false},
    {u'H', u"a", u"A", true},
    {u'H', u"~", u"~", true},
    {u'H', u"\r", u"\r", false},
    {u'H', u"\b", u"\b", false},
    {u'K', u"ｶ", u"ｶ", true},
    {u'K', u"a", u"a", false},
    {u'K', u"カ", u"カ", false},
    {u'L', u"A", u"a", true},
    {u'L', u"-", u"-", true},
    {u'L', u"_", u"_", false},
    {u'M', u"亜", u"亜", true},
    {u'M', u"　", u"　", true},
    {u'M', u"a", u"a", false},
    {u'M', u"ｱ", u"ｱ", false},
    // the first and last codes of both lead-byte ranges: 0x8140, 0x9FFC, 0xE040, 0xFC4B
    {u'M', u"滌", u"滌", true},
    {u'M', u"漾", u"漾", true},
    {u'M', u"黑", u"黑", true},
    {u'D', u"　", u"　", false},
    {u'D', u"滌", u"滌", false},
    {u'D', u"漾", u"漾", false},
    {u'D', u"黑", u"黑", false},
    {u'N', u"亜", u"亜", true},
    {u'N', u"\t", u"\t", true},
    {u'N', u"\r", u"\r", false},
    {u'N', u"\b", u"\b", false},
    {u'N', u"\x1b", u"\x1b", false},
    {u'S', u"a", u"a", true},
    {u'S', u"ｱ", u"ｱ", true},
    {u'S', u"\r", u"\r", false},
    {u'T', u"-", u"-", true},
    {u'T', u"4", u"4", true},
    {u'T', u"+", u"+", false},
    {u'U', u"a", u"A", true},
    {u'U', u"-", u"-", true},
    {u'U', u"_", u"_", false},
    // era letters become the era's character
    {u'W', u"s", u"昭", true},
    {u'W', u"S", u"昭", true},
    {u'W', u"昭", u"昭", true},
    {u'W', u"m", u"明", true},
    {u'W', u"t", u"大", true},
    {u'W', u"h", u"平", true},
    {u'W', u"r", u"令", true},
    {u'W', u"R", u"令", true},
    {u'W', u"令", u"令", true},
    {u'W', u"5", u"5", true},
    {u'W', u"x", u"X", false},
    {u'W', u"/", u"/", false},
    {u'Z', u"5", u"5", true},
    {u'Z', u"-", u"-", false},
    // no class of that name, and the class of items that take nothing
    {u'-', u"a", u"a", false},
    {u'-', u"5", u"5", false},
    {u'X', u"a", u"a", false},
    {u'9', u"5", u"5", false},
    // a lower-case class letter acts like its capital
    {u'u', u"a", u"A", true},
    {u'w', u"h", u"平", true},
    {u'k', u"ｱ", u"ｱ", true},
    // only one character is ever tested
    {u'N', u"", u"", false},
    {u'0', u"12", u"12", false},
    {u'U', u"ab", u"AB", false},
};

TEST_F(CharClass, EachClassAcceptsAndRewritesItsCharacters) {
  ScreenBlock screen;
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::PrintToString(c));
    // QX_CharOk rewrites its argument in place, so it gets a copy and the table stays constant.
    std::u16string ch = c.in;
    EXPECT_EQ(QX_CharOk(screen, ch, c.cls), c.ok);
    EXPECT_EQ(u8(ch), u8(c.out));
  }
}

// Both sweeps cover just the classes named here, so a new class has to be added to be checked. The
// hyphen stands for items that take no input.
constexpr std::u16string_view kClasses = u"0123ABCDEFGHKLMNSTUWZ-";

TEST_F(CharClass, BlankPassesOnlyWhereAClassNamesIt) {
  ScreenBlock screen;
  for (const char16_t cls : kClasses) {
    SCOPED_TRACE(u8(std::u16string(1, cls)));
    std::u16string ch = u" ";
    // The expected set is spelled out because it follows no pattern: D accepts half-width kana and
    // Escape but not a blank, while M accepts a blank although it refuses Latin letters.
    EXPECT_EQ(QX_StdCharOk(screen, ch, cls),
              std::u16string_view(u"CEFGHKMNZ").find(cls) != std::u16string_view::npos);
  }
}

TEST_F(CharClass, DoubleByteLetterPassesOnlyInMAndN) {
  ScreenBlock screen;
  for (const char16_t cls : kClasses) {
    SCOPED_TRACE(u8(std::u16string(1, cls)));
    std::u16string ch = u"Ｂ";
    // S shows the limit: it takes half-width kana, but not this two-byte letter.
    EXPECT_EQ(QX_StdCharOk(screen, ch, cls), cls == u'M' || cls == u'N');
  }
}

}  // namespace
}  // namespace qx::runtime::test
