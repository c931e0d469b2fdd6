// The form-selection dialog and the general-routine list as forms: their make-up, how their list
// follows the form's size, and how the general-routine list is left.
#include <gtest/gtest.h>

#include <functional>

#include "apps/common/tests/form_checks.h"
#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/tests/project_tool.h"

namespace qx::analysis {
namespace {

using forms::CommandButton;
using forms::Form;
using forms::ListBox;
using qx::testing::Driver;
using testing::ProjectTool;

// Builds the form-selection dialog and the general-routine list on a project tool and checks how
// they look, how they resize and how they are left. The dialog functions hand back a form by
// reference, so one test can set it up, show it and inspect it again. Plain layout checks read the
// form as built, while sizing and showing go through `driver.run`. A modal show returns only once
// the dialog has been left, so each test hands `in_modal` its step first; that step looks at the
// open dialog and then closes it with a key or a click.
struct ListDialogsTest : ::testing::Test, ProjectTool {};

// The control's name goes with each failure, since a failed number alone would not tell which of
// several controls is misplaced.
void ExpectPlace(const forms::Control& c, int left, int top, int width, int height) {
  EXPECT_EQ(c.Left(), left) << text::to_utf8(c.Name());
  EXPECT_EQ(c.Top(), top) << text::to_utf8(c.Name());
  EXPECT_EQ(c.Width(), width) << text::to_utf8(c.Name());
  EXPECT_EQ(c.Height(), height) << text::to_utf8(c.Name());
}

TEST_F(ListDialogsTest, TheFormSelectionIsAFixedDialogWithFourButtonsOverAMultiSelectionList) {
  Form& f = FormSlctDialog(tool, tool);
  EXPECT_EQ(f.Name(), u"frmFormSlct");
  EXPECT_EQ(f.Caption(), u"生成処理の対象となるﾌｫｰﾑ系ﾓｼﾞｭｰﾙの選択");
  EXPECT_EQ(f.Left(), 1905);
  EXPECT_EQ(f.Top(), 2235);
  EXPECT_EQ(f.Width(), 5490);
  EXPECT_EQ(f.Height(), 3870);
  EXPECT_FALSE(f.control_box || f.min_button || f.max_button || f.sizable);
  EXPECT_TRUE(f.KeyPreview());

  struct Button {
    const char16_t* name;
    const char16_t* caption;
    int left;
  };
  // The buttons stand 1380 apart: 1335 of width and a gap of 45. The last one ends at 4140 + 1335
  // = 5475, just inside the form's width of 5490.
  const Button buttons[] = {{u"OkBtm", u"ＯＫ (Enter)", 0},
                            {u"CanBtn", u"ｷｬﾝｾﾙ (Esc)", 1380},
                            {u"AllBtn", u"すべて選択", 2760},
                            {u"HelpBtn", u"ヘルプ (F1)", 4140}};
  for (const Button& b : buttons) {
    auto& button = f.get<CommandButton>(b.name);
    EXPECT_EQ(button.Caption(), b.caption);
    ExpectPlace(button, b.left, 0, 1335, 285);
  }
  EXPECT_TRUE(f.get<CommandButton>(u"OkBtm").Default());
  EXPECT_TRUE(f.get<CommandButton>(u"CanBtn").Cancel());
  auto& list = f.get<ListBox>(u"FormList");
  EXPECT_EQ(list.MultiSelect(), forms::vbMultiSelectExtended);
  EXPECT_EQ(list.font().name, u"ＭＳ ゴシック");
  EXPECT_EQ(list.font().size, 9.75);
  EXPECT_EQ(list.Top(), 300);
  EXPECT_EQ(&FormSlctDialog(tool, tool), &f);  // built once
}

TEST_F(ListDialogsTest, TheRoutineListIsADialogWithTwoButtonsAPromptAndASortedList) {
  Form& f = OtrListDialog(tool);
  EXPECT_EQ(f.Name(), u"frmOtrList");
  EXPECT_TRUE(f.loaded());
  EXPECT_FALSE(f.Visible());
  EXPECT_EQ(f.Caption(), u"一般ルーチンの宣言部 (高級イベントルーチン以外) の一覧");
  EXPECT_EQ(f.Left(), 3105);
  EXPECT_EQ(f.Top(), 1815);
  EXPECT_EQ(f.Width(), 8325);
  EXPECT_EQ(f.Height(), 1650);
  EXPECT_FALSE(f.control_box || f.min_button || f.max_button);
  EXPECT_EQ(f.font().size, 12);

  auto& ok = f.get<CommandButton>(u"OkButton");
  auto& correct = f.get<CommandButton>(u"CorrectButton");
  auto& prompt = f.get<forms::Label>(u"PromptMsg");
  auto& list = f.get<ListBox>(u"GnrlRoutine");
  EXPECT_EQ(ok.Caption(), u"ＯＫ");
  ExpectPlace(ok, 45, 45, 885, 285);
  EXPECT_TRUE(ok.Default());
  EXPECT_EQ(correct.Caption(), u"修正");
  ExpectPlace(correct, 990, 45, 885, 285);
  EXPECT_TRUE(correct.Cancel());
  EXPECT_EQ(prompt.Caption(), u"高級イベントルーチン名にスペルミスがないかご確認ください。");
  ExpectPlace(prompt, 1920, 75, 6315, 255);
  EXPECT_TRUE(list.Sorted());
  // This is the place as built, before any resize: it starts left of the form's edge and is wider
  // than the form's 8325. The resize tests show the list moved to 0 and narrowed.
  ExpectPlace(list, -15, 360, 8415, 1140);
  for (const forms::Control* c : f.controls()) {
    EXPECT_EQ(c->font().name, u"ＭＳ ゴシック") << text::to_utf8(c->Name());
    EXPECT_EQ(c->font().size, 12) << text::to_utf8(c->Name());
  }
}

// A list box of the dialogs' fonts keeps whole rows between its borders.
TEST(ListWholeRowsHeight, KeepsWholeRowsOfTheFontAndAtLeastOne) {
  struct Case {
    double size;
    int asked, kept;
  };
  // The borders take 60, so a kept height is rows * row height + 60. For 3305 at size 9.75, 16 *
  // 195 + 60 = 3180 fits and a 17th row would need 3375. For 1025 at size 12, 4 * 240 + 60 = 1020
  // fits. One row of 240 gives the least height, 300, even when 0 is asked.
  const Case cases[] = {
      {9.75, 3305, 3180},  // rows of 195 twips: 16 of them and the borders
      {9.75, 3180, 3180},  // a height of whole rows stays
      {12, 1025, 1020},    // rows of 240 twips
      {12, 299, 300},      // one row is the least
      {12, 0, 300},
  };
  for (const Case& c : cases) {
    forms::Font font;
    font.size = c.size;
    EXPECT_EQ(ListWholeRowsHeight(font, c.asked), c.kept) << c.size << " " << c.asked;
  }
}

struct Resizing {
  std::string name;
  bool routine_list;  // frmOtrList, else frmFormSlct
  int width, height;  // the form's new size
  // What must result: the list's width and height, and the height the form takes on to fit the
  // list. The form's width has no field because it must stay as set.
  int list_width, list_height, form_height;
};
// GoogleTest finds this by its name and prints the case with it in failure messages.
void PrintTo(const Resizing& c, std::ostream* os) { *os << c.name; }

// The fixture already brings in `::testing::Test`, so only the parameter interface is added;
// `TestWithParam` would bring in a second `Test` base.
struct ResizeTest : ListDialogsTest, ::testing::WithParamInterface<Resizing> {};

TEST_P(ResizeTest, TheListFillsTheFormInWholeRowsAndTheFormFitsIt) {
  const Resizing& c = GetParam();
  Form& f = c.routine_list ? OtrListDialog(tool) : FormSlctDialog(tool, tool);
  auto& list = f.get<ListBox>(c.routine_list ? u"GnrlRoutine" : u"FormList");
  driver.run([&] {
    f.Load();
    f.Width(c.width);
    f.Height(c.height);
  });
  EXPECT_EQ(list.Left(), 0);
  EXPECT_EQ(list.Top(), c.routine_list ? 360 : 300);
  EXPECT_EQ(list.Width(), c.list_width);
  EXPECT_EQ(list.Height(), c.list_height);
  EXPECT_EQ(f.Height(), c.form_height);
  // The width stays as set even where the list cannot follow it: a form 100 wide still holds a
  // list of 120.
  EXPECT_EQ(f.Width(), c.width);
}

// The list is 120 narrower than the form but never under 120. Above the limit the form's height is
// the list's plus a fixed rest: 700 for the form selection (4350 + 700 = 5050) and 760 for the
// routine list (2220 + 760 = 2980), so fitting may raise or lower the height that was set. At 1000
// the form selection keeps its height and gets a list of 300; at 1001 the fitting applies, giving
// one row, 195 + 60 = 255, and a form of 955.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeTest,
    ::testing::Values(
        Resizing{"AHigherFormSelection", false, 6000, 5000, 5880, 4350, 5050},
        Resizing{"AFormSelectionOf1000IsKeptWithAOneLineList", false, 5490, 1000, 5370, 300, 1000},
        Resizing{"AFormSelectionJustAbove1000", false, 5490, 1001, 5370, 255, 955},
        Resizing{"ANarrowFormSelectionKeepsAListOf120", false, 100, 3870, 120, 3180, 3880},
        Resizing{"AHigherRoutineList", true, 9000, 3000, 8880, 2220, 2980},
        Resizing{"ARoutineListOf1060IsKeptWithAOneLineList", true, 8325, 1060, 8205, 300, 1060},
        Resizing{"ARoutineList120WideKeepsAListOf120", true, 120, 1650, 120, 1020, 1780}),
    qx::testing::ByName());

TEST_F(ListDialogsTest, TheFormSelectionIsFittedToWholeRowsWhenFirstShown) {
  tool.FormList = {{u"FR_A; C:\\p\\A.FRM", true}, {u"FR_B; C:\\p\\B.FRM", false}};
  driver.in_modal([&](Driver& d) {
    Form& f = FormSlctDialog(tool, tool);
    ExpectPlace(f.get<ListBox>(u"FormList"), 0, 300, 5370, 3180);
    EXPECT_EQ(f.Height(), 3880);
    // Enter works through the default button and makes the show return true. The step has to leave
    // the dialog, or `FormSlctShow` would not come back.
    d.key(forms::VK_RETURN);
  });
  bool accepted = false;
  driver.run([&] { accepted = FormSlctShow(tool, tool, tool); });
  EXPECT_TRUE(accepted);
}

// `Show` returns what the dialog was left with. Queue an `in_modal` step before calling it, as the
// call lasts until the dialog closes.
struct OtrListShowTest : ListDialogsTest {
  bool Show() {
    bool ok = false;
    driver.run([&] { ok = OtrListShow(tool, tool); });
    return ok;
  }
};

TEST_F(OtrListShowTest, ShowsTheRoutinesSortedWithTheFirstOneSelected) {
  tool.GnrlRoutine = {u"Sub zeta()", u"Function Alpha() As Long", u"Sub Beta()"};
  driver.in_modal([&](Driver& d) {
    Form& f = OtrListDialog(tool);
    auto& list = f.get<ListBox>(u"GnrlRoutine");
    ASSERT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.List(0), u"Function Alpha() As Long");
    EXPECT_EQ(list.List(1), u"Sub Beta()");
    EXPECT_EQ(list.List(2), u"Sub zeta()");
    // The selection is the first row after sorting, not the first routine handed in, which was
    // zeta.
    EXPECT_EQ(list.ListIndex(), 0);
    EXPECT_EQ(d.session().ActiveForm(), &f);
    d.click(f.get<CommandButton>(u"OkButton"));
  });
  EXPECT_TRUE(Show());
  EXPECT_FALSE(OtrListDialog(tool).Visible());
}

TEST_F(OtrListShowTest, EnterConfirmsAndEscCorrects) {
  tool.GnrlRoutine = {u"Sub Helper()"};
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });
  EXPECT_TRUE(Show());
  EXPECT_TRUE(tool.OtrListAccepted);
  // Esc reaches the button marked Cancel, here `CorrectButton`. The second show must also turn
  // `OtrListAccepted` back to false after the first one set it.
  driver.in_modal([](Driver& d) { d.key(forms::VK_ESCAPE); });
  EXPECT_FALSE(Show());
  EXPECT_FALSE(tool.OtrListAccepted);
}

TEST_F(OtrListShowTest, AnotherShowListsTheRoutinesOnce) {
  tool.GnrlRoutine = {u"Sub Helper()"};
  driver.in_modal([](Driver& d) { d.key(forms::VK_RETURN); });
  Show();
  tool.GnrlRoutine.push_back(u"Sub More()");
  int count = 0;
  driver.in_modal([&](Driver& d) {
    // The same form serves both shows, so its list has to be refilled, not added to: keeping the
    // old row would give 3 instead of 2. The count is taken while the dialog is open.
    count = OtrListDialog(tool).get<ListBox>(u"GnrlRoutine").ListCount();
    d.key(forms::VK_RETURN);
  });
  Show();
  EXPECT_EQ(count, 2);
}

// Each dialog, as the developer meets it once its first show has laid the list out, holds every
// control wholly inside its window.
struct DialogCase {
  const char* name;
  // The lambdas given here must spell out `-> Form&`; without it the return type would be deduced
  // as a `Form` by value.
  std::function<Form&(ProjectTool&)> dialog;
  std::function<void(ProjectTool&)> show;
};

class EachDialog : public ListDialogsTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(EachDialog, EveryControlTheDeveloperSeesLiesInsideTheWindow) {
  tool.FormList = {{u"FR_A; C:\\p\\A.FRM", true}};
  tool.GnrlRoutine = {u"Sub Helper()"};
  // The checks sit inside the modal step, so without this flag a dialog that never opened would
  // pass unnoticed.
  bool seen = false;
  driver.in_modal([&](Driver& d) {
    seen = true;
    qx::apps::test::ExpectEveryControlInsideTheWindow(GetParam().dialog(*this), {});
    d.key(forms::VK_ESCAPE);
  });
  driver.run([&] { GetParam().show(*this); });
  EXPECT_TRUE(seen);
}

INSTANTIATE_TEST_SUITE_P(
    , EachDialog,
    ::testing::Values(
        DialogCase{"FormSelection",
                   [](ProjectTool& t) -> Form& { return FormSlctDialog(t.tool, t.tool); },
                   [](ProjectTool& t) { FormSlctShow(t.tool, t.tool, t.tool); }},
        DialogCase{"RoutineList", [](ProjectTool& t) -> Form& { return OtrListDialog(t.tool); },
                   [](ProjectTool& t) { OtrListShow(t.tool, t.tool); }}),
    qx::testing::ByName());

}  // namespace
}  // namespace qx::analysis
