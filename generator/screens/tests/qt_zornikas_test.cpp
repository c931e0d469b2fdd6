// Zornikas in a real (offscreen) window: the start-up panel with the version line over the body,
// before the first project is chosen; the desktop's log-out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "generator/analysis/read/list_dialogs.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/screens/zornikas.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/view.h"
#include "platform/qt/tests/support.h"
#include "platform/testing/tests/support.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
using qx::qt::px;

class QtZornikasTest : public ::testing::Test {
 protected:
  QtZornikasTest() {
    // The clock stands still: the start-up tick, which would choose a project, never comes.
    fe.clock([] { return std::int64_t{0}; });
  }
  ~QtZornikasTest() override {
    program.reset();
    qx::runtime::QX_SetMessageModule({});
  }

  // The tool started and shown with its body in sight: the start-up panel hidden, the column
  // headings shown.
  void StartShowingTheBody() {
    program = std::make_unique<Zornikas>(s, folder.path());
    ASSERT_TRUE(program->Start());
    s.call([&] {
      program->Show();
      program->port.StartPanelHide();
      program->port.ShowLabels();
    });
    qx::qt::test::settle(s, fe);
  }

  qx::testing::TempFolder folder{"qt-zornikas"};
  fm::Session s;
  qx::qt::FrontEnd fe{s};
  std::unique_ptr<Zornikas> program;
  qx::qt::test::Script script;
};

TEST_F(QtZornikasTest, StartsWithTheVersionLineOnTheStartPanel) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  s.call([&] { program->Show(); });
  qx::qt::test::settle(s, fe);
  QWidget* w = fe.window(program->main.form);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), QStringLiteral("ＺＯＲＮＩＫＡ"));

  const fm::TextBox& panel = *program->main.TX_StartMsg;
  ASSERT_TRUE(panel.Visible());
  EXPECT_EQ(panel.Text(), u"\r\n  ZORNIKA バージョン 5.49");
  const QImage shot = qx::qt::test::save(w, "zornikas-start");
  const int top = qx::qt::menu_bar_height(program->main.form);
  const QRect area(px(panel.Left()), px(panel.Top()) + top, px(panel.Width()), px(panel.Height()));
  const QColor back = qx::qt::color(panel.BackColor());
  // The panel covers the body in its own colour, and its second line carries white text.
  EXPECT_EQ(QColor(shot.pixel(area.right() - 20, area.bottom() - 20)), back);
  // No body row shows through it: the middle of row 5, where the name column's box would be.
  const fm::Control& row5 = *program->main.form.control(u"BD_ObjAbbr", 5);
  EXPECT_EQ(QColor(shot.pixel(px(row5.Left() + row5.Width() / 2), px(row5.Top()) + top + 4)), back);
  const QRect second_line(area.left() + 4, area.top() + 20, area.width() / 2, 24);
  EXPECT_GT(qx::qt::test::ink_pixels(shot, second_line, back), 50);
}

// The desktop logs out: with nothing typed the run is given up without a question; over an
// edited screen the question comes, and Cancel keeps the program and cancels the log-out.
TEST_F(QtZornikasTest, ALogOutReachesTheUnloadQueryAsTheDesktopsEnd) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  bool log_shown = false;
  program->tool.ShowLog = [&](const std::filesystem::path&) { log_shown = true; };
  s.call([&] { program->Show(); });
  qx::qt::test::settle(s, fe);
  program->screen->pp.OperationMode = 4;
  program->screen->pp.CleanMode = 0;
  QString asked;
  script.on_box([&](QMessageBox& box) {
    asked = box.text();
    QTest::keyClick(&box, Qt::Key_Escape);
  });
  EXPECT_FALSE(fe.end_session());
  EXPECT_TRUE(asked.startsWith(QStringLiteral("強制終了します｡こうすると、総括表に")))
      << asked.toStdString();
  EXPECT_FALSE(s.ended());
  EXPECT_TRUE(program->main.form.loaded());

  program->screen->pp.CleanMode = 4;
  EXPECT_TRUE(fe.end_session());
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(log_shown);
  EXPECT_TRUE(script.done());
}

// ---- the tool's texts at their twip sizes, its pick list, its help box and its hourglass ----

// Ink in the last columns of a control's place: its text reaches its far end instead of breaking
// onto a hidden second line or running past the edge.
int ink_at_end(const QImage& shot, const fm::Control& c, int menu, QColor back) {
  const QRect r(px(c.Left()), px(c.Top()) + menu, px(c.Width()), px(c.Height()));
  return qx::qt::test::ink_pixels(shot, QRect(r.right() - 5, r.top(), 6, r.height()), back);
}

TEST_F(QtZornikasTest, TheMainScreensCaptionsShowWholeInTheirPlaces) {
  StartShowingTheBody();
  s.call([&] {
    fm::ComboBox& kind = *program->main.HD_AppTypeN;
    kind.AddItem(u"データエントリ更新");
    kind.ListIndex(kind.ListCount() - 1);
    static_cast<fm::TextBox*>(program->main.form.control(u"BD_TypeNm", 0))->Text(u"コード");
  });
  qx::qt::test::settle(s, fe);
  QWidget* w = fe.window(program->main.form);
  ASSERT_NE(w, nullptr);
  const QImage shot = qx::qt::test::save(w, "zornikas-main-captions");
  const fm::Form& f = program->main.form;
  const int menu = qx::qt::menu_bar_height(f);
  const QColor grey = qx::qt::color(f.BackColor());
  for (const char16_t* name : {u"AppTypeN", u"DataC", u"BodyC", u"RecordL"}) {
    const fm::Control* label = f.control(name);
    ASSERT_NE(label, nullptr);
    EXPECT_GT(ink_at_end(shot, *label, menu, grey), 3) << qx::text::to_utf8(name);
  }
}

// The type-name list has neither caption nor control box: a bare box under its cell, as narrow
// as its twips, its entries drawn in it.
TEST_F(QtZornikasTest, TheTypeListIsABareBoxOfItsOwnWidthUnderTheTypeCell) {
  StartShowingTheBody();
  fm::Form& list = program->type_list->form();
  s.call([&] { list.Show(); });
  qx::qt::test::settle(s, fe);
  QWidget* w = fe.window(list);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(w->isVisible());
  EXPECT_TRUE(w->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(w->width(), px(810));
  EXPECT_EQ(w->pos(), QPoint(px(list.Left()), px(list.Top())));
  const QImage shot = qx::qt::test::save(w, "zornikas-type-list");
  const fm::Control& entries = *list.control(u"SL_List");
  const QRect first_row(4, 3, px(entries.Width()) - 24, 12);
  EXPECT_GT(qx::qt::test::ink_pixels(shot, first_row, qx::qt::color(entries.BackColor())), 20);
  qx::qt::test::save(fe.window(program->main.form), "zornikas-type-list-main");
}

// Shown as the pick list, the type list is a popup of the main window that takes the mouse: a
// click picks an entry, its cancel button closes it, and nothing of it stays on screen.
TEST_F(QtZornikasTest, TheTypeListTakesTheMouseAndLeavesNothingBehind) {
  StartShowingTheBody();
  fm::Form& list = program->type_list->form();
  const auto& entries = list.get<fm::ListBox>(u"SL_List");
  const auto& cancel = list.get<fm::CommandButton>(u"CM_NoSelect");
  int picked = -1;
  script.step([&] { return fe.window(list) && fe.window(list)->isVisible(); },
              [&] {
                QWidget* w = fe.window(list);
                EXPECT_EQ(w->windowType(), Qt::Popup);
                const QPoint third(20, 2 + 2 * qx::qt::list_row_height(entries) + 3);
                QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, third);
                qx::qt::test::settle(s, fe);
                picked = entries.ListIndex();
                QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier,
                                  QPoint(px(cancel.Left()) + 20, px(cancel.Top()) + 8));
              });
  s.call([&] { program->type_list->TypeNm_SList(); });
  qx::qt::test::settle(s, fe);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(picked, 2);
  EXPECT_FALSE(fe.window(list)->isVisible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(s.ActiveForm(), &program->main.form);
}

// The popup holds the keyboard, so the window manager never sees Alt+F4: the list closes as its
// cancel button closes it, handing back nothing.
TEST_F(QtZornikasTest, AltF4ClosesTheTypeListAsItsCancelButtonDoes) {
  StartShowingTheBody();
  fm::Form& list = program->type_list->form();
  script.step([&] { return fe.window(list) && fe.window(list)->isVisible(); },
              [&] { QTest::keyClick(fe.window(list), Qt::Key_F4, Qt::AltModifier); });
  basic::ItemValue answer(std::u16string(u"?"));
  s.call([&] { answer = program->type_list->TypeNm_SList(); });
  qx::qt::test::settle(s, fe);
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(answer.is_null());
  EXPECT_FALSE(list.Visible());
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
  EXPECT_EQ(s.ActiveForm(), &program->main.form);
}

// An untitled help text comes up beside the main window, not at the screen's corner; kept on the
// screen when the main window stands at its right edge.
TEST_F(QtZornikasTest, AHelpTextStandsBesideTheMainWindow) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  s.call([&] {
    program->Show();
    qx::analysis::HelpMsgShow(program->tool, program->tool, u"型: データの型を指定します。", u"");
  });
  qx::qt::test::settle(s, fe);
  const fm::Form& main = program->main.form;
  const fm::Form& box = program->help_box.form();
  ASSERT_TRUE(box.Visible());
  const int beside = std::min(main.Left() + main.Width(), s.ScreenWidth() - box.Width());
  EXPECT_EQ(box.Left(), std::max(0, beside));
  EXPECT_EQ(box.Top(), main.Top());
  QWidget* w = fe.window(box);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->pos(), QPoint(px(box.Left()), px(box.Top())));
  const QImage shot = qx::qt::test::save(w, "zornikas-help-box");
  EXPECT_GT(qx::qt::test::ink_pixels(shot, QRect(16, 16, 200, 16), qx::qt::color(box.BackColor())),
            50);
}

// The analysis sets the program's hourglass and serves the loop now and then: the windows show
// it meanwhile, and the arrow again after.
TEST_F(QtZornikasTest, TheHourglassShowsWhileTheProgramIsBusy) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  s.call([&] { program->Show(); });
  qx::qt::test::settle(s, fe);
  QWidget* w = fe.window(program->main.form);
  ASSERT_NE(w, nullptr);
  Qt::CursorShape busy = Qt::ArrowCursor;
  s.call([&] {
    program->port.Pointer(fm::vbHourglass);
    fm::DoEvents();
    busy = w->cursor().shape();
    program->port.Pointer(fm::vbDefault);
  });
  qx::qt::test::settle(s, fe);
  EXPECT_EQ(busy, Qt::WaitCursor);
  EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
}

// The analysis' two list dialogs, the form choice and the general routines, drawn at their twip
// sizes while they wait modally: their entries show, and Esc leaves them.
TEST_F(QtZornikasTest, TheAnalysisListDialogsShowTheirEntries) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  s.call([&] { program->Show(); });
  qx::qt::test::settle(s, fe);
  analysis::Tool& tool = program->tool;
  tool.FormList = {{u"FR_RULES (FR_RULES.FRM)", true}, {u"FR_QUOTE (FR_QUOTE.FRM)", false}};
  tool.GnrlRoutine = {u"Public Function TaxOf(ByVal amount As Long) As Long",
                      u"Private Sub Recount()"};
  const struct {
    std::u16string_view form, list;
    const char* shot;
    std::function<void()> show;
  } dialogs[] = {
      {analysis::kFormSlctForm, u"FormList", "zornikas-form-choice",
       [&] { analysis::FormSlctShow(tool, tool, tool); }},
      {analysis::kOtrListForm, u"GnrlRoutine", "zornikas-general-routines",
       [&] { analysis::OtrListShow(tool, tool); }},
  };
  for (const auto& d : dialogs) {
    auto window = [&]() -> QWidget* {
      const fm::Form* f = s.form(d.form);
      QWidget* w = f ? fe.window(*f) : nullptr;
      return w && w->isVisible() ? w : nullptr;
    };
    int ink = 0;
    script.step([&] { return window() != nullptr; },
                [&] {
                  QWidget* w = window();
                  const QImage shot = qx::qt::test::save(w, QString::fromLatin1(d.shot));
                  const fm::Form& f = *s.form(d.form);
                  const fm::Control& list = *f.control(d.list);
                  const QRect first_row(px(list.Left()) + 3,
                                        px(list.Top()) + qx::qt::menu_bar_height(f) + 3,
                                        px(list.Width()) / 2, 12);
                  ink = qx::qt::test::ink_pixels(shot, first_row, qx::qt::color(list.BackColor()));
                  QTest::keyClick(w, Qt::Key_Escape);
                });
    s.call(d.show);
    qx::qt::test::settle(s, fe);
    EXPECT_GT(ink, 20) << d.shot;
  }
  EXPECT_TRUE(script.done());
}

}  // namespace
}  // namespace qx::tool_screens
