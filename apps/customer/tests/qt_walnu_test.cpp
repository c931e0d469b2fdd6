// Walnu in a real (offscreen) window on the sample data, worked by Qt's own key events as a clerk
// at the keyboard would work it; the pictures are saved for a person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "apps/common/tests/qt_program_window.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/customer/data_files.h"
#include "apps/customer/sample_data.h"
#include "apps/customer/walnu.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/text/text.h"

namespace qx::customer {
namespace {

namespace fm = qx::forms;
std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

class QtWalnuTest : public qx::apps::test::ProgramWindowTest<Walnu> {
 protected:
  QtWalnuTest() : ProgramWindowTest("qt-walnu", WriteSampleData) {}

  fm::TextBox& box(std::u16string_view name) { return form().get<fm::TextBox>(name); }
  std::vector<std::string> CustomerRecords() {
    return qx::apps::test::Records(folder / "WalnuCd.Fil", CustomerRecord::kLength);
  }
  // Text that is not on the keyboard arrives as the input method's commit.
  void commit(const char* utf8) {
    QInputMethodEvent e;
    e.setCommitString(QString::fromUtf8(utf8));
    QCoreApplication::sendEvent(w, &e);
    settle();
  }
};

TEST_F(QtWalnuTest, ANewCustomerTypedAtTheKeyboardIsWrittenAndTheScreenClears) {
  Start();
  // Centred on the screen the front end reports.
  EXPECT_EQ(form().Left(), (s.ScreenWidth() - form().Width()) / 2);
  EXPECT_EQ(form().Top(), (s.ScreenHeight() - form().Height()) / 2);
  EXPECT_EQ(u8(box(u"TX_Mode").Text()), "追加");
  EXPECT_EQ(text(u"HD_ToDay"), "2026-12-14");
  EXPECT_EQ(u8(box(u"HD_WalnuUb").Text()), "   -    ");
  EXPECT_EQ(focus_name(), "HD_WalnuCd");
  qx::qt::test::save(w, "walnu-start");

  const size_t before = CustomerRecords().size();
  type("9001");  // four characters fill the code and move on
  EXPECT_EQ(focus_name(), "HD_WalnuNm");
  type("ABC");
  key(Qt::Key_Return);
  commit("ｴｰﾋﾞｰｼｰ");
  key(Qt::Key_Return);
  type("1234567");  // the "-" stands in its place
  EXPECT_EQ(u8(box(u"HD_WalnuUb").Text()), "123-4567");
  commit("東京都港区");
  key(Qt::Key_Return);
  key(Qt::Key_Return);  // no second address line
  EXPECT_EQ(focus_name(), "HD_Tantou");
  type("Yamada");  // the box keeps the input method off
  key(Qt::Key_Return);
  type("03-1234-5678");
  key(Qt::Key_Return);
  qx::qt::test::save(w, "walnu-typed");
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "伝票を発行します。");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  key(Qt::Key_Return);  // no fax: the customer is complete
  EXPECT_TRUE(script.done());
  const auto records = CustomerRecords();
  ASSERT_EQ(records.size(), before + 1);
  EXPECT_EQ(records.back().substr(0, 8), "19001ABC");
  EXPECT_EQ(u8(qx::text::Trim(box(u"TX_Message").Text())), "9001 を登録しました．");
  EXPECT_EQ(text(u"HD_WalnuCd"), "");
  EXPECT_EQ(focus_name(), "HD_WalnuCd");
  qx::qt::test::save(w, "walnu-appended");

  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "Ａボタンが押されました。");
    qx::qt::test::save(&box, "walnu-a-box");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  key(Qt::Key_F9);  // the A button's box
  EXPECT_TRUE(script.done());
}

TEST_F(QtWalnuTest, ACustomerChosenFromTheListIsShownForUpdate) {
  Start();
  script.step(
      [&] {
        return program->list && fe.window(program->list->form()) &&
               fe.window(program->list->form())->isVisible();
      },
      [&] {
        QWidget* lw = fe.window(program->list->form());
        EXPECT_EQ(lw->windowTitle(), "得意先の一覧");
        QTest::keyClick(lw, Qt::Key_Down);
        qx::qt::test::save(lw, "walnu-list");
        QTest::keyClick(lw, Qt::Key_Return);
      });
  key(Qt::Key_F2);
  ASSERT_TRUE(script.done());
  const auto& lines = program->list->list();
  ASSERT_GT(lines.ListCount(), 1);
  const std::string line = u8(qx::text::RTrim(lines.List(1)));
  EXPECT_EQ(text(u"HD_WalnuCd"), line.substr(line.size() - 4));
  EXPECT_EQ(u8(box(u"TX_Mode").Text()), "更新");
  EXPECT_EQ(form().BackColor(), 0xFFC0C0u);
  EXPECT_NE(text(u"HD_WalnuKn"), "");
  EXPECT_NE(u8(form().get<fm::Label>(u"PageIndi").Caption()), "");
  qx::qt::test::save(w, "walnu-chosen");
}

// A code typed over a customer file whose line ends another program converted is refused in the
// message line, its whole text drawn inside the line: the reason and that nothing is registered.
TEST_F(QtWalnuTest, TheRefusalOverAFileNotWholeIsDrawnWholeInTheMessageLine) {
  std::string bytes = qx::testing::ReadBytes(folder / "WalnuCd.Fil");
  for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at))
    bytes.erase(at, 1);
  qx::testing::WriteBytes(folder / "WalnuCd.Fil", bytes);
  script.on_box([](QMessageBox& box) {
    EXPECT_TRUE(box.text().contains("正しく読めません")) << box.text().toStdString();
    QTest::keyClick(&box, Qt::Key_Return);
  });
  Start();
  EXPECT_TRUE(script.done());
  type("9001");
  qx::qt::test::save(w, "walnu-not-whole-refusal");
  const fm::TextBox& line = box(u"TX_Message");
  const std::string shown = u8(qx::text::Trim(line.Text()));
  EXPECT_NE(shown.find("登録できません"), std::string::npos) << shown;
  for (const qx::qt::Placed& p : qx::qt::stacking(form())) {
    if (p.control != &line) continue;
    const qx::qt::BoxText drawn = qx::qt::box_text(line, p.rect, false, {}, 0);
    const qx::qt::EditLayout& layout = drawn.layout;
    const QFontMetrics metrics(layout.font);
    ASSERT_FALSE(layout.lines.empty());
    for (const qx::qt::EditLine& l : layout.lines) {
      const QString text = layout.text.mid(l.start, l.length).trimmed();
      EXPECT_LE(l.x + metrics.horizontalAdvance(text), layout.area.right() + 1) << shown;
      EXPECT_LE(l.y + layout.line_height, layout.area.bottom() + 1) << shown;
    }
    EXPECT_EQ(qx::testing::ReadBytes(folder / "WalnuCd.Fil"), bytes);
    return;
  }
  ADD_FAILURE() << "the message line is not drawn";
}

}  // namespace
}  // namespace qx::customer
