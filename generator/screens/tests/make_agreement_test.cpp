// One table, three verdicts: the main screen filled from a hand-edited summary table, its execute
// key (F12), and the "/make " run on the same files. For every head field and every line column a
// value refused in the window is refused by F12 and by the batch run, which names it in its log
// and writes nothing; a value the window takes is generated alike, byte for byte. Both ends of
// every range the checks hold have a row of their own; a table the reader would misread (another
// encoding, a statement's columns shifted) is refused by both; a head value the reader replaced is
// said in the window and refused by the batch run, named as the table holds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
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
  // A relation between columns, checked as a value is typed: filled from the table no cell is
  // red, and F12 refuses with a box that names the value, the cursor on its cell.
  bool relation = false;
};
void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

// The files of one verdict: the table and the module as they stand afterwards.
struct Files {
  std::string table, module;
  bool operator==(const Files&) const = default;
};

// The fixture project with `from` replaced by `to` in its table.
std::vector<at::ProjectFile> WithTable(const std::string& from, const std::string& to) {
  return ToolScreen::Edited(ToolScreen::RulesProject(), "FR_RULES.SMR", from, to);
}

constexpr std::string_view kLeadByte = "\\x81";

// The project with its table given as the file's bytes: the fixture's table (UTF-8) made what the
// tool writes, then `spoil` done to those bytes; the four characters \x81 stand for that byte.
std::vector<at::ProjectFile> WithTableBytes(std::vector<at::ProjectFile> files,
                                            const std::function<std::string(std::string)>& spoil) {
  for (at::ProjectFile& f : files) {
    if (f.name != "FR_RULES.SMR") continue;
    std::string bytes = spoil(at::ProjectText(f.text));
    for (size_t at = 0; (at = bytes.find(kLeadByte, at)) != std::string::npos;)
      bytes.replace(at, kLeadByte.size(), "\x81");
    static constexpr char kHex[] = "0123456789ABCDEF";
    f.name += ".hex";
    f.text.clear();
    for (const unsigned char b : bytes) {
      f.text += kHex[b >> 4];
      f.text += kHex[b & 15];
    }
  }
  return files;
}

// The window, its F12 and the batch run on one project.
class Agreement : public ToolScreen {
 protected:
  void SetUp() override {}

  static constexpr int kBoxes = 20;

  fs::path Project() const { return folder / "rules"; }

  Files Now() const {
    return {ReadBytes(Project() / "FR_RULES.SMR"), ReadBytes(Project() / "FR_RULES.PSI")};
  }

  // The window, F12 and the batch run on `files`: refused by all three, the batch run's log naming
  // `refusal`, nothing written; or (null) generated alike. A `relation` is refused by F12 alone.
  void Verdicts(const std::vector<at::ProjectFile>& files, const char* refusal,
                bool relation = false);
  // Writes `files` afresh for a batch run, without a module or a log; the files before the run.
  Files FreshForBatch(const std::vector<at::ProjectFile>& files) {
    at::WriteProject(Project(), files);
    fs::remove(Project() / "FR_RULES.PSI");
    fs::remove(folder / "ZORNIKA.LOG");
    return Now();
  }
  // Runs "/make" on the project as it stands; its status and its log.
  int Make(std::string& log) {
    std::ostringstream errors;
    const int status = analysis::RunMake(
        forms::JoinCommand({u"/make", text::from_utf8((Project() / "RULES.VBP").string())}),
        folder.path(), errors);
    log = text::to_utf8(text::escaped(text::from_cp932(ReadBytes(folder / "ZORNIKA.LOG")))) +
          errors.str();
    return status;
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

class TableAgreement : public Agreement, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TableAgreement, TheWindowF12AndTheBatchRunGiveOneVerdict) {
  Verdicts(WithTable(GetParam().from, GetParam().to), GetParam().refusal, GetParam().relation);
}

void Agreement::Verdicts(const std::vector<at::ProjectFile>& files, const char* refusal,
                         bool relation) {
  const bool refused = refusal != nullptr;

  // The window: the table's values re-checked as the screen is filled, then F12. Every box the
  // analysis or the checks show is answered OK.
  for (int k = 0; k < kBoxes; ++k) d.answer_box(forms::vbOK);
  Start(files);
  const Files before = Now();
  const std::vector<std::string> red = Refused();
  EXPECT_EQ(!red.empty(), refused && !relation) << ::testing::PrintToString(red);
  const size_t boxes = d.boxes().size();
  d.key(forms::VK_F12);
  EXPECT_EQ(d.ended(), !refused) << "F12";
  if (refused) {
    EXPECT_GT(d.boxes().size(), boxes) << "F12 refused without its box";
  }
  if (relation && d.boxes().size() > boxes) {
    const std::string box = text::to_utf8(d.boxes().back().box.prompt);
    EXPECT_NE(box.find(refusal), std::string::npos) << box;
    // The cursor goes to the cell the box names, and the window stays for the correction.
    const std::vector<std::string> marked = Refused();
    ASSERT_EQ(marked.size(), 1u) << ::testing::PrintToString(marked);
    const size_t colon = marked[0].find(':');
    const std::u16string item = text::from_utf8(marked[0].substr(0, colon));
    const int line = colon == std::string::npos ? -1 : std::stoi(marked[0].substr(colon + 1));
    const auto& def =
        line < 0 ? screen::ItemOf(screen(), item) : screen::ItemOf(screen(), item, line);
    EXPECT_EQ(pp().CurPos, def.Pos) << marked[0];
    EXPECT_TRUE(pp().Ready);
  }
  const Files window = Now();
  if (refused) {
    EXPECT_EQ(window, before) << "F12 wrote a refused table";
  }
  program.reset();

  // The batch run on the same files, from the program folder of the window.
  const Files batch_before = FreshForBatch(files);
  std::string log;
  const int status = Make(log);
  if (refused) {
    EXPECT_EQ(status, analysis::kMakeAborted) << log;
    EXPECT_EQ(Now(), batch_before) << "the batch run wrote a refused table";
    EXPECT_NE(log.find(refusal), std::string::npos) << log;
    // The refusal stands before the run's abort line.
    EXPECT_LT(log.find(refusal), log.find("に関する処理が中断されました。")) << log;
  } else {
    EXPECT_EQ(status, analysis::kMakeDone) << log;
    EXPECT_TRUE(Now() == window) << "the window and the batch run wrote different files\n"
                                 << Now().module << "\n----\n"
                                 << window.module;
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
        TableCase{"PreCheck", "HD_Code 3101 code 6 - A L N U - - N",
                  "HD_Code 3101 code 6 - A L N U - - Q",
                  "項目 HD_Code の P の値 Q にエラーが検出されました。"},
        TableCase{"SelectionList", "HD_Code 3101 code 6 - A L N U - -",
                  "HD_Code 3101 code 6 - A L N U - Z",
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
        // A name begins with a letter, of either width, or a kana or kanji.
        TableCase{"NameBeginsWithAColon", "HV_Memo", "HV_:emo",
                  "項目 HV_:emo の 名前 の値 :emo にエラーが検出されました。"},
        TableCase{"NameBeginsWithASlash", "HV_Memo", "HV_/emo",
                  "項目 HV_/emo の 名前 の値 /emo にエラーが検出されました。"},
        TableCase{"NameBeginsWithAnUnderscore", "HV_Memo", "HV__emo",
                  "項目 HV__emo の 名前 の値 _emo にエラーが検出されました。"},
        TableCase{"NameBeginsWithAFullWidthDigit", "HV_Memo", "HV_１emo",
                  "項目 HV_１emo の 名前 の値 １emo にエラーが検出されました。"},
        TableCase{"NameBeginsWithAFullWidthColon", "HV_Memo", "HV_：emo",
                  "項目 HV_：emo の 名前 の値 ：emo にエラーが検出されました。"},
        TableCase{"NameBeginsWithAFullWidthLetter", "HV_Memo", "HV_Ｍemo", nullptr},
        TableCase{"NameBeginsWithAKanji", "HV_Memo", "HV_備考", nullptr},
        TableCase{"NameBeginsWithASmallLetter", "HV_Memo", "HV_memo", nullptr},
        TableCase{"NameBeginsWithAFullWidthSmallLetter", "HV_Memo", "HV_ｍemo", nullptr},
        // ---- the relations between columns ----
        TableCase{"DoubleByteOddLength", "HD_Code 3101 code 6 - A L N U",
                  "HD_Code 3101 code 7 - A L N M",
                  "項目 HD_Code の 項目長の左欄 の値 7 にエラーが検出されました。", true},
        TableCase{"DoubleByteEvenLength", "HD_Code 3101 code 6 - A L N U",
                  "HD_Code 3101 code 6 - A L N M", nullptr},
        TableCase{"DateWithAStoredLength", "HD_Date 2202 date 10 -", "HD_Date 2202 date 10 8",
                  "項目 HD_Date の 項目長の右欄 の値 8 にエラーが検出されました。", true},
        TableCase{"DateWithoutFormat", "HD_Date 2202 date 10 - A L Y 0 YYYY/MM/DD",
                  "HD_Date 2202 date 10 - A L Y 0 -",
                  "項目 HD_Date の フォーマット の値 (空欄) にエラーが検出されました。", true},
        TableCase{"TimeWithAStoredLength", "HD_Date 2202 date 10 - A L Y 0 YYYY/MM/DD",
                  "HD_Date 2202 time 8 5 A L Y 0 HH:MM:SS",
                  "項目 HD_Date の 項目長の右欄 の値 5 にエラーが検出されました。", true},
        TableCase{"TimeWithoutFormat", "HD_Date 2202 date 10 - A L Y 0 YYYY/MM/DD",
                  "HD_Date 2202 time 8 - A L Y 0 -",
                  "項目 HD_Date の フォーマット の値 (空欄) にエラーが検出されました。", true},
        TableCase{"RightAlignedAndFixed", "HD_Code 3101 code 6 - A L N U",
                  "HD_Code 3101 code 6 - A R Y U",
                  "項目 HD_Code の F の値 Y にエラーが検出されました。", true},
        TableCase{"LeftAlignedAndFixed", "HD_Code 3101 code 6 - A L N U",
                  "HD_Code 3101 code 6 - A L Y U", nullptr},
        TableCase{"NumberFixed", "BD_Qty 2202 numb 4 3 A R N", "BD_Qty 2202 numb 4 3 A L Y",
                  "項目 BD_Qty の F の値 Y にエラーが検出されました。", true},
        TableCase{
            "KadeonDateOfAnotherClass",
            "VirtualCtrl = 1\nObj = HD_Code 3101 code 6 - A L N U - - N 1\n"
            "Obj = HD_Name 2202 name 20 - M L N N - - N 1\nObj = HD_Date 2202 date 10 - A L Y 0",
            "VirtualCtrl = 1\nSpecID = \"Kadeon\"\nObj = HD_Code 3101 code 6 - A L N U - - N 1\n"
            "Obj = HD_Name 2202 name 20 - M L N N - - N 1\nObj = HD_Date 2202 date 10 - A L Y A",
            "項目 HD_Date の C の値 A にエラーが検出されました。", true},
        TableCase{"KadeonSignedNumberOneByteWide", "VirtualCtrl = 1\nObj = HD_Code 3101 code 6 -",
                  "VirtualCtrl = 1\nSpecID = \"Kadeon\"\nObj = HD_Code 3101 snum 1 -",
                  "項目 HD_Code の 項目長の左欄 の値 1 にエラーが検出されました。", true},
        // Without the long-name option a name wider than 8 bytes is refused when typed, never
        // when re-checked.
        TableCase{"NameLongerThanEight", "VObj = HV_Memo", "LongItemN = 0\nVObj = HV_Memorandum",
                  nullptr}),
    qx::testing::ByName());

// Several relations refused by F12: the box names each, and the cursor goes to the first of them
// in the order of the lines, the one the box names first.
TEST_F(Agreement, F12WithSeveralRefusedRelationsPutsTheCursorOnTheFirst) {
  std::vector<at::ProjectFile> files =
      Edited(RulesProject(), "FR_RULES.SMR", "HD_Code 3101 code 6 - A L N U",
             "HD_Code 3101 code 7 - A L N M");
  files = Edited(files, "FR_RULES.SMR", "HD_Date 2202 date 10 -", "HD_Date 2202 date 10 8");
  d.answer_unqueued([](const forms::MsgBoxRequest&) { return forms::vbOK; }, {});
  Start(files);
  const size_t boxes = d.boxes().size();
  d.key(forms::VK_F12);
  ASSERT_FALSE(d.ended());
  ASSERT_GT(d.boxes().size(), boxes);
  const std::string box = text::to_utf8(d.boxes().back().box.prompt);
  const size_t code = box.find("項目 HD_Code の 項目長の左欄 の値 7 "),
               date = box.find("項目 HD_Date の 項目長の右欄 の値 8 ");
  ASSERT_NE(code, std::string::npos) << box;
  ASSERT_NE(date, std::string::npos) << box;
  EXPECT_LT(code, date) << box;
  const std::vector<std::string> marked = Refused();
  ASSERT_EQ(marked.size(), 1u) << ::testing::PrintToString(marked);
  const int line = LineOf(u"Code");
  EXPECT_EQ(marked[0], "BD_Length1:" + std::to_string(line));
  EXPECT_EQ(pp().CurPos, screen::ItemOf(screen(), u"BD_Length1", line).Pos);
  d.answer_unqueued({}, {});
}

// A relation refused as the developer typed (a date's format cleared, with Enter or without): F12
// names it in its box as it names one read from the table, never only that the screen is
// incomplete, and the cursor goes to the format the box names, not to the first column the
// relation marked; nothing is written.
class TypedRelation : public Agreement, public ::testing::WithParamInterface<bool> {};

TEST_P(TypedRelation, F12NamesItAndPutsTheCursorOnTheCellItNames) {
  const bool enter = GetParam();
  d.answer_unqueued([](const forms::MsgBoxRequest&) { return forms::vbOK; }, {});
  Start(RulesProject());
  const Files before = Now();
  const int line = LineOf(u"Date");
  ASSERT_GE(line, 0);
  Type(u"BD_FormatCh", line, u"");  // the old text selected: Delete empties the box
  d.key(forms::VK_DELETE);
  if (enter) d.key(forms::VK_RETURN);
  const size_t boxes = d.boxes().size();
  d.key(forms::VK_F12);
  ASSERT_FALSE(d.ended());
  ASSERT_GT(d.boxes().size(), boxes) << "F12 refused without its box";
  const std::string box = text::to_utf8(d.boxes().back().box.prompt);
  EXPECT_NE(box.find("項目 HD_Date の フォーマット の値 (空欄) にエラーが検出されました。"),
            std::string::npos)
      << box;
  EXPECT_EQ(pp().CurPos, screen::ItemOf(screen(), u"BD_FormatCh", line).Pos);
  EXPECT_TRUE(pp().Ready);
  EXPECT_EQ(Now(), before) << "F12 wrote a refused table";
  // A format typed again lets F12 write.
  Enter(u"BD_FormatCh", line, u"YYYY/MM/DD");
  d.key(forms::VK_F12);
  EXPECT_TRUE(d.ended()) << text::to_utf8(d.boxes().back().box.prompt);
  d.answer_unqueued({}, {});
}

INSTANTIATE_TEST_SUITE_P(Entry, TypedRelation, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Entered" : "LeftInTheBox";
                         });

// The extended body's data rows over their limit are refused by F12 and the batch run naming
// them, as the table holds them; the body's data rows, which cannot mend them, are never blamed.
class ExtendedDataRows : public Agreement, public ::testing::WithParamInterface<const char*> {};

TEST_P(ExtendedDataRows, OverTheLimitAreNamedNotTheBodysRows) {
  const char* from = "MaxDetails = 12 6 3 2";
  {
    const char* rows = GetParam();
    const bool refused = std::string_view(rows) == "10000";
    const std::vector<at::ProjectFile> files =
        WithTable(from, std::string("MaxDetails = 12 6 ") + rows + " 2");
    const std::string named = std::string("総括表 MaxDetails の拡張ﾎﾞﾃﾞｨ部のﾃﾞｰﾀ行数 の値 ") +
                              rows + " にエラーが検出されました。";
    d.answer_unqueued([](const forms::MsgBoxRequest&) { return forms::vbOK; }, {});
    Start(files);
    EXPECT_EQ(Refused(), std::vector<std::string>{});
    const Files before = Now();
    const size_t boxes = d.boxes().size();
    d.key(forms::VK_F12);
    EXPECT_EQ(d.ended(), !refused);
    if (refused) {
      ASSERT_GT(d.boxes().size(), boxes);
      const std::string box = text::to_utf8(d.boxes().back().box.prompt);
      EXPECT_NE(box.find(named), std::string::npos) << box;
      EXPECT_EQ(Now(), before);
      EXPECT_TRUE(pp().Ready);
    }
    d.answer_unqueued({}, {});
    program.reset();

    const Files batch_before = FreshForBatch(files);
    std::string log;
    EXPECT_EQ(Make(log), refused ? analysis::kMakeAborted : analysis::kMakeDone) << log;
    EXPECT_EQ(log.find("ヘッド項目 ﾃﾞｰﾀ行数"), std::string::npos) << log;
    if (refused) {
      EXPECT_NE(log.find(named), std::string::npos) << log;
      EXPECT_EQ(Now(), batch_before);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, ExtendedDataRows, ::testing::Values("10000", "9999"));

// ---- both ends of every range the checks hold ---------------------------------------------------

// One value put in one column of the line of HD_Code (a text box), or in place of another line;
// its verdict is the rules' own, so that a limit moved by one or a letter dropped from a set of
// letters is caught by the row beside it.
struct RangeCase {
  std::string name, from, to;
  std::string refusal;  // the batch run's log (UTF-8); empty: the value is taken
};
void PrintTo(const RangeCase& c, std::ostream* os) { *os << c.name; }

class RangeEnds : public Agreement, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(RangeEnds, TheWindowF12AndTheBatchRunGiveTheRulesVerdict) {
  const RangeCase& c = GetParam();
  Verdicts(WithTable(c.from, c.to), c.refusal.empty() ? nullptr : c.refusal.c_str());
}

constexpr const char* kCodeLine = "HD_Code 3101 code 6 - A L N U - - N 1";

// The HD_Code line with column k (0 the name) holding `value`.
std::string CodeLine(size_t k, const std::string& value) {
  std::vector<std::string> columns;
  std::istringstream in(kCodeLine);
  for (std::string c; in >> c;) columns.push_back(c);
  columns[k] = value;
  std::string line;
  for (const std::string& c : columns) line += (line.empty() ? "" : " ") + c;
  return line;
}

std::vector<RangeCase> RangeRows() {
  std::vector<RangeCase> rows;
  // A one-letter column: each letter at an end of a run of the set taken, the letters beside the
  // runs refused.
  struct Letters {
    const char* name;
    size_t column;
    const char* caption;
    std::vector<std::string> taken, refused;
  };
  const Letters letters[] = {
      {"AutoEnter", 5, "E", {"0", "1", "M", "A"}, {"/", "2", "L", "N", "@", "B", "-"}},
      {"Alignment", 6, "A", {"0", "1", "L", "M", "Q", "R"}, {"/", "2", "K", "N", "P", "S"}},
      {"Fixed", 7, "F", {"0", "1", "N", "Y"}, {"/", "2", "M", "O", "X", "Z"}},
      {"CharacterSet",
       8,
       "C",
       {"0", "3", "A", "H", "K", "N", "S", "U", "W", "Z", "-"},
       {"/", "4", "@", "I", "J", "O", "R", "V", "X", "Y", ",", ".", "a"}},
      {"SelectionList", 10, "S", {"S", "K", "F"}, {"R", "T", "J", "L", "E", "G", "s"}},
      {"PreCheck", 11, "P", {"F", "I", "N", "X"}, {"E", "G", "H", "J", "M", "O", "W", "Y", "n"}},
      // A table's "0" and "-" stand for block 1.
      {"Block", 12, "B", {"1", "9", "A", "Z", "-", "0"}, {"/", ":", "@", "[", "a", ",", "."}},
  };
  const auto refusal = [](const char* caption, const std::string& value) {
    return "項目 HD_Code の " + std::string(caption) + " の値 " + value +
           " にエラーが検出されました。";
  };
  // A value as a test's name holds it: signs by their names, a small letter marked.
  const auto named = [](const std::string& s) {
    static const std::pair<char, const char*> kNames[] = {
        {'/', "Slash"}, {':', "Colon"}, {'@', "At"},  {'[', "Bracket"},
        {',', "Comma"}, {'.', "Point"}, {'-', "Dash"}};
    std::string name;
    for (const char c : s) {
      const auto sign = std::find_if(std::begin(kNames), std::end(kNames),
                                     [c](const auto& n) { return n.first == c; });
      if (sign != std::end(kNames))
        name += sign->second;
      else if (c >= 'a' && c <= 'z')
        name += "Small" + std::string(1, static_cast<char>(c - 32));
      else
        name += c;
    }
    return name;
  };
  for (const Letters& l : letters) {
    for (const std::string& v : l.taken)
      rows.push_back(
          {std::string(l.name) + named(v) + "Taken", kCodeLine, CodeLine(l.column, v), ""});
    for (const std::string& v : l.refused)
      rows.push_back({std::string(l.name) + named(v) + "Refused", kCodeLine, CodeLine(l.column, v),
                      refusal(l.caption, v)});
  }
  // In/out: four digits 0 to 3, the third 0.
  for (const char* v : {"0101", "3300", "3103", "0000"})
    rows.push_back({std::string("InOut") + v + "Taken", kCodeLine, CodeLine(1, v), ""});
  for (const char* v : {"4101", "/101", "3310", "3104", "31010"})
    rows.push_back({std::string("InOut") + named(v) + "Refused", kCodeLine, CodeLine(1, v),
                    refusal("入出", v)});
  // Lengths: a byte count of 1 to 32767 shown, 0 to 32767 stored (0: none).
  for (const char* v : {"1", "32767"})
    rows.push_back({std::string("DisplayLength") + v + "Taken", kCodeLine, CodeLine(3, v), ""});
  for (const char* v : {"0", "32768"})
    rows.push_back({std::string("DisplayLength") + v + "Refused", kCodeLine, CodeLine(3, v),
                    refusal("項目長の左欄", v)});
  for (const char* v : {"0", "1", "32767"})
    rows.push_back({std::string("StoredLength") + v + "Taken", kCodeLine, CodeLine(4, v), ""});
  rows.push_back({"StoredLength32768Refused", kCodeLine, CodeLine(4, "32768"),
                  refusal("項目長の右欄", "32768")});
  // Type names: each family's last variant taken, the next refused.
  for (const auto& [name, taken, refused] :
       {std::tuple{"Code", "コード02", "コード03"}, std::tuple{"Number", "数値02", "数値03"},
        std::tuple{"Name", "名称02", "名称03"}, std::tuple{"Memo", "メモ01", "メモ02"}}) {
    rows.push_back({std::string("Type") + name + "LastTaken", kCodeLine, CodeLine(2, taken), ""});
    rows.push_back({std::string("Type") + name + "NextRefused", kCodeLine, CodeLine(2, refused),
                    refusal("型", refused)});
  }
  // A virtual item's name: three bytes at least.
  rows.push_back({"NameOfThreeBytesTaken", "HV_Memo", "HV_Mem", ""});
  rows.push_back({"NameOfADoubleByteAndALetterTaken", "HV_Memo", "HV_あa", ""});
  // Data rows: as many as the generated screen holds (2 x 16 lines + 2 x (3 - 1) + 5 x (rows - 1)
  // at most 32765), not one more; detail columns 1 at least.
  rows.push_back({"DataRowsTheScreenHoldsTaken", "MaxDetails = 12 6", "MaxDetails = 6546 6", ""});
  rows.push_back({"DataRowsOneMoreRefused", "MaxDetails = 12 6", "MaxDetails = 6547 6",
                  "ヘッド項目 ﾃﾞｰﾀ行数 の値 6547 にエラーが検出されました。"});
  rows.push_back({"DetailColumns1Taken", "MaxDetails = 12 6 3 2 2", "MaxDetails = 12 6 3 2 1", ""});
  // Data rows 9999 at most, before the screen's size is counted: on this form 9999 already gives
  // a screen too large, 10000 is refused as too many.
  rows.push_back({"DataRows9999RefusedForTheScreensSize", "MaxDetails = 12 6",
                  "MaxDetails = 9999 6",
                  "ヘッド項目 ﾃﾞｰﾀ行数 の値 9999 にエラーが検出されました。\r\n"
                  "取り扱える範囲を越えるので、ボディ部のデータ行数を少なくしてください。"});
  rows.push_back({"DataRows10000RefusedAsTooMany", "MaxDetails = 12 6", "MaxDetails = 10000 6",
                  "ヘッド項目 ﾃﾞｰﾀ行数 の値 10000 にエラーが検出されました。\r\n"
                  "ボディ部のデータ行数は、9999 以下にしてください。"});
  // One data row, one detail row in one column: the least a body has.
  rows.push_back(
      {"DataRows1Taken", "MaxDetails = 12 6 3 2 2 1 12", "MaxDetails = 1 1 3 2 1 1 1", ""});
  // A virtual item's name: its first character no digit (0 to 9) and no "_", two bytes too few
  // also when they are one double-byte character.
  const auto name_refusal = [](const std::string& name) {
    return "項目 HV_" + name + " の 名前 の値 " + name + " にエラーが検出されました。";
  };
  for (const std::string v : {"0emo", "9emo", "_emo"})
    rows.push_back({"NameBeginningWith" +
                        (v[0] == '_' ? std::string("Underscore") : v.substr(0, 1)) + "Refused",
                    "HV_Memo", "HV_" + v, name_refusal(v)});
  rows.push_back({"NameOfOneDoubleByteRefused", "HV_Memo", "HV_あ", name_refusal("あ")});
  // A label's in/out: digits 0 and 1 only.
  rows.push_back({"LabelInOut1101Taken", "HD_Title 0000", "HD_Title 1101", ""});
  rows.push_back({"LabelInOut0200Refused", "HD_Title 0000", "HD_Title 0200",
                  "項目 HD_Title の 入出 の値 0200 にエラーが検出されました。"});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Rules, RangeEnds, ::testing::ValuesIn(RangeRows()), qx::testing::ByName());

// ---- tables the reader cannot read as they stand
// --------------------------------------------------

// A table the reader would misread is refused by the window as it starts and by the batch run,
// each naming the file and what is wrong; neither writes anything.
struct UnreadCase {
  std::string name;
  std::function<std::string(std::string)> spoil;  // the table's bytes made the case's
  std::string said;                               // what the box and the log say (UTF-8)
};
void PrintTo(const UnreadCase& c, std::ostream* os) { *os << c.name; }

class UnreadTables : public Agreement, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadTables, AreRefusedByTheWindowAndTheBatchRunAndNothingIsWritten) {
  const UnreadCase& c = GetParam();
  const std::vector<at::ProjectFile> files = WithTableBytes(RulesProject(), c.spoil);
  at::WriteProject(Project(), files);
  const Files before = Now();

  // The window: the start analyses the project, says why and ends.
  for (int k = 0; k < kBoxes; ++k) d.answer_box(forms::vbOK);
  forms::AppInfo& app = session.app();
  app.Path = text::from_utf8(folder.path().string());
  app.EXEName = u"zornikas";
  app.Command = forms::JoinCommand({u"/tool", text::from_utf8((Project() / "RULES.VBP").string())});
  program = std::make_unique<Zornikas>(session, folder.path());
  ASSERT_TRUE(program->Start());
  program->tool.ShowLog = [this](const fs::path& log) { shown_logs.push_back(log); };
  d.run([&] { program->Show(); });
  for (int k = 0; k < kMaxStartTicks && !d.ended(); ++k) d.tick(screen().def.timer_ms);
  EXPECT_TRUE(d.ended()) << "the window took the table";
  std::string boxes;
  for (const auto& seen : d.boxes()) boxes += text::to_utf8(text::escaped(seen.box.prompt)) + "\n";
  EXPECT_NE(boxes.find(c.said), std::string::npos) << boxes;
  EXPECT_NE(boxes.find("FR_RULES.SMR"), std::string::npos) << boxes;
  EXPECT_EQ(Now(), before) << "the window wrote from a misread table";
  program.reset();

  // The batch run.
  fs::remove(folder / "ZORNIKA.LOG");
  std::string log;
  EXPECT_EQ(Make(log), analysis::kMakeAborted) << log;
  EXPECT_NE(log.find(c.said), std::string::npos) << log;
  EXPECT_EQ(Now(), before) << "the batch run wrote from a misread table";
}

// The table's bytes with one line's `from` made `to` (as the tool writes them, CP932).
std::function<std::string(std::string)> Replacing(const std::string& from, const std::string& to) {
  return [from = at::ProjectText(from), to = at::ProjectText(to)](std::string bytes) {
    const size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) bytes.replace(at, from.size(), to);
    return bytes;
  };
}

// The table as a Linux editor saves it: UTF-8, with or without the mark.
std::string AsUtf8(const std::string& cp932) { return text::to_utf8(text::from_cp932(cp932)); }

INSTANTIATE_TEST_SUITE_P(
    Tables, UnreadTables,
    ::testing::Values(
        UnreadCase{"Utf8", AsUtf8, "は UTF-8 で書かれています。"},
        UnreadCase{"Utf8WithItsMark", [](std::string b) { return "\xEF\xBB\xBF" + AsUtf8(b); },
                   "は UTF-8 (BOM 付き) で書かれています。"},
        UnreadCase{"Utf16",
                   [](std::string b) {
                     std::string out = "\xFF\xFE";
                     for (const char16_t c : text::from_cp932(b)) {
                       out += static_cast<char>(c & 0xFF);
                       out += static_cast<char>(c >> 8);
                     }
                     return out;
                   },
                   "は UTF-16 で書かれています。"},
        UnreadCase{"Utf16BigEndianWithItsMark",
                   [](std::string b) { return "\xFE\xFF" + at::Recoded(b, "UTF-16BE"); },
                   "は UTF-16 で書かれています。"},
        // Without its mark UTF-16 would be read as no line at all, and a default table written.
        UnreadCase{"Utf16LittleEndianWithoutItsMark",
                   [](std::string b) { return at::Recoded(b, "UTF-16LE"); },
                   "は UTF-16 (BOM なし) で書かれています。"},
        UnreadCase{"Utf16BigEndianWithoutItsMark",
                   [](std::string b) { return at::Recoded(b, "UTF-16BE"); },
                   "は UTF-16 (BOM なし) で書かれています。"},
        // EUC-JP reads as CP932 characters, the format's 円 as ｱﾟ: the known AppType tells it.
        UnreadCase{"EucJp", [](std::string b) { return at::Recoded(b, "EUC-JP"); },
                   "は EUC-JP で書かれています。"},
        UnreadCase{"Iso2022Jp", [](std::string b) { return at::Recoded(b, "ISO-2022-JP-3"); },
                   "は ISO-2022-JP で書かれています。"},
        UnreadCase{"Utf8WithOneStrayByte",
                   [](std::string b) {
                     std::string utf8 = AsUtf8(b);
                     utf8.insert(utf8.find("VirtualCtrl"), "\xFE");
                     return utf8;
                   },
                   "は UTF-8 で書かれています。"},
        // Lines ended otherwise would be read as one line, or as lines with a CR in them.
        UnreadCase{"CrOnly",
                   [](std::string b) {
                     std::erase(b, '\n');
                     return b;
                   },
                   "の 1 行目の終わりが CR だけで、CR LF ではありません。"},
        UnreadCase{"LfCr",
                   [](std::string b) {
                     for (size_t k = 0; k + 1 < b.size(); ++k)
                       if (b.compare(k, 2, "\r\n") == 0) {
                         b[k] = '\n';
                         b[++k] = '\r';
                       }
                     return b;
                   },
                   "の行の終わりが LF CR で、CR LF ではありません。"},
        UnreadCase{"ANulByte",
                   [](std::string b) {
                     b.insert(b.find("VirtualCtrl = 1") + 15, 1, '\0');
                     return b;
                   },
                   "の 5 行目に制御文字 (0x00) があります。"},
        // The values the tool keeps as read must be CP932 characters.
        UnreadCase{"AnAppTypeWithAByteOfNoCharacter",
                   Replacing("AppType = ﾃﾞｰﾀｴﾝﾄﾘ更新", "AppType = ﾃﾞｰﾀｴﾝﾄﾘ\\x81"),
                   "の AppType の値はシフトJIS (CP932) の文字ではありません。"},
        UnreadCase{"AFontNameWithAByteOfNoCharacter",
                   Replacing("VirtualCtrl = 1", "VirtualCtrl = 1\nFontName = ＭＳ \\x81"),
                   "の FontName の値はシフトJIS (CP932) の文字ではありません。"},
        // A blank inside a value, a value left out: the columns after it cannot be told apart.
        UnreadCase{"ABlankInsideAFormat",
                   Replacing("HD_Date 2202 date 10 - A L Y 0 YYYY/MM/DD",
                             "HD_Date 2202 date 10 - A L Y 0 YYYY MM/DD"),
                   "行目 Obj = HD_Date 2202 date 10 - A L Y 0 YYYY MM/DD - N 1\r\nは列の数が 14 "
                   "で、13 ではありません。"},
        UnreadCase{"AValueLeftOut",
                   Replacing("HD_Code 3101 code 6 - A L N U", "HD_Code 3101 code 6 - L N U"),
                   "は列の数が 12 で、13 ではありません。"},
        UnreadCase{"AValueLeftOutOfAVirtualLine",
                   Replacing("HV_Memo 0202 name 10 -", "HV_Memo 0202 name 10"),
                   "行目 VObj = HV_Memo 0202 name 10 M L N N - - N 1\r\nは列の数が 12 で、13 "
                   "ではありません。"}),
    qx::testing::ByName());

// ---- head values the reader replaced
// --------------------------------------------------------------

// A head value of the table the reader could not take as written: the window says what it put in
// its place in a box, for the developer to set the right one, and shows it; the batch run, which
// has nobody to set it, refuses, naming the value as it stands in the table and its place, and
// never names the value the reader put there.
struct ReplacedCase {
  std::string name, from, to;
  std::string said;     // the reader's report, in the window's box and in the log
  std::string refusal;  // the batch run's refusal
  bool window_refuses;  // the value put in its place is one the window's check refuses too
};
void PrintTo(const ReplacedCase& c, std::ostream* os) { *os << c.name; }

class ReplacedHeads : public Agreement, public ::testing::WithParamInterface<ReplacedCase> {};

TEST_P(ReplacedHeads, AreSaidInTheWindowAndRefusedByTheBatchRunAsWritten) {
  const ReplacedCase& c = GetParam();
  const std::vector<at::ProjectFile> files = WithTable(c.from, c.to);
  d.answer_unqueued([](const forms::MsgBoxRequest&) { return forms::vbOK; }, {});
  Start(files);
  std::string boxes;
  for (const auto& seen : d.boxes()) boxes += text::to_utf8(seen.box.prompt) + "\n";
  EXPECT_NE(boxes.find(c.said), std::string::npos) << boxes;
  EXPECT_EQ(!Refused().empty(), c.window_refuses) << ::testing::PrintToString(Refused());
  d.key(forms::VK_F12);
  EXPECT_EQ(d.ended(), !c.window_refuses);
  d.answer_unqueued({}, {});
  program.reset();

  const Files before = FreshForBatch(files);
  std::string log;
  EXPECT_EQ(Make(log), analysis::kMakeAborted) << log;
  EXPECT_EQ(Now(), before) << "the batch run wrote a replaced value";
  EXPECT_NE(log.find(c.said), std::string::npos) << log;
  EXPECT_NE(log.find(c.refusal), std::string::npos) << log;
  EXPECT_LT(log.find(c.refusal), log.find("に関する処理が中断されました。")) << log;
  // The value the reader put in its place is never the one named.
  EXPECT_EQ(log.find("ヘッド項目 明細列数 の値 0 "), std::string::npos) << log;
}

const std::string kRowsReplaced =
    "でしたが、仮に 1 に変更しておきます。正しい値を設定してください。";

INSTANTIATE_TEST_SUITE_P(
    Tables, ReplacedHeads,
    ::testing::Values(
        ReplacedCase{"DataRowsMinusOne", "MaxDetails = 12 6", "MaxDetails = -1 6",
                     "ボディ部のデータ行数が -1 " + kRowsReplaced,
                     "総括表 MaxDetails のﾃﾞｰﾀ行数 の値 -1 にエラーが検出されました。", false},
        ReplacedCase{"DataRowsInFullWidthDigits", "MaxDetails = 12 6", "MaxDetails = １２ 6",
                     "ボディ部のデータ行数が １２ " + kRowsReplaced,
                     "総括表 MaxDetails のﾃﾞｰﾀ行数 の値 １２ にエラーが検出されました。", false},
        ReplacedCase{"DataRowsWithLetters", "MaxDetails = 12 6", "MaxDetails = 12abc 6",
                     "ボディ部のデータ行数が 12abc " + kRowsReplaced,
                     "総括表 MaxDetails のﾃﾞｰﾀ行数 の値 12abc にエラーが検出されました。", false},
        ReplacedCase{"DataRowsZero", "MaxDetails = 12 6", "MaxDetails = 0 6",
                     "ボディ部のデータ行数が 0 " + kRowsReplaced,
                     "総括表 MaxDetails のﾃﾞｰﾀ行数 の値 0 にエラーが検出されました。", false},
        ReplacedCase{"DetailRowsOverTheDataRows", "MaxDetails = 12 6", "MaxDetails = 12 13",
                     "ボディ部の明細行数がデータ行数よりも大きかったので",
                     "総括表 MaxDetails の明細行数 の値 13 にエラーが検出されました。", false},
        ReplacedCase{"DetailColumnsMinusOne", "MaxDetails = 12 6 3 2 2", "MaxDetails = 12 6 3 2 -1",
                     "MaxDetails 文の明細列数の値 -1 は数として読めません。",
                     "総括表 MaxDetails の明細列数 の値 -1 にエラーが検出されました。", true},
        ReplacedCase{"ExtendedDataRowsWithASign", "MaxDetails = 12 6 3 2", "MaxDetails = 12 6 +3 2",
                     "拡張ボディ部のデータ行数が +3 " + kRowsReplaced,
                     "総括表 MaxDetails の拡張ﾎﾞﾃﾞｨ部のﾃﾞｰﾀ行数 の値 +3 にエラーが検出されました。",
                     false},
        ReplacedCase{"BlockWidthWithAPoint", "MaxDetails = 12 6 3 2 2 1 12 3 0",
                     "MaxDetails = 12 6 3 2 2 1 12 3 1.5",
                     "MaxDetails 文のﾎﾞﾃﾞｨ部のﾌﾞﾛｯｸの幅の値 1.5 は数として読めません。",
                     "総括表 MaxDetails のﾎﾞﾃﾞｨ部のﾌﾞﾛｯｸの幅 の値 1.5 にエラーが検出されました。",
                     false},
        ReplacedCase{"AppTypeUnknown", "AppType = ﾃﾞｰﾀｴﾝﾄﾘ更新", "AppType = ﾃﾞｰﾀ削除",
                     "Smr ファイルの中の AppType 文に誤りあります。",
                     "総括表 AppType の値 ﾃﾞｰﾀ削除 にエラーが検出されました。", false}),
    qx::testing::ByName());

// A form seen for the first time: the window builds its table from the controls (the question
// answered OK) and F12 writes it. The next generation of the same form, "/make " on those files,
// reads that table without a correction and writes the same two files: the first table already
// holds a row in each body the form has, the extended one included.
class NewTable : public Agreement {};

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

// ---- tables a developer might have typed
// ----------------------------------------------------------

// A value put in place of one column of one line of the fixture's table.
struct Edit {
  int line;    // among the table's Obj and VObj lines, from 0
  int column;  // among the line's blank-separated columns after "Obj =", from 0 (the name)
  std::string
      value;  // UTF-8; the four characters \x81 stand for a lead byte without its trail byte
};

struct EditedTable {
  std::string name;
  std::vector<Edit> edits;
  std::optional<bool> refused;  // the verdict, where it is known
  std::string names;            // what the batch run's refusal says (UTF-8), where it is known
};
void PrintTo(const EditedTable& t, std::ostream* os) { *os << t.name; }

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
        if (e.line == item && e.column < static_cast<int>(columns.size()))
          columns[static_cast<size_t>(e.column)] = e.value;
      line = line.substr(0, eq + 3);
      for (size_t k = 0; k < columns.size(); ++k) line += (k ? " " : "") + columns[k];
    }
    out += line + "\n";
  }
  // CP932 has no lone lead byte: it is put in after the conversion.
  std::string bytes = at::ProjectText(out);
  for (size_t at = 0; (at = bytes.find(kLeadByte, at)) != std::string::npos;)
    bytes.replace(at, kLeadByte.size(), "\x81");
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
      if (text[k] != u'"')
        statement += text[k];
      else if (k + 1 < text.size() && text[k + 1] == u'"')
        statement += text[++k];
      else
        break;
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
  int in_out = -1, type = -1, length = -1, auto_enter = -1, align = -1, fixed = -1, cls = -1,
      block = -1;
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
    const int v =
        (c[1][0] - u'0') * 64 + (c[1][1] - u'0') * 16 + (c[1][2] - u'0') * 4 + (c[1][3] - u'0');
    m.in_out = v * 256 + v;
  }
  const std::u16string_view types[] = {u"date", u"time", u"numb", u"snum",
                                       u"code", u"memo", u"name"};
  for (size_t k = 0; k < std::size(types); ++k)
    if (c[2] == types[k]) m.type = static_cast<int>(k) + 1;
  if (!c[3].empty() && c[3].size() <= 5 &&
      c[3].find_first_not_of(u"0123456789") == std::u16string::npos)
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
  Files Now() const {
    return {ReadBytes(Project() / "FR_RULES.SMR"), ReadBytes(Project() / "FR_RULES.PSI")};
  }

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
  void WriteTable() {
    at::WriteBinary(Project() / "FR_RULES.SMR", EditedBytes(Table(), GetParam().edits));
  }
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
      forms::JoinCommand({u"/make", text::from_utf8((Project() / "RULES.VBP").string())}),
      folder.path(), errors);
  const std::string log = text::to_utf8(text::from_cp932(ReadBytes(folder / "ZORNIKA.LOG")));
  const bool batch_refused = status != analysis::kMakeDone;
  EXPECT_EQ(batch_refused, window_refused)
      << "the window " << (window_refused ? "refused" : "generated") << ", the batch run "
      << (batch_refused ? "refused" : "generated") << "\n"
      << log;
  if (c.refused) {
    EXPECT_EQ(window_refused, *c.refused) << log;
  }
  if (batch_refused) {
    EXPECT_EQ(Now(), batch_before) << "the batch run wrote a refused table";
    EXPECT_NE(log.find("にエラーが検出されました。"), std::string::npos)
        << "the refusal is not named\n"
        << log;
    EXPECT_NE(log.find(c.names), std::string::npos) << log;
    return;
  }
  ASSERT_FALSE(window_refused);
  EXPECT_TRUE(Now() == window) << "the window and the batch run wrote different files\n"
                               << Now().table << "\n----\n"
                               << window.table;

  // Each statement of the module, read by the runtime, stands for what the edited table said.
  std::vector<std::vector<std::u16string>> lines;
  {
    std::istringstream in(text::from_cp932(table_bytes).empty()
                              ? std::string()
                              : text::to_utf8(text::from_cp932(table_bytes)));
    for (std::string line; std::getline(in, line);) {
      if (!line.starts_with("Obj = ") && !line.starts_with("VObj = ")) continue;
      std::vector<std::u16string> columns;
      for (const std::string& col : Blanked(line.substr(line.find(" = ") + 3)))
        columns.push_back(text::from_utf8(col));
      lines.push_back(std::move(columns));
    }
  }
  const std::vector<ReadBack> read = ReadModule(window.module);
  ASSERT_FALSE(read.empty());
  for (const ReadBack& r : read) {
    SCOPED_TRACE(text::to_utf8(r.name));
    EXPECT_TRUE(r.faults.empty()) << text::to_utf8(r.faults.front());
    const auto line =
        std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l[0] == r.name; });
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
EditedTable Named(std::string name, std::vector<Edit> edits, bool refused, std::string names = "") {
  return {std::move(name), std::move(edits), refused, std::move(names)};
}

INSTANTIATE_TEST_SUITE_P(
    Named, EditedTables,
    ::testing::Values(
        Named("AsItIs", {}, false),
        // A number is its digits: anything else would be read as another number somewhere.
        Named("Length12abc", {{0, 3, "12abc"}}, true), Named("Length5Minus", {{0, 3, "5-"}}, true),
        Named("Length1e3", {{0, 3, "1e3"}}, true), Named("LengthPlus5", {{0, 3, "+5"}}, true),
        Named("LengthHex", {{0, 3, "&H10"}}, true),
        Named("LengthThousands", {{0, 3, "1,000"}}, true),
        Named("LengthYen", {{0, 3, "\\5"}}, true), Named("LengthPoint", {{0, 3, "5.0"}}, true),
        Named("LengthFullWidth", {{0, 3, "１２"}}, true),
        Named("LengthLeadByte", {{0, 3, "1\\x81"}}, true),
        Named("LengthLeadingZero", {{0, 3, "05"}}, false),
        Named("StoredLength12abc", {{6, 4, "12abc"}}, true),
        Named("StoredLengthPlus3", {{6, 4, "+3"}}, true),
        Named("StoredLength1e1", {{6, 4, "1e1"}}, true),
        Named("StoredLengthLeadingZero", {{6, 4, "03"}}, false),
        Named("InOutPlus", {{0, 1, "+301"}}, true),
        // One letter in a one-letter column.
        Named("AlignRM", {{0, 6, "RM"}}, true), Named("AlignL1", {{0, 6, "L1"}}, true),
        Named("AutoEnterM1", {{0, 5, "M1"}}, true), Named("FixedN1", {{0, 7, "N1"}}, true),
        Named("ClassAB", {{0, 8, "AB"}}, true), Named("Class0123", {{0, 8, "0123"}}, true),
        Named("ClassZDash", {{0, 8, "Z-"}}, true), Named("PreCheckIN", {{0, 11, "IN"}}, true),
        Named("Block00", {{0, 12, "00"}}, true), Named("Block12", {{0, 12, "12"}}, true),
        Named("BlockLowerCase", {{0, 12, "a"}}, true), Named("Block2", {{0, 12, "2"}}, false),
        // A lead byte without its second byte keeps the blank after it: each value stays in its
        // own column and is named there as the table holds it.
        Named("FormatLeadByteBeforeABlank", {{0, 9, "#\\x81"}}, true,
              "項目 HD_Code の フォーマット の値 #<81> にエラーが検出されました。"),
        Named("AutoEnterLeadByteBeforeABlank", {{0, 5, "\\x81"}}, true,
              "項目 HD_Code の E の値 <81> にエラーが検出されました。")),
    qx::testing::ByName());

// Tables with one to three columns put in place at random, from the forms a developer's hand
// gives a value: digits, signs, exponents, hex, separators, full-width digits, lead bytes without
// their trail byte, two letters; and as often the values the column takes.
std::vector<EditedTable> RandomTables(int count) {
  using Values = std::vector<std::string>;
  const Values odd_numbers = {"+5",  "-5",     "5-",    "1e3",   "2E1",      "&H10",
                              "&h8", "1,000",  "1.0",   "5.",    "\\5",      "１２",
                              "９",  "1\\x81", "\\x81", "32768", "99999999", "12abc"};
  const Values odd_letters = {"a",  "RM", "L1", "AB",    "0123", "Z-", "00",
                              "12", "M1", "IN", "\\x81", "Ｒ",   "?"};
  struct Column {
    int column;
    Values takes, odd;
  };
  const std::vector<Column> columns = {
      {1,
       {"3101", "2202", "0000", "0202", "3300", "1000"},
       {"+301", "301", "33010", "1e30", "0x01", "２２０２", "22\\x81"}},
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
      t.edits.push_back({static_cast<int>(random() % 16), c.column,
                         random() % 3 == 0 ? pick(c.odd) : pick(c.takes)});
    }
    tables.push_back(std::move(t));
  }
  return tables;
}

INSTANTIATE_TEST_SUITE_P(Generated, EditedTables, ::testing::ValuesIn(RandomTables(36)),
                         qx::testing::ByName());

}  // namespace
}  // namespace qx::tool_screens::test
