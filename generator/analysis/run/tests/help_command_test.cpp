// The main screen's help command: context 500 of the tool's help file.
#include "generator/analysis/run/help_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generator/analysis/tests/project_tool.h"
#include "platform/winapi/winapi.h"

namespace qx::analysis {
namespace {

using testing::ProjectTool;

// The handle 42 set on the screen must come back as the owner window in the recorded WinHelpA
// line. The 1 after the path is WinHelp's HELP_CONTEXT command, which makes the 500 a context
// number.
TEST(HelpCommand, OpensContext500OfTheToolsHelpFileAndAnswersFalse) {
  ProjectTool t;
  t.screen.form_hwnd = 42;
  t.tool.ProgramFolder = u"C:\\ZORNIKA";
  winapi::RecordingApi rec;
  winapi::ScopedApi use(rec);
  EXPECT_FALSE(Help_GetEvent(t.tool));
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"WinHelpA 42 C:\\ZORNIKA\\AppOprtH.hlp 1 500"}));
}

TEST(HelpCommand, TheHelpFileIsShownOrTheStandInSaysNoneIsInstalled) {
  ProjectTool t;
  // The command first runs against a folder without AppOprtH.hlp, which must give one message box
  // and no help call.
  t.tool.ProgramFolder = winapi::WindowsPath(t.dir.path(), winapi::PathRulesInUse());
  t.driver.answer_box(forms::vbOK);
  t.driver.run([&] { EXPECT_FALSE(Help_GetEvent(t.tool)); });
  ASSERT_EQ(t.driver.boxes().size(), 1u);
  EXPECT_EQ(t.driver.boxes()[0].box.prompt,
            winapi::no_help_file_text(text::from_utf8(t.dir.path().string()), u"AppOprtH-500.txt"));
  EXPECT_TRUE(t.driver.helps().empty());

  t.dir.write("AppOprtH.hlp", "help");
  t.driver.run([&] { EXPECT_FALSE(Help_GetEvent(t.tool)); });
  ASSERT_EQ(t.driver.helps().size(), 1u);
  EXPECT_EQ(t.driver.helps()[0].second, 500);
  // The count is still 1 from the first run, so the second run, with the file written, raised no
  // box.
  EXPECT_EQ(t.driver.boxes().size(), 1u);
}

}  // namespace
}  // namespace qx::analysis
