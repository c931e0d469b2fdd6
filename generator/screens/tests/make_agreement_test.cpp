// One table, three verdicts: the main screen filled from a hand-edited summary table, its execute
// key (F12), and the "/make " run on the same files. For every head field and every line column a
// value refused in the window is refused by F12 and by the batch run, which names it in its log
// and writes nothing; a value the window takes is generated alike, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "generator/analysis/run/run_make.h"
#include "generator/analysis/testing/project_folder.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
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


// ---- tables a developer might have typed ----------------------------------------------------------

// A value put in place of one column of one line of the fixture's table.
struct Edit {
  int line;    // among the table's Obj and VObj lines, from 0
  int column;  // among the line's blank-separated columns after "Obj =", from 0 (the name)
  std::string value;  // UTF-8; the four characters \x81 stand for a lead byte without its trail byte
};

struct EditedTable {
  std::string name;
  std::vector<Edit> edits;
  std::optional<bool> refused;  // the verdict, where it is known
};
void PrintTo(const EditedTable& t, std::ostream* os) { *os << t.name; }

constexpr std::string_view kLeadByte = "\\x81";

std::vector<std::string> Blanked(const std::string& line) {
  std::vector<std::string> columns;
  std::istringstream in(line);
  for (std::string c; in >> c;) columns.push_back(c);
  return columns;
}

// The fixture's table with the edits made, as the file's bytes.
std::string EditedBytes(const std::string& utf8, const std::vector<Edit>& edits) {
  std::istringstream in(utf8);
  std::string out;
  int item = -1;
  for (std::string line; std::getline(in, line);) {
    if (line.starts_with("Obj = ") || line.starts_with("VObj = ")) {
      ++item;
      const size_t eq = line.find(" = ");
      std::vector<std::string> columns = Blanked(line.substr(eq + 3));
      for (const Edit& e : edits)
        if (e.line == item && e.column < static_cast<int>(columns.size())) columns[static_cast<size_t>(e.column)] = e.value;
      line = line.substr(0, eq + 3);
      for (size_t k = 0; k < columns.size(); ++k) line += (k ? " " : "") + columns[k];
    }
    out += line + "\n";
  }
  // CP932 has no lone lead byte: it is put in after the conversion.
  std::string bytes = at::ProjectText(out);
  for (size_t at = 0; (at = bytes.find(kLeadByte, at)) != std::string::npos;) bytes.replace(at, kLeadByte.size(), "\x81");
  return bytes;
}

// The values the runtime's statement reader gives one statement, and what it complained of.
struct ReadBack {
  std::u16string name;
  runtime::ItemDef item;
  std::vector<std::u16string> faults;
};

// The module's statements, each read as a screen reads it at its first load.
std::vector<ReadBack> ReadModule(const std::string& module_bytes) {
  std::vector<ReadBack> read;
  std::vector<std::u16string>* faults = nullptr;
  runtime::QX_SetMessageModule({.MsgBox = [&faults](std::u16string_view prompt, int, auto) {
    faults->emplace_back(prompt);
    return forms::vbOK;
  }});
  std::istringstream in(module_bytes);
  for (std::string line; std::getline(in, line);) {
    const std::u16string text = text::from_cp932(line);
    const size_t open = text.find(u") = \"");
    if (!text.starts_with(u"   QX_PSI$(") || open == std::u16string::npos) continue;
    std::u16string statement;
    for (size_t k = open + 5; k < text.size(); ++k) {
      if (text[k] != u'"') statement += text[k];
      else if (k + 1 < text.size() && text[k + 1] == u'"') statement += text[++k];
      else break;
    }
    ReadBack& r = read.emplace_back();
    faults = &r.faults;
    std::u16string parsed = text::Trim(statement) + u" ";
    runtime::QX_ObjParse(r.item, 0, parsed, r.name);
  }
  runtime::QX_SetMessageModule({});
  return read;
}

// What a line of the table stands for in the screen the module makes: the columns a statement
// reader fills, from the table's own text by the statement's rules.
struct Meant {
  int in_out = -1, type = -1, length = -1, auto_enter = -1, align = -1, fixed = -1, cls = -1, block = -1;
  std::u16string format;
};

int Switch(const std::u16string& c, std::u16string_view off, std::u16string_view on) {
  if (c.size() != 1) return -1;
  if (off.find(c[0]) != std::u16string_view::npos) return 0;
  return on.find(c[0]) != std::u16string_view::npos ? 1 : -1;
}

Meant MeantBy(const std::vector<std::u16string>& c) {
  Meant m;
  if (c[1].size() == 4 && c[1].find_first_not_of(u"0123") == std::u16string::npos) {
    const int v = (c[1][0] - u'0') * 64 + (c[1][1] - u'0') * 16 + (c[1][2] - u'0') * 4 + (c[1][3] - u'0');
    m.in_out = v * 256 + v;
  }
  const std::u16string_view types[] = {u"date", u"time", u"numb", u"snum", u"code", u"memo", u"name"};
  for (size_t k = 0; k < std::size(types); ++k)
    if (c[2] == types[k]) m.type = static_cast<int>(k) + 1;
  if (!c[3].empty() && c[3].size() <= 5 && c[3].find_first_not_of(u"0123456789") == std::u16string::npos)
    m.length = std::stoi(text::to_utf8(c[3]));
  m.auto_enter = Switch(c[5], u"-0M", u"1A");
  m.align = Switch(c[6], u"-0LMCN", u"1RQ");
  m.fixed = Switch(c[7], u"-0N", u"1Y");
  m.cls = c[8].size() == 1 ? c[8][0] : -1;
  m.format = c[9] == u"-" ? u"" : c[9];
  // The table's "-" and "0" stand for block 1.
  const std::u16string block = c[12] == u"-" || c[12] == u"0" ? u"1" : c[12];
  if (const size_t at = std::u16string_view(u"123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").find(block);
      block.size() == 1 && at != std::u16string_view::npos)
    m.block = static_cast<int>(at) + 1;
  return m;
}

class EditedTables : public ToolScreen, public ::testing::WithParamInterface<EditedTable> {
 protected:
  void SetUp() override {}

  fs::path Project() const { return folder / "rules"; }
  Files Now() const { return {ReadBytes(Project() / "FR_RULES.SMR"), ReadBytes(Project() / "FR_RULES.PSI")}; }

  std::vector<at::ProjectFile> Files_() const {
    std::vector<at::ProjectFile> files = RulesProject();
    std::erase_if(files, [](const at::ProjectFile& f) { return f.name == "FR_RULES.SMR"; });
    return files;
  }
  std::string Table() const {
    for (const at::ProjectFile& f : RulesProject())
      if (f.name == "FR_RULES.SMR") return f.text;
    return {};
  }
  void WriteTable() { at::WriteBinary(Project() / "FR_RULES.SMR", EditedBytes(Table(), GetParam().edits)); }
};

TEST_P(EditedTables, TheWindowAndTheBatchRunAgreeAndTheRuntimeReadsWhatTheTableHolds) {
  const EditedTable& c = GetParam();
  const std::string table_bytes = EditedBytes(Table(), c.edits);

  // The window: the edited table read as the screen is filled, then F12; every box answered OK.
  d.answer_unqueued([](const forms::MsgBoxRequest&) { return forms::vbOK; }, {});
  at::WriteProject(Project(), Files_());
  WriteTable();
  StartOn(Project() / "RULES.VBP");
  const Files before = Now();
  d.key(forms::VK_F12);
  const bool window_refused = !d.ended();
  d.answer_unqueued({}, {});
  const Files window = Now();
  if (window_refused) {
    EXPECT_EQ(window, before) << "F12 wrote a refused table";
  }
  program.reset();

  // The batch run on the same files.
  at::WriteProject(Project(), Files_());
  WriteTable();
  fs::remove(Project() / "FR_RULES.PSI");
  fs::remove(folder / "ZORNIKA.LOG");
  const Files batch_before = Now();
  std::ostringstream errors;
  const int status = analysis::RunMake(
      forms::JoinCommand({u"/make", text::from_utf8((Project() / "RULES.VBP").string())}), folder.path(), errors);
  const std::string log = text::to_utf8(text::from_cp932(ReadBytes(folder / "ZORNIKA.LOG")));
  const bool batch_refused = status != analysis::kMakeDone;
  EXPECT_EQ(batch_refused, window_refused) << "the window " << (window_refused ? "refused" : "generated")
                                           << ", the batch run " << (batch_refused ? "refused" : "generated") << "\n"
                                           << log;
  if (c.refused) {
    EXPECT_EQ(window_refused, *c.refused) << log;
  }
  if (batch_refused) {
    EXPECT_EQ(Now(), batch_before) << "the batch run wrote a refused table";
    EXPECT_NE(log.find("にエラーが検出されました。"), std::string::npos) << "the refusal is not named\n" << log;
    return;
  }
  ASSERT_FALSE(window_refused);
  EXPECT_TRUE(Now() == window) << "the window and the batch run wrote different files\n"
                               << Now().table << "\n----\n" << window.table;

  // Each statement of the module, read by the runtime, stands for what the edited table said.
  std::vector<std::vector<std::u16string>> lines;
  {
    std::istringstream in(text::from_cp932(table_bytes).empty() ? std::string() : text::to_utf8(text::from_cp932(table_bytes)));
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("Obj = ") && !line.starts_with("VObj = ")) continue;
      std::vector<std::u16string> columns;
      for (const std::string& col : Blanked(line.substr(line.find(" = ") + 3))) columns.push_back(text::from_utf8(col));
      lines.push_back(std::move(columns));
    }
  }
  const std::vector<ReadBack> read = ReadModule(window.module);
  ASSERT_FALSE(read.empty());
  for (const ReadBack& r : read) {
    SCOPED_TRACE(text::to_utf8(r.name));
    EXPECT_TRUE(r.faults.empty()) << text::to_utf8(r.faults.front());
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l[0] == r.name; });
    if (line == lines.end()) continue;  // a control the table does not name gets its default line
    const Meant m = MeantBy(*line);
    EXPECT_EQ(r.item.InOut, m.in_out);
    EXPECT_EQ(r.item.DispType, m.type);
    EXPECT_EQ(r.item.DispLen, m.length);
    EXPECT_EQ(r.item.AutoEnter, m.auto_enter);
    EXPECT_EQ(r.item.Align, m.align);
    EXPECT_EQ(r.item.Fixed, m.fixed);
    EXPECT_EQ(r.item.Class, m.cls);
    EXPECT_EQ(text::to_utf8(r.item.Format), text::to_utf8(m.format));
    EXPECT_EQ(r.item.Block, m.block);
  }
}

// The columns of a table line: 1 in/out, 3 display length, 4 stored length, 5 auto-enter,
// 6 alignment, 7 fixed, 8 class, 12 block (line 0 is HD_Code, 6 BD_Qty).
EditedTable Named(std::string name, std::vector<Edit> edits, bool refused) {
  return {std::move(name), std::move(edits), refused};
}

INSTANTIATE_TEST_SUITE_P(
    Named, EditedTables,
    ::testing::Values(
        Named("AsItIs", {}, false),
        // A number is its digits: anything else would be read as another number somewhere.
        Named("Length12abc", {{0, 3, "12abc"}}, true), Named("Length5Minus", {{0, 3, "5-"}}, true),
        Named("Length1e3", {{0, 3, "1e3"}}, true), Named("LengthPlus5", {{0, 3, "+5"}}, true),
        Named("LengthHex", {{0, 3, "&H10"}}, true), Named("LengthThousands", {{0, 3, "1,000"}}, true),
        Named("LengthYen", {{0, 3, "\\5"}}, true), Named("LengthPoint", {{0, 3, "5.0"}}, true),
        Named("LengthFullWidth", {{0, 3, "１２"}}, true), Named("LengthLeadByte", {{0, 3, "1\\x81"}}, true),
        Named("LengthLeadingZero", {{0, 3, "05"}}, false),
        Named("StoredLength12abc", {{6, 4, "12abc"}}, true), Named("StoredLengthPlus3", {{6, 4, "+3"}}, true),
        Named("StoredLength1e1", {{6, 4, "1e1"}}, true), Named("StoredLengthLeadingZero", {{6, 4, "03"}}, false),
        Named("InOutPlus", {{0, 1, "+301"}}, true),
        // One letter in a one-letter column.
        Named("AlignRM", {{0, 6, "RM"}}, true), Named("AlignL1", {{0, 6, "L1"}}, true),
        Named("AutoEnterM1", {{0, 5, "M1"}}, true), Named("FixedN1", {{0, 7, "N1"}}, true),
        Named("ClassAB", {{0, 8, "AB"}}, true), Named("Class0123", {{0, 8, "0123"}}, true),
        Named("ClassZDash", {{0, 8, "Z-"}}, true), Named("PreCheckIN", {{0, 11, "IN"}}, true),
        Named("Block00", {{0, 12, "00"}}, true), Named("Block12", {{0, 12, "12"}}, true),
        Named("BlockLowerCase", {{0, 12, "a"}}, true), Named("Block2", {{0, 12, "2"}}, false)),
    qx::testing::ByName());

// Tables with one to three columns put in place at random, from the forms a developer's hand
// gives a value: digits, signs, exponents, hex, separators, full-width digits, lead bytes without
// their trail byte, two letters; and as often the values the column takes.
std::vector<EditedTable> RandomTables(int count) {
  using Values = std::vector<std::string>;
  const Values odd_numbers = {"+5", "-5", "5-", "1e3", "2E1", "&H10", "&h8", "1,000", "1.0", "5.", "\\5",
                              "１２", "９", "1\\x81", "\\x81", "32768", "99999999", "12abc"};
  const Values odd_letters = {"a", "RM", "L1", "AB", "0123", "Z-", "00", "12", "M1", "IN", "\\x81", "Ｒ", "?"};
  struct Column {
    int column;
    Values takes, odd;
  };
  const std::vector<Column> columns = {
      {1, {"3101", "2202", "0000", "0202", "3300", "1000"}, {"+301", "301", "33010", "1e30", "0x01", "２２０２", "22\\x81"}},
      {3, {"1", "4", "06", "12", "300", "32767"}, odd_numbers},
      {4, {"0", "2", "4", "08", "20"}, odd_numbers},
      {5, {"-", "0", "1", "A", "M"}, odd_letters},
      {6, {"0", "1", "L", "R", "M", "Q"}, odd_letters},
      {7, {"0", "1", "N", "Y"}, odd_letters},
      {8, {"0", "A", "B", "C", "U", "N", "Z", "-", "K"}, odd_letters},
      {11, {"F", "I", "N", "X"}, odd_letters},
      {12, {"1", "2", "9", "A", "Z", "-", "0"}, odd_letters},
  };
  std::mt19937 random(20261216);
  const auto pick = [&random](const Values& v) { return v[random() % v.size()]; };
  std::vector<EditedTable> tables;
  for (int n = 0; n < count; ++n) {
    EditedTable t;
    t.name = "Table" + std::to_string(n);
    const int edits = 1 + static_cast<int>(random() % 3);
    for (int k = 0; k < edits; ++k) {
      const Column& c = columns[random() % columns.size()];
      t.edits.push_back({static_cast<int>(random() % 16), c.column, random() % 3 == 0 ? pick(c.odd) : pick(c.takes)});
    }
    tables.push_back(std::move(t));
  }
  return tables;
}

INSTANTIATE_TEST_SUITE_P(Generated, EditedTables, ::testing::ValuesIn(RandomTables(36)),
                         qx::testing::ByName());

}  // namespace
}  // namespace qx::tool_screens::test
