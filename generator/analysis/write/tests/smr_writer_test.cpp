// The summary writer: the summary table and the program-summary module written from the main
// screen's rows, where they may be written, and what happens when they cannot be.
#include "generator/analysis/tool/tool.h"
#include "generator/analysis/write/smr_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "generator/analysis/read/item_list.h"
#include "generator/analysis/tests/smr_reading.h"
#include "generator/analysis/tool/helpers.h"
#include "platform/testing/driver.h"
#include "platform/winapi/posix_io.h"

namespace qx::analysis {
namespace {

namespace fs = std::filesystem;
using qx::testing::ByName;
using qx::testing::ReadBytes;
using testing::RecordingScreen;

// Golden texts kept as UTF-8 in the source tree, as the bytes the tool writes.
std::string Golden(const std::string& name) {
  for (const testing::ProjectFile& f : testing::ReadFixture(QX_ANALYSIS_FIXTURES "/golden"))
    if (f.name == name) return testing::ProjectText(f.text);
  ADD_FAILURE() << "no golden file " << name;
  return {};
}

mode_t Mode(const fs::path& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != "ZORNIKA.LOG") names.insert(e.path().filename().string());
  return names;
}

// A tool about to generate the form FR_受注 of a project in the test's folder; the module and the
// table go beside the form.
struct SmrWriting : ::testing::Test, SmrReading {
  forms::Session session;
  qx::testing::Driver d{session};

  SmrWriting() {
    tool.ProjectFolder = Windows(dir.path()) + u"\\";
    tool.SummaryModuleStem = Windows(dir / "FR_受注");
  }
  ustring Windows(const fs::path& host) const { return winapi::WindowsPath(host, tool.Paths); }
  void Write() {
    d.run([&] { SmrWrite(tool, tool); });
  }

  // The form of the golden files: every kind of object letter, an option group of three, an item
  // on the second tab, a virtual item whose format holds double quotes.
  void GoldenForm() {
    tool.ProjectTitle = u"受注入力";
    SmrDefaults(tool, tool);
    Control(u"HD_Code", u"TEXTBOX");
    for (int i = 0; i < 3; ++i) Control(u"HD_Kind", u"OPTIONBUTTON", i, u"FM_Kind");
    Control(u"HD_Memo", u"LABEL");
    Control(u"BD_Qty", u"TEXTBOX");
    Control(u"TL_Done", u"CHECKBOX");
    Control(u"TL_Pick", u"COMBOBOX2");
    Control(u"TL_List", u"LISTBOX");
    tool.SSTabItemList = {u"01BD_Other", u"02bd_qty"};
    tool.Details.DataC = 9;
    tool.Details.BodyC = 4;
    tool.Details.DenbunC = 9;
    tool.FuncKeyTable[0] = u"Help";
    tool.FuncKeyTable[12] = u"-";
    tool.FuncKeyTable[23] = u"EndCm";
    screen.head[kProject] = ItemValue(u"受注");
    screen.head[kAppTypeN] = ItemValue(u"ﾃﾞｰﾀｴﾝﾄﾘ");
    // Prefix, abbreviation, extension, in/out, type, length, digits, auto-enter, alignment, fixed,
    // class, pre-check, block, format, selection list.
    screen.rows = {
        RecordingScreen::MakeRow({u"HD", u"Code", u"", u"3101", u"コード", u"6", u"", u"A", u"L",
                                  u"N", u"A", u"N", u"1", u"", u"K"}),
        RecordingScreen::MakeRow({u"HD", u"Kind", u"", u"3101", u"コード1", u"1", u"", u"M", u"L",
                                  u"N", u"9", u"N", u"1"}),
        RecordingScreen::MakeRow({u"HD", u"Memo", u"", u"0000", u"名称", u"20", u"", u"M", u"L",
                                  u"N", u"N", u"X", u"1"}),
        RecordingScreen::MakeRow({u"BD", u"Qty", u"", u"3333", u"数値", u"5", u"4", u"M", u"R",
                                  u"N", u"0", u"N", u"2", u"#,##0", u"S"}),
        RecordingScreen::MakeRow({u"BV", u"Amount", u"", u"0222", u"数値", u"10", u"8", u"M", u"R",
                                  u"Y", u"0", u"N", u"1", u"#,##0\"円\""}),
        RecordingScreen::MakeRow({u"TL", u"Done", u"", u"3333", u"コード", u"1", u"", u"M", u"L",
                                  u"N", u"A", u"N", u"1"}),
        RecordingScreen::MakeRow({u"TL", u"Pick", u"", u"3333", u"日付", u"8", u"", u"A", u"L",
                                  u"Y", u"0", u"", u"1", u"yy/mm/dd"}),
        RecordingScreen::MakeRow(
            {u"TL", u"List", u"", u"3333", u"特別", u"4", u"", u"M", u"L", u"N", u"A", u"N", u"1"}),
    };
  }

  // The reports name the file as the host spells it, with the system's reason beside them.
  std::u16string SmrPathReport(const ustring& path, const ustring& reason) const {
    return Reported(u"INI ファイルの SmrPath の指定 " + ShownPath(tool, path) +
                        u" に誤りがあります。\r\n(" + reason + u")",
                    48);
  }
  std::u16string ModPathReport(const ustring& path, const ustring& reason) const {
    return Reported(u"INI ファイルの ModPath の指定 " + ShownPath(tool, path) +
                        u" に誤りがあります。\r\n(" + reason + u")",
                    48);
  }
  // The writer's reason when the folder of a file is missing.
  static ustring NoFolder(const fs::path& folder) {
    return u"一時ファイルを " + text::from_utf8(folder.string()) + u" に作れません (" +
           winapi::system_reason(ENOENT) + u")。";
  }
};

// The rows the reading of a table leaves: one per item, an option group once, each column as the
// table holds it, with "-" as the empty column wherever the writer puts "-" for one.
std::vector<Row> RowsOfItemList(const Tool& tool) {
  std::vector<Row> rows;
  ustring last;
  for (size_t k = 0; k < tool.ItemList.size(); ++k) {
    const ustring name = ItemFullName(tool.ItemList[k]);
    if (text::UCase(name) == last) continue;
    last = text::UCase(name);
    ustring rest = tool.ItemRestList[k];
    std::vector<ustring> c;  // mark, in/out, type, length, digits, auto, align, fixed, class,
                             // format, selection list, pre-check, block
    for (ustring token; SmrGetPrm(token, rest), !token.empty();) c.push_back(token);
    EXPECT_EQ(c.size(), 13u) << text::to_utf8(name);
    c.resize(13);
    const auto dash = [](const ustring& s) { return s == u"-" ? ustring() : s; };
    rows.push_back(RecordingScreen::MakeRow({text::Left(name, 2), text::Mid(name, 4), u"", c[1],
                                             c[2], c[3], dash(c[4]), c[5], c[6], c[7], c[8],
                                             dash(c[11]), c[12], dash(c[9]), dash(c[10])}));
  }
  return rows;
}

TEST_F(SmrWriting, TheRowsAndOptionsOfTheCanonicalTableWriteItBackByteForByte) {
  CanonicalForm();
  ASSERT_EQ(Read(6), 0);
  const std::string canonical = dir.read("FR_受注.SMR");
  screen.rows = RowsOfItemList(tool);
  screen.head[kProject] = ItemValue(tool.FormBaseName);
  screen.head[kAppTypeN] = ItemValue(tool.AppType);
  fs::remove(dir / "FR_受注.SMR");
  Write();
  EXPECT_EQ(dir.read("FR_受注.SMR"), canonical);
  EXPECT_FALSE(d.ended());
}

TEST_F(SmrWriting, BothFilesFollowTheirGoldenTextsAndTheModuleIsReadOnly) {
  GoldenForm();
  Write();
  EXPECT_EQ(dir.read("FR_受注.SMR"), Golden("order.smr"));
  EXPECT_EQ(dir.read("FR_受注.PSI"), Golden("order.psi"));
  EXPECT_EQ(Mode(dir / "FR_受注.PSI") & 0222, 0u);
  EXPECT_EQ(Mode(dir / "FR_受注.SMR") & 0200, 0200u);
}

TEST_F(SmrWriting, TheWrittenTableReadsBackToTheRowsColumns) {
  GoldenForm();
  Write();
  SmrReading back;
  back.tool.ProjectTitle = u"違う題名";
  back.Table(text::to_utf8(text::from_cp932(dir.read("FR_受注.SMR"))));
  back.tool.FormBodyCount = 1;
  back.Control(u"HD_Code", u"TEXTBOX");
  for (int i = 0; i < 3; ++i) back.Control(u"HD_Kind", u"OPTIONBUTTON", i, u"FM_Kind");
  for (const char16_t* name : {u"HD_Memo", u"BD_Qty", u"TL_Done", u"TL_Pick", u"TL_List"})
    back.Control(name, u"TEXTBOX");
  ASSERT_EQ(back.Read(9), 0);
  EXPECT_EQ(back.tool.ItemRestList[5], u"- 3333 numb 5 4 M R N 0 #,##0 S N 2 ");
  EXPECT_EQ(back.tool.ItemRestList[6], u"V 0222 numb 10 8 M R Y 0 #,##0\"円\" - N 1 ");
  EXPECT_EQ(back.tool.Smr.TitleStr, u"違う題名");  // the stored title wins, as always
  EXPECT_EQ(back.tool.Smr.Auxili, tool.Smr.Auxili);
  EXPECT_EQ(back.tool.Details.DenbunC, 9);
  EXPECT_EQ(back.tool.FuncKeyTable[23], u"EndCm");
  EXPECT_EQ(back.tool.FuncKeyTable[12], u"");  // "-" binds nothing and is not written
}

TEST_F(SmrWriting, WithoutRowsTheModuleHasNoArrayToSize) {
  tool.FormBaseName = u"QXVB";
  Write();
  EXPECT_EQ(text::from_cp932(dir.read("FR_受注.PSI")),
            u"Attribute VB_Name = \"QXVB0002\"\r\nOption "
            u"Explicit\r\n'プログラム総括情報プロシジャ\r\n\r\n"
            u"Sub QX_PSIR_QXVB() 'Generated.\r\n   QX_PSIC = 0\r\nEnd Sub\r\n\r\n");
}

// ---- where the files may go ----

TEST_F(SmrWriting, TheSettingsFoldersMayLieOutsideTheProject) {
  GoldenForm();
  const fs::path shared = dir / "shared";
  fs::create_directory(shared);
  tool.ProjectFolder = Windows(dir / "proj") + u"\\";
  tool.SmrPathFolder = tool.ModPathFolder = Windows(shared) + u"\\";
  tool.SummaryTablePath = tool.SmrPathFolder + u"FR_受注.SMR";
  tool.SummaryModuleStem = tool.ModPathFolder + u"FR_受注";
  Write();
  EXPECT_EQ(ReadBytes(shared / "FR_受注.SMR"), Golden("order.smr"));
  EXPECT_EQ(ReadBytes(shared / "FR_受注.PSI"), Golden("order.psi"));
}

struct OutsideCase {
  const char* name;
  // The folder the project names its form in, below the test's folder.
  const char* form_folder;
};
void PrintTo(const OutsideCase& c, std::ostream* os) { *os << c.name; }

class SmrWritingOutside : public SmrWriting, public ::testing::WithParamInterface<OutsideCase> {};

// Projects share forms between folders: the table and the module go beside the form wherever it
// lies, as for a form in the project's own folder.
TEST_P(SmrWritingOutside, AFormOutsideTheProjectFolderHasItsFilesWrittenBesideIt) {
  GoldenForm();
  fs::create_directory(dir / "proj");
  fs::create_directory(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "proj" / "link");
  dir.write("elsewhere/FR_受注.SMR", "old table");
  dir.write("elsewhere/FR_受注.PSI", "old module");
  tool.ProjectFolder = Windows(dir / "proj") + u"\\";
  const ustring folder =
      Windows(dir.path()) + u"\\" + text::from_utf8(GetParam().form_folder) + u"\\";
  tool.SummaryTablePath = folder + u"FR_受注.SMR";
  tool.SummaryModuleStem = folder + u"FR_受注";
  Write();
  EXPECT_EQ(Reports(), u"");
  EXPECT_EQ(ReadBytes(dir / "elsewhere/FR_受注.SMR"), Golden("order.smr"));
  EXPECT_EQ(ReadBytes(dir / "elsewhere/FR_受注.PSI"), Golden("order.psi"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmrWritingOutside,
    ::testing::Values(OutsideCase{"SiblingFolder", "elsewhere"},
                      OutsideCase{"ClimbingOutOfTheProject", "proj\\..\\elsewhere"},
                      OutsideCase{"FolderLinkLeadingOutOfTheProject", "proj\\link"}),
    ByName());

struct TargetCase {
  const char* name;
  std::function<void(const fs::path&)> make;  // puts something in the file's place
  ustring reason;
};
void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class SmrWritingTarget : public SmrWriting, public ::testing::WithParamInterface<TargetCase> {};

// Only a regular file is replaced: a link in a file's place is left with what it points to, and a
// folder or a FIFO stays; the report says why.
TEST_P(SmrWritingTarget, SomethingButARegularFileInAFilesPlaceIsLeftAndReportedWithTheReason) {
  GoldenForm();
  dir.write("linked.txt", "kept");
  GetParam().make(dir / "FR_受注.SMR");
  GetParam().make(dir / "FR_受注.PSI");
  const std::set<std::string> before = Names(dir.path());
  Write();
  EXPECT_EQ(Reports(), SmrPathReport(tool.SummaryTablePath, GetParam().reason) +
                           ModPathReport(tool.SummaryModuleStem + u".PSI", GetParam().reason));
  EXPECT_EQ(Names(dir.path()), before);
  EXPECT_EQ(dir.read("linked.txt"), "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmrWritingTarget,
    ::testing::Values(
        TargetCase{"Link",
                   [](const fs::path& p) { fs::create_symlink(p.parent_path() / "linked.txt", p); },
                   u"リンクです。"},
        TargetCase{"DanglingLink",
                   [](const fs::path& p) { fs::create_symlink(p.parent_path() / "none", p); },
                   u"リンクです。"},
        TargetCase{"Folder", [](const fs::path& p) { fs::create_directory(p); },
                   u"ファイルではなくフォルダです。"},
        TargetCase{"Fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
                   u"通常のファイルではありません。"}),
    ByName());

// ---- files that cannot be written ----

// The table and the module are replaced together or not at all: a table with the window's edits
// beside the module of the old one would disagree with it.
TEST_F(SmrWriting, AMissingSmrPathFolderIsReportedAndNeitherFileIsWritten) {
  GoldenForm();
  tool.SmrPathFolder = Windows(dir / "no such folder") + u"\\";
  tool.SummaryTablePath = tool.SmrPathFolder + u"FR_受注.SMR";
  Write();
  EXPECT_EQ(Reports(), SmrPathReport(tool.SummaryTablePath, NoFolder(dir / "no such folder")));
  EXPECT_FALSE(fs::exists(dir / "FR_受注.PSI"));
  EXPECT_FALSE(d.ended());
}

TEST_F(SmrWriting, AMissingModPathFolderIsReportedAndNeitherFileIsWritten) {
  GoldenForm();
  dir.write("FR_受注.SMR", "old table");
  tool.ModPathFolder = Windows(dir / "no such folder") + u"\\";
  tool.SummaryModuleStem = tool.ModPathFolder + u"FR_受注";
  Write();
  EXPECT_EQ(Reports(),
            ModPathReport(tool.SummaryModuleStem + u".PSI", NoFolder(dir / "no such folder")));
  EXPECT_EQ(dir.read("FR_受注.SMR"), "old table");
  EXPECT_FALSE(d.ended());
}

TEST_F(SmrWriting, AReadOnlyOldModuleIsReplacedNotWrittenThroughAndStaysReadOnly) {
  GoldenForm();
  dir.write("FR_受注.PSI", "old module");
  ASSERT_EQ(::link((dir / "FR_受注.PSI").c_str(), (dir / "other name.PSI").c_str()), 0);
  ::chmod((dir / "FR_受注.PSI").c_str(), 0444);
  Write();
  EXPECT_EQ(dir.read("FR_受注.PSI"), Golden("order.psi"));
  EXPECT_EQ(Mode(dir / "FR_受注.PSI") & 0222, 0u);
  EXPECT_EQ(dir.read("other name.PSI"), "old module");
}

// ---- rows that would not read back ----

struct FaultCase {
  const char* name;
  Column column;
  ustring value;
  ustring report;  // the line naming the item and the column
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class SmrWritingFault : public SmrWriting, public ::testing::WithParamInterface<FaultCase> {};

// The developer is asked to correct the row: nothing is written, the run goes on and the cursor
// goes to the cell the report names.
TEST_P(SmrWritingFault, IsReportedBeforeAnyFileIsWrittenAndTheCursorGoesToItsCell) {
  const FaultCase& c = GetParam();
  GoldenForm();
  screen.rows[3][c.column] = c.value.empty() ? ItemValue::null() : ItemValue(c.value);
  dir.write("FR_受注.SMR", "old table");
  dir.write("FR_受注.PSI", "old module");
  bool written = true;
  d.run([&] { written = SmrWrite(tool, tool); });
  EXPECT_FALSE(written);
  EXPECT_FALSE(d.ended());
  EXPECT_EQ(dir.read("FR_受注.SMR"), "old table");
  EXPECT_EQ(dir.read("FR_受注.PSI"), "old module");
  EXPECT_EQ(Reports(),
            u"!0 " + c.report +
                u"\r\n総括表とプログラム総括情報を書き出せませんので、修正してください。\r\n");
  EXPECT_EQ(screen.calls.back(), "RefuseCell 3 " + std::to_string(c.column));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SmrWritingFault,
    ::testing::Values(
        FaultCase{"BlankInTheFormat", kFormatCh, u"#,##0 円",
                  u"項目 BD_Qty のフォーマットに空白または改行があります。"},
        FaultCase{"LineBreakInTheSelectionList", kSlistPrm, u"S\r\n",
                  u"項目 BD_Qty の選択リストに空白または改行があります。"},
        FaultCase{"BlankInTheAbbreviation", kObjAbbr, u"Q ty",
                  u"項目 BD_Q ty の略称に空白または改行があります。"},
        FaultCase{"TabInTheFormat", kFormatCh, u"#\t0",
                  u"項目 BD_Qty のフォーマットに空白または改行があります。"},
        FaultCase{"CharacterTheCodePageLacksInTheFormat", kFormatCh, u"#0€",
                  u"項目 BD_Qty のフォーマットにシフトJIS (CP932) にない文字があります。"},
        FaultCase{"EmptyInOut", kInOutM, u"", u"項目 BD_Qty の入出力区分が指定されていません。"},
        FaultCase{"EmptyType", kTypeNm, u"", u"項目 BD_Qty の表示形式が指定されていません。"},
        FaultCase{"EmptyLength", kLength1, u"", u"項目 BD_Qty の表示の長さが指定されていません。"},
        FaultCase{"EmptyAutoEnter", kAutoEnt, u"",
                  u"項目 BD_Qty の自動エンターが指定されていません。"},
        FaultCase{"EmptyClass", kClass, u"",
                  u"項目 BD_Qty の基本フォーマットが指定されていません。"},
        FaultCase{"EmptyBlock", kBlockNo, u"", u"項目 BD_Qty のブロックが指定されていません。"}),
    ByName());

}  // namespace
}  // namespace qx::analysis
