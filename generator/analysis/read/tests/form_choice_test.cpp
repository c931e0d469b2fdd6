// The form-choice list as data: which modules it lists, in what order, and how the cursor finds
// the selected ones.
#include <gtest/gtest.h>

#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/tests/project_tool.h"
#include "generator/analysis/tool/tool.h"

namespace qx::analysis {
namespace {

using testing::ProjectTool;
using testing::WriteProject;
using Texts = std::vector<ustring>;

// Checks the form-choice list from both ends: how paths offered to FormSlctAddItem become entries,
// and how a cursor walks over the selected ones. The adding tests use project files on disk,
// because an entry carries the object name found in the form. The cursor tests fill FormList by
// hand and need no files.
struct FormChoiceTest : ::testing::Test, ProjectTool {
  void Add(const ustring& path) {
    driver.run([&] { FormSlctAddItem(tool, tool, tool, path); });
  }
};

TEST_F(FormChoiceTest, ListsTheSystemsFormsAndUserDocumentsInTheOrderOffered) {
  Write("second");
  Write("main");
  // The middle form must be left out, and the other two keep the order offered, not that of their
  // names. An entry joins the object's name, as the form spells it, and the path, as it was
  // offered.
  for (const ustring& path : Texts{u"C:\\second\\FR_MEMO.DOB", u"C:\\main\\order\\frmAbout.frm",
                                   u"C:\\second\\FR_SLIP.FRM"})
    Add(path);
  EXPECT_EQ(FormEntries(),
            (Texts{u"FR_Memo; C:\\second\\FR_MEMO.DOB", u"FR_Slip; C:\\second\\FR_SLIP.FRM"}));
  EXPECT_EQ(FormSlctCount(tool), 2);
  for (const Tool::FormChoice& e : tool.FormList) EXPECT_FALSE(e.selected) << text::to_utf8(e.text);
  EXPECT_EQ(Log(), u"");
}

TEST_F(FormChoiceTest, TheSystemsOwnFormIsNeverListedInAnyCase) {
  // The same content is listed under BZ5021.FRM, so it is the file name alone, in any case and any
  // folder, that shuts the others out.
  const std::string form = "VERSION 5.00\nBegin VB.Form FR_BZ5020\nEnd\n";
  WriteProject(dir.path(), {{"p/BZ5020.FRM", form},
                            {"p/bz5020.frm", form},
                            {"p/sub/Bz5020.Frm", form},
                            {"p/BZ5021.FRM", form}});
  for (const ustring& path : Texts{u"C:\\p\\BZ5020.FRM", u"C:\\p\\bz5020.frm",
                                   u"C:\\p\\sub\\Bz5020.Frm", u"C:\\p\\BZ5021.FRM"})
    Add(path);
  EXPECT_EQ(FormEntries(), (Texts{u"FR_BZ5020; C:\\p\\BZ5021.FRM"}));
}

// A list of entries, each with its selection.
std::vector<Tool::FormChoice> ListOf(std::initializer_list<std::pair<ustring, bool>> entries) {
  std::vector<Tool::FormChoice> list;
  for (const auto& [text, selected] : entries) list.push_back({text, selected});
  return list;
}

TEST(FormSlctGetItem, AnswersTheFirstSelectedPathAtOrAfterTheCursorAndStaysOnIt) {
  Tool tool;
  // The second entry has extra blanks around its path, which the answer must not contain.
  tool.FormList = ListOf({{u"FR_A; C:\\p\\A.FRM", false},
                          {u"FR_B;   C:\\p\\B.FRM  ", true},
                          {u"FR_C; C:\\p\\C.DOB", false},
                          {u"FR_D; C:\\p\\D.FRM", true}});
  struct Case {
    int cursor;
    ustring path;
    int after;
  };
  const Case cases[] = {
      {0, u"C:\\p\\B.FRM", 1},  // passes over the unselected first entry
      {1, u"C:\\p\\B.FRM", 1},  // the entry answered is not passed
      {2, u"C:\\p\\D.FRM", 3},
      {4, u"", 4},  // at the end
      {7, u"", 7},
      {-1, u"C:\\p\\B.FRM", 1},
  };
  for (const Case& c : cases) {
    // The function moves the cursor it is given, so each case works on a copy and checks the
    // answer and the final position. A caller must step past the entry itself, or it gets the same
    // one again.
    int cursor = c.cursor;
    EXPECT_EQ(FormSlctGetItem(tool, tool, cursor), c.path) << c.cursor;
    EXPECT_EQ(cursor, c.after) << c.cursor;
  }
  // With the last entry no longer selected, a search from 2 finds nothing and leaves the cursor at
  // 4, the size of the list.
  tool.FormList[3].selected = false;
  int cursor = 2;
  EXPECT_EQ(FormSlctGetItem(tool, tool, cursor), u"");
  EXPECT_EQ(cursor, 4);
}

TEST(FormSlctGetItem, AnEmptyListAnswersNothing) {
  Tool tool;
  int cursor = 0;
  EXPECT_EQ(FormSlctGetItem(tool, tool, cursor), u"");
  EXPECT_EQ(cursor, 0);
  EXPECT_EQ(FormSlctCount(tool), 0);
}

TEST(FormSlctClear, EmptiesTheListAndPutsTheCursorBack) {
  Tool tool;
  tool.FormList = ListOf({{u"FR_A; C:\\p\\A.FRM", true}, {u"FR_B; C:\\p\\B.FRM", true}});
  // Set away from 0, so that putting it back can be seen.
  tool.FormSlctCursor = 1;
  FormSlctClear(tool);
  EXPECT_EQ(FormSlctCount(tool), 0);
  EXPECT_EQ(tool.FormSlctCursor, 0);
}

}  // namespace
}  // namespace qx::analysis
