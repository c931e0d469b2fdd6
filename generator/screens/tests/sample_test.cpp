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
#include "generator/screens/func_def_form.h"
#include "generator/screens/option_form.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/forms/forms.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "screen/screen.h"

namespace qx::tool_screens::test {
namespace {

namespace fs = std::filesystem;
namespace at = analysis::testing;

const fs::path kSample = fs::path(QX_SCREENS_TESTS_DIR) / "../../sample";
// The two files the run below writes, worked out from the table's and the module's grammars.
const fs::path kGolden = fs::path(QX_SCREENS_TESTS_DIR) / "golden";

class SampleStart : public ToolScreen {
 protected:
  // Started by the test, once it has queued its answers.
  void SetUp() override {}

  void StartSample() {
    at::WriteProject(folder.path(), {{"ZORNIKA.INI", Read(kSample / "ZORNIKA.INI")},
                                     {"FuncKey.TXT", Read(kSample / "FuncKey.TXT")}});
    const fs::path project = folder / "sample";
    at::WriteProject(project, at::ReadFixture(kSample / "project"));
    StartOn(project / "QUOTE.VBP");
  }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    EXPECT_TRUE(in) << "no file " << file;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // A file the program wrote (CP932, CR LF) as UTF-8 text with LF line ends.
  static std::string Written(const fs::path& file) {
    std::string text = text::to_utf8(text::from_cp932(Read(file)));
    for (size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    while (text.size() > 1 && text.substr(text.size() - 2) == "\n\n") text.pop_back();
    return text;
  }
  // Every line in use of `s`, its columns joined.
  static std::vector<std::string> Lines(screen::Screen& s) {
    std::vector<std::string> lines;
    for (int line = 0; line < s.pp.UsedLines1; ++line) {
      std::string row;
      for (std::u16string_view column : kMainBodyColumns) {
        const basic::ItemValue& v = screen::ItemOf(s, column, line).Value;
        row += (v.is_null() || v.is_empty() ? std::string() : text::to_utf8(basic::CStr(v))) + "|";
      }
      lines.push_back(row);
    }
    return lines;
  }

  std::vector<std::string> Abbreviations() {
    std::vector<std::string> lines;
    for (int line = 0; line < pp().UsedLines1; ++line)
      lines.push_back(
          text::to_utf8(basic::CStr(screen::ItemOf(screen(), u"BD_ObjAbbr", line).Value)));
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

// The README's display-length example, as a person does it: however the cursor reaches the 項目長
// cell of `Client` (a right-aligned number, entered from the right over its last digit), Ctrl+I
// clears it and "16" then gives 16, not the old digits with 16 after them.
struct Arrival {
  const char* name;
  void (*reach)(SampleStart&, int client);
};

class SampleDisplayLength : public SampleStart, public ::testing::WithParamInterface<Arrival> {
 public:
  void Click(std::u16string_view item, int line) { d.click(*Cell(item, line)); }
  void Key(int vk, int shift = 0) { d.key(vk, shift); }
  // Left, as often as a person presses it to get there (the caret walks each text on its way).
  void LeftUntil(std::u16string_view item, int line) {
    for (int k = 0; k < 12 && d.focus() != Cell(item, line); ++k) d.key(forms::VK_LEFT);
  }
};

TEST_P(SampleDisplayLength, ClearedAndTypedGivesWhatWasTyped) {
  d.answer_box(forms::vbOK);
  StartSample();
  const int client = LineOf(u"Client");
  ASSERT_GE(client, 1);
  ASSERT_NE(Shown(u"BD_Length1", client), "16");
  GetParam().reach(*this, client);
  ASSERT_EQ(d.focus(), Cell(u"BD_Length1", client)) << GetParam().name;
  d.key('I', forms::CtrlMask).type(u"16").key(forms::VK_RETURN);
  EXPECT_EQ(Shown(u"BD_Length1", client), "16") << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(EveryWayIn, SampleDisplayLength,
                         ::testing::Values(Arrival{"Click",
                                                   [](SampleStart& t, int c) {
                                                     static_cast<SampleDisplayLength&>(t).Click(
                                                         u"BD_Length1", c);
                                                   }},
                                           Arrival{"DownFromTheLineAbove",
                                                   [](SampleStart& t, int c) {
                                                     auto& s = static_cast<SampleDisplayLength&>(t);
                                                     s.Click(u"BD_Length1", c - 1);
                                                     s.Key(forms::VK_DOWN);
                                                   }},
                                           Arrival{"UpFromTheLineBelow",
                                                   [](SampleStart& t, int c) {
                                                     auto& s = static_cast<SampleDisplayLength&>(t);
                                                     s.Click(u"BD_Length1", c + 1);
                                                     s.Key(forms::VK_UP);
                                                   }},
                                           Arrival{"LeftFromTheNextColumn",
                                                   [](SampleStart& t, int c) {
                                                     auto& s = static_cast<SampleDisplayLength&>(t);
                                                     s.Click(u"BD_AutoEnt", c);
                                                     s.LeftUntil(u"BD_Length1", c);
                                                   }},
                                           Arrival{"ClickTwice",
                                                   [](SampleStart& t, int c) {
                                                     auto& s = static_cast<SampleDisplayLength&>(t);
                                                     s.Click(u"BD_Length1", c);
                                                     s.Click(u"BD_Length1", c);
                                                   }}),
                         [](const ::testing::TestParamInfo<Arrival>& info) {
                           return std::string(info.param.name);
                         });

// A developer's whole run on the sample: a display length and a type changed, virtual controls
// switched on, two virtual lines inserted at the start of the body, named and swapped by a drag,
// the standard function keys loaded, and the generation.
TEST_F(SampleStart, ARunFromTheFirstStartToTheGeneration) {
  d.answer_box(forms::vbOK);
  StartSample();
  Enter(u"BD_Length1", LineOf(u"Client"), u"16");
  const int rank = LineOf(u"Rank");
  d.click(*Cell(u"BD_TypeNm", rank));
  d.in_modal([this](qx::testing::Driver& in) {
    in.pick(program->type_list->SL_List(), 3);  // 名称
    in.click(program->type_list->CM_Select());
  });
  d.key(forms::VK_F4);
  EXPECT_EQ(Shown(u"BD_TypeNm", rank), "名称");

  d.in_modal([this](qx::testing::Driver& in) {
    in.click(*program->option_form->VirCtrl);
    in.click(*program->option_form->cmdSelect);
  });
  d.key(forms::VK_F7);
  ASSERT_EQ(text::to_utf8(tool().Smr.VirtualCtrl), "1");

  for (const char16_t* name : {u"Memo", u"Note"}) {
    const int item = LineOf(u"Item");
    d.click(*Cell(u"BD_Length1", item));
    d.key('N', forms::CtrlMask);
    Enter(u"BD_ObjAbbr", item, name);
  }
  ASSERT_EQ(LineOf(u"Note"), LineOf(u"Memo") + 1);
  {
    const int note = LineOf(u"Note"), memo = LineOf(u"Memo");
    forms::Control& from = *main().form.control(u"BD_ObjAbbr", note - pp().TopLine1);
    d.press(from, 60, 60);
    d.move(from, 200, 60);
    d.answer_box(forms::vbYes);
    d.move(*main().form.control(u"BD_ObjAbbr", memo - pp().TopLine1), 60, 60);
    d.release();
  }
  EXPECT_EQ(LineOf(u"Note"), LineOf(u"Memo") - 1);

  d.in_modal([this](qx::testing::Driver& in) {
    forms::Form& keys = *session.form(kFuncDefForm);
    in.tick(1);
    in.menu(keys.get<forms::MenuItem>(u"MN_SetVal"));
    in.click(keys.get<forms::CommandButton>(u"CM_OkBtn"));
  });
  d.key(forms::VK_F8);

  const std::vector<std::string> lines = Lines(screen());
  d.key(forms::VK_F12);  // the menu's execute: no question
  EXPECT_TRUE(d.ended());
  EXPECT_EQ(d.boxes().size(), 2u);  // the first start's question and the drag's
  EXPECT_EQ(Written(folder / "sample" / "FR_QUOTE.SMR"), Read(kGolden / "FR_QUOTE.SMR"));
  EXPECT_EQ(Written(folder / "sample" / "FR_QUOTE.PSI"), Read(kGolden / "FR_QUOTE.PSI"));
  const std::string log = Written(folder / "ZORNIKA.LOG");
  EXPECT_NE(log.find("QUOTE.VBP の構成要素の解析処理を開始します。"), std::string::npos) << log;
  EXPECT_NE(log.find("QUOTE.VBP(FR_QUOTE.FRM) の解析処理が完了しました。"), std::string::npos)
      << log;
  EXPECT_EQ(log.substr(log.size() - 81), std::string(80, '-') + "\n") << log;

  // The next start, a new process, reads the table back: no question, the same lines.
  program.reset();
  forms::Session again;
  qx::testing::Driver d2{again};
  again.app() = session.app();
  Zornikas second(again, folder.path());
  ASSERT_TRUE(second.Start());
  second.tool.ShowLog = [](const fs::path&) {};
  d2.run([&] { second.Show(); });
  for (int k = 0; k < kMaxStartTicks && !second.screen->pp.Ready; ++k)
    d2.tick(second.screen->def.timer_ms);
  ASSERT_TRUE(second.screen->pp.Ready);
  EXPECT_TRUE(d2.boxes().empty());
  EXPECT_EQ(Lines(*second.screen), lines);
}

}  // namespace
}  // namespace qx::tool_screens::test
