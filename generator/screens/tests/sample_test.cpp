// The sample project of generator/sample started as the run command starts it: the settings file
// and FuncKey.TXT in the program folder, the project copied below it into sample/, and the
// program given "/tool <folder>/sample/QUOTE.VBP".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "generator/analysis/testing/project_folder.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "screen/screen.h"

namespace qx::tool_screens::test {
namespace {

namespace fs = std::filesystem;
namespace at = analysis::testing;

const fs::path kSample = fs::path(__FILE__).parent_path() / "../../sample";

class SampleStart : public ToolScreen {
 protected:
  // Started by the test, once it has queued its answers.
  void SetUp() override {}

  void StartSample() {
    at::WriteProject(folder.path(), {{"ZORNIKA.INI", Read(kSample / "ZORNIKA.INI")},
                                     {"FuncKey.TXT", Read(kSample / "FuncKey.TXT")}});
    const fs::path project = folder / "sample";
    at::WriteProject(project, at::ReadFixture(kSample / "project"));
    forms::AppInfo& app = session.app();
    app.Path = text::from_utf8(folder.path().string());
    app.EXEName = u"zornikas";
    app.Command = forms::JoinCommand({u"/tool", text::from_utf8((project / "QUOTE.VBP").string())});
    program = std::make_unique<Zornikas>(session, folder.path());
    ASSERT_TRUE(program->Start());
    program->tool.ShowLog = [this](const fs::path& log) { shown_logs.push_back(log); };
    d.run([&] { program->Show(); });
    for (int k = 0; k < kMaxStartTicks && !pp().Ready && !d.ended(); ++k)
      d.tick(screen().def.timer_ms);
    ASSERT_FALSE(d.ended()) << "the program ended during its start";
    ASSERT_TRUE(pp().Ready) << "not ready; message: " << Message().text;
  }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << "no file " << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::vector<std::string> Abbreviations() {
    std::vector<std::string> lines;
    for (int line = 0; line < pp().UsedLines1; ++line)
      lines.push_back(text::to_utf8(basic::CStr(screen::ItemOf(screen(), u"BD_ObjAbbr", line).Value)));
    return lines;
  }
};

// Without a summary table the only box of the start is the question whether to build one; after
// OK every data control of the form has its line, head, body and tail each in screen order (by
// top, then left; the option group at its first button's place inside the frame).
TEST_F(SampleStart, TheFirstStartAsksForTheTableAndShowsALinePerControl) {
  d.answer_box(forms::vbOK);
  StartSample();
  ASSERT_EQ(d.boxes().size(), 1u);
  EXPECT_EQ(text::to_utf8(d.boxes()[0].box.prompt).rfind("総括表(SMR) ", 0), 0u)
      << text::to_utf8(d.boxes()[0].box.prompt);
  EXPECT_EQ(d.boxes()[0].box.style, forms::vbOKCancel | forms::vbInformation);
  EXPECT_EQ(Abbreviations(), (std::vector<std::string>{"QuoteNo", "Date", "Pay", "Client", "Rank",
                                                       "Item", "Qty", "Price", "Amount", "Total"}));
}

}  // namespace
}  // namespace qx::tool_screens::test
