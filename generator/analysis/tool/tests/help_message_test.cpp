// The help-message box as HelpMsgShow fills it, on the recording main screen.
#include <gtest/gtest.h>

#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {
namespace {

using Lines = std::vector<std::string>;

// The form's corner is put at 100, 50 so that a move of the box can be checked: the expected 1800
// 2050 lies 1700 and 2000 beyond it.
struct HelpMsgShowTest : ::testing::Test {
  testing::RecordingScreen screen;
  Tool tool;
  HelpMsgShowTest() {
    tool.Screen = &screen;
    screen.form_left = 100;
    screen.form_top = 50;
  }
};

// A line holds 44 bytes and a Japanese character counts as two, so 43 letters and あ would make 45
// and the break falls before あ. A 。 may not begin a line and takes the last letter of the line
// before with it. One line gives a box height of 1200 and each further line adds 240, so three
// lines give 1680.
TEST_F(HelpMsgShowTest, BreaksTheTextIntoLinesOfTheBox) {
  const ustring a44(44, u'a');
  struct Case {
    ustring text;
    ustring shown;
    int height;
  };
  const Case cases[] = {
      {ustring(60, u'a'), a44 + u"\r\n" + ustring(16, u'a') + u"\r\n", 1440},
      {ustring(43, u'a') + u"あい", ustring(43, u'a') + u"\r\nあい\r\n", 1440},
      {a44 + u"。b", ustring(43, u'a') + u"\r\na。b\r\n", 1440},
      {u"短い\r\n行", u"短い\r\n行\r\n", 1440},
      {ustring(44, u'a') + u"\r\nb", a44 + u"\r\nb\r\n", 1440},  // 46 bytes with CR LF: whole
      {ustring(45, u'a') + u"\r\nz", a44 + u"\r\na\r\nz\r\n", 1680},
      {u"x", u"x\r\n", 1200},
  };
  for (const Case& c : cases) {
    screen.calls.clear();
    HelpMsgShow(tool, tool, c.text, u"");
    const std::string expected = "HelpBox text " + std::to_string(c.height) + " " +
                                 std::to_string(c.height - 945) + " " + text::to_utf8(c.shown);
    // An untitled text is recorded as look, text, timer, so the text is call 1. Its second number
    // is the height less 945, which is 255 for one line.
    EXPECT_EQ(screen.calls.at(1), expected) << text::to_utf8(c.text);
  }
}

// The calls of three showings add up in one list. Only the titled text moves and shows the box at
// once; the untitled ones leave that to the timer and take the name in their title from the
// edition.
TEST_F(HelpMsgShowTest, TitledProgressAndUntitledHelpLookDifferent) {
  HelpMsgShow(tool, tool, u"進行", u"解析");
  EXPECT_FALSE(tool.HelpBoxHelpMode);
  HelpMsgShow(tool, tool, u"ヘルプ", u"");
  EXPECT_TRUE(tool.HelpBoxHelpMode);
  tool.Edition = u"hhh";
  HelpMsgShow(tool, tool, u"ヘルプ", u"");
  EXPECT_EQ(screen.calls, (Lines{
                              "HelpBox look FFFFFF 解析",
                              "HelpBox move 1800 2050",
                              "HelpBox text 1200 255 進行\r\n",
                              "HelpBox show",
                              "HelpBox look 80FFFF ZORNIKA のヘルプメッセージ",
                              "HelpBox text 1200 255 ヘルプ\r\n",
                              "WorkTimer 500",
                              "HelpBox look 80FFFF ｕｋｚ のヘルプメッセージ",
                              "HelpBox text 1200 255 ヘルプ\r\n",
                              "WorkTimer 500",
                          }));
  EXPECT_EQ(tool.HelpBoxStep, 99);  // the timer's tick shows and activates the box
}

TEST_F(HelpMsgShowTest, AnEmptyTextHidesTheBox) {
  // Set beforehand so that a change of the step on the hiding path would show.
  tool.HelpBoxStep = 1;
  HelpMsgShow(tool, tool, u"", u"題");
  EXPECT_EQ(screen.calls, (Lines{"HelpBox hide"}));
  EXPECT_EQ(tool.HelpBoxStep, 1);
  EXPECT_FALSE(tool.HelpBoxShownBefore);
}

}  // namespace
}  // namespace qx::analysis
