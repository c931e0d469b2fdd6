// The main screen's own commands as the clerk gives them: F5 widening and narrowing the name
// column, the section-jump buttons, and the line commands with the edit menu that offers them.
#include "generator/screens/main_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "generator/screens/tests/tool_screen.h"

namespace qx::tool_screens::test {
namespace {

namespace fm = qx::forms;
using analysis::testing::ProjectFile;

// An item's in/out digits as written ("3210"), read from the low byte of its attributes.
std::string InOutDigits(const runtime::ItemDef& item) {
  std::string digits;
  for (int shift = 6; shift >= 0; shift -= 2) digits += char('0' + ((item.InOut >> shift) & 3));
  return digits;
}

// The position of a control in the form's stacking, back to front.
long StackPlace(const fm::Form& f, const fm::Control* c) {
  const std::vector<fm::Control*> order = f.z_order();
  return std::find(order.begin(), order.end(), c) - order.begin();
}

// The tool on the fixture project, with the scrolling a clerk does before clicking a line.
class CommandScreen : public ToolScreen {
 protected:
  // The fixture project with `line` added to its summary table after the virtual-items option, or
  // with that option's line replaced when `line` sets the option itself.
  static std::vector<ProjectFile> WithSummaryLine(const std::string& line) {
    std::vector<ProjectFile> files = RulesProject();
    const std::string option = "VirtualCtrl = 1";
    for (ProjectFile& f : files) {
      if (f.name != "FR_RULES.SMR") continue;
      const size_t at = f.text.find(option);
      if (at == std::string::npos)
        ADD_FAILURE() << "the fixture's summary table has no " << option;
      else if (line.rfind("VirtualCtrl", 0) == 0)
        f.text.replace(at, option.size(), line);
      else
        f.text.insert(at + option.size(), "\n" + line);
    }
    return files;
  }

  // The fixture project without its extended body: the form loses ED_Remark, the table its two
  // extended-body items and their row counts.
  static std::vector<ProjectFile> WithoutExtendedBody() {
    std::vector<ProjectFile> files = RulesProject();
    const auto cut = [](std::string& text, const std::string& from, const std::string& to) {
      const size_t a = text.find(from);
      const size_t b = a == std::string::npos ? a : text.find(to, a + from.size());
      if (b == std::string::npos)
        ADD_FAILURE() << "the fixture has no " << from;
      else
        text.erase(a, b + to.size() - a);
    };
    for (ProjectFile& f : files) {
      if (f.name == "FR_RULES.FRM") cut(f.text, "   Begin VB.TextBox ED_Remark", "   End\n");
      if (f.name == "FR_RULES.SMR") {
        cut(f.text, "Obj = ED_Remark", "\n");
        cut(f.text, "VObj = EV_Check", "\n");
        const std::string counts = "MaxDetails = 12 6 3 2 ";
        const size_t at = f.text.find(counts);
        if (at == std::string::npos)
          ADD_FAILURE() << "the fixture has no " << counts;
        else
          f.text.replace(at, counts.size(), "MaxDetails = 12 6 0 0 ");
      }
    }
    return files;
  }

  // Scrolls the rows with the scroll bar until `line` is shown.
  void Reveal(int line) {
    if (line >= pp().TopLine1 && line <= pp().TopLine1 + pp().LastShown1) return;
    d.scroll(*main().VS_Scrl, std::min(line, main().VS_Scrl->Max()));
    ASSERT_GE(line, pp().TopLine1);
    ASSERT_LE(line, pp().TopLine1 + pp().LastShown1);
  }
  // The clerk's click on the cell of `item` in `line`, scrolling to it first.
  fm::TextBox* ClickCell(std::u16string_view item, int line) {
    Reveal(line);
    fm::TextBox* cell = Cell(item, line);
    if (cell) d.click(*cell);
    return cell;
  }
};

// ---- the name column (F5) --------------------------------------------------------------------

// A project whose summary table asks for long item names: F5 is enabled from the start.
class NameColumnCommandTest : public CommandScreen {
 protected:
  void SetUp() override { Start(WithSummaryLine("LongItemN = 1")); }

  // Every shown row's name box has `width`.
  void ExpectNameBoxes(int width) {
    for (int row = 0; row <= pp().LastShown1; ++row)
      EXPECT_EQ(main().form.control(u"BD_ObjAbbr", row)->Width(), width) << "row " << row;
  }
  // The in/out digits of the covered items (in the first and the last line in use), of the
  // second length and of the application type.
  void ExpectDigits(const std::string& covered, const std::string& length2,
                    const std::string& app_type) {
    for (int line : {0, pp().UsedLines1 - 1}) {
      for (auto item :
           {u"BD_InOutM", u"BD_TypeNm", u"BD_Length1", u"BD_AutoEnt", u"BD_Align", u"BD_Fixed"})
        EXPECT_EQ(InOutDigits(screen::ItemOf(screen(), item, line)), covered)
            << text::to_utf8(item) << " of line " << line;
      EXPECT_EQ(InOutDigits(screen::ItemOf(screen(), u"BD_Length2", line)), length2)
          << "line " << line;
    }
    EXPECT_EQ(InOutDigits(screen::ItemOf(screen(), u"HD_AppTypeN")), app_type);
  }
};

TEST_F(NameColumnCommandTest, F5TwiceGivesBackTheWidthsAndTheInOutDigits) {
  ClickCell(u"BD_ObjAbbr", LineOf(u"Amount"));
  fm::Form& f = main().form;
  const int beeps = d.beeps();

  d.key(fm::VK_F5);
  ExpectNameBoxes(4080);
  EXPECT_EQ(main().HD_Project->Width(), 4080);
  EXPECT_EQ(main().CM_DetailF->Width(), 4080);
  EXPECT_FALSE(main().CS_TypeNm->Visible());
  EXPECT_GT(StackPlace(f, main().BD_ObjAbbr), StackPlace(f, main().BD_TypeNm));
  EXPECT_GT(StackPlace(f, main().HD_Project), StackPlace(f, main().HD_AppTypeN));
  EXPECT_EQ(main().MN_DetailF->Caption(), u"項目名を部分表示(&Z&ｶ)");
  ExpectDigits("0001", "0000", "0001");

  d.key(fm::VK_F5);
  ExpectNameBoxes(975);
  EXPECT_EQ(main().HD_Project->Width(), 975);
  EXPECT_EQ(main().CM_DetailF->Width(), 1380);
  EXPECT_TRUE(main().CS_TypeNm->Visible());
  EXPECT_LT(StackPlace(f, main().BD_ObjAbbr), StackPlace(f, main().BD_TypeNm));
  EXPECT_EQ(main().MN_DetailF->Caption(), u"項目名を全体表示(&Z&ｶ)");
  ExpectDigits("0003", "0002", "0003");
  EXPECT_EQ(d.beeps(), beeps);
}

TEST_F(NameColumnCommandTest, TheWideNamesEndWhereTheClassColumnBegins) {
  d.menu(*main().MN_DetailF);
  const int class_left = main().BD_Class->Left();
  for (int row = 0; row <= pp().LastShown1; ++row) {
    const fm::Control* box = main().form.control(u"BD_ObjAbbr", row);
    EXPECT_EQ(box->Left() + box->Width(), class_left) << "row " << row;
  }
  EXPECT_LE(main().HD_Project->Left() + main().HD_Project->Width(), class_left);
}

TEST_F(NameColumnCommandTest, TheCoveredApplicationTypeTakesNoCursorWhileTheNamesAreWide) {
  d.key(fm::VK_F5);
  d.click(*main().HD_AppTypeN);
  EXPECT_NE(d.focus(), main().HD_AppTypeN);
  d.key(fm::VK_F5);
  d.click(*main().HD_AppTypeN);
  EXPECT_EQ(d.focus(), main().HD_AppTypeN);
}

TEST_F(NameColumnCommandTest, WideningFromTheApplicationTypeMovesTheCursorOffIt) {
  d.click(*main().HD_AppTypeN);
  ASSERT_EQ(d.focus(), main().HD_AppTypeN);
  d.key(fm::VK_F5);
  EXPECT_EQ(d.focus(), main().HD_DataC);
}

class WideningFromAColumnCommandTest : public NameColumnCommandTest,
                                       public ::testing::WithParamInterface<const char16_t*> {};

TEST_P(WideningFromAColumnCommandTest, PutsTheCursorOnTheClassColumnOfTheSameLine) {
  const int line = LineOf(u"Amount");
  fm::TextBox* cell = ClickCell(GetParam(), line);
  ASSERT_NE(cell, nullptr);
  ASSERT_EQ(d.focus(), cell);
  d.key(fm::VK_F5);
  EXPECT_EQ(d.focus(), Cell(u"BD_Class", line));
  EXPECT_EQ(pp().CurLine, line);
}

INSTANTIATE_TEST_SUITE_P(CoveredColumns, WideningFromAColumnCommandTest,
                         ::testing::Values(u"BD_InOutM", u"BD_TypeNm", u"BD_Length1", u"BD_AutoEnt",
                                           u"BD_Align", u"BD_Fixed"),
                         [](const auto& info) {
                           return text::to_utf8(std::u16string_view(info.param).substr(3));
                         });

TEST_F(NameColumnCommandTest, WideningLeavesTheCursorOnTheNameOrTheClassColumn) {
  const int line = LineOf(u"Amount");
  for (auto column : {u"BD_ObjAbbr", u"BD_Class"}) {
    fm::TextBox* cell = ClickCell(column, line);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(d.focus(), cell);
    d.key(fm::VK_F5);
    EXPECT_EQ(d.focus(), cell) << text::to_utf8(column);
    d.key(fm::VK_F5);
  }
}

// ---- the commands of the fixture project as it is ----------------------------------------------

class MainCommandTest : public CommandScreen {};

TEST_F(MainCommandTest, F5WithTheMenuEntryDisabledBeepsAndLeavesTheNames) {
  ASSERT_FALSE(main().MN_DetailF->Enabled());
  ClickCell(u"BD_TypeNm", LineOf(u"Qty"));
  const fm::Control* cell = d.focus();
  const int beeps = d.beeps();
  d.key(fm::VK_F5);
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_EQ(main().BD_ObjAbbr->Width(), 975);
  EXPECT_TRUE(main().CS_TypeNm->Visible());
  EXPECT_EQ(InOutDigits(screen::ItemOf(screen(), u"BD_TypeNm", 0)), "0003");
  EXPECT_EQ(d.focus(), cell);
}

// ---- section jumps ----------------------------------------------------------------------------

struct JumpCase {
  const char* name;
  fm::CommandButton* MainForm::*button;
  const char16_t* first;   // the abbreviation of the section's first line
  const char16_t* column;  // where the cursor lands in it
};
void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class SectionJumpCommandTest : public CommandScreen,
                               public ::testing::WithParamInterface<JumpCase> {};

TEST_P(SectionJumpCommandTest, PutsTheSectionsFirstLineOnTopAndTheCursorOnItsFirstItem) {
  const JumpCase& c = GetParam();
  fm::CommandButton& button = *(main().*c.button);
  ASSERT_TRUE(button.Visible());
  // From a line of another section, scrolled away from the target.
  const int from = c.first == std::u16string_view(u"Code") ? LineOf(u"Remark") : LineOf(u"Code");
  ClickCell(u"BD_TypeNm", from);
  const int line = LineOf(c.first);
  const int beeps = d.beeps();

  d.click(button);
  EXPECT_EQ(pp().TopLine1, line);
  EXPECT_EQ(pp().CurLine, line);
  EXPECT_EQ(d.focus(), Cell(c.column, line));
  EXPECT_EQ(d.beeps(), beeps);
}

INSTANTIATE_TEST_SUITE_P(
    Sections, SectionJumpCommandTest,
    ::testing::Values(JumpCase{"Head", &MainForm::CM_ToHead, u"Code", u"BD_InOutM"},
                      JumpCase{"Body", &MainForm::CM_ToBody, u"Qty", u"BD_InOutM"},
                      JumpCase{"ExtendedBody", &MainForm::CM_ToEBody, u"Remark", u"BD_InOutM"},
                      JumpCase{"Tail", &MainForm::CM_ToTail, u"Total", u"BD_InOutM"}),
    [](const auto& info) { return std::string(info.param.name); });

// No button reaches a section without lines (it is hidden then), so the hook is asked directly.
class EmptySectionJumpCommandTest : public CommandScreen {
 protected:
  void SetUp() override { Start(WithoutExtendedBody()); }
};

TEST_F(EmptySectionJumpCommandTest, BeepsAndLeavesTheCursorWhereItIs) {
  ASSERT_FALSE(main().CM_ToEBody->Visible());
  fm::TextBox* cell = ClickCell(u"BD_TypeNm", LineOf(u"Price"));
  const int top = pp().TopLine1, beeps = d.beeps();
  basic::ItemValue answer;
  d.run([&] { answer = ToEBody_GetEvent(screen()); });
  EXPECT_EQ(answer, basic::ItemValue(false));
  EXPECT_EQ(d.beeps(), beeps + 1);
  EXPECT_EQ(pp().TopLine1, top);
  EXPECT_EQ(d.focus(), cell);
  EXPECT_FALSE(pp().FocusMoved);
}

// ---- line commands ----------------------------------------------------------------------------

enum class LineCommand { Insert, Delete, Clear };

struct LineCase {
  const char* name;
  const char16_t* line;  // abbreviation of the cursor's line
  LineCommand command;
  bool virtual_items;  // the summary table's VirtualCtrl
  bool allowed;
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineCommandTest : public CommandScreen, public ::testing::WithParamInterface<LineCase> {
 protected:
  void SetUp() override {
    Start(GetParam().virtual_items ? RulesProject() : WithSummaryLine("VirtualCtrl = 0"));
  }

  fm::MenuItem& Entry() {
    switch (GetParam().command) {
      case LineCommand::Insert: return *main().MN_InsertDe;
      case LineCommand::Delete: return *main().MN_DeleteDe;
      case LineCommand::Clear: break;
    }
    return *main().MN_ClearDe;
  }
  // The entry's shortcut: a key reaches the command without opening the menu.
  int Shortcut() {
    switch (GetParam().command) {
      case LineCommand::Insert: return 'N';
      case LineCommand::Delete: return 'M';
      case LineCommand::Clear: break;
    }
    return 'L';
  }
  // The command hook's name.
  std::u16string_view Command() {
    switch (GetParam().command) {
      case LineCommand::Insert: return u"InsertDe";
      case LineCommand::Delete: return u"DeleteDe";
      case LineCommand::Clear: break;
    }
    return u"ClearDe";
  }
  // The cursor on a cell of the case's line.
  int EnterLine() {
    const int line = LineOf(GetParam().line);
    EXPECT_GE(line, 0);
    fm::TextBox* cell = ClickCell(u"BD_TypeNm", line);
    EXPECT_TRUE(cell && d.focus() == cell);
    return line;
  }
};

TEST_P(LineCommandTest, RunsOrBeepsAndLeavesTheLines) {
  const LineCase& c = GetParam();
  const int line = EnterLine();
  const int used = pp().UsedLines1;
  const int beeps = d.beeps();
  d.key(Shortcut(), fm::CtrlMask);

  if (!c.allowed) {
    EXPECT_EQ(d.beeps(), beeps + 1);
    EXPECT_EQ(pp().UsedLines1, used);
    EXPECT_EQ(LineOf(c.line), line);
    return;
  }
  EXPECT_EQ(d.beeps(), beeps);
  switch (c.command) {
    case LineCommand::Insert:
      EXPECT_EQ(pp().UsedLines1, used + 1);
      EXPECT_EQ(LineOf(c.line), line + 1);
      break;
    case LineCommand::Delete:
      EXPECT_EQ(pp().UsedLines1, used - 1);
      EXPECT_EQ(LineOf(c.line), -1);
      break;
    case LineCommand::Clear: EXPECT_EQ(LineOf(c.line), -1); break;
  }
}

TEST_P(LineCommandTest, TheEditMenuOffersTheCommandOnlyWhereItRuns) {
  EnterLine();
  d.open_menu(*main().MN_EditMn);
  EXPECT_EQ(Entry().Enabled(), GetParam().allowed);
}

// The menu takes back what the hook would refuse, so the hook's own answer is asked as the
// command asks it: with the cursor's line and its prefix.
TEST_P(LineCommandTest, TheCommandHookAnswersAsTheMenuOffers) {
  EnterLine();
  const screen::FormHook* hook = screen().hooks.find_command(Command());
  ASSERT_NE(hook, nullptr);
  const int beeps = d.beeps();
  basic::ItemValue answer;
  d.run([&] {
    screen::FormCall call{screen(), pp(), pp().CurLine,
                          screen::Get_(screen(), u"BD_Prefix", pp().CurLine)};
    answer = (*hook)(call);
  });
  EXPECT_EQ(screen::HookTrue(answer), GetParam().allowed);
  EXPECT_EQ(d.beeps(), beeps + (GetParam().allowed ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P(
    Prefixes, LineCommandTest,
    ::testing::Values(LineCase{"DeleteAHeadControl", u"Code", LineCommand::Delete, true, false},
                      LineCase{"ClearAHeadControl", u"Code", LineCommand::Clear, true, false},
                      LineCase{"InsertOnLineZero", u"Code", LineCommand::Insert, true, false},
                      LineCase{"DeleteABodyControl", u"Price", LineCommand::Delete, true, false},
                      LineCase{"ClearABodyControl", u"Price", LineCommand::Clear, true, false},
                      LineCase{"InsertInsideTheBody", u"Price", LineCommand::Insert, true, false},
                      LineCase{"InsertAtTheBodysStart", u"Qty", LineCommand::Insert, true, true},
                      LineCase{"InsertAtTheBodysStartWithoutVirtualItems", u"Qty",
                               LineCommand::Insert, false, false},
                      LineCase{"InsertAtTheTailsStart", u"Total", LineCommand::Insert, true, true},
                      LineCase{"DeleteAVirtualItem", u"Amount", LineCommand::Delete, true, true},
                      LineCase{"ClearAVirtualItem", u"Amount", LineCommand::Clear, true, true},
                      LineCase{"InsertAtAVirtualItem", u"Amount", LineCommand::Insert, true, true},
                      LineCase{"InsertAtAVirtualItemWithoutVirtualItems", u"Amount",
                               LineCommand::Insert, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::tool_screens::test
