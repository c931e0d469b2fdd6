// Hovak2 in a real (offscreen) window on the sample dictionary of its program folder, worked by
// Qt's own key events as a person at the keyboard would work it; the pictures are saved for a
// person to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/common/tests/qt_program_window.h"
#include "apps/common/tests/record_bytes.h"
#include "platform/qt/qt.h"
#include "platform/qt/tests/support.h"
#include "platform/text/text.h"
#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/hovak.h"
#include "tools/item-dictionary/sample_data.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary {
namespace {

namespace fm = qx::forms;
std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

// Started without a command line: the program folder's own Hovak.Dct.
struct HovakInFolder : Hovak {
  HovakInFolder(fm::Session& s, const std::filesystem::path& folder) : Hovak(s, folder, u"") {}
};

class QtHovak2Test : public qx::apps::test::ProgramWindowTest<HovakInFolder> {
 protected:
  QtHovak2Test() : ProgramWindowTest("qt-hovak2", WriteSampleData) {
    started = [this] { return program->screen->pp.Ready; };
  }
  // The lists' kept orders go to a cache folder of the test's own, never the person's.
  qx::testing::ScopedEnv cache_home{"XDG_CACHE_HOME", (temp.path() / "cache").string()};

  fm::TextBox& box(std::u16string_view name) { return form().get<fm::TextBox>(name); }
  fm::ListBox& list() { return program->list; }
  std::string line(int i) { return u8(qx::text::RTrim(list().List(i))); }
  std::string selected() {
    const int i = list().ListIndex();
    return i < 0 ? "(none)" : line(i);
  }
  std::vector<std::string> EntryRecords() {
    return qx::apps::test::Records(folder / "Hovak.Dct", DictEntry::kLength);
  }
  // Keys of characters beyond ASCII (half-width katakana of a kana keyboard), one after the other.
  void type_keys(const QString& chars) {
    for (const QChar c : chars)
      QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), {});
    settle();
  }
  // Text that is not on the keyboard arrives as the input method's commit.
  void commit(const char* utf8) {
    QInputMethodEvent e;
    e.setCommitString(QString::fromUtf8(utf8));
    QCoreApplication::sendEvent(w, &e);
    settle();
  }
};

TEST_F(QtHovak2Test, TheFunctionKeysMoveThroughTheListAndShowEachEntry) {
  Start();
  EXPECT_FALSE(w->windowIcon().isNull());
  EXPECT_EQ(w->windowTitle(), "項目名変換辞書");
  // The first tick opens the dictionary and shows the first line's entry for update.
  EXPECT_EQ(u8(box(u"TX_Mode").Text()), "更新");
  EXPECT_EQ(form().BackColor(), kUpdateColour);
  ASSERT_GT(list().ListCount(), 40);
  EXPECT_EQ(list().ListIndex(), 0);
  EXPECT_EQ(text(u"HD_Eisuuji"), line(0));
  EXPECT_NE(text(u"HD_Nihongo"), "");
  EXPECT_NE(text(u"HD_Yomikata"), "");
  qx::qt::test::save(w, "hovak2-start");

  // Each key and the line it leaves selected, whose entry the screen then shows.
  const int last = list().ListCount() - 1;
  const struct {
    Qt::Key key;
    const char* name;
    int line;
  } kMoves[] = {
      {Qt::Key_F7, "F7 (next)", 1},         {Qt::Key_F8, "F8 (ten on)", 11},
      {Qt::Key_F6, "F6 (previous)", 10},    {Qt::Key_F5, "F5 (ten back)", 0},
      {Qt::Key_PageDown, "PageDown", last}, {Qt::Key_F7, "F7 on the last line", last},
      {Qt::Key_PageUp, "PageUp", 0},        {Qt::Key_F6, "F6 on the first line", 0},
  };
  for (const auto& m : kMoves) {
    key(m.key);
    EXPECT_EQ(list().ListIndex(), m.line) << m.name;
    EXPECT_EQ(text(u"HD_Eisuuji"), selected()) << m.name;
    if (m.key == Qt::Key_F8) qx::qt::test::save(w, "hovak2-ten-on");
  }
  EXPECT_EQ(u8(box(u"TX_Mode").Text()), "更新");
}

TEST_F(QtHovak2Test, AnEntryTypedInAppendModeIsWrittenAndListedInSmallLetters) {
  Start();
  const size_t before = EntryRecords().size();
  const int lines = list().ListCount();

  key(Qt::Key_F3);
  EXPECT_EQ(u8(box(u"TX_Mode").Text()), "追加");
  EXPECT_EQ(form().BackColor(), kAppendColour);
  EXPECT_EQ(text(u"HD_Yomikata"), "");
  EXPECT_EQ(text(u"HD_Eisuuji"), "");
  EXPECT_EQ(focus_name(), "HD_Yomikata");

  type_keys(QString::fromUtf8("ｾｲｷｭｳｶﾞｸ"));
  key(Qt::Key_Return);
  EXPECT_EQ(focus_name(), "HD_Nihongo");
  commit("請求額");
  key(Qt::Key_Return);
  EXPECT_EQ(focus_name(), "HD_Eisuuji");
  type("SeikyuGaku");
  EXPECT_EQ(text(u"HD_Yomikata"), "ｾｲｷｭｳｶﾞｸ");
  EXPECT_EQ(text(u"HD_Nihongo"), "請求額");
  EXPECT_EQ(text(u"HD_Eisuuji"), "SeikyuGaku");
  qx::qt::test::save(w, "hovak2-typed");

  script.on_box([](QMessageBox& box) {
    EXPECT_EQ(box.text(), "辞書に追加します。");
    qx::qt::test::save(&box, "hovak2-append-box");
    QTest::keyClick(&box, Qt::Key_Return);
  });
  key(Qt::Key_F12);
  EXPECT_TRUE(script.done());

  const auto records = EntryRecords();
  ASSERT_EQ(records.size(), before + 1);
  EXPECT_EQ(records.back(), test::Stored({"SeikyuGaku", "請求額", "ｾｲｷｭｳｶﾞｸ"}));
  // The new line is the code name in small letters, and the selection has walked to it.
  EXPECT_EQ(list().ListCount(), lines + 1);
  EXPECT_EQ(selected(), "seikyugaku");
  // The screen is cleared for the next entry, still in append mode.
  EXPECT_EQ(u8(box(u"TX_Mode").Text()), "追加");
  EXPECT_EQ(text(u"HD_Yomikata"), "");
  EXPECT_EQ(text(u"HD_Nihongo"), "");
  EXPECT_EQ(text(u"HD_Eisuuji"), "");
  EXPECT_EQ(focus_name(), "HD_Yomikata");
  qx::qt::test::save(w, "hovak2-appended");
}

// A dictionary repaired by hand holds the code "Biko" twice: the window's line of the second shows
// the second, and a change registered there is written to it alone.
TEST_F(QtHovak2Test, TheSecondOfTwoEqualCodesIsTheOneShownAndWritten) {
  {
    std::ofstream out(folder / "Hovak.Dct", std::ios::binary | std::ios::app);
    out << qx::text::to_cp932(qx::text::from_utf8(test::Stored({"BIKO", "備考二", "ﾋﾞｺｳﾆ"})))
               .value()
        << "\r\n";
  }
  const auto before = EntryRecords();
  Start();
  int first = -1;
  for (int i = 0; i < list().ListCount() && first < 0; ++i)
    if (line(i) == "Biko") first = i;
  ASSERT_GE(first, 0);
  ASSERT_EQ(line(first + 1), "BIKO");
  key(Qt::Key_PageUp);
  while (list().ListIndex() < first + 1) key(Qt::Key_F7);
  EXPECT_EQ(text(u"HD_Nihongo"), "備考二");
  qx::qt::test::save(w, "hovak2-second-biko");

  for (int i = 0; i < 4 && focus_name() != "HD_Nihongo"; ++i) key(Qt::Key_Tab);
  ASSERT_EQ(focus_name(), "HD_Nihongo");
  commit("備考改");
  key(Qt::Key_F12);
  const auto after = EntryRecords();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i + 1 < before.size(); ++i)
    EXPECT_EQ(after[i], before[i]) << "record " << i + 1;
  EXPECT_EQ(after.back(), test::Stored({"BIKO", "備考改", "ﾋﾞｺｳﾆ"}));
}

}  // namespace
}  // namespace qx::item_dictionary
