// The tool started on the fixture project as a clerk starts it: the ready screen with its lines,
// the head counts of the summary table, and entry into a line.
#include "generator/screens/tests/tool_screen.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "generator/analysis/analyse/fill_rows.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/screens/main_form.h"

namespace qx::tool_screens::test {
namespace {

std::string Text(const basic::ItemValue& v) {
  return v.is_null() || v.is_empty() ? "~" : text::to_utf8(basic::CStr(v));
}

// The lines as text, the columns of a line between blanks ("~" for an empty one).
std::vector<std::string> Lines(const std::vector<analysis::Row>& rows) {
  std::vector<std::string> out;
  for (const analysis::Row& row : rows) {
    std::string line;
    for (const basic::ItemValue& v : row) line += (line.empty() ? "" : " ") + Text(v);
    out.push_back(line);
  }
  return out;
}

class ToolScreenStart : public ToolScreen {
 protected:
  // Every line in use as the screen holds it, shown or scrolled out.
  std::vector<std::string> OnScreen() {
    std::vector<analysis::Row> rows;
    for (int line = 0; line < pp().UsedLines1; ++line) {
      analysis::Row row;
      for (size_t c = 0; c < row.size(); ++c)
        row[c] = screen::ItemOf(screen(), kMainBodyColumns[c], line).Value;
      rows.push_back(row);
    }
    return Lines(rows);
  }
  // The rows the analysis gives for the form, seen by a recording screen.
  std::vector<std::string> Analysed() {
    analysis::testing::RecordingScreen recording;
    analysis::MainScreenPort* real = tool().Screen;
    tool().Screen = &recording;
    analysis::FillRows(tool(), tool());
    tool().Screen = real;
    return Lines(recording.rows);
  }
};

TEST_F(ToolScreenStart, TheToolOptionReachesTheReadyScreenWithALinePerItemInSectionOrder) {
  EXPECT_TRUE(d.boxes().empty());
  EXPECT_EQ(pp().OperationMode, runtime::kUpdate);
  EXPECT_FALSE(main().TX_StartMsg->Visible());
  // Started for one project: no other can be chosen.
  EXPECT_FALSE(main().CM_SelectCm->Visible());
  EXPECT_FALSE(main().MN_SelectCm->Visible());

  const std::vector<std::u16string> names = {
      u"Code", u"Name", u"Date",   u"Kind",   u"Title", u"Memo",  u"Qty",     u"Price",
      u"Unit", u"Tax",  u"Amount", u"Remark", u"Check", u"Total", u"Caption", u"Count"};
  const std::vector<std::string> prefixes = {"HD", "HD", "HD", "HD", "HD", "HV", "BD", "BD",
                                             "BD", "BD", "BV", "ED", "EV", "TL", "TL", "TV"};
  ASSERT_EQ(pp().UsedLines1, static_cast<int>(names.size()));
  for (size_t k = 0; k < names.size(); ++k) {
    const int line = static_cast<int>(k);
    EXPECT_EQ(LineOf(names[k]), line) << text::to_utf8(names[k]);
    EXPECT_EQ(Shown(u"BD_Prefix", line), prefixes[k]) << text::to_utf8(names[k]);
  }
  EXPECT_EQ(LineOf(u"Nothing"), -1);
  EXPECT_EQ(OnScreen(), Analysed());
}

TEST_F(ToolScreenStart, TheHeadShowsTheFormAndTheCountsOfItsSummaryTable) {
  EXPECT_EQ(Shown(u"HD_Project"), "Rules");
  EXPECT_EQ(Shown(u"HD_AppTypeN"), "ﾃﾞｰﾀｴﾝﾄﾘ更新");
  // MaxDetails 12 6 ... 2: twelve data rows, six detail rows in two columns.
  EXPECT_EQ(Shown(u"HD_DataC"), "12");
  EXPECT_EQ(Shown(u"HD_BodyC"), "3");
  EXPECT_EQ(Shown(u"HD_BodyB"), "2");
  EXPECT_EQ(Shown(u"HD_DenbunC"), "");  // the same as the data rows
}

struct EntryCase {
  const char* name;
  const char16_t* item;
  const char16_t* abbr;  // the line; null for a head item
  const char16_t* typed;
  const char* shown;
  const char16_t* next;  // the item the cursor moves to, in the same line
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.name; }

class ToolScreenEntry : public ToolScreen, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(ToolScreenEntry, EnterTakesTheValueAndMovesTheCursorToTheNextItem) {
  const EntryCase& c = GetParam();
  const int line = c.abbr ? LineOf(c.abbr) : -1;
  ASSERT_TRUE(!c.abbr || line >= 0);
  Enter(c.item, line, c.typed);
  EXPECT_EQ(Shown(c.item, line), c.shown);
  EXPECT_EQ(d.focus(), Cell(c.next, line));
  EXPECT_NE(Message().colour, 255) << Message().text;
  EXPECT_EQ(pp().CleanMode, 0);  // the screen counts as edited
}

INSTANTIATE_TEST_SUITE_P(
    Items, ToolScreenEntry,
    ::testing::Values(EntryCase{"LineOnAShownRow", u"BD_Length1", u"Qty", u"5", "5", u"BD_Length2"},
                      // below the ten shown rows: the clerk scrolls to it first
                      EntryCase{"LineBelowTheShownRows", u"BD_Length1", u"Total", u"12", "12",
                                u"BD_Length2"},
                      // the second row count is hidden outside edition vvv
                      EntryCase{"HeadCount", u"HD_DataC", nullptr, u"20", "20", u"HD_BodyC"}),
    qx::testing::ByName());

TEST_F(ToolScreen, AValueARuleRefusesKeepsTheCursorAndShowsItsMessageInRed) {
  const int total = LineOf(u"Total");
  Enter(u"BD_InOutM", total, u"2232");
  EXPECT_EQ(d.focus(), Cell(u"BD_InOutM", total));
  EXPECT_NE(Message().text.find("3 桁目の文字は 0 にしてください。"), std::string::npos)
      << Message().text;
  EXPECT_EQ(Message().colour, 255);
}

// Edition hhh shows the analysis' titled progress box while the project loads (no start-up panel
// hides it there).
class ToolScreenHhh : public ToolScreen {
 protected:
  void SetUp() override {
    folder.write("ZORNIKA.INI", "[ZORNIKA]\r\nSpec=hhh\r\n");
    Start(RulesProject());
  }
  const forms::Form& box() { return program->help_box.form(); }
};

TEST_F(ToolScreenHhh, TheProgressBoxIsGoneOnceTheLoadedScreenIsReady) {
  ASSERT_TRUE(tool().HelpBoxShownBefore) << "the load showed no progress";
  EXPECT_EQ(box().Caption(), tool().ProductTitle);
  EXPECT_FALSE(box().Visible());
  // Nor does a step the load left behind bring it back.
  d.tick(1000);
  EXPECT_FALSE(box().Visible());
}

// An item's help keeps the box where the progress put it, in the help's own look; so does the
// next one after Esc hid it.
TEST_F(ToolScreenHhh, AnItemsHelpStaysWhereTheProgressBoxStood) {
  const forms::Form& f = main().form;
  const int left = f.Left() + 1700, top = f.Top() + 2000;
  for (const std::u16string_view item : {u"BD_TypeNm", u"BD_Length1"}) {
    d.click(*Cell(item, 0));
    d.key(forms::VK_F1);
    d.tick(1000);
    ASSERT_TRUE(box().Visible()) << text::to_utf8(item);
    EXPECT_EQ(box().Caption(), u"ｕｋｚ のヘルプメッセージ");
    EXPECT_EQ(box().Left(), left) << text::to_utf8(item);
    EXPECT_EQ(box().Top(), top) << text::to_utf8(item);
    d.key(forms::VK_ESCAPE);
    EXPECT_FALSE(box().Visible());
  }
}

}  // namespace
}  // namespace qx::tool_screens::test
