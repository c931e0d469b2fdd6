// The sample project in real (offscreen) windows, laid out and started as the run command does it
// (settings file and FuncKey.TXT in the program folder, the project in sample/ below it, the
// program given "/tool <folder>/sample/QUOTE.VBP"), and used with Qt's own key and mouse events:
// a display length typed, a type picked from the F4 list, a line dragged by its name box, F12.
// The pictures are saved for a person to look at.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/testing/project_folder.h"
#include "generator/screens/zornikas.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
namespace fs = std::filesystem;
namespace at = qx::analysis::testing;
using qx::qt::px;

const fs::path kSample = fs::path(QX_SCREENS_TESTS_DIR) / "../../sample";

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << "no file " << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The pictures of this run go beside the other programs' under the build's test artefacts.
QImage Save(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(QX_ZORNIKAS_ARTEFACTS_DIR));
  QImage shot = w->grab().toImage();
  shot.save(QStringLiteral(QX_ZORNIKAS_ARTEFACTS_DIR "/") + name + QStringLiteral(".png"));
  return shot;
}

class QtSampleRun : public ::testing::Test {
 protected:
  QtSampleRun() {
    // Timers tick only when the test moves this clock: the start-up panel can be seen first.
    fe.clock([this] { return now; });
  }
  ~QtSampleRun() override {
    program.reset();
    qx::runtime::QX_SetMessageModule({});
  }

  void SetUp() override {
    at::WriteProject(folder.path(),
                     {{"ZORNIKA.INI", settings.empty() ? Read(kSample / "ZORNIKA.INI") : settings},
                      {"FuncKey.TXT", Read(kSample / "FuncKey.TXT")}});
    at::WriteProject(folder / "sample", at::ReadFixture(kSample / "project"));
    fm::AppInfo& app = s.app();
    app.Path = text::from_utf8(folder.path().string());
    app.EXEName = u"zornikas";
    app.Command =
        fm::JoinCommand({u"/tool", text::from_utf8((folder / "sample" / "QUOTE.VBP").string())});
    program = std::make_unique<Zornikas>(s, folder.path());
    ASSERT_TRUE(program->Start());
    program->tool.ShowLog = [](const fs::path&) {};
    s.call([&] { program->Show(); });
    settle();
    w = fe.window(program->main.form);
    ASSERT_NE(w, nullptr);
  }

  void settle() { qx::qt::test::settle(s, fe); }
  runtime::ScreenBlock& pp() { return program->screen->pp; }
  fm::Form& main() { return program->main.form; }

  // Lets the start-up timer tick until the screen is ready.
  void TickUntilReady() {
    const int tick_ms = program->screen->def.timer_ms;
    for (int k = 0; k < 50 && !pp().Ready && !s.ended(); ++k) {
      now += tick_ms;
      settle();
    }
  }

  int LineOf(std::u16string_view abbr) {
    const basic::ItemValue wanted{std::u16string(abbr)};
    for (int line = 0; line < pp().UsedLines1; ++line)
      if (screen::ItemOf(*program->screen, u"BD_ObjAbbr", line).Value == wanted) return line;
    return -1;
  }
  std::vector<std::string> Abbreviations() {
    std::vector<std::string> lines;
    for (int line = 0; line < pp().UsedLines1; ++line) lines.push_back(Shown(u"BD_ObjAbbr", line));
    return lines;
  }
  std::string Shown(std::u16string_view item, int line) {
    const basic::ItemValue& v = screen::ItemOf(*program->screen, item, line).Value;
    return v.is_null() || v.is_empty() ? std::string() : text::to_utf8(basic::CStr(v));
  }

  // The box of column `name` on the row that shows `line` (all the sample's lines fit the rows).
  fm::Control& Cell(std::u16string_view name, int line) {
    fm::Control* c = main().control(name, line - pp().TopLine1);
    EXPECT_NE(c, nullptr) << text::to_utf8(name) << " of line " << line;
    return *c;
  }
  // A point of a control in its window, `x` pixels in from its left edge.
  QPoint At(const fm::Control& c, int x = 6) const {
    const fm::Form& f = c.form();
    return QPoint(px(c.Left()) + x, px(c.Top()) + qx::qt::menu_bar_height(f) + px(c.Height()) / 2);
  }
  void Click(const fm::Control& c) {
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, At(c));
    settle();
  }
  void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
    QTest::keyClick(w, k, m);
    settle();
  }
  void Mouse(QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, held,
                  Qt::NoModifier, QPointingDevice::primaryPointingDevice());
    QApplication::sendEvent(w, &e);
    settle();
  }

  std::string settings;  // the settings file, when not the sample's
  qx::testing::TempFolder folder{"qt-sample"};
  fm::Session s;
  qx::qt::FrontEnd fe{s};
  std::int64_t now = 0;
  std::unique_ptr<Zornikas> program;
  QWidget* w = nullptr;
  qx::qt::test::Script script;
};

TEST_F(QtSampleRun, ARunWithKeysAndMouseWritesTheEditedLinesToTheSummaryTable) {
  ASSERT_TRUE(program->main.TX_StartMsg->Visible());
  const QImage panel = Save(w, "sample-start-panel");
  const fm::TextBox& start = *program->main.TX_StartMsg;
  const QRect panel_text(px(start.Left()) + 4,
                         px(start.Top()) + qx::qt::menu_bar_height(main()) + 20,
                         px(start.Width()) / 2, 24);
  EXPECT_GT(qx::qt::test::ink_pixels(panel, panel_text, qx::qt::color(start.BackColor())), 50);

  // The first start has no summary table: the one question, answered OK.
  QString asked;
  script.on_box([&](QMessageBox& box) {
    asked = box.text();
    Save(&box, "sample-first-start-question");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  TickUntilReady();
  ASSERT_TRUE(pp().Ready);
  EXPECT_TRUE(asked.startsWith(QStringLiteral("総括表(SMR) "))) << asked.toStdString();
  EXPECT_TRUE(asked.contains(QStringLiteral("これから作成します。"))) << asked.toStdString();
  ASSERT_EQ(Abbreviations(), (std::vector<std::string>{"QuoteNo", "Date", "Pay", "Client", "Rank",
                                                       "Item", "Qty", "Price", "Amount", "Total"}));
  ASSERT_LE(pp().UsedLines1 - 1, pp().TopLine1 + pp().LastShown1) << "the sample outgrew the rows";
  const QImage filled = Save(w, "sample-main");
  const fm::Control& first_name = Cell(u"BD_ObjAbbr", 0);
  EXPECT_GT(qx::qt::test::ink_pixels(filled,
                                     QRect(At(first_name, 2), QSize(px(first_name.Width()) - 4, 6)),
                                     qx::qt::color(first_name.BackColor())),
            10);

  // A display length typed over.
  const int client = LineOf(u"Client");
  const std::string old_length = Shown(u"BD_Length1", client);
  ASSERT_NE(old_length, "24");
  Click(Cell(u"BD_Length1", client));
  // The click leaves the caret where it points: the old digits are rubbed out around it.
  for (int k = 0; k < 4; ++k) {
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Delete);
  }
  QTest::keyClicks(w, QStringLiteral("24"));
  settle();
  Key(Qt::Key_Return);
  EXPECT_EQ(Shown(u"BD_Length1", client), "24");

  // F4 on a type cell, and a pick from the list with the mouse.
  const int rank = LineOf(u"Rank");
  ASSERT_NE(Shown(u"BD_TypeNm", rank), "名称");
  Click(Cell(u"BD_TypeNm", rank));
  const fm::Form& list = program->type_list->form();
  script.step(
      [&] { return fe.window(list) && fe.window(list)->isVisible(); },
      [&] {
        QWidget* lw = fe.window(list);
        Save(lw, "sample-type-list");
        Save(w, "sample-type-list-main");
        const fm::ListBox& entries = program->type_list->SL_List();
        const int row = qx::qt::list_row_height(entries);
        ASSERT_EQ(entries.List(3), u"名称");
        QTest::mouseClick(lw, Qt::LeftButton, Qt::NoModifier, QPoint(10, 2 + 3 * row + row / 2));
        QTest::mouseClick(lw, Qt::LeftButton, Qt::NoModifier, At(program->type_list->CM_Select()));
      });
  Key(Qt::Key_F4);
  EXPECT_EQ(Shown(u"BD_TypeNm", rank), "名称");

  // F7: the options dialog, virtual controls switched on with the mouse, and OK.
  const fm::Form& options = program->option_form->form();
  ASSERT_EQ(program->option_form->VirCtrl->Value(), 0);
  script.step([&] { return fe.window(options) && fe.window(options)->isVisible(); },
              [&] {
                QTest::mouseClick(fe.window(options), Qt::LeftButton, Qt::NoModifier,
                                  At(*program->option_form->VirCtrl));
              });
  // The picture once the dialog's own loop has taken the click.
  script.step([&] { return program->option_form->VirCtrl->Value() == 1; },
              [&] {
                QWidget* ow = fe.window(options);
                Save(ow, "sample-options");
                QTest::mouseClick(ow, Qt::LeftButton, Qt::NoModifier,
                                  At(*program->option_form->cmdSelect));
              });
  Key(Qt::Key_F7);
  EXPECT_EQ(text::to_utf8(program->tool.Smr.VirtualCtrl), "1");

  // The body line Qty dragged by its name box onto Item, the line above it; the question is
  // answered Yes.
  const int qty = LineOf(u"Qty"), item = LineOf(u"Item");
  ASSERT_EQ(qty, item + 1);
  QString question;
  script.on_box([&](QMessageBox& box) {
    question = box.text();
    Save(&box, "sample-drag-question");
    Save(w, "sample-drag-main");
    QTest::keyClick(&box, Qt::Key_Y);
  });
  const QPoint from = At(Cell(u"BD_ObjAbbr", qty)), onto = At(Cell(u"BD_ObjAbbr", item));
  const QPoint away = from + QPoint(QApplication::startDragDistance() + 4, 0);
  Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, away, Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseMove, onto, Qt::NoButton, Qt::LeftButton);
  Save(w, "sample-drag-over");
  Mouse(QEvent::MouseMove, onto + QPoint(4, 0), Qt::NoButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, onto + QPoint(4, 0), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(question, QStringLiteral("Qty を Item の直前に移動しますか？"));
  EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"QuoteNo", "Date", "Pay", "Client", "Rank",
                                                       "Qty", "Item", "Price", "Amount", "Total"}));
  Save(w, "sample-after-drag");

  // F12: the summary table is written beside the form and the tool ends.
  Key(Qt::Key_F12);
  EXPECT_TRUE(s.ended());
  EXPECT_TRUE(script.done());
  const std::string smr = text::to_utf8(text::from_cp932(Read(folder / "sample" / "FR_QUOTE.SMR")));
  EXPECT_NE(smr.find("\r\nObj = HD_Client 2202 name 24 "), std::string::npos) << smr;
  EXPECT_NE(smr.find("\r\nObj = HD_Rank 2202 name "), std::string::npos) << smr;
  EXPECT_NE(smr.find("\r\nVirtualCtrl = 1\r\n"), std::string::npos) << smr;
  const size_t qty_at = smr.find("\r\nObj = BD_Qty "), item_at = smr.find("\r\nObj = BD_Item ");
  ASSERT_NE(qty_at, std::string::npos) << smr;
  ASSERT_NE(item_at, std::string::npos) << smr;
  EXPECT_LT(qty_at, item_at) << smr;
}

// Edition hhh, which shows the analysis' titled progress box over the body while the project
// loads: once the screen is ready the box's window is gone and the rows are drawn whole; an item's
// help (F1 without the tool's help file) comes up where the progress box stood.
class QtSampleRunHhh : public QtSampleRun {
 protected:
  QtSampleRunHhh() { settings = "[ZORNIKA]\r\nSpec=hhh\r\nLib=\"bas\"\r\n"; }
};

TEST_F(QtSampleRunHhh, TheProgressBoxLeavesTheRowsAndAnItemsHelpStandsWhereItStood) {
  const fm::Form& box = program->help_box.form();
  // What the box's window went through during the load.
  struct Seen : QObject {
    std::function<bool(QObject*)> is_box;
    bool shown = false, painted = false;
    bool eventFilter(QObject* o, QEvent* e) override {
      if (is_box(o)) {
        shown = shown || e->type() == QEvent::Show;
        painted = painted || e->type() == QEvent::Paint;
      }
      return false;
    }
  } seen;
  seen.is_box = [&](QObject* o) { return o == fe.window(box); };
  qApp->installEventFilter(&seen);
  script.on_box([&](QMessageBox& b) { QTest::keyClick(&b, Qt::Key_Return); });
  TickUntilReady();
  qApp->removeEventFilter(&seen);
  ASSERT_TRUE(pp().Ready);
  EXPECT_TRUE(seen.shown) << "no progress box in sight during the load";
  EXPECT_TRUE(seen.painted) << "the progress box was never drawn";
  ASSERT_NE(fe.window(box), nullptr);
  EXPECT_FALSE(fe.window(box)->isVisible());
  const QImage filled = Save(w, "sample-hhh-main");
  EXPECT_TRUE(qx::qt::test::drawn_as_whole(w));
  // A cell under where the box stood shows its text.
  const fm::Control& under = Cell(u"BD_InOutM", 3);
  ASSERT_TRUE(QRect(px(box.Left() - main().Left()), px(box.Top() - main().Top()), px(box.Width()),
                    px(box.Height()))
                  .intersects(QRect(At(under, 0), QSize(px(under.Width()), 4))));
  EXPECT_GT(qx::qt::test::ink_pixels(filled, QRect(At(under, 2), QSize(px(under.Width()) - 4, 6)),
                                     qx::qt::color(under.BackColor())),
            10);

  Click(Cell(u"BD_TypeNm", 0));
  Key(Qt::Key_F1);
  now += 1000;
  settle();
  QWidget* help = fe.window(box);
  ASSERT_TRUE(help && help->isVisible());
  EXPECT_EQ(box.Caption(), u"ｕｋｚ のヘルプメッセージ");
  EXPECT_EQ(box.Left(), main().Left() + 1700);
  EXPECT_EQ(box.Top(), main().Top() + 2000);
  EXPECT_EQ(help->pos(), QPoint(px(box.Left()), px(box.Top())));
  // Every line of its text shows, the last one too: the box is 240 twips a line high.
  const QImage shown = Save(help, "sample-hhh-item-help");
  const fm::Label& text = program->help_box.Label1();
  int written = 0;
  for (std::u16string_view rest = text.Caption(); !rest.empty();) {
    const size_t end = std::min(rest.find(u"\r\n"), rest.size());
    written += end > 0;
    rest.remove_prefix(std::min(end + 2, rest.size()));
  }
  int drawn = 0;
  bool ink_above = false;
  for (int y = px(text.Top()); y < px(text.Top() + text.Height()); ++y) {
    const bool ink = qx::qt::test::ink_pixels(shown, QRect(0, y, shown.width(), 1),
                                              qx::qt::color(box.BackColor())) > 0;
    drawn += ink && !ink_above;
    ink_above = ink;
  }
  EXPECT_GT(written, 5);
  EXPECT_EQ(drawn, written);
}

}  // namespace
}  // namespace qx::tool_screens
