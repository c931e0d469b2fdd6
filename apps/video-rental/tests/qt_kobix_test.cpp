// Kobix in a real (offscreen) window on the sample data, worked by Qt's own key events as a clerk
// at the keyboard would work it.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/common/tests/qt_program_window.h"
#include "apps/video-rental/data_files.h"
#include "apps/video-rental/kobix.h"
#include "apps/video-rental/picklists.h"
#include "apps/video-rental/tests/kobix_fixture.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"

namespace qx::video_rental {
namespace {

namespace fm = qx::forms;
using qx::qt::px;
using test::kLine1;
using test::kLine2;
using test::Lines;

class QtKobixTest : public qx::apps::test::ProgramWindowTest<Kobix> {
 protected:
  QtKobixTest() : ProgramWindowTest("qt-kobix", WriteSampleData) {}

  // A control's place in the window.
  QRect rect(const fm::Control& c) {
    return QRect(px(c.Left()), px(c.Top()) + qx::qt::menu_bar_height(form()), px(c.Width()),
                 px(c.Height()));
  }
  // Where characters `from` to `to` (not included) of a text box are drawn, one rectangle each.
  std::vector<QRect> cells(const fm::TextBox& b, int from, int to) {
    const qx::qt::BoxText bt = qx::qt::box_text(b, rect(b), false, {}, 0);
    std::vector<QRect> out;
    for (int i = from; i < to; ++i)
      out.emplace_back(
          QPoint(bt.layout.x_of(i), bt.layout.lines[0].y),
          QPoint(bt.layout.x_of(i + 1) - 1, bt.layout.lines[0].y + bt.layout.line_height - 1));
    return out;
  }
  std::vector<std::string> SlipRecords() {
    return test::Records(folder / "KobixCd.Fil", RentalSlipRecord::kLength);
  }
};

TEST_F(QtKobixTest, StartsReadyForTheCustomerCodeWithItsCaptionsInJapaneseGlyphs) {
  Start();
  EXPECT_EQ(w->windowTitle(), "レンタルビデオ");
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_EQ(focus_name(), "HD_顧客コード");
  EXPECT_EQ(text(u"TX_Mode"), "追加");
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "1");
  const QImage shot = qx::qt::test::save(w, "kobix-start");
  // "伝票番号", 12 points (16 pixels) a character: four different glyphs, not four empty boxes.
  const QColor grey = qx::qt::color(form().BackColor());
  const QRect first(px(240), px(180) + qx::qt::menu_bar_height(form()), 16, px(252));
  std::vector<QRect> label;
  for (int i = 0; i < 4; ++i) label.push_back(first.translated(16 * i, 0));
  EXPECT_TRUE(qx::qt::test::distinct_glyphs(shot, label, grey));
  // The proposed slip number stands in its box.
  const auto& number = form().get<fm::TextBox>(u"HD_ビデオ貸出コード");
  EXPECT_GT(qx::qt::test::ink_pixels(shot, qx::qt::edit_area(rect(number)),
                                     qx::qt::color(number.BackColor())),
            10);
}

TEST_F(QtKobixTest, ASlipTypedAtTheKeyboardIsIssuedAndWritten) {
  Start();
  type("100004");  // a full code moves on by itself
  EXPECT_EQ(focus_name(), "HD_貸出日付");
  EXPECT_EQ(test::u8(qx::text::Trim(form().get<fm::Label>(u"HD_顧客氏名").Caption())),
            "高橋　美咲");
  key(Qt::Key_Return);  // today's date
  EXPECT_EQ(focus_name(), "BD_ビデオコード(0)");
  type("AC-00001");
  EXPECT_EQ(text(u"BD_ビデオ名称", 0), "炎の追跡者");
  key(Qt::Key_Return);  // three days
  type("DR-00003");
  type("5");
  key(Qt::Key_Return);
  EXPECT_EQ(focus_name(), "BD_ビデオコード(2)");
  EXPECT_EQ(text(u"BD_予納金額", 1), "\\400");
  EXPECT_EQ(text(u"TL_予納金額合計"), "\\1,000");
  qx::qt::test::save(w, "kobix-slip-typed");

  // Enter on the empty third line finishes the slip, after a question.
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "伝票を発行します。");
    qx::qt::test::save(&box, "kobix-slip-question");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  key(Qt::Key_Return);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(SlipRecords(), (Lines{kLine1, kLine2}));
  EXPECT_EQ(test::u8(qx::text::Trim(form().get<fm::TextBox>(u"TX_Message").Text())),
            "伝票を発行しました．（伝票番号 000001）");
  EXPECT_EQ(text(u"HD_ビデオ貸出コード"), "2");
  EXPECT_EQ(text(u"BD_ビデオコード", 0), "");
  EXPECT_EQ(focus_name(), "HD_顧客コード");

  const QImage shot = qx::qt::test::save(w, "kobix-slip-issued");
  const auto& message = form().get<fm::TextBox>(u"TX_Message");
  // "伝票を発", after the message's leading blank.
  EXPECT_TRUE(qx::qt::test::distinct_glyphs(shot, cells(message, 1, 5),
                                            qx::qt::color(message.BackColor())));
}

TEST_F(QtKobixTest, PaintedByPartsAsTheKeysComeTheWindowIsWhatAWholePaintDraws) {
  Start();
  qx::qt::test::PaintLog log(w);
  // Each key: its text, the focus moving on, the name, title, fees and totals it derives.
  const struct {
    QString keys;
    Qt::Key key;
  } steps[] = {{"1000", {}}, {"04", {}},           {{}, Qt::Key_Return}, {"AC-0", {}},
               {"0001", {}}, {{}, Qt::Key_Return}, {"DR-00003", {}},     {{}, Qt::Key_Backspace},
               {"3", {}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys.isEmpty() ? QTest::toString(step.key) : step.keys.toStdString());
    log.paints.clear();
    if (step.keys.isEmpty())
      key(step.key);
    else
      type(step.keys);
    EXPECT_FALSE(log.paints.empty());
    for (const QRegion& r : log.paints)
      EXPECT_FALSE(QRegion(w->rect()).subtracted(r).isEmpty()) << "the whole window";
    EXPECT_TRUE(qx::qt::test::drawn_as_whole(w));
  }
  EXPECT_EQ(text(u"BD_ビデオ名称", 0), "炎の追跡者");
  EXPECT_EQ(text(u"BD_ビデオ名称", 1), "雪国の春");
}

TEST_F(QtKobixTest, PickListsAreWorkedWithTheArrowKeysAndEnter) {
  Start();
  // F6 on the customer code: the customer list, modal, in a window of its own.
  std::string picked;
  script.step(
      [&] {
        return program->customer_list && fe.window(program->customer_list->form()) &&
               fe.window(program->customer_list->form())->isVisible();
      },
      [&] {
        QWidget* lw = fe.window(program->customer_list->form());
        EXPECT_EQ(lw->windowTitle(), "顧客の一覧");
        EXPECT_EQ(lw->windowModality(), Qt::ApplicationModal);
        QTest::keyClick(lw, Qt::Key_Down);
        QTest::keyClick(lw, Qt::Key_Down);
        qx::qt::test::save(lw, "kobix-customer-list");
        QTest::keyClick(lw, Qt::Key_Return);
      });
  key(Qt::Key_F6);
  ASSERT_TRUE(script.done());
  const auto& customers = program->customer_list->list();
  ASSERT_GT(customers.ListCount(), 2);
  const std::string line = test::u8(customers.List(2));
  EXPECT_EQ(text(u"HD_顧客コード"), line.substr(line.size() - 6));
  EXPECT_FALSE(fe.window(program->customer_list->form())->isVisible());
  EXPECT_EQ(focus_name(), "HD_貸出日付");
  key(Qt::Key_Return);

  // F6 on a video code: the video list opens beside the slip and takes the keyboard.
  ASSERT_EQ(focus_name(), "BD_ビデオコード(0)");
  key(Qt::Key_F6);
  ASSERT_TRUE(program->video_list);
  QWidget* vw = fe.window(program->video_list->form());
  ASSERT_NE(vw, nullptr);
  EXPECT_TRUE(vw->isVisible());
  EXPECT_EQ(vw->windowModality(), Qt::NonModal);
  EXPECT_EQ(s.ActiveForm(), &program->video_list->form());
  QTest::keyClick(vw, Qt::Key_Down);
  settle();
  const std::string video = test::u8(program->video_list->list().Text());
  qx::qt::test::save(vw, "kobix-video-list");
  QTest::keyClick(vw, Qt::Key_Return);
  settle();
  EXPECT_EQ(s.ActiveForm(), &form());
  EXPECT_EQ(text(u"BD_ビデオコード", 0), video.substr(video.size() - 8));
  EXPECT_NE(text(u"BD_ビデオ名称", 0), "");
}

TEST_F(QtKobixTest, MenusAndTheirCommandsAreReachedFromTheKeyboard) {
  Start();
  type("100004");
  // Alt with the title's access key opens the data menu.
  script.on_popup([](QMenu& m) {
    QStringList texts;
    for (QAction* a : m.actions()) texts << a->text();
    EXPECT_EQ(texts,
              QStringList({"先頭(&F&ｾ)\tF1", "前(&P&ﾏ)\tF2", "次(&N&ﾂ)\tF3", "最終(&L&ｻ)\tF4"}));
    qx::qt::test::save(&m, "kobix-data-menu");
    QTest::keyClick(&m, Qt::Key_Escape);
  });
  key(Qt::Key_D, Qt::AltModifier);
  EXPECT_TRUE(script.done());
  EXPECT_EQ(focus_name(), "HD_貸出日付");  // the keyboard is back where it was
  // The function key of an entry reaches its command: F11 presses the button that restores the
  // start screen.
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "開始画面の復元をすると、インプット途中のデータが捨てられます。");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  key(Qt::Key_F11);
  EXPECT_EQ(text(u"HD_顧客コード"), "");
  // Alt alone, then the arrow keys and Enter, choose from the first menu: the end command asks
  // its question and ends the program.
  script.on_popup([](QMenu& m) {
    EXPECT_EQ(m.actions()[0]->text(), "終了");
    QTest::keyClick(&m, Qt::Key_Return);
  });
  script.on_box([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
  key(Qt::Key_Alt);
  key(Qt::Key_Return);
  EXPECT_TRUE(script.done());
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(w->isVisible());
}

TEST_F(QtKobixTest, ItsOwnIconTheScreensTitleOnItsBoxesAndFullWidthFiguresInTheMessageLine) {
  Start();
  // A picture of its own, which is the program's too.
  const QIcon icon = w->windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
  EXPECT_FALSE(QGuiApplication::windowIcon().isNull());
  icon.pixmap(32, 32).save(QStringLiteral(QX_ARTEFACTS_DIR "/kobix-icon.png"));

  // A date before 1994 typed over the proposal: the message line's full-width figures take two
  // cells each, as the Japanese system font draws them.
  type("100001");
  const QRect date = rect(form().get<fm::TextBox>(u"HD_貸出日付"));
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(date.left() + 2, date.center().y()));
  settle();
  type("19931231");
  const auto& message = form().get<fm::TextBox>(u"TX_Message");
  ASSERT_EQ(test::u8(message.Text()), " １９９４年以降の日付にしてください。");
  const QFontMetrics metrics(qx::qt::font(message.font()));
  const int half = metrics.horizontalAdvance(QStringLiteral("1994")) / 4;
  for (const QRect& cell : cells(message, 1, 5)) EXPECT_EQ(cell.width(), 2 * half);
  const QImage shot = qx::qt::test::save(w, "kobix-full-width-message");
  for (const QRect& cell : cells(message, 1, 5))
    EXPECT_GT(qx::qt::test::ink_pixels(shot, cell, qx::qt::color(message.BackColor())), 5);

  // A box of the form's own hooks: no help is installed in this folder.
  const std::string no_help = "ヘルプがインストールされていません。（フォルダ " + folder.string() +
                              " にヘルプの文書 AppOprtH-200.txt がありません）";
  script.on_box([no_help](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), "レンタルビデオ");
    EXPECT_EQ(box.text().toStdString(), no_help);
    qx::qt::test::save(&box, "kobix-no-help-box");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  key(Qt::Key_F1, Qt::ControlModifier);
  EXPECT_TRUE(script.done());
}

TEST_F(QtKobixTest, TheHelpOpensInAWindowOfItsOwnAndTheDesktopsCloseIsTheEndCommand) {
  std::filesystem::copy_file(QX_KOBIX_HELP, folder / "AppOprtH-200.txt");
  Start();
  key(Qt::Key_F1, Qt::ControlModifier);
  fm::Form* help = s.form(qx::winapi::kHelpFormName);
  ASSERT_NE(help, nullptr);
  QWidget* hw = fe.window(*help);
  ASSERT_NE(hw, nullptr);
  EXPECT_TRUE(hw->isVisible());
  EXPECT_EQ(hw->windowTitle(), "レンタルビデオ ヘルプ");
  const QImage shot = qx::qt::test::save(hw, "kobix-help");
  const auto& text = help->get<fm::TextBox>(u"TX_Help");
  const QRect box(px(text.Left()), px(text.Top()), px(text.Width()), px(text.Height()));
  const QRect area = qx::qt::edit_area(box);
  EXPECT_GT(qx::qt::test::ink_pixels(shot, area, qx::qt::color(text.BackColor())), 500);
  QTest::keyClick(hw, Qt::Key_PageDown);
  settle();
  qx::qt::test::save(hw, "kobix-help-page-2");

  // The window manager's close of the slip's window is the end command: its question, then the
  // help goes with the program.
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "終了します。");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  w->close();
  settle();
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(hw->isVisible());
  EXPECT_FALSE(program->slips.is_open());
  EXPECT_TRUE(script.done());
}

// Counts the boxes that open, each closed at once (no box is expected to wait for an answer).
class BoxCount : public QObject {
 public:
  BoxCount() { QCoreApplication::instance()->installEventFilter(this); }
  ~BoxCount() override { QCoreApplication::instance()->removeEventFilter(this); }
  int shown = 0;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* box = qobject_cast<QMessageBox*>(o)) {
        ++shown;
        QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
      }
    return false;
  }
};

// How the desktop's end reaches the front end: its system-close call itself (what the log-out
// request and the signal handler use), or SIGTERM raised at the process.
enum class EndAsked { SystemClose, Sigterm };
const char* name_of(EndAsked how) {
  return how == EndAsked::SystemClose ? "SystemClose" : "Sigterm";
}
void PrintTo(EndAsked how, std::ostream* os) { *os << name_of(how); }
std::string end_asked_name(const ::testing::TestParamInfo<EndAsked>& info) {
  return name_of(info.param);
}

class QtKobixEnd : public QtKobixTest, public ::testing::WithParamInterface<EndAsked> {};

TEST_P(QtKobixEnd, TheTaskManagersCloseUnloadsClosesTheFilesAndEndsWithoutABox) {
  std::filesystem::copy_file(QX_KOBIX_HELP, folder / "AppOprtH-200.txt");
  Start();
  ASSERT_TRUE(program->slips.is_open() && program->customers.is_open() &&
              program->videos.is_open());
  key(Qt::Key_F1, Qt::ControlModifier);  // the help beside the slip, which goes with it
  fm::Form* help = s.form(qx::winapi::kHelpFormName);
  ASSERT_NE(help, nullptr);
  ASSERT_TRUE(help->loaded());
  QTest::keyClicks(w, "1000");  // a customer code half typed
  settle();
  BoxCount boxes;
  if (GetParam() == EndAsked::SystemClose) {
    EXPECT_TRUE(fe.end_session(fm::vbAppTaskManager));
  } else {
    ASSERT_EQ(raise(SIGTERM), 0);
  }
  settle();
  EXPECT_TRUE(s.ended());
  EXPECT_FALSE(form().loaded());
  EXPECT_FALSE(help->loaded());
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(program->slips.is_open());
  EXPECT_FALSE(program->customers.is_open());
  EXPECT_FALSE(program->videos.is_open());
  EXPECT_TRUE(SlipRecords().empty());
  EXPECT_EQ(boxes.shown, 0);
  EXPECT_TRUE(script.done());
}

INSTANTIATE_TEST_SUITE_P(Qt, QtKobixEnd,
                         ::testing::Values(EndAsked::SystemClose, EndAsked::Sigterm),
                         end_asked_name);

}  // namespace
}  // namespace qx::video_rental
