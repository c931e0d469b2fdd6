// The tool as a clerk meets it: Zornikas started with "/tool <project>" on the headless driver,
// its start-up tick choosing and analysing the fixture project RULES (form FR_RULES and its
// summary table), until the main screen is ready in update mode with a line per item.
//
//   TEST_F(ToolScreen, ...) {
//     const int qty = LineOf(u"Qty");
//     Enter(u"BD_Length1", qty, u"5");                // click, type over, Enter
//     EXPECT_EQ(Shown(u"BD_Length1", qty), "5");
//     Enter(u"HD_DataC", -1, u"20");                  // a head item: line -1
//     EXPECT_EQ(Message().colour, 255);               // red: refused
//   }
//
// The project's lines, in section order (abbreviations; the virtual ones typed in the table):
//   head   Code Name Date Kind(combo) Title(label)   HV Memo
//   body   Qty Price Unit(combo) Tax(check box)      BV Amount     (arrays, element 0 drawn)
//   ext.   Remark                                     EV Check
//   tail   Total Caption(label)                       TV Count
// MaxDetails: 12 data rows, 6 detail rows in 2 columns, extended 3 and 2; VirtualCtrl on.
//
// A test that wants another project, other settings (folder.write("ZORNIKA.INI", ...)) or a box
// of the start answered (d.answer_box) overrides SetUp and calls Start with its files after that.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/testing/project_folder.h"
#include "generator/screens/zornikas.h"
#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::tool_screens::test {

// The message line as the clerk sees it.
struct MessageLine {
  std::string text;
  long colour = 0;
};

class ToolScreen : public ::testing::Test {
 public:
  // The fixture project's files as kept in the source tree.
  static std::vector<analysis::testing::ProjectFile> RulesProject() {
    return analysis::testing::ReadFixture(std::filesystem::path(QX_SCREENS_TESTS_DIR) /
                                          "../../analysis/tests/projects/rules");
  }
  // `files` with `from` replaced by `to` in the file named `file`; a failure when it has no `from`.
  static std::vector<analysis::testing::ProjectFile> Edited(
      std::vector<analysis::testing::ProjectFile> files, const std::string& file,
      const std::string& from, const std::string& to) {
    for (auto& f : files)
      if (f.name == file) {
        const size_t at = f.text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) f.text.replace(at, from.size(), to);
      }
    return files;
  }

 protected:
  void SetUp() override { Start(RulesProject()); }
  ~ToolScreen() override {
    program.reset();
    runtime::QX_SetMessageModule({});
  }

  // Writes `files` as the project folder and starts the program on "/tool <folder>/RULES.VBP".
  void Start(const std::vector<analysis::testing::ProjectFile>& files) {
    const std::filesystem::path project_folder = folder / "rules";
    analysis::testing::WriteProject(project_folder, files);
    StartOn(project_folder / "RULES.VBP");
  }
  // Starts the program on "/tool <project>" and lets its start-up timer tick until the screen is
  // ready.
  void StartOn(const std::filesystem::path& project) {
    forms::AppInfo& app = session.app();
    app.Path = text::from_utf8(folder.path().string());
    app.EXEName = u"zornikas";
    app.Command = forms::JoinCommand({u"/tool", text::from_utf8(project.string())});
    program = std::make_unique<Zornikas>(session, folder.path());
    ASSERT_TRUE(program->Start());
    // The end of a run would start the log viewer: the test only notes it.
    program->tool.ShowLog = [this](const std::filesystem::path& log) { shown_logs.push_back(log); };
    d.run([&] { program->Show(); });
    const int tick_ms = screen().def.timer_ms;
    for (int k = 0; k < kMaxStartTicks && !screen().pp.Ready && !d.ended(); ++k) d.tick(tick_ms);
    ASSERT_FALSE(d.ended()) << "the program ended during its start";
    ASSERT_TRUE(screen().pp.Ready) << "the screen is not ready after " << kMaxStartTicks
                                   << " ticks; message: " << Message().text;
  }

  screen::Screen& screen() { return *program->screen; }
  runtime::ScreenBlock& pp() { return program->screen->pp; }
  MainForm& main() { return program->main; }
  analysis::Tool& tool() { return program->tool; }

  // The line (0 ..) whose abbreviation column holds `abbr`; -1 when no line in use does.
  int LineOf(std::u16string_view abbr) {
    const basic::ItemValue wanted{std::u16string(abbr)};
    for (int line = 0; line < pp().UsedLines1; ++line)
      if (screen::ItemOf(screen(), u"BD_ObjAbbr", line).Value == wanted) return line;
    return -1;
  }

  // The text box of `item`: a line item's in `line` on a shown row, a head or tail item's with
  // line -1. Null, with a failure, when there is none.
  forms::TextBox* Cell(std::u16string_view item, int line = -1) {
    const int name = screen::NameIndex(screen(), item);
    const bool body = name >= 0 && screen::SectionOf(screen(), name) == screen::Section::Body;
    if (name < 0 || body != (line >= 0)) {
      ADD_FAILURE() << "no item " << text::to_utf8(item) << " in line " << line;
      return nullptr;
    }
    const auto ctl = runtime::QX_CtIndex(pp(), screen::PositionOf(screen(), name, line));
    forms::Control* c = ctl ? runtime::ControlAt(pp(), *ctl) : nullptr;
    if (!c || c->kind() != forms::Kind::TextBox) {
      ADD_FAILURE() << text::to_utf8(item) << " of line " << line << " is on no shown text box";
      return nullptr;
    }
    return static_cast<forms::TextBox*>(c);
  }

  // The clerk scrolls the body with its bar until `line` is on a shown row (at the top when the
  // bar reaches so far). Line -1, a head or tail item's, is always in view.
  void ShowLine(int line) {
    if (line < 0 || (line >= pp().TopLine1 && line <= pp().TopLine1 + pp().LastShown1)) return;
    forms::VScrollBar& bar = *main().VS_Scrl;
    d.scroll(bar, std::min(line, bar.Max()));
  }

  // The clerk brings `line` into view, clicks the cell of `item` there (line -1: a head or tail
  // item) and types `typed` over its text.
  void Type(std::u16string_view item, int line, std::u16string_view typed) {
    ShowLine(line);
    forms::TextBox* box = Cell(item, line);
    ASSERT_NE(box, nullptr);
    if (d.focus() != box) d.click(*box);
    ASSERT_EQ(d.focus(), box) << text::to_utf8(item) << " of line " << line
                              << " did not take the cursor";
    d.run([&] {
      box->SelStart(0);
      box->SelLength(static_cast<int>(box->Text().size()));
    });
    d.type(typed);
  }
  // ... and presses Enter.
  void Enter(std::u16string_view item, int line, std::u16string_view typed) {
    Type(item, line, typed);
    d.key(forms::VK_RETURN);
  }

  // The value of an item as text ("" when it is empty); a head or tail item without a line.
  std::string Shown(std::u16string_view item, int line = -1) {
    const basic::ItemValue& v = screen::ItemOf(screen(), item, line).Value;
    return v.is_null() || v.is_empty() ? std::string() : text::to_utf8(basic::CStr(v));
  }

  MessageLine Message() {
    const forms::Label& line = *main().TX_Message;
    return {text::to_utf8(line.Caption()), line.ForeColor()};
  }

  static constexpr int kMaxStartTicks = 50;

  qx::testing::TempFolder folder{"tool-screen"};  // the program folder, the project below it
  forms::Session session;
  qx::testing::Driver d{session};
  std::unique_ptr<Zornikas> program;
  std::vector<std::filesystem::path> shown_logs;
};

}  // namespace qx::tool_screens::test
