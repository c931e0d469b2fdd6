// The start-up of the tool: its settings, read from the settings file in the program folder, and
// the stand-ins connected for the end of a run.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "generator/analysis/run/start_up.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/shell.h"

namespace qx::analysis {
namespace {

using qx::testing::TempFolder;

// Every test gets its own empty folder and a fresh Tool. Windows() converts with empty path rules,
// so expected paths assume that no drive letter has been remapped. Ini() replaces the whole
// settings file and dereferences the conversion unchecked, so its text must fit CP932.
struct ToolSettingsTest : ::testing::Test {
  TempFolder dir;
  Tool tool;
  ustring Windows(const std::filesystem::path& p) { return winapi::WindowsPath(p, {}); }
  void Ini(std::u16string_view text) { dir.write("ZORNIKA.INI", *text::to_cp932(text)); }
};

TEST_F(ToolSettingsTest, EditionDecidesTitlesLogAndAnalysisMode) {
  struct Case {
    ustring spec, edition, title, caption, log_name, mode;
  };
  // One Tool is read for every row, so each reading must overwrite what the row before left. The
  // Vvv row follows hhh, for example, and its mode has to go back from "hhh" to empty.
  const Case cases[] = {
      {u"", u"", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"ZORNIKA.LOG", u""},
      {u"UKZ2000", u"ukz", u"ｕｋｚ", u"ｕｋｚ", u"QUELLOR.LOG", u""},
      {u"hhh", u"hhh", u"ｕｋｚ", u"ｕｋｚ", u"QUELLOR.LOG", u"hhh"},
      {u"Vvv", u"vvv", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"ZORNIKA.LOG", u""},
      {u"dw", u"dw", u"ZORNIKA", u"ＺＯＲＮＩＫＡ", u"ZORNIKA.LOG", u""},
  };
  const ustring program = Windows(dir.path());
  tool.WindowsDirectory = [] { return ustring(u"Z:\\state"); };
  for (const Case& c : cases) {
    SCOPED_TRACE(text::to_utf8(c.spec));
    // An empty spec still writes the key, as Spec="". KeyValue takes one quote off either end,
    // which leaves an empty value and not a missing one.
    Ini(u"[ZORNIKA]\r\nSpec=\"" + c.spec + u"\"\r\n");
    ReadToolSettings(tool, dir.path());
    EXPECT_EQ(tool.Edition, c.edition);
    EXPECT_EQ(tool.ProductTitle, c.title);
    EXPECT_EQ(tool.ProductName, c.title);
    EXPECT_EQ(tool.WindowCaption, c.caption);
    EXPECT_EQ(tool.VersionLine, c.title + u" バージョン 5.49");
    EXPECT_EQ(LogName(tool), c.log_name);
    EXPECT_EQ(tool.AnalysisMode, c.mode);
    // The folder returned by WindowsDirectory has no closing backslash, yet the log folder must
    // end in one.
    EXPECT_EQ(tool.LogFolder, c.edition == u"hhh" ? u"Z:\\state\\" : program + u"\\");
  }
}

TEST_F(ToolSettingsTest, LibraryVariantIsIosBasOrOld) {
  struct Case {
    ustring ini, lib;
  };
  // The fourth row shows that the whole word has to match: "oldx" gives bas, neither old nor the
  // ios left by the row before.
  const Case cases[] = {
      {u"[ZORNIKA]\r\nLib=\"BAS\"\r\n", u"bas"},
      {u"[ZORNIKA]\r\nLib=Old\r\n", u"old"},
      {u"[ZORNIKA]\r\nLib=\"ios\"\r\n", u"ios"},
      {u"[ZORNIKA]\r\nLib=\"oldx\"\r\n", u"bas"},
      {u"[ZORNIKA]\r\n", u"bas"},
  };
  for (const Case& c : cases) {
    Ini(c.ini);
    ReadToolSettings(tool, dir.path());
    EXPECT_EQ(tool.LibVariant, c.lib) << text::to_utf8(c.ini);
  }
}

TEST_F(ToolSettingsTest, WithoutASettingsFileTheDefaultsHold) {
  ReadToolSettings(tool, dir.path());
  EXPECT_EQ(tool.Edition, u"");
  EXPECT_EQ(tool.LibVariant, u"bas");
  EXPECT_EQ(tool.ProgramFolder, Windows(dir.path()));
  // IniGet leaves the stem empty when neither ZORNIKA.INI nor QUELLOR.INI can be read, and with an
  // empty stem IniPut refuses to write.
  EXPECT_EQ(tool.SettingsStem, u"");
  EXPECT_EQ(tool.CurrentFolder, Windows(std::filesystem::current_path()));
  EXPECT_EQ(tool.CurrentDrive, u"Z:");
}

TEST_F(ToolSettingsTest, DrivesMapOtherLetters) {
  std::filesystem::create_directory(dir / "vb");
  // The value holds an "=" of its own. KeyValue cuts only after the key's, so "C=" and the host
  // folder arrive whole.
  Ini(u"[ZORNIKA]\r\nDrives=\"C=" + text::from_utf8((dir / "vb").string()) + u"\"\r\n");
  ReadToolSettings(tool, dir.path());
  EXPECT_EQ(winapi::HostPath(u"C:\\a.vbp", tool.Paths), dir / "vb" / "a.vbp");
  EXPECT_EQ(tool.ProgramFolder, Windows(dir.path()));  // still on Z:
}

TEST(ProgramFolderHost, IsZornikasHomeWhenSetElseTheExecutablesFolder) {
  const char* old = std::getenv("ZORNIKAS_HOME");
  // Copied at once, because setenv and unsetenv may invalidate the pointer getenv returned.
  // Afterwards the pointer is only tested for null, which tells an unset variable from an empty
  // one.
  const std::string saved = old ? old : "";
  ::setenv("ZORNIKAS_HOME", "/opt/zornikas", 1);
  EXPECT_EQ(ProgramFolderHost(), "/opt/zornikas");
  ::unsetenv("ZORNIKAS_HOME");
  EXPECT_EQ(ProgramFolderHost(), std::filesystem::read_symlink("/proc/self/exe").parent_path());
  if (old) ::setenv("ZORNIKAS_HOME", saved.c_str(), 1);
}

// The end of a run with the stand-ins connected: the log shown through the viewer the settings
// name, the run's files closed.
TEST(ConnectStandIns, ShowTheLogThroughTheViewerAndCloseTheRunsFilesAtTheEnd) {
  TempFolder dir;
  forms::Session s;
  qx::testing::Driver d{s};
  winapi::PathRules paths;
  paths.start_folder = dir.path();
  struct Case {
    std::string settings;  // ZORNIKA.INI; empty: none
    bool show_log, batch;
    std::vector<std::string> calls;
  };
  const std::string log = (dir / "ZORNIKA.LOG").string();
  // An empty LogViewer and a missing settings file both fall back to xdg-open. The last two rows
  // expect no call at all: batch mode suppresses the viewer even when the log is to be shown.
  const Case cases[] = {
      {"[ZORNIKA]\r\nLogViewer=\"/opt/my viewer/view\"\r\n",
       true,
       false,
       {"StartProgram /opt/my viewer/view " + log}},
      {"[ZORNIKA]\r\nLogViewer=\"\"\r\n", true, false, {"StartProgram xdg-open " + log}},
      {"", true, false, {"StartProgram xdg-open " + log}},
      {"[ZORNIKA]\r\nLogViewer=\"view\"\r\n", true, true, {}},
      {"[ZORNIKA]\r\nLogViewer=\"view\"\r\n", false, false, {}},
  };
  for (const Case& c : cases) {
    // The rows share one folder, so the file of the row before must go first; otherwise the row
    // without settings would still find a LogViewer.
    std::filesystem::remove(dir / "ZORNIKA.INI");
    if (!c.settings.empty()) dir.write("ZORNIKA.INI", c.settings);
    // A new recorder for each row starts with no calls. It is declared before the ScopedShell that
    // refers to it, so it outlives that.
    winapi::RecordingShell viewer;
    winapi::ScopedShell use(viewer);
    OpenFiles files;
    Tool run;
    run.Paths = paths;
    run.ProgramFolder = winapi::WindowsPath(dir.path(), run.Paths);
    run.LogFolder = run.ProgramFolder + u"\\";
    run.BatchMode = c.batch;
    ConnectStandIns(run, files, nullptr);
    // Left open on purpose for FinishRun to close. If the open failed, the count of 0 below would
    // prove nothing, hence the ASSERT.
    ASSERT_EQ(files.Open(dir / "held.txt", OpenFiles::Mode::Output, 1), 0);
    FinishRun(run, c.show_log);
    EXPECT_EQ(viewer.calls, c.calls) << c.settings << c.show_log << c.batch;
    EXPECT_EQ(files.Count(), 0);
  }
}

// Edition hhh keeps its log in the Windows folder, the user's state folder here: a test that runs
// the tool so writes into the state folder its program was given, never the account's own.
TEST(ConnectStandIns, TheLogOfATestInTheWindowsFolderIsNeverTheAccountsOwn) {
  // The home comes from the account database and not from HOME, so a changed environment cannot
  // hide the real one.
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  const std::filesystem::path account_home = std::filesystem::weakly_canonical(account->pw_dir);
  // "/" is the beginning of every absolute path, so the comparison below would fail wherever the
  // log lay.
  if (account_home == "/") GTEST_SKIP() << "the account has no home folder of its own";
  TempFolder dir;
  dir.write("ZORNIKA.INI", "[ZORNIKA]\r\nSpec=hhh\r\n");
  forms::Session s;
  OpenFiles files;
  Tool tool;
  // Connected before the settings are read: the log folder of edition hhh comes from
  // WindowsDirectory, which this test does not set itself.
  ConnectStandIns(tool, files, nullptr);
  ReadToolSettings(tool, dir.path());
  const auto log = LogFile(tool);
  ASSERT_TRUE(log);
  EXPECT_EQ(log->filename(), "QUELLOR.LOG");
  const std::filesystem::path folder = std::filesystem::weakly_canonical(log->parent_path());
  // Compares whole path components. With the home /home/u, a folder /home/u/x uses up every home
  // component and counts as inside, while /home/u2 differs at the last one, though as text it
  // begins the same.
  const auto [home_end, folder_at] =
      std::mismatch(account_home.begin(), account_home.end(), folder.begin(), folder.end());
  // Must stop the test here, before LogWrite could touch a file in the account's home.
  ASSERT_NE(home_end, account_home.end()) << *log << " lies in the account's home " << account_home;
  LogWrite(tool, u"x");
  FinishRun(tool, false);
  // The whole file is compared, so any other line in the log fails the test.
  EXPECT_EQ(text::from_cp932(qx::testing::ReadBytes(*log)), u"x\r\n" + ustring(80, u'-') + u"\r\n");
}

// Started as the development environment starts it, the tool hands the project back at the end of
// the run: the activations and keys go to the environment's transcript beside the log, and no
// warning says the environment could not be reached.
TEST(ConnectStandIns, TheHandBackOfAToolStartedByTheEnvironmentIsWrittenBesideTheLog) {
  TempFolder dir;
  dir.write("ZORNIKA.INI", "[ZORNIKA]\r\n");
  forms::Session s;
  qx::testing::Driver d{s};
  OpenFiles files;
  Tool tool;
  ConnectStandIns(tool, files, nullptr);
  ReadToolSettings(tool, dir.path());
  tool.ProjectPath = u"C:\\VB\\Order.vbp";
  d.run([&] {
    forms::App().Command = u"/tovb C:\\VB\\Order.vbp";
    FinishRun(tool, false);
  });
  EXPECT_TRUE(d.boxes().empty());
  const std::string log = qx::testing::ReadBytes(dir / "ZORNIKA.LOG");
  // The log is searched as bytes, so the word is encoded to CP932 first.
  EXPECT_EQ(log.find(text::to_cp932_lossy(u"アクティベート")), std::string::npos) << log;
  const ustring transcript = text::from_cp932(qx::testing::ReadBytes(dir / "ZORNIKA.IDE"));
  EXPECT_TRUE(transcript.starts_with(u"AppActivate Vb5Starter - Microsoft Visual Basic\r\n"))
      << text::to_utf8(transcript);
  // The line end in the search text requires the project's file name to close a line of the
  // transcript.
  EXPECT_NE(transcript.find(u"Order.vbp\r\n"), ustring::npos) << text::to_utf8(transcript);
}

}  // namespace
}  // namespace qx::analysis
