// Hovak2 as a whole: which dictionary it opens, what it does when the files are not there, one
// copy at a time, and the form's own keys and list clicks.
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <ostream>
#include <string>

#include "platform/testing/odd_names.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

namespace fs = std::filesystem;

std::string P(const fs::path& p) { return p.string(); }

// ---- the dictionary's place and the files that are not there ----

struct PlaceCase {
  const char* name;
  std::string sub;           // folder of the dictionary under the program folder
  std::string file;          // its file name there
  std::string command_line;  // relative to the program folder; "" none
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class DictionaryPlace : public HovakOnFiles, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(DictionaryPlace, TheCommandLineNamesTheDictionaryOpened) {
  const PlaceCase& c = GetParam();
  const fs::path dir = c.sub.empty() ? folder : folder / c.sub;
  fs::create_directories(dir);
  WriteRaw(dir / c.file, {Stored({"placed", "場所", "ﾊﾞｼｮ"})});
  WriteKeywords({"Name"});
  Start(c.command_line.empty() ? u"" : u16(P(folder) + "/" + c.command_line));
  EXPECT_EQ(shown().code, "placed");
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_TRUE(Prompts().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Hovak, DictionaryPlace,
    ::testing::Values(PlaceCase{"NoneTheProgramFolders", "", "Hovak.Dct", ""},
                      PlaceCase{"AFolder", "data", "Hovak.Dct", "data"},
                      PlaceCase{"AFolderWithItsSlash", "data", "Hovak.Dct", "data/"},
                      PlaceCase{"AFileOfAnyCase", "data", "MY.dct", "data/MY.dct"}),
    [](const auto& info) { return std::string(info.param.name); });

// A dictionary folder whose name is not UTF-8, beside the folder a UTF-8 reading with replacement
// makes of it ("d\xFF" and "d\uFFFD"): the one the command line names is edited, or its
// absence told with the name's escape; the other is never touched.
class OddDictionaryFolder : public HovakOnFiles,
                            public ::testing::WithParamInterface<qx::testing::OddName> {
 protected:
  void SetUp() override {
    const qx::testing::OddName& n = GetParam();
    named = folder / n.bytes;
    fs::create_directories(named);
    if (!n.twin.empty()) {
      fs::create_directories(folder / n.twin);
      WriteRaw(folder / n.twin / "Hovak.Dct", {Stored({"twin", "双子", "ﾌﾀｺﾞ"})});
      twin_top = folder / *fs::path(n.twin).begin();
    }
    twin_before = qx::testing::TreeBytes(twin_top);
    WriteKeywords({"Name"});
    qx::testing::GiveArguments(session.app(), {named.native() + "/"});
  }
  void StartFromCommandLine() { Start(session.app().Arguments.front()); }
  void ExpectTwinUntouched() {
    if (!GetParam().twin.empty()) {
      EXPECT_EQ(qx::testing::TreeBytes(twin_top), twin_before) << "the twin was touched";
    }
  }
  fs::path named, twin_top;
  std::map<std::string, std::string> twin_before;
};

TEST_P(OddDictionaryFolder, TheNamedDictionaryIsEditedAndItsTwinNever) {
  WriteRaw(named / "Hovak.Dct", {Stored({"mine", "項目", "ｺｳﾓｸ"})});
  StartFromCommandLine();
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(shown().code, "mine");
  driver.click(box(u"HD_Nihongo"));
  EnterHere(u"項目改");
  driver.key(fm::VK_F12);
  EXPECT_EQ(Records(named / "Hovak.Dct", DictEntry::kLength),
            Lines{Stored({"mine", "項目改", "ｺｳﾓｸ"})});
  ExpectTwinUntouched();
}

TEST_P(OddDictionaryFolder, AMissingDictionaryIsToldByTheNamesEscapeAndTheTwinIsNotOpened) {
  driver.answer_box(fm::vbOK);
  StartFromCommandLine();
  EXPECT_EQ(Prompts(), Lines{"項目辞書ファイル " + P(folder) + "/" + u8(GetParam().shown) +
                             "/Hovak.Dct が存在しません。"});
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(fs::exists(named / "Hovak.Dct"));
  ExpectTwinUntouched();
}

INSTANTIATE_TEST_SUITE_P(Names, OddDictionaryFolder, ::testing::ValuesIn(qx::testing::OddNames()),
                         qx::testing::OddNameCase());

TEST_F(HovakOnFiles, AMissingDictionaryEndsTheProgramAndNoFileIsMade) {
  WriteKeywords({"Name"});
  const fs::path named = folder / "data" / "New.dct";
  fs::create_directories(named.parent_path());
  driver.answer_box(fm::vbOK);
  Start(u16(P(named)));
  EXPECT_EQ(Prompts(), Lines{"項目辞書ファイル " + P(named) + " が存在しません。"});
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(fs::exists(named));
  EXPECT_FALSE(fs::exists(DictPath()));
}

// Whether `end` is over within five seconds; it runs on a thread of its own, left behind if not.
bool EndsSoon(std::function<void()> end) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([end = std::move(end), done] {
    end();
    *done = true;
  }).detach();
  for (int i = 0; i < 500 && !*done; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return *done;
}

// A FIFO named as the dictionary, no program writing to it: the program says it cannot use it,
// and ends at once, before or after its window opened the dictionary.
TEST_F(HovakOnFiles, ADictionaryThatIsAFifoEndsTheProgramAtOnce) {
  WriteKeywords({"Name"});
  ASSERT_EQ(::mkfifo(DictPath().c_str(), 0600), 0);
  for (const bool opened : {false, true}) {
    SCOPED_TRACE(opened ? "after the open" : "before the open");
    if (opened) {
      driver.answer_box(fm::vbOK);
      Start();
      EXPECT_EQ(Prompts(),
                (Lines{"項目辞書ファイル " + P(DictPath()) +
                       " がオープンできません。\r\n\r\n通常のファイルではありません。"}));
      EXPECT_TRUE(driver.ended());
    } else {
      hovak = std::make_unique<Hovak>(session, folder, u"");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    Hovak* program = hovak.release();
    ASSERT_TRUE(EndsSoon([program] { delete program; }));
  }
}

TEST_F(HovakOnFiles, AnEmptyDictionaryEndsTheProgramAndStaysAsItWas) {
  WriteRaw(DictPath(), {});
  driver.answer_box(fm::vbOK);
  Start();
  EXPECT_EQ(Prompts(), Lines{"項目辞書ファイル " + P(DictPath()) + " が存在しません。"});
  EXPECT_TRUE(driver.ended());
  ASSERT_TRUE(fs::exists(DictPath()));
  EXPECT_EQ(fs::file_size(DictPath()), 0u);
}

TEST_F(HovakOnFiles, WithoutReservedWordsTheProgramSaysSoAndGoesOn) {
  WriteEntries(Numbered(2));
  driver.answer_box(fm::vbOK);
  Start();
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(Prompts()[0].starts_with("キーワード辞書ファイル ")) << Prompts()[0];
  EXPECT_TRUE(Prompts()[0].ends_with("KeyWd.Dct が存在しません。")) << Prompts()[0];
  EXPECT_FALSE(driver.ended());
  EXPECT_EQ(shown().code, "item00");
  EXPECT_FALSE(fs::exists(folder / "KeyWd.Dct"));
}

TEST_F(HovakOnFiles, ASecondCopyInTheSameFolderEndsAtItsLoad) {
  WriteEntries(Numbered(2));
  WriteKeywords({"Name"});
  Start();
  fm::Session second_session;
  qx::testing::Driver second{second_session};
  Hovak second_copy(second_session, folder, u"");
  second.answer_box(fm::vbOK);
  second.run([&] { second_copy.Show(); });
  second.tick(5);
  EXPECT_TRUE(second.ended());
  EXPECT_FALSE(driver.ended());
  ASSERT_EQ(second.boxes().size(), 1u);
  EXPECT_NE(qx::text::to_utf8(second.boxes()[0].box.prompt)
                .find("ロックファイル " + (folder / ".hovak2.lock").string()),
            std::string::npos);
}

// A copy started from another program folder on the same dictionary, named on its command line
// or reached by a link, is a second copy on that file and ends as one does, naming the file.
TEST_F(HovakOnFiles, ACopyFromAnotherFolderOnTheSameDictionaryEndsAtItsLoad) {
  WriteEntries(Numbered(2));
  WriteKeywords({"Name"});
  Start();
  qx::testing::TempFolder other_folder("hovak_other");
  fs::copy_file(folder / "KeyWd.Dct", other_folder / "KeyWd.Dct");
  fs::create_symlink(folder / "Hovak.Dct", other_folder / "Linked.Dct");
  for (const fs::path& named : {folder / "Hovak.Dct", other_folder / "Linked.Dct"}) {
    SCOPED_TRACE(named.string());
    ExpectSecondCopyEnds(other_folder.path(), named);
  }
  EXPECT_FALSE(driver.ended());
}

// ---- the form's own keys and clicks ----

class HovakWorking : public HovakOnFiles {
 protected:
  void SetUp() override {
    WriteEntries(Numbered(20));
    WriteKeywords({"Name", "Select"});
    Start();
    ASSERT_EQ(mode_box(), "更新");
  }
};

TEST_F(HovakWorking, PageDownAndPageUpJumpToTheLastAndFirstEntryInUpdateMode) {
  driver.key(fm::VK_PAGEDOWN);
  EXPECT_EQ(list().ListIndex(), 19);
  EXPECT_EQ(shown().code, "item19");
  driver.key(fm::VK_PAGEUP);
  EXPECT_EQ(list().ListIndex(), 0);
  EXPECT_EQ(shown().code, "item00");
  EXPECT_TRUE(Prompts().empty());
}

TEST_F(HovakWorking, PageDownInAppendModeReachesTheTextBox) {
  driver.key(fm::VK_F3);
  ASSERT_EQ(mode_box(), "追加");
  driver.key(fm::VK_PAGEDOWN);
  EXPECT_EQ(list().ListIndex(), 0);
  EXPECT_EQ(shown().code, "");
  EXPECT_EQ(mode_box(), "追加");
}

TEST_F(HovakWorking, AClickInUpdateModeShowsTheClickedEntry) {
  driver.pick(list(), 7);
  EXPECT_EQ(shown().code, "item07");
  EXPECT_EQ(shown().name, "項目07");
  EXPECT_EQ(mode_box(), "更新");
}

TEST_F(HovakWorking, AClickInAppendModeOnlyChoosesTheEntryThatF4Opens) {
  driver.key(fm::VK_F3);
  ASSERT_EQ(mode_box(), "追加");
  driver.type(u"ｱ");
  driver.pick(list(), 5);
  // The entry being typed stays and the cursor is back in its item.
  EXPECT_EQ(text(u"HD_Yomikata"), "ｱ");
  EXPECT_EQ(focus_name(), "HD_Yomikata");
  EXPECT_EQ(hovak->list_key, u"item05");
  // The typed entry is given up for the select mode, which opens the list key's entry for update.
  driver.answer_box(fm::vbOK).answer_box(fm::vbOK);
  driver.key(fm::VK_F4);
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(shown().code, "item05");
}

TEST_F(HovakWorking, TheTenLineMovesAreOffOnceTheDataMenuOpenedInAppendMode) {
  driver.key(fm::VK_F3);
  driver.open_menu(menu(u"MN_DataMn"));
  EXPECT_FALSE(menu(u"MnForward").Enabled());
  EXPECT_FALSE(menu(u"MnBack").Enabled());
  driver.key(fm::VK_F8);
  EXPECT_EQ(mode_box(), "追加");
  EXPECT_EQ(list().ListIndex(), 0);
  driver.key(fm::VK_F4);
  driver.open_menu(menu(u"MN_DataMn"));
  EXPECT_TRUE(menu(u"MnForward").Enabled());
  driver.key(fm::VK_F8);
  EXPECT_EQ(list().ListIndex(), 10);
  EXPECT_EQ(shown().code, "item10");
}

TEST_F(HovakWorking, ATenLineMoveRefusedInAppendModeLeavesTheNextStepAtOneLine) {
  driver.open_menu(menu(u"MN_DataMn"));  // in update mode: the ten-line moves stay on
  driver.key(fm::VK_F3);
  driver.key(fm::VK_F8);
  EXPECT_EQ(mode_box(), "追加");
  driver.key(fm::VK_F4);
  ASSERT_EQ(mode_box(), "更新");
  driver.key(fm::VK_F7);
  EXPECT_EQ(list().ListIndex(), 1);
  EXPECT_EQ(shown().code, "item01");
}

TEST_F(HovakWorking, TheOperationMenuOffersTheChangeCommandInAppendModeOnly) {
  driver.open_menu(menu(u"MN_Oprt"));
  EXPECT_FALSE(menu(u"MN_SelectCm").Enabled());
  EXPECT_TRUE(menu(u"MN_AppendC").Enabled());
  EXPECT_TRUE(menu(u"MN_DeleteCm").Enabled());
  driver.key(fm::VK_F3);
  driver.open_menu(menu(u"MN_Oprt"));
  EXPECT_TRUE(menu(u"MN_SelectCm").Enabled());
  EXPECT_FALSE(menu(u"MN_AppendC").Enabled());
  EXPECT_FALSE(menu(u"MN_DeleteCm").Enabled());
}

TEST_F(HovakWorking, TheModesPaintTheWindow) {
  EXPECT_EQ(form().BackColor(), kUpdateColour);
  driver.key(fm::VK_F3);
  EXPECT_EQ(form().BackColor(), kAppendColour);
}

TEST_F(HovakWorking, TheVersionEntryNamesTheEditorAndItsVersion) {
  driver.answer_box(fm::vbOK);
  driver.menu(menu(u"MN_VerInf"));
  ASSERT_EQ(Prompts().size(), 1u);
  EXPECT_TRUE(Prompts()[0].starts_with("項目名の対応表辞書ファイルの専用エディタ\r\n"));
  EXPECT_NE(Prompts()[0].find("2.35"), std::string::npos) << Prompts()[0];
}

TEST_F(HovakWorking, TheEndCommandAsksAndClosesTheDictionary) {
  driver.answer_box(fm::vbOK);
  driver.menu(menu(u"MN_EndCm"));
  EXPECT_EQ(Prompts(), Lines{"終了します。"});
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(hovak->dictionary.is_open());
  EXPECT_FALSE(hovak->keywords.is_open());
}

// No close button of its own: the desktop's close is the end command, and Cancel keeps the work.
TEST_F(HovakWorking, TheDesktopsCloseIsTheEndCommand) {
  driver.answer_box(fm::vbCancel).close(form());
  EXPECT_EQ(Prompts(), Lines{"終了します。"});
  EXPECT_FALSE(driver.ended());
  EXPECT_TRUE(hovak->dictionary.is_open());
  driver.answer_box(fm::vbOK).close(form());
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(hovak->dictionary.is_open());
  EXPECT_FALSE(hovak->keywords.is_open());
}

TEST_F(HovakWorking, AWindowMadeLargerGoesBackToItsLoadSize) {
  const int width = form().Width(), height = form().Height();
  driver.resize(form(), width + 600, height + 600);
  EXPECT_EQ(form().Width(), width);
  EXPECT_EQ(form().Height(), height);
  driver.resize(form(), width - 600, height - 600);
  EXPECT_EQ(form().Width(), width - 600);
}

}  // namespace
}  // namespace qx::item_dictionary::test
