/*
 * Runs the model, the recording double and the starting of programs through the calls the programs
 * themselves use. A ScopedShell decides which Shell those calls reach, and the tests read back the
 * transcript or the recorded lines. Where a viewer is really started, Finish has to come before
 * its output is read, since starting does not wait.
 */
#include "platform/winapi/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/testing/tests/support.h"

namespace qx::winapi {
namespace {

namespace fs = std::filesystem;
using qx::testing::ReadBytes;
using qx::testing::TempFolder;
using text::to_utf8;
using text::ustring;
using text::ustring_view;

// Waits for a started program, so that what it wrote can be read.
int Finish(long pid) {
  int status = 0;
  // -1 stands for a failed wait or an end by signal; an exit status lies between 0 and 255, so the
  // two cannot be confused.
  if (::waitpid(static_cast<pid_t>(pid), &status, 0) != static_cast<pid_t>(pid)) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Shell, TheDevelopmentEnvironmentIsATranscriptOfWhatItReceived) {
  TempFolder temp("qx_shell");
  ModelShell ide;
  ide.ide_transcript = temp / "ZORNIKA.IDE";
  ScopedShell use(ide);
  ustring reason;

  EXPECT_FALSE(SendKeys(u"%RE", true, &reason)) << "no window activated yet";
  EXPECT_TRUE(AppActivate(kIdeTitle));
  EXPECT_TRUE(SendKeys(u"%RE", true));
  EXPECT_FALSE(AppActivate(u"@Start16 - Microsoft Visual Basic", &reason));
  EXPECT_NE(reason.find(u"@Start16"), ustring::npos);
  EXPECT_TRUE(AppActivate(kIdeOpenProjectTitle));
  EXPECT_FALSE(AppActivate(u"Open Project"));
  // The Alt keys stay outside KeysLiteral, which would brace their percent signs; the file name
  // goes through it because its parentheses would otherwise group keys.
  EXPECT_TRUE(SendKeys(u"%I%N" + KeysLiteral(u"Z:\\p\\受注(1).vbp")));

  // Four of the seven calls succeeded, and those alone left a line. The transcript is CP932 with
  // CR LF ends, and the wait flag leaves no trace in it.
  EXPECT_EQ(text::from_cp932(ReadBytes(ide.ide_transcript)),
            u"AppActivate Vb5Starter - Microsoft Visual Basic\r\n"
            u"SendKeys %RE\r\n"
            u"AppActivate ﾌﾟﾛｼﾞｪｸﾄを開く\r\n"
            u"SendKeys %I%NZ:\\p\\受注{(}1{)}.vbp\r\n");
}

TEST(Shell, WithoutATranscriptNoWindowIsPresent) {
  ModelShell none;
  ustring reason;
  EXPECT_FALSE(none.AppActivate(kIdeTitle, &reason));
  EXPECT_FALSE(reason.empty());
  EXPECT_FALSE(none.SendKeys(u"%FO"));
}

TEST(Shell, ATranscriptThatCannotBeWrittenFailsTheActivation) {
  TempFolder temp("qx_shell");
  ModelShell ide;
  // The title is a present one, so the failure can come only from the folder that was never made.
  ide.ide_transcript = temp / "missing" / "ZORNIKA.IDE";
  ustring reason;
  EXPECT_FALSE(ide.AppActivate(kIdeTitle, &reason));
  EXPECT_FALSE(reason.empty());
}

TEST(Shell, KeysLiteralBracesEveryCharacterTheNotationReserves) {
  // The braces are the delicate case: { becomes {{} and } becomes {}}. Replacing one character
  // after another over the whole text would brace the added braces again.
  const struct {
    ustring_view text, keys;
  } cases[] = {
      {u"+^%~(){}[]", u"{+}{^}{%}{~}{(}{)}{{}{}}{[}{]}"},
      {u"C:\\VB\\Sales.vbp", u"C:\\VB\\Sales.vbp"},
      {u"a+b (株)", u"a{+}b {(}株{)}"},
      {u"", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(KeysLiteral(c.text), c.keys) << to_utf8(c.text);
}

// A viewer that writes its argument count and arguments, one a line, to a file.
struct Viewer {
  TempFolder temp{"qx_viewer"};
  fs::path out = temp / "argv.txt";
  fs::path program = temp / "viewer";
  Viewer() {
    // The quoted $@ keeps an argument with blanks on one line, and the count before it shows
    // whether the path was split.
    qx::testing::WriteBytes(
        program, "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > '" +
                     out.string() + "'\n");
    fs::permissions(program, fs::perms::owner_all);
  }
};

TEST(Shell, TheLogReachesTheViewerAsOneArgumentWhateverItHolds) {
  Viewer viewer;
  // A shell in between would split this name at its blanks and semicolon and expand the rest. The
  // log itself is never made, as the viewer just prints its argument.
  const fs::path log = viewer.temp / "my logs $HOME" / "ZORNIKA $(echo x) `id`;.LOG";
  fs::create_directories(log.parent_path());
  ustring reason;
  const long pid = ShowLogFile(log, text::from_utf8(viewer.program.string()), &reason);
  ASSERT_GT(pid, 0) << to_utf8(reason);
  ASSERT_EQ(Finish(pid), 0);
  EXPECT_EQ(ReadBytes(viewer.out), "1\n" + log.string() + "\n");
}

TEST(Shell, AMissingViewerIsAFailureWithItsReason) {
  TempFolder temp("qx_viewer");
  // The first holds a slash and is taken as a path, the second is searched for in PATH; both must
  // be named in the reason.
  for (const ustring& viewer :
       {text::from_utf8((temp / "none").string()), ustring(u"qx-no-such-viewer-program")}) {
    ustring reason;
    EXPECT_EQ(ShowLogFile(temp / "ZORNIKA.LOG", viewer, &reason), 0) << to_utf8(viewer);
    EXPECT_NE(reason.find(viewer), ustring::npos) << to_utf8(reason);
  }
  EXPECT_EQ(StartProgram({}), 0);
}

// The default viewer, xdg-open, on a machine without it: the reason says the program is not
// there, whatever the search met on its way (a folder of PATH this account cannot read).
TEST(Shell, AProgramInNoFolderOfThePathIsSaidToBeMissing) {
  TempFolder temp("qx_viewer");
  fs::create_directories(temp / "empty");
  fs::create_directories(temp / "closed");
  fs::permissions(temp / "closed", fs::perms::none);
  const char* old = std::getenv("PATH");
  // Copied, because setenv may invalidate the pointer getenv gave.
  const std::string saved = old ? old : "";
  // In the second PATH the search meets the closed folder first. A PATH search can then end in a
  // permission error although the program is nowhere, and the reason must still say it is missing.
  for (const std::string& path :
       {(temp / "empty").string(), (temp / "closed").string() + ":" + (temp / "empty").string()}) {
    ::setenv("PATH", path.c_str(), 1);
    ustring reason;
    const long pid = ShowLogFile(temp / "ZORNIKA.LOG", u"", &reason);
    ::setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(pid, 0) << path;
    EXPECT_EQ(reason,
              u"プログラム xdg-open が見つかりません (インストールされていないか、PATH "
              u"のどのフォルダにもありません)。")
        << path << ": " << to_utf8(reason);
  }
  // Opened again so that the temp folder can be cleared.
  fs::permissions(temp / "closed", fs::perms::owner_all);
}

TEST(Shell, RecordingDoubleNotesEachCallAndPassesItOn) {
  TempFolder temp("qx_shell");
  ModelShell ide;
  ide.ide_transcript = temp / "T.IDE";
  RecordingShell rec(&ide);
  ScopedShell use(rec);
  // Refused by the model, yet noted in calls: the double records a call whatever its outcome.
  EXPECT_FALSE(AppActivate(u"Open Project"));
  EXPECT_TRUE(AppActivate(kIdeTitle));
  EXPECT_TRUE(SendKeys(u"%FO", true));
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"AppActivate Open Project",
                                                 "AppActivate Vb5Starter - Microsoft Visual Basic",
                                                 "SendKeys %FO 1"}));

  RecordingShell alone;
  ScopedShell use2(alone);
  // Nothing is started here: without an inner shell the double answers 1 itself, so this number
  // must not be waited for.
  EXPECT_EQ(ShowLogFile("/logs/ZORNIKA.LOG", u""), 1);
  EXPECT_EQ(alone.calls, (std::vector<std::string>{"StartProgram xdg-open /logs/ZORNIKA.LOG"}));
}

}  // namespace
}  // namespace qx::winapi
