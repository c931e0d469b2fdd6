// Keystrokes typed into the entry controls of a screen, through the headless driver.
#include "runtime/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/tests/typing_test.h"

namespace qx::runtime::test {
namespace {

namespace fm = qx::forms;
using qx::basic::Currency;

class Keystrokes : public TypingTest {};

TEST_F(Keystrokes, ControlCharactersBeepAndCarriageReturnGoesSilently) {
  f.Define(1, u"HD_B 3333 code 4 - M L N A - - 1 -", u"AB  ");
  Enter(1);
  struct Case {
    const char* what;
    int key, shift, beeps;
  };
  const Case cases[] = {
      {"Ctrl+A", 'A', fm::CtrlMask, 1},
      {"Esc", fm::VK_ESCAPE, 0, 1},
      {"carriage return", fm::VK_RETURN, 0, 0},
  };
  for (const auto& c : cases) {
    const int before = driver.beeps();
    driver.key(c.key, c.shift);
    EXPECT_EQ(driver.beeps() - before, c.beeps) << c.what;
    EXPECT_EQ(Text(1), "AB  ") << c.what;
  }
}

TEST_F(Keystrokes, AnItemThatMayNotBeEnteredRefusesKeys) {
  struct Case {
    const char* what;
    const char16_t* statement;
    int active_block;
  };
  const Case cases[] = {
      {"output in this mode", u"HD_B 1333 code 4 - M L N 0 - - 1 -", -1},
      {"block not active", u"HD_B 3333 code 4 - M L N 0 - - 2 -", 1},
  };
  for (const auto& c : cases) {
    s.ActiveBlock = c.active_block;
    f.Define(1, c.statement, u"12  ");
    Enter(2);
    Enter(1);
    const int before = driver.beeps();
    driver.type(u"5");
    EXPECT_EQ(driver.beeps() - before, 1) << c.what;
    EXPECT_EQ(Text(1), "12  ") << c.what;
  }
}

TEST_F(Keystrokes, AFullWidthLetterFromTheInputMethodIsRefusedByAnAlphanumericClass) {
  f.Define(1, u"HD_B 3333 code 4 - M L N A - - 1 -", u"AB  ");
  Enter(1);
  driver.type(u"Ｂ");
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_EQ(Text(1), "AB  ");
  EXPECT_EQ(e.item(1).Status, 0);
}

// The amount keeps to the right edge and shows its format while it is typed.
TEST_F(Keystrokes, ARightAlignedAmountTypedKeyByKey) {
  f.Define(1, u"HD_B 3333 numb 8 6 M R N 0 \\\\###,##0 - 1 -");
  Enter(1);
  ASSERT_EQ(Caret(1), 7);
  ASSERT_EQ(Selected(1), 1);
  struct Step {
    const char16_t* key;
    const char* text;
    long long value;
  };
  const Step steps[] = {
      {u"1", "      \\1", 1},    {u"0", "     \\10", 10},    {u"0", "    \\100", 100},
      {u"0", "  \\1,000", 1000}, {u"5", " \\10,005", 10005},
  };
  for (const auto& step : steps) {
    driver.type(step.key);
    EXPECT_EQ(Text(1), step.text) << u8(step.key);
    EXPECT_EQ(s.NewValue, ItemValue(Currency::from_units(step.value))) << step.text;
    EXPECT_EQ(Caret(1), 8) << step.text;
    EXPECT_EQ(e.item(1).Text, f.box(1).Text()) << step.text;
  }
  EXPECT_EQ(e.item(1).Status, 1);
  EXPECT_EQ(f.box(1).ForeColor(), StatusColors.Status[1]);
  EXPECT_EQ(driver.beeps(), 0);
  EXPECT_TRUE(f.completed.empty());  // no auto-enter

  driver.key(fm::VK_BACK);
  EXPECT_EQ(Text(1), "  \\1,000");
  EXPECT_EQ(Caret(1), 8);
  driver.key(fm::VK_BACK).key(fm::VK_BACK).key(fm::VK_BACK);
  EXPECT_EQ(Text(1), "      \\1");
  driver.key(fm::VK_BACK);
  EXPECT_EQ(Text(1), "        ");
  EXPECT_EQ(Caret(1), 8);
}

TEST_F(Keystrokes, BackspaceStopsAtTheDecimalPoint) {
  f.Define(1, u"HD_B 3333 numb 6 - M R N C 0.00 - 1 -");
  Enter(1);
  driver.type(u"1.5");
  ASSERT_EQ(Text(1), "   1.5");
  driver.key(fm::VK_BACK);
  EXPECT_EQ(Text(1), "    1.");
  EXPECT_EQ(Caret(1), 6);
  driver.key(fm::VK_BACK);
  EXPECT_EQ(Text(1), "    1.");
  EXPECT_EQ(driver.beeps(), 1);
}

TEST_F(Keystrokes, OverwriteAndInsertEntry) {
  f.Define(1, u"HD_B 3333 code 6 - M L N A - - 1 -", u"ABCD  ");
  Enter(1);
  struct Step {
    const char* what;
    const char16_t* key;  // null: the Insert key
    const char* text;
    int caret, beeps;
  };
  const Step steps[] = {
      {"overwrite", u"x", "xBCD  ", 1, 0},
      {"to insert", nullptr, "xBCD  ", 1, 0},
      {"insert", u"y", "xyBCD ", 2, 0},
      {"insert into the last blank", u"z", "xyzBCD", 3, 0},
      {"insert into a full item", u"w", "xyzBCD", 3, 1},
      {"to overwrite", nullptr, "xyzBCD", 3, 0},
      {"overwrite again", u"Q", "xyzQCD", 4, 0},
  };
  for (const auto& step : steps) {
    const int before = driver.beeps();
    if (step.key)
      driver.type(step.key);
    else
      driver.key(fm::VK_INSERT);
    EXPECT_EQ(Text(1), step.text) << step.what;
    EXPECT_EQ(Caret(1), step.caret) << step.what;
    EXPECT_EQ(driver.beeps() - before, step.beeps) << step.what;
  }
}

// A voicing mark a typing tool sends as a key of its own after its kana joins the kana as one key
// of the voiced kana would have come, in overwrite and in insert entry, full- and half-width: the
// character after it kept, the entry going on in its manner (a half-width mark widens the text:
// the item's width rule then takes what no longer fits); a mark that makes nothing with the
// character before it is a key of its own, as the item's class takes it.
TEST_F(Keystrokes, AVoicingMarkAfterItsKanaIsStoredAsTheVoicedKana) {
  constexpr const char16_t* kFull = u"HD_B 3333 kana 10 - M L N N - - 1 -";
  constexpr const char16_t* kHalf = u"HD_B 3333 kana 10 - M L N K - - 1 -";
  struct Case {
    const char* what;
    const char16_t* statement;
    const char16_t* shown;
    bool insert;
    const char16_t* keys;
    const char* text;
    int caret, selected, beeps;
  };
  const Case cases[] = {
      {"full, overwrite", kFull, u"アイウ    ", false, u"か\u3099さ\u3099", "がざウ    ", 2, 1, 0},
      {"full, insert", kFull, u"アイウ    ", true, u"か\u3099さ\u3099", "がざアイウ", 2, 0, 0},
      {"full, semi-voiced", kFull, u"アイウ    ", false, u"は\u309Aホ\u309A", "ぱポウ    ", 2, 1,
       0},
      {"full, insert, a kana there before", kFull, u"カ        ", true, u"\u3099", "ガ        ", 1,
       0, 0},
      {"full, no voiced form", kFull, u"アイウ    ", false, u"あ\u3099", "あ゛ウ    ", 2, 1, 0},
      {"half, overwrite", kHalf, u"ｱｲｳ       ", false, u"ｶ\u3099ｻ\u3099", "ｶﾞｻﾞｳ     ", 4, 1, 0},
      {"half, insert", kHalf, u"ｱｲｳ       ", true, u"ｶ\u3099ｻ\u3099", "ｶﾞｻﾞｱｲｳ   ", 4, 0, 0},
      {"half, semi-voiced", kHalf, u"ｱｲｳ       ", false, u"ﾊ\u309A", "ﾊﾟｲｳ      ", 2, 1, 0},
      {"half, full item", kHalf, u"ｱｲｳｴｵｱｲｳｴｵ", false, u"ｶ\u3099", "ｶﾞｲｳｴｵｱｲｳｴ", 2, 1, 1},
      {"half, no voiced form", kHalf, u"ｱｲｳ       ", false, u"ｱ\u3099", "ｱｲｳ       ", 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f.Define(1, c.statement, c.shown);
    Enter(2);
    Enter(1);
    if (c.insert) driver.key(fm::VK_INSERT);
    if (std::u16string_view(c.keys).front() == u'\u3099') driver.key(fm::VK_RIGHT);
    const int before = driver.beeps();
    for (const char16_t key : std::u16string_view(c.keys)) driver.type(std::u16string(1, key));
    EXPECT_EQ(Text(1), c.text);
    EXPECT_EQ(u8(e.item(1).Text), c.text);
    EXPECT_EQ(Caret(1), c.caret);
    EXPECT_EQ(Selected(1), c.selected);
    EXPECT_EQ(driver.beeps() - before, c.beeps);
    EXPECT_EQ(s.SelLen, c.insert ? 0 : 1);  // the manner the next key takes
  }
}

TEST_F(Keystrokes, TheSameCharacterTypedOverItselfIsStillAKeystroke) {
  f.Define(1, u"HD_B 3333 code 4 - A L N A - - 1 -", u"ABCD");
  Enter(1);
  driver.type(u"ABCD");
  EXPECT_EQ(Text(1), "ABCD");
  EXPECT_EQ(e.item(1).Status, 1);
  EXPECT_EQ(f.completed, (std::vector<int>{1}));
}

TEST_F(Keystrokes, BackspaceOverADoubleByteCharacter) {
  f.Define(2, u"HD_C 3333 name 10 - M L N N - - 1 -");
  Enter(2);
  driver.type(u"山田");
  ASSERT_EQ(Text(2), "山田      ");
  ASSERT_EQ(Caret(2), 2);
  driver.key(fm::VK_BACK);
  EXPECT_EQ(Text(2), "山        ");
  EXPECT_EQ(qx::text::byte_width(f.box(2).Text()), 10);
  EXPECT_EQ(Caret(2), 1);
  EXPECT_EQ(e.item(2).Text, f.box(2).Text());
  EXPECT_EQ(s.CleanMode, 0);
  driver.key(fm::VK_BACK).key(fm::VK_BACK);  // the second one at the left end
  EXPECT_EQ(Text(2), "          ");
  EXPECT_EQ(Caret(2), 0);
}

TEST_F(Keystrokes, EraLettersOnlyAtTheFirstPositionOfAnEraDate) {
  struct Case {
    const char16_t* keys;  // typed from the first position on
    const char16_t* shown;
    int beeps;
  };
  const Case cases[] = {
      {u"3", u"明", 0}, {u"0", u"平", 0},    {u"1", u"昭", 0},
      {u"4", u"平", 0}, {u"S", u"昭", 0},    {u"r", u"令", 0},
      {u"5", u"", 1},   {u"H0M", u"平0", 1}, {u"T1r", u"大1", 1},
  };
  for (const auto& c : cases) {
    f.Define(4, u"HD_E 3333 code 9 - M L N W - - 1 -");
    Enter(3);
    Enter(4);
    const int before = driver.beeps();
    driver.type(c.keys);
    EXPECT_EQ(Text(4), u8(qx::text::fit_bytes(c.shown, 9))) << u8(c.keys);
    EXPECT_EQ(driver.beeps() - before, c.beeps) << u8(c.keys);
  }
}

// A right-aligned number: the caret at its end takes the keys in insert entry too.
TEST_F(Keystrokes, SignsAndPointsOfANumberInInsertEntry) {
  struct Case {
    const char* what;
    const char16_t* format;
    const char16_t* before;  // typed in overwrite entry before the Insert key
    int lefts;               // Left keys after the Insert key
    const char16_t* key;
    bool passes;
  };
  const Case cases[] = {
      {"minus at the start", u"-", u"", 0, u"-", true},
      {"minus after a digit", u"-", u"5", 0, u"-", false},
      {"plus before the digits", u"-", u"5", 1, u"+", true},
      {"point with a point in the format", u"0.00", u"5", 0, u".", true},
      {"point without one in the format", u"-", u"5", 0, u".", false},
      {"second point", u"0.00", u"5.", 0, u".", false},
  };
  for (const auto& c : cases) {
    f.Define(1, u"HD_B 3333 numb 8 - M R N C " + std::u16string(c.format) + u" - 1 -");
    Enter(2);
    Enter(1);
    driver.type(c.before);
    driver.key(fm::VK_INSERT);
    for (int i = 0; i < c.lefts; ++i) driver.key(fm::VK_LEFT);
    const size_t changes = driver.log_of({"Change"}).size();
    const int before = driver.beeps();
    driver.type(c.key);
    EXPECT_EQ(driver.beeps() - before, c.passes ? 0 : 1) << c.what;
    EXPECT_EQ(driver.log_of({"Change"}).size() > changes, c.passes) << c.what;
    driver.key(fm::VK_INSERT);  // back to overwrite entry
  }
}

TEST_F(Keystrokes, ASignAndAPointKeepTheirShapeWhileTyped) {
  f.Define(1, u"HD_B 3333 numb 8 - M R N C 0.00 - 1 -");
  Enter(1);
  struct Step {
    const char16_t* key;
    const char* text;
  };
  const Step steps[] = {
      {u"-", "       -"}, {u"0", "      -0"}, {u".", "     -0."}, {u"5", "    -0.5"}};
  for (const auto& step : steps) {
    driver.type(step.key);
    EXPECT_EQ(Text(1), step.text) << u8(step.key);
  }
}

// The date "YYYY/MM/DD": its separators cannot be typed over; backspace steps back over them.
TEST_F(Keystrokes, AFixedDateKeepsItsSeparators) {
  f.Define(5, u"HD_F 3333 date 10 - M L Y 0 YYYY/MM/DD - 1 -", u"    /  /  ");
  Enter(5);
  driver.type(u"2024");
  EXPECT_EQ(Text(5), "2024/  /  ");
  EXPECT_EQ(Caret(5), 5);  // over the separator
  driver.key(fm::VK_LEFT).key(fm::VK_LEFT);
  driver.type(u"1");
  EXPECT_EQ(Text(5), "2024/  /  ");
  EXPECT_EQ(driver.beeps(), 1);
}

TEST_F(Keystrokes, BackspaceInAFixedDate) {
  struct Case {
    char16_t cls;
    const char* text;  // blanks pass class "Z", not class "0"
  };
  for (const Case c : {Case{u'Z', "2024/ 2/25"}, Case{u'0', "2024/12/25"}}) {
    f.Define(5, u"HD_F 3333 date 10 - M L Y " + std::u16string(1, c.cls) + u" YYYY/MM/DD - 1 -",
             u"2024/12/25");
    Enter(4);
    Enter(5);
    driver.type(u"2024");
    ASSERT_EQ(Caret(5), 5) << c.text;
    driver.key(fm::VK_BACK);
    EXPECT_EQ(Text(5), c.text);
    EXPECT_EQ(Caret(5), 3) << c.text;  // on the last digit of the year
    EXPECT_EQ(e.item(5).Text, f.box(5).Text());
  }
}

TEST_F(Keystrokes, OnlyTheLinesInUseAndTheNextOneTakeKeys) {
  f.DefineColumn(0, u"BD_A 3333 code 4 - M L N A - - 1 -");
  for (int line : {0, 1}) {
    Enter(BodyCtl(line, 0));
    driver.type(u"a");
  }
  ASSERT_EQ(s.UsedLines1, 2);
  // The program may send the focus where the user could not go.
  auto& to_line_3 = e.form.add_menu(u"MN_Line3", u"3", &e.form.add_menu(u"MN_Test", u"テスト"));
  to_line_3.on_click = [&] { QX_FocusTo(s, BodyCtl(3, 0)); };
  driver.menu(to_line_3);
  ASSERT_EQ(f.ArrivalAt(BodyCtl(3, 0)), kArrivalAccepted);
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.type(u"d");
  EXPECT_EQ(Text(BodyCtl(3, 0)), "    ");
  // The key's message, then the focus coming back after it finds the line closed.
  ASSERT_EQ(driver.boxes().size(), 2u);
  EXPECT_EQ(Prompts()[0].rfind("ここにデータをインプット", 0), 0u);  // INACTIVEDE
  EXPECT_EQ(Prompts()[1].rfind("この上に空白の明細行", 0), 0u);      // CURSOR
  Enter(BodyCtl(2, 0));
  driver.type(u"c");
  EXPECT_EQ(Text(BodyCtl(2, 0)), "c   ");
  EXPECT_EQ(s.UsedLines1, 3);
}

// The typing screen with a second body below the first: 3 controls and 4 positions a line, 4
// lines in 2 rows.
ScreenLayout TwoBodyLayout() {
  ScreenLayout layout = TypingLayout();
  layout.row_ctls2 = 3;
  layout.line_items2 = 4;
  layout.last_line2 = 3;
  layout.last_row2 = 1;
  return layout;
}

class TwoBodies : public ScreenTest {
 protected:
  TwoBodies() : ScreenTest(TwoBodyLayout()), f(e) {}
  std::string Text(int ctl) const { return u8(f.box(ctl).Text()); }
  TypingForm f;
};

// A blank line opened at line 0 of an empty body, as an insert there leaves it, is that body's
// last line: the line after it takes no key, in either body, until the blank line is filled.
TEST_F(TwoBodies, ABlankLine0IsTheLastLineOfEitherBody) {
  struct Body {
    const char* name;
    const char16_t* statement;
    int ScreenBlock::*used;
    int ScreenBlock::*blank;
    int ScreenBlock::*first_ctl;
    int ScreenBlock::*first_pos;
    int ScreenBlock::*line_items;
  };
  const Body bodies[] = {
      {"first", u"BD_A 3333 code 4 - M L N A - - 1 -", &ScreenBlock::UsedLines1,
       &ScreenBlock::BlankLine1, &ScreenBlock::Body1Ctl, &ScreenBlock::Body1Pos,
       &ScreenBlock::LineItems1},
      {"second", u"B2_A 3333 code 4 - M L N A - - 1 -", &ScreenBlock::UsedLines2,
       &ScreenBlock::BlankLine2, &ScreenBlock::Body2Ctl, &ScreenBlock::Body2Pos,
       &ScreenBlock::LineItems2},
  };
  auto& to_line_1 = e.form.add_menu(u"MN_Line1", u"1", &e.form.add_menu(u"MN_Test", u"テスト"));
  int target = -1;
  to_line_1.on_click = [&] { QX_FocusTo(s, target); };
  for (const Body& b : bodies) {
    SCOPED_TRACE(b.name);
    const int line0 = s.*b.first_ctl, line1 = s.*b.first_ctl + 3;
    for (int line = 0; line < 4; ++line)
      f.Define(s.*b.first_pos + line * (s.*b.line_items), b.statement);
    driver.run([&] {
      s.*b.used = 1;
      s.*b.blank = 0;
    });
    const size_t boxes = driver.boxes().size();
    // The program may send the focus where the user could not go.
    target = line1;
    driver.menu(to_line_1);
    ASSERT_EQ(f.ArrivalAt(line1), kArrivalAccepted);
    driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
    driver.type(u"d");
    EXPECT_EQ(Text(line1), "    ");
    ASSERT_GT(driver.boxes().size(), boxes);
    EXPECT_EQ(u8(driver.boxes()[boxes].box.prompt).rfind("ここにデータをインプット", 0),
              0u);  // INACTIVEDE
    EXPECT_EQ(s.*b.used, 1);
    // The blank line itself takes keys, and filled it is blank no more.
    driver.click(e.ctl(line0));
    driver.type(u"c");
    EXPECT_EQ(Text(line0), "c   ");
    EXPECT_EQ(s.*b.blank, -1);
    EXPECT_EQ(s.*b.used, 1);
  }
}

}  // namespace
}  // namespace qx::runtime::test
