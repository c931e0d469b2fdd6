// Mefra in a real (offscreen) window on the sample data, worked by Qt's own key events as a clerk
// at the keyboard would work it; the pictures are saved for a person to look at.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QWidget>
#include <string>
#include <vector>

#include "apps/common/tests/qt_program_window.h"
#include "apps/common/tests/record_bytes.h"
#include "apps/order-entry/data_files.h"
#include "apps/order-entry/mefra.h"
#include "apps/order-entry/sample_data.h"
#include "platform/qt/convert.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/text/text.h"

namespace qx::order_entry {
namespace {

namespace fm = qx::forms;
using qx::qt::px;
std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

class QtMefraTest : public qx::apps::test::ProgramWindowTest<Mefra> {
 protected:
  QtMefraTest() : ProgramWindowTest("qt-mefra", WriteSampleData) {}

  std::string message() {
    return u8(qx::text::Trim(form().get<fm::Label>(u"TX_Message").Caption()));
  }
  // The slip file's records, CP932 decoded, without status and CR LF.
  std::vector<std::string> SlipRecords() {
    return qx::apps::test::Records(folder / "MefraCd.Fil", OrderSlipRecord::kLength);
  }
};

TEST_F(QtMefraTest, ASlipTypedAtTheKeyboardIsIssuedAndWritten) {
  Start();
  EXPECT_EQ(w->windowTitle(), "受注計上");
  EXPECT_FALSE(w->windowFlags() & Qt::WindowCloseButtonHint);
  // The three sample slips are on file: the next is number 4, passed over once.
  EXPECT_EQ(text(u"HD_受注コード"), "4");
  EXPECT_EQ(focus_name(), "HD_受注日付");
  qx::qt::test::save(w, "mefra-start");

  key(Qt::Key_Return);  // today's date
  type("tk-001");       // a full code moves on by itself
  EXPECT_EQ(text(u"HD_発注元名称"), "株式会社山田商事");
  EXPECT_EQ(focus_name(), "BD_商品コード(0)");
  type("BP-00001");
  EXPECT_EQ(text(u"BD_商品名称", 0), "ボールペン　黒");
  EXPECT_EQ(text(u"BD_商品単価", 0), "\\120");
  EXPECT_EQ(focus_name(), "BD_受注個数(0)");
  type("12");
  key(Qt::Key_Return);
  key(Qt::Key_Return);  // the master's price; the amount is worked out and passed over
  EXPECT_EQ(text(u"BD_受注金額", 0), "\\1,440");
  EXPECT_EQ(focus_name(), "BD_商品コード(1)");
  type("NB-00001");
  type("3");
  key(Qt::Key_Return);
  key(Qt::Key_Return);
  EXPECT_EQ(text(u"TL_受注合計金額"), "\\1,890");
  // Every second line is striped.
  EXPECT_EQ(form().get<fm::TextBox>(u"BD_商品名称", 1).BackColor(), 0xFFFFC0u);
  qx::qt::test::save(w, "mefra-slip-typed");

  const size_t before = SlipRecords().size();
  key(Qt::Key_F12);  // マスタ登録: written without a question
  const std::vector<std::string> records = SlipRecords();
  ASSERT_EQ(records.size(), before + 2);
  EXPECT_EQ(records[before].substr(0, 26), "14       12026/12/14tk-001");
  EXPECT_EQ(records[before + 1].substr(0, 34), "14       22026/12/14tk-001NB-00001");
  EXPECT_EQ(message(), "伝票を発行しました。（伝票番号 000004）");
  EXPECT_EQ(text(u"HD_受注コード"), "5");
  EXPECT_EQ(text(u"BD_商品コード", 0), "");
  qx::qt::test::save(w, "mefra-slip-issued");
}

}  // namespace
}  // namespace qx::order_entry
