// Dervalt in a real (offscreen) window on the sample data, worked by Qt's own key events as a clerk
// at the keyboard would work it; the pictures are saved for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "apps/common/tests/qt_program_window.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/personnel/data_files.h"
#include "apps/personnel/dervalt.h"
#include "apps/personnel/sample_data.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/qt/view.h"
#include "platform/text/text.h"

namespace qx::personnel {
namespace {

namespace fm = qx::forms;
std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

class QtDervaltTest : public qx::apps::test::ProgramWindowTest<Dervalt> {
 protected:
  QtDervaltTest() : ProgramWindowTest("qt-dervalt", WriteSampleData) {}

  fm::TextBox& box(std::u16string_view name) { return form().get<fm::TextBox>(name); }
  std::vector<std::string> ChangeRecords() {
    return qx::apps::test::Records(folder / "Dervalt.Fil", PersonnelRecord::kLength);
  }
};

TEST_F(QtDervaltTest, AnAfterBranchTypedAtTheKeyboardIsShownInColourAndWritten) {
  Start();
  EXPECT_EQ(w->windowTitle(), "異動情報 (VAMRUE)");
  EXPECT_EQ(u8(box(u"TX_Mode").Text()), "更新");
  EXPECT_EQ(text(u"HD_Syokuban"), "1020034");
  EXPECT_EQ(text(u"HD_ButennB"), "広島");
  EXPECT_EQ(focus_name(), "HD_ButencB");
  qx::qt::test::save(w, "dervalt-start");

  type("004");  // a full code moves on by itself
  EXPECT_EQ(text(u"HD_ButennB"), "大阪");
  EXPECT_EQ(focus_name(), "HD_SikakucB");
  EXPECT_EQ(box(u"HD_ButencB").BackColor(), 0xFFFF00u);
  EXPECT_EQ(box(u"HD_ButennB").BackColor(), 0xFFFF00u);
  qx::qt::test::save(w, "dervalt-branch-changed");

  const std::string before = ChangeRecords().at(0);
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "伝票を更新しました。（伝票番号 1020034）");
    qx::qt::test::save(&box, "dervalt-updated-box");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "次のレコードに移ります。");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  key(Qt::Key_F12);  // マスタ登録
  EXPECT_TRUE(script.done());
  const std::string after = ChangeRecords().at(0);
  const auto field = [](const std::string& r, size_t from, size_t to) {
    const std::u16string t = qx::text::from_utf8(r);
    const std::string bytes = qx::text::to_cp932(t).value();
    return u8(qx::text::from_cp932(bytes.substr(from, to - from)));
  };
  EXPECT_EQ(field(after, 100, 109), "004大阪  ");
  EXPECT_EQ(field(after, 0, 100), field(before, 0, 100));
  EXPECT_EQ(field(after, 109, 235), field(before, 109, 235));
  // The update moves on to the next record.
  EXPECT_NE(text(u"HD_Syokuban"), "1020034");
  qx::qt::test::save(w, "dervalt-next-record");
}

// A code the branch file cannot be read to check (past a shift) is told in the message line whole
// as drawn: every line of it inside the line's box, the file named by its name alone.
TEST_F(QtDervaltTest, TheMessageLineShowsACodeItCannotCheckWhole) {
  std::string bytes = qx::testing::ReadBytes(folder / "Buten.Fil");
  bytes.erase(5, 1);  // every branch lies past the shift
  qx::testing::WriteBytes(folder / "Buten.Fil", bytes);
  script.on_box([](QMessageBox& box) {
    EXPECT_TRUE(box.text().contains("正しく読めません")) << box.text().toStdString();
    QTest::keyClick(&box, Qt::Key_Return);
  });
  Start();
  EXPECT_TRUE(script.done());
  qx::qt::test::save(w, "dervalt-code-cannot-be-checked");
  const fm::TextBox& line = box(u"TX_Message");
  const std::string shown = u8(line.Text());
  EXPECT_NE(shown.find("を確かめられません"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Buten.Fil"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(folder.string()), std::string::npos) << shown;
  for (const qx::qt::Placed& p : qx::qt::stacking(form())) {
    if (p.control != &line) continue;
    const qx::qt::BoxText drawn = qx::qt::box_text(line, p.rect, false, {}, 0);
    const QRect area = drawn.layout.area;
    ASSERT_FALSE(drawn.layout.lines.empty());
    for (const qx::qt::EditLine& l : drawn.layout.lines) {
      EXPECT_GE(l.y, area.top()) << shown;
      EXPECT_LE(l.y + drawn.layout.line_height, area.bottom() + 1) << shown;
    }
    return;
  }
  ADD_FAILURE() << "the message line is not drawn";
}

}  // namespace
}  // namespace qx::personnel
