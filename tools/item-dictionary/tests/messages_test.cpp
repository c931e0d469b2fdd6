// The dictionary's questions: adding is always asked, updating only when the clerk ends the entry
// with Enter, deleting always; each under the program's title, and Cancel leaves the screen and
// the file as they were.
#include <ostream>
#include <string>
#include <vector>

#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

constexpr int kInformationQuery = fm::vbOKCancel + fm::vbInformation;

class Messages : public HovakOnFiles {
 protected:
  void SetUp() override {
    WriteEntries(Numbered(3));
    WriteKeywords({"Name"});
    Start();
    ASSERT_EQ(mode_box(), "更新");
    ASSERT_EQ(shown().code, "item00");
  }
  // Fills in a new entry in append mode, the code name typed but not ended.
  void TypeNewEntry() {
    driver.key(fm::VK_F3);
    ASSERT_EQ(mode_box(), "追加");
    ASSERT_EQ(focus_name(), "HD_Yomikata");
    EnterHere(u"ｼﾝｷ");
    EnterHere(u"新規");
    ASSERT_EQ(focus_name(), "HD_Eisuuji");
    driver.type(u"fresh");
  }
  // Goes on to the code name of the entry shown and types over it, not ending it.
  void TypeNewCodeName() {
    driver.key(fm::VK_RETURN).key(fm::VK_RETURN);
    ASSERT_EQ(focus_name(), "HD_Eisuuji");
    box(u"HD_Eisuuji").SelStart(0);
    box(u"HD_Eisuuji").SelLength(static_cast<int>(box(u"HD_Eisuuji").Text().size()));
    driver.type(u"fresh");
  }
  void ExpectAskedUnderTheTitle() {
    ASSERT_FALSE(driver.boxes().empty());
    EXPECT_EQ(driver.boxes().back().box.style, kInformationQuery);
    EXPECT_EQ(u8(driver.boxes().back().box.title), "項目名変換辞書");
  }
};

struct ExecuteCase {
  const char* name;
  bool append;
  bool by_enter;    // Enter on the code name, else F12
  Lines questions;  // what is asked, answered OK
};
void PrintTo(const ExecuteCase& c, std::ostream* os) { *os << c.name; }

class Execute : public Messages, public ::testing::WithParamInterface<ExecuteCase> {};

TEST_P(Execute, AsksWhatTheModeAndTheWayRequireAndWrites) {
  const ExecuteCase& c = GetParam();
  if (c.append)
    TypeNewEntry();
  else
    TypeNewCodeName();
  for (size_t i = 0; i < c.questions.size(); ++i) driver.answer_box(fm::vbOK);
  driver.key(c.by_enter ? fm::VK_RETURN : fm::VK_F12);
  EXPECT_EQ(Prompts(), c.questions);
  if (!c.questions.empty()) ExpectAskedUnderTheTitle();
  std::vector<Entry> want = Numbered(3);
  if (c.append)
    want.push_back({"fresh", "新規", "ｼﾝｷ"});
  else
    want[0].code = "fresh";
  Lines records;
  for (const Entry& e : want) records.push_back(Stored(e));
  EXPECT_EQ(EntryRecords(), records);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Execute,
    ::testing::Values(
        ExecuteCase{"F12InAppendModeAsksBeforeAdding", true, false, {"辞書に追加します。"}},
        ExecuteCase{
            "EnterOnTheCodeNameInAppendModeAsksBeforeAdding", true, true, {"辞書に追加します。"}},
        ExecuteCase{"F12InUpdateModeWritesWithoutAsking", false, false, {}},
        ExecuteCase{"EnterOnTheCodeNameInUpdateModeAsksBeforeUpdating",
                    false,
                    true,
                    {"辞書を更新します。"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Messages, CancellingTheAddKeepsTheScreenAndTheFile) {
  TypeNewEntry();
  driver.answer_box(fm::vbCancel);
  driver.key(fm::VK_F12);
  EXPECT_EQ(Prompts(), Lines{"辞書に追加します。"});
  ExpectAskedUnderTheTitle();
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(shown().reading, "ｼﾝｷ");
  EXPECT_EQ(shown().name, "新規");
  EXPECT_EQ(shown().code, "fresh");
  EXPECT_EQ(EntryRecords().size(), 3u);
}

TEST_F(Messages, CancellingTheUpdateByEnterKeepsTheFile) {
  TypeNewCodeName();
  driver.answer_box(fm::vbCancel);
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(Prompts(), Lines{"辞書を更新します。"});
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(EntryRecords()[0], Stored(Numbered(1)[0]));
}

TEST_F(Messages, DeletingIsAskedAndCancelKeepsTheEntry) {
  driver.answer_box(fm::vbCancel);
  driver.key('D', fm::CtrlMask);
  EXPECT_EQ(Prompts(), Lines{"辞書から削除します。"});
  ExpectAskedUnderTheTitle();
  EXPECT_EQ(shown().code, "item00");
  EXPECT_EQ(EntryRecords()[0], Stored(Numbered(1)[0]));
}

TEST_F(Messages, DeletingAnsweredOkMarksTheEntryDeleted) {
  driver.answer_box(fm::vbOK);
  driver.key('D', fm::CtrlMask);
  ASSERT_FALSE(Prompts().empty());
  EXPECT_EQ(Prompts().front(), "辞書から削除します。");
  EXPECT_EQ(EntryRecords()[0], Stored(Numbered(1)[0], true));
}

}  // namespace
}  // namespace qx::item_dictionary::test
