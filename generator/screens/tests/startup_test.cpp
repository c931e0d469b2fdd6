// The tool's start-up: settings by edition and library variant, the main form adapted to the
// edition, the start-up panel, the refusal of a second copy, and the version box.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "generator/analysis/tool/tool.h"
#include "generator/screens/main_form.h"
#include "generator/screens/startup.h"
#include "generator/screens/zornikas.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/system.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
using qx::testing::Driver;
using qx::testing::TempFolder;
using text::ustring;

// A program folder with its settings file, and the main form started over it.
class StartUpTest : public ::testing::Test {
 protected:
  TempFolder folder{"zornikas-start"};
  TempFolder windows{"zornikas-windows"};
  // Declared before the driver and the main form because both are built on this session; members
  // are destroyed in reverse order, so it also outlives them.
  fm::Session s;
  Driver d{s};
  analysis::Tool tool;
  MainForm main{s};
  winapi::InstanceLock lock;

  // The settings file's keys, "" for none at all.
  void Settings(const std::string& keys) {
    // Call this before Start(), which reads the file. With empty keys nothing is written, so the
    // start runs on the built-in defaults.
    if (!keys.empty()) folder.write("ZORNIKA.INI", "[ZORNIKA]\r\n" + keys);
  }
  // The Windows folder as the system answers it: NUL-padded, without its trailing "\".
  void SetUpWindowsFolder() {
    // The temporary path is dressed up as a drive path: /tmp/w becomes Z:\tmp\w once the loop
    // below has turned the slashes.
    const ustring win = u"Z:" + text::from_utf8(windows.path().string());
    ustring answer = win;
    for (auto& c : answer)
      if (c == u'/') c = u'\\';
    // The text is captured by value because the tool calls this after the function has returned.
    // The three NULs stand for the padding that the reader has to cut off.
    tool.WindowsDirectory = [answer] { return answer + ustring(3, u'\0'); };
  }
  // Takes the folder's lock first and begins the program only if that succeeds, so a refused copy
  // never loads the main form. Both steps run inside the driver, which answers a box from the
  // queue; a test that expects one must call answer_box before this. Returns false for a second
  // copy.
  bool Start() {
    SetUpWindowsFolder();
    bool first = false;
    d.run([&] {
      first = TakeToolLock(tool, lock, folder.path());
      if (first) QXVB_BeginPrg(tool, main);
    });
    return first;
  }
  // The program folder as the tool is expected to hold it, with a closing backslash: /tmp/p gives
  // Z:\tmp\p\.
  ustring ProgramFolderText() const {
    ustring t = u"Z:" + text::from_utf8(folder.path().string()) + u"/";
    for (auto& c : t)
      if (c == u'/') c = u'\\';
    return t;
  }
  // Ends in a backslash although the faked system answer has none, so a match shows that the tool
  // cut the NULs and added the separator.
  ustring WindowsFolderText() const {
    ustring t = u"Z:" + text::from_utf8(windows.path().string()) + u"/";
    for (auto& c : t)
      if (c == u'/') c = u'\\';
    return t;
  }
};

// One settings file and what the start must make of it. The title is expected in both ProductTitle
// and ProductName, and the version line is built from it.
struct SettingsCase {
  const char* name;
  std::string keys;  // the settings file's lines; "" for no file
  ustring edition, title, caption, library;
  bool log_in_windows_folder;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// SettingsCase; without it a failing case would be printed as raw bytes.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class StartUpSettings : public StartUpTest, public ::testing::WithParamInterface<SettingsCase> {};

TEST_P(StartUpSettings, SettingsFixEditionTitlesLibraryAndLogFolder) {
  const SettingsCase& c = GetParam();
  Settings(c.keys);
  ASSERT_TRUE(Start());
  EXPECT_EQ(tool.Edition, c.edition);
  EXPECT_EQ(tool.ProductTitle, c.title);
  EXPECT_EQ(tool.ProductName, c.title);
  EXPECT_EQ(tool.WindowCaption, c.caption);
  EXPECT_EQ(main.form.Caption(), c.caption);
  EXPECT_EQ(tool.LibVariant, c.library);
  EXPECT_EQ(tool.VersionLine, c.title + u" バージョン 5.49");
  EXPECT_EQ(tool.LogFolder, c.log_in_windows_folder ? WindowsFolderText() : ProgramFolderText());
  // Only edition hhh carries over into the analysis mode; the other editions leave it empty.
  EXPECT_EQ(tool.AnalysisMode, c.edition == u"hhh" ? u"hhh" : u"");
}

// Spec is cut to three letters and lowered, so "UKZabc" gives ukz and Xyzzy gives xyz, quotes
// dropped. An unknown edition keeps its letters but gets the default titles. Lib ignores case too,
// yet a value other than bas, old or ios falls back to bas, as vb6 does. Only hhh logs to the
// Windows folder.
INSTANTIATE_TEST_SUITE_P(
    Editions, StartUpSettings,
    ::testing::Values(
        SettingsCase{"NoSettingsFile", "", u"", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"bas", false},
        SettingsCase{"UkzInCapitalsWithMoreLetters", "Spec=\"UKZabc\"\r\n", u"ukz", u"ｕｋｚ",
                     u"ｕｋｚ", u"bas", false},
        SettingsCase{"Hhh", "Spec=hhh\r\n", u"hhh", u"ｕｋｚ", u"ｕｋｚ", u"bas", true},
        SettingsCase{"Vvv", "Spec=vvv\r\n", u"vvv", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"bas", false},
        SettingsCase{"Dwf", "Spec=dwf\r\n", u"dwf", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"bas", false},
        SettingsCase{"OtherSpecKeepsItsFirstThreeLetters", "Spec=Xyzzy\r\n", u"xyz", u"ZORNIKA",
                     u"ＺＯＲＮＩＫＡ", u"bas", false},
        SettingsCase{"LibBasInCapitals", "Lib=BAS\r\n", u"", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"bas",
                     false},
        SettingsCase{"LibOld", "Lib=Old\r\n", u"", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"old", false},
        SettingsCase{"LibIos", "Lib=\"ios\"\r\n", u"", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"ios",
                     false},
        SettingsCase{"LibOtherBecomesBas", "Lib=vb6\r\n", u"", u"ZORNIKA", u"ＺＯＲＮＩＫＡ",
                     u"bas", false}),
    qx::testing::ByName());

TEST_F(StartUpTest, TheStartPanelCarriesTheVersionLineOverTheBody) {
  ASSERT_TRUE(Start());
  const fm::TextBox& panel = *main.TX_StartMsg;
  EXPECT_EQ(panel.Text(), u"\r\n  ZORNIKA バージョン 5.49");
  EXPECT_TRUE(panel.Visible());
  EXPECT_EQ(panel.Top(), 0);
  // The panel starts at the top and ends where FM_Panel3D1 begins, so a change to that control's
  // place moves the expected height with it.
  EXPECT_EQ(panel.Height(), main.FM_Panel3D1->Top());
  EXPECT_EQ(panel.BackColor(), 0x808000);
}

// The whole program, loaded by its window's show: the start-up hook ran inside the load.
class ZornikasStartTest : public ::testing::Test {
 protected:
  TempFolder folder{"zornikas-program"};
  fm::Session s;
  Driver d{s};
  std::unique_ptr<Zornikas> program;

  ~ZornikasStartTest() override {
    // Reset by hand because members are destroyed only after this body; otherwise the message
    // module would be cleared while the program still existed.
    program.reset();
    runtime::QX_SetMessageModule({});
  }
};

TEST_F(ZornikasStartTest, TheProgramStartsWithThePanelInFrontOfEveryRow) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  d.run([&] { program->Show(); });
  MainForm& main = program->main;
  EXPECT_TRUE(main.form.Visible());
  EXPECT_EQ(main.form.Caption(), u"ＺＯＲＮＩＫＡ");
  ASSERT_TRUE(main.TX_StartMsg->Visible());
  EXPECT_EQ(main.TX_StartMsg->Text(), u"\r\n  ZORNIKA バージョン 5.49");
  const auto z = main.form.z_order();
  // Position in the z-order, where a higher index lies nearer the front.
  const auto at = [&](const fm::Control* c) {
    return std::find(z.begin(), z.end(), c) - z.begin();
  };
  const fm::Control* last_row = main.form.control(u"BD_FormatCh", 9);
  ASSERT_NE(last_row, nullptr);
  EXPECT_GT(at(main.TX_StartMsg), at(last_row));
  EXPECT_GT(at(main.TX_StartMsg), at(main.HD_AppTypeN));
  // The analysis reaches the window through the port.
  EXPECT_EQ(program->tool.Screen, &program->port);
  EXPECT_TRUE(program->port.StartPanelVisible());
}

TEST_F(ZornikasStartTest, TheVersionMenuShowsItsBoxOnlyOnceTheScreenIsReady) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  d.run([&] { program->Show(); });
  // The ready flag is forced off first, and no answer is queued, since the menu must not bring up
  // a box in this state.
  d.run([&] { program->port.Ready(false); });
  d.menu(*program->main.MN_VerInf);
  EXPECT_TRUE(d.boxes().empty());
  d.run([&] { program->port.Ready(true); });
  d.answer_box(fm::vbOK);
  d.menu(*program->main.MN_VerInf);
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, u"ZORNIKA バージョン 5.49   ﾗｲﾌﾞﾗﾘ: BAS");
  EXPECT_EQ(d.boxes()[0].box.style, fm::vbInformation);
}

TEST_F(ZornikasStartTest, ASecondProgramInTheSameFolderEndsAfterItsBox) {
  program = std::make_unique<Zornikas>(s, folder.path());
  ASSERT_TRUE(program->Start());
  // The second program gets its own session and driver, so the folder's lock is all the two share.
  // The first stays alive in the fixture and keeps holding it.
  fm::Session other_session;
  Driver other(other_session);
  Zornikas second(other_session, folder.path());
  other.answer_box(fm::vbOK);
  EXPECT_FALSE(second.Start());
  EXPECT_EQ(other.boxes().size(), 1u);
  EXPECT_FALSE(second.main.form.loaded());
}

TEST_F(StartUpTest, TheFormIsCentredOnTheScreenInWholeTwips) {
  ASSERT_TRUE(Start());
  // The widths are pinned because the expected left edge rests on them: (15360 - 7905) / 2 =
  // 3727.5, which becomes 3728.
  ASSERT_EQ(s.ScreenWidth(), 15360);
  ASSERT_EQ(main.form.Width(), 7905);
  // Half a twip rounds to the even one.
  EXPECT_EQ(main.form.Left(), 3728);
  EXPECT_EQ(main.form.Top(), (s.ScreenHeight() - main.form.Height()) / 2);
}

TEST_F(StartUpTest, DefaultEditionHidesTheSecondRowCountAndKeepsTheSelectCommand) {
  ASSERT_TRUE(Start());
  EXPECT_FALSE(main.HD_DenbunC->Visible());
  EXPECT_EQ(main.BodyC->Caption(), u"明細行数");
  EXPECT_TRUE(main.CM_SelectCm->Visible());
  EXPECT_TRUE(main.MN_SelectCm->Visible());
  EXPECT_TRUE(main.Bar33->Visible());
  EXPECT_FALSE(main.Prefix->Visible());  // column headings wait for the first project
}

TEST_F(StartUpTest, EditionVvvShowsTheSecondRowCount) {
  Settings("Spec=vvv\r\n");
  ASSERT_TRUE(Start());
  EXPECT_TRUE(main.HD_DenbunC->Visible());
  EXPECT_EQ(main.BodyC->Caption(), u"    明細");
}

TEST_F(StartUpTest, EditionHhhStartsWithoutPanelAndSelectCommandButWithHeadings) {
  Settings("Spec=hhh\r\n");
  ASSERT_TRUE(Start());
  EXPECT_FALSE(main.TX_StartMsg->Visible());
  // This edition shows its headings at once, where the default one keeps them hidden until a
  // project is chosen; hence the check runs over the form's labels.
  for (fm::Control* c : main.form.controls()) {
    if (c->kind() == fm::Kind::Label) {
      EXPECT_TRUE(c->Visible()) << c->label();
    }
  }
  EXPECT_FALSE(main.CM_SelectCm->Visible());
  EXPECT_FALSE(main.Bar33->Visible());
  EXPECT_FALSE(main.MN_SelectCm->Visible());
  EXPECT_EQ(main.Prefix->Caption(), u"PF");
  EXPECT_EQ(main.CS_TypeNm->Caption(), u"項目型");
  EXPECT_FALSE(main.HD_DenbunC->Visible());
}

TEST_F(StartUpTest, TheGeneralRoutineListIsLoadedButNotShown) {
  ASSERT_TRUE(Start());
  // Looked up by name in the session, as the fixture holds no pointer to this form.
  fm::Form* list = s.form(u"frmOtrList");
  ASSERT_NE(list, nullptr);
  EXPECT_TRUE(list->loaded());
  EXPECT_FALSE(list->Visible());
}

TEST_F(StartUpTest, ASecondCopyShowsItsBoxAndLeavesTheRunningCopysLogAlone) {
  Settings("Spec=ukz\r\n");
  const std::string log = "● 実行中のログ\r\n";
  folder.write("ZORNIKA.LOG", log);
  // Logs under both names are planted, so a refused start that emptied or wrote to either would be
  // noticed.
  folder.write("UKZ.LOG", log);
  winapi::InstanceLock running;
  // The test plays the running copy by taking the lock itself; folder and name must match those
  // TakeToolLock uses, or Start() would succeed.
  ASSERT_TRUE(running.Take(folder.path(), "zornikas"));

  d.answer_box(fm::vbOK);
  EXPECT_FALSE(Start());
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt,
            u"ｕｋｚ は、既に起動されています。\r\n重複して起動することはできません。");
  EXPECT_EQ(d.boxes()[0].box.style, fm::vbCritical);
  // The ukz title shows that the settings are already read when the refusal comes, before
  // QXVB_BeginPrg would run.
  EXPECT_EQ(d.boxes()[0].box.title, u"ｕｋｚ");
  EXPECT_EQ(folder.read("ZORNIKA.LOG"), log);
  EXPECT_EQ(folder.read("UKZ.LOG"), log);
  EXPECT_FALSE(main.form.loaded());
}

TEST_F(StartUpTest, TheVersionBoxNamesVersionAndLibrary) {
  Settings("Lib=old\r\n");
  ASSERT_TRUE(Start());
  d.answer_box(fm::vbOK);
  // Calls the routine directly instead of going through the menu. The library variant old is shown
  // in capitals.
  d.run([&] { VerInf_GetEvent(tool); });
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(d.boxes()[0].box.prompt, u"ZORNIKA バージョン 5.49   ﾗｲﾌﾞﾗﾘ: OLD");
  EXPECT_EQ(d.boxes()[0].box.style, fm::vbInformation);
  EXPECT_EQ(d.boxes()[0].box.title, u"ZORNIKA");
}

}  // namespace
}  // namespace qx::tool_screens
