// One table, three verdicts: the main screen filled from a hand-edited summary table, its execute
// key (F12), and the "/make " run on the same files. For every head field and every line column a
// value refused in the window is refused by F12 and by the batch run, which names it in its log
// and writes nothing; a value the window takes is generated alike, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "generator/analysis/run/run_make.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "screen/screen.h"

namespace qx::tool_screens::test {
namespace {

namespace fs = std::filesystem;
namespace at = analysis::testing;

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TableCase {
  const char* name;
  const char* from;  // a line of the fixture's table (UTF-8) ...
  const char* to;    // ... and what the developer made of it
  // What the batch run's log says of the refusal (UTF-8); null: the value is taken.
  const char* refusal;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// The files of one verdict: the table and the module as they stand afterwards.
struct Files {
  std::string table, module;
  bool operator==(const Files&) const = default;
};

class TableAgreement : public ToolScreen, public ::testing::WithParamInterface<TableCase> {
 protected:
  void SetUp() override {}

  static constexpr int kBoxes = 20;

  fs::path Project() const { return folder / "rules"; }

  std::vector<at::ProjectFile> EditedProject() {
    std::vector<at::ProjectFile> files = RulesProject();
    for (at::ProjectFile& f : files) {
      if (f.name != "FR_RULES.SMR") continue;
      const std::string from = GetParam().from;
      const size_t place = f.text.find(from);
      EXPECT_NE(place, std::string::npos) << "no line " << from;
      if (place != std::string::npos) f.text.replace(place, from.size(), GetParam().to);
    }
    return files;
  }

  Files Now() const {
    return {ReadBytes(Project() / "FR_RULES.SMR"), ReadBytes(Project() / "FR_RULES.PSI")};
  }

  // The items refused on the screen: head and lines in use, each "item:line".
  std::vector<std::string> Refused() {
    std::vector<std::string> refused;
    for (const std::u16string_view item : kMainHeadControls)
      if (const int st = screen::ItemOf(screen(), item).Status; st >= 2 && st <= 5)
        refused.push_back(text::to_utf8(item));
    for (int line = 0; line < pp().UsedLines1; ++line)
      for (const std::u16string_view item : kMainBodyColumns)
        if (const int st = screen::ItemOf(screen(), item, line).Status; st >= 2 && st <= 5)
          refused.push_back(text::to_utf8(item) + ":" + std::to_string(line));
    return refused;
  }
};

TEST_P(TableAgreement, TheWindowF12AndTheBatchRunGiveOneVerdict) {
  const TableCase& c = GetParam();
  const bool refused = c.refusal != nullptr;
  const std::vector<at::ProjectFile> files = EditedProject();

  // The window: the table's values re-checked as the screen is filled, then F12. Every box the
  // analysis or the checks show is answered OK.
  for (int k = 0; k < kBoxes; ++k) d.answer_box(forms::vbOK);
  Start(files);
  const Files before = Now();
  const std::vector<std::string> red = Refused();
  EXPECT_EQ(!red.empty(), refused) << ::testing::PrintToString(red);
  const size_t boxes = d.boxes().size();
  d.key(forms::VK_F12);
  EXPECT_EQ(d.ended(), !refused) << "F12";
  if (refused) {
    EXPECT_GT(d.boxes().size(), boxes) << "F12 refused without its box";
  }
  const Files window = Now();
  if (refused) {
    EXPECT_EQ(window, before) << "F12 wrote a refused table";
  }
  program.reset();

  // The batch run on the same files, from the program folder of the window.
  at::WriteProject(Project(), files);
  fs::remove(Project() / "FR_RULES.PSI");
  fs::remove(folder / "ZORNIKA.LOG");
  const Files batch_before = Now();
  std::ostringstream errors;
  const int status = analysis::RunMake(
      forms::JoinCommand({u"/make", text::from_utf8((Project() / "RULES.VBP").string())}),
      folder.path(), errors);
  const std::string log = text::to_utf8(text::from_cp932(ReadBytes(folder / "ZORNIKA.LOG")));
  if (refused) {
    EXPECT_EQ(status, analysis::kMakeAborted) << log;
    EXPECT_EQ(Now(), batch_before) << "the batch run wrote a refused table";
    EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
    // The refusal stands before the run's abort line.
    EXPECT_LT(log.find(c.refusal), log.find("に関する処理が中断されました。")) << log;
  } else {
    EXPECT_EQ(status, analysis::kMakeDone) << log << errors.str();
    EXPECT_TRUE(Now() == window) << "the window and the batch run wrote different files\n"
                                 << Now().module << "\n----\n" << window.module;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, TableAgreement,
    ::testing::Values(
        TableCase{"TheFixtureAsItIs", "", "", nullptr},
        // ---- the head ----
        TableCase{"DataRows10000", "MaxDetails = 12 6", "MaxDetails = 10000 6",
                  "ヘッド項目 ﾃﾞｰﾀ行数 の値 10000 にエラーが検出されました。"},
        TableCase{"DataRows9999", "MaxDetails = 12 6", "MaxDetails = 9999 6",
                  "ヘッド項目 ﾃﾞｰﾀ行数 の値 9999 にエラーが検出されました。"},
        TableCase{"DataRows4000", "MaxDetails = 12 6", "MaxDetails = 4000 6", nullptr},
        TableCase{"DetailColumns0", "MaxDetails = 12 6 3 2 2", "MaxDetails = 5 3 3 2 0",
                  "ヘッド項目 明細列数 の値 0 にエラーが検出されました。"},
        TableCase{"DetailColumns3", "MaxDetails = 12 6 3 2 2", "MaxDetails = 12 6 3 2 3", nullptr},
        // The reader reports a type it does not know and takes the edition's own.
        TableCase{"AppTypeUnknown", "AppType = ﾃﾞｰﾀｴﾝﾄﾘ更新", "AppType = ﾃﾞｰﾀ削除", nullptr},
        // ---- the lines ----
        TableCase{"InOutThreeDigits", "HD_Code 3101", "HD_Code 310",
                  "項目 HD_Code の 入出 の値 310 にエラーが検出されました。"},
        TableCase{"InOutDigit4", "HD_Code 3101", "HD_Code 3141",
                  "項目 HD_Code の 入出 の値 3141 にエラーが検出されました。"},
        TableCase{"InOutDisplayMode", "HD_Code 3101", "HD_Code 3121",
                  "項目 HD_Code の 入出 の値 3121 にエラーが検出されました。"},
        TableCase{"InOutOfALabel", "HD_Title 0000", "HD_Title 0202",
                  "項目 HD_Title の 入出 の値 0202 にエラーが検出されました。"},
        TableCase{"TypeUnknown", "HD_Code 3101 code", "HD_Code 3101 日時",
                  "項目 HD_Code の 型 の値 日時 にエラーが検出されました。"},
        TableCase{"DateOnACheckBox", "BD_Tax 2202 code", "BD_Tax 2202 date",
                  "項目 BD_Tax の 型 の値 日付 にエラーが検出されました。"},
        TableCase{"TimeOnACombo", "HD_Kind 2202 code", "HD_Kind 2202 time",
                  "項目 HD_Kind の 型 の値 時刻 にエラーが検出されました。"},
        TableCase{"DisplayLengthDash", "HD_Code 3101 code 6 -", "HD_Code 3101 code - -",
                  "項目 HD_Code の 項目長の左欄 の値 - にエラーが検出されました。"},
        TableCase{"DisplayLength0", "HD_Code 3101 code 6 -", "HD_Code 3101 code 0 -",
                  "項目 HD_Code の 項目長の左欄 の値 0 にエラーが検出されました。"},
        TableCase{"StoredLengthDash", "BD_Qty 2202 numb 4 3", "BD_Qty 2202 numb 4 -", nullptr},
        TableCase{"AutoEnter", "HD_Code 3101 code 6 - A", "HD_Code 3101 code 6 - X",
                  "項目 HD_Code の E の値 X にエラーが検出されました。"},
        TableCase{"Alignment", "HD_Code 3101 code 6 - A L", "HD_Code 3101 code 6 - A Z",
                  "項目 HD_Code の A の値 Z にエラーが検出されました。"},
        TableCase{"Fixed", "HD_Code 3101 code 6 - A L N", "HD_Code 3101 code 6 - A L Q",
                  "項目 HD_Code の F の値 Q にエラーが検出されました。"},
        TableCase{"CharacterSet", "HD_Code 3101 code 6 - A L N U", "HD_Code 3101 code 6 - A L N ?",
                  "項目 HD_Code の C の値 ? にエラーが検出されました。"},
        TableCase{"PreCheck", "HD_Code 3101 code 6 - A L N U - - N", "HD_Code 3101 code 6 - A L N U - - Q",
                  "項目 HD_Code の P の値 Q にエラーが検出されました。"},
        TableCase{"SelectionList", "HD_Code 3101 code 6 - A L N U - -", "HD_Code 3101 code 6 - A L N U - Z",
                  "項目 HD_Code の S の値 Z にエラーが検出されました。"},
        TableCase{"SelectionListOnAVirtualItem", "HV_Memo 0202 name 10 - M L N N - -",
                  "HV_Memo 0202 name 10 - M L N N - S",
                  "項目 HV_Memo の S の値 S にエラーが検出されました。"},
        TableCase{"NameBeginsWithADigit", "HV_Memo", "HV_1emo",
                  "項目 HV_1emo の 名前 の値 1emo にエラーが検出されました。"},
        TableCase{"NameTooShort", "HV_Memo", "HV_Me",
                  "項目 HV_Me の 名前 の値 Me にエラーが検出されました。"},
        TableCase{"NameOfAControl", "HV_Memo", "HV_Code",
                  "項目 HV_Code の 名前 の値 Code にエラーが検出されました。"},
        // Without the long-name option a name wider than 8 bytes is refused when typed, never
        // when re-checked.
        TableCase{"NameLongerThanEight", "VObj = HV_Memo", "LongItemN = 0\nVObj = HV_Memorandum", nullptr}),
    qx::testing::ByName());

// A form seen for the first time: the window builds its table from the controls (the question
// answered OK) and F12 writes it. The next generation of the same form, "/make " on those files,
// reads that table without a correction and writes the same two files: the first table already
// holds a row in each body the form has, the extended one included.
class NewTable : public TableAgreement {};

TEST_F(NewTable, TheFirstTwoGenerationsOfAFormWriteTheSameFiles) {
  std::vector<at::ProjectFile> files = RulesProject();
  std::erase_if(files, [](const at::ProjectFile& f) { return f.name == "FR_RULES.SMR"; });
  for (int k = 0; k < kBoxes; ++k) d.answer_box(forms::vbOK);
  Start(files);
  ASSERT_FALSE(d.boxes().empty());
  ASSERT_EQ(text::to_utf8(d.boxes()[0].box.prompt).rfind("総括表(SMR) ", 0), 0u);
  d.key(forms::VK_F12);
  ASSERT_TRUE(d.ended()) << "F12 did not generate: " << Message().text;
  const Files first = Now();
  ASSERT_FALSE(first.table.empty());
  program.reset();

  fs::remove(folder / "ZORNIKA.LOG");
  std::ostringstream errors;
  const int status = analysis::RunMake(
      forms::JoinCommand({u"/make", text::from_utf8((Project() / "RULES.VBP").string())}),
      folder.path(), errors);
  const std::string log = text::to_utf8(text::from_cp932(ReadBytes(folder / "ZORNIKA.LOG")));
  EXPECT_EQ(status, analysis::kMakeDone) << log << errors.str();
  EXPECT_EQ(log.find("に変更"), std::string::npos) << "the table read back was corrected:\n" << log;
  EXPECT_EQ(Now().table, first.table);
  EXPECT_EQ(Now().module, first.module);
}

}  // namespace
}  // namespace qx::tool_screens::test
