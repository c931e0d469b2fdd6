// What the developer typed survives every refusal: a value the generated program could not read
// is refused as it is typed, F12 refused for any reason leaves the window with every edit and the
// row to correct in view, a cell shows the whole value it holds, and a log the run cannot write is
// said in a box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "apps/common/tests/full_disk.h"
#include "generator/analysis/analyse/item_checks.h"
#include "generator/screens/tests/tool_screen.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/posix_io.h"

namespace qx::tool_screens::test {
namespace {

namespace fm = qx::forms;
namespace at = analysis::testing;
using text::to_utf8;

constexpr long kRed = 255;

class KeepsWork : public ToolScreen {
 protected:
  void SetUp() override {}
  std::string Table() const { return qx::testing::ReadBytes(folder / "rules" / "FR_RULES.SMR"); }
  bool ModuleWritten() const { return std::filesystem::exists(folder / "rules" / "FR_RULES.PSI"); }
  // The developer's own edit, made before the value that is refused: it must survive.
  void EditName() { Enter(u"BD_Length1", LineOf(u"Name"), u"22"); }
  bool NameEditKept() { return Shown(u"BD_Length1", LineOf(u"Name")) == "22"; }
  bool CursorOn(std::u16string_view item, int line) {
    forms::TextBox* box = Cell(item, line);
    return box && d.focus() == box;
  }
};

// ---- values typed ------------------------------------------------------------------------------

struct Typed {
  const char* name;
  const char16_t* abbr;  // the line; null: a new virtual line behind the lines in use
  const char16_t* item;
  const char16_t* typed;  // "" empties the cell
  int code;               // the refusal the message line shows
};
void PrintTo(const Typed& c, std::ostream* os) { *os << c.name; }

class TypedRefusal : public KeepsWork, public ::testing::WithParamInterface<Typed> {};

// Typed, the value is refused on its cell; F12 then refuses with the completion check, and the
// window stays with the cursor on that cell and the developer's earlier edit in place.
TEST_P(TypedRefusal, IsRefusedOnItsCellAndF12KeepsTheWindowAndTheEdits) {
  const Typed& c = GetParam();
  d.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start(RulesProject());
  const std::string table = Table();
  EditName();
  int line = c.abbr ? LineOf(c.abbr) : pp().UsedLines1;
  if (!c.abbr) {
    // A virtual line: its name first, then the value.
    Enter(u"BD_ObjAbbr", line, u"Note");
    ASSERT_FALSE(d.ended());
  }
  ASSERT_GE(line, 0);
  if (std::u16string_view(c.typed).empty()) {
    Type(c.item, line, u"");
    d.key(fm::VK_DELETE).key(fm::VK_RETURN);
  } else {
    Enter(c.item, line, c.typed);
  }
  EXPECT_EQ(Message().colour, kRed) << Message().text;
  EXPECT_NE(Message().text.find(to_utf8(analysis::CheckMessage(c.code))), std::string::npos)
      << Message().text;

  d.key(fm::VK_F12);
  ASSERT_FALSE(d.ended()) << "F12 ended the window";
  EXPECT_TRUE(pp().Ready);
  EXPECT_TRUE(NameEditKept());
  EXPECT_TRUE(CursorOn(c.item, line));
  EXPECT_EQ(Table(), table);
  EXPECT_FALSE(ModuleWritten());
}

INSTANTIATE_TEST_SUITE_P(Values, TypedRefusal,
                         ::testing::Values(
                             // The format is the one column whose characters its class leaves free.
                             Typed{"ABlankInAFormat", u"Code", u"BD_FormatCh", u"#0 0", 530},
                             Typed{"ABlankBeforeAFormat", u"Price", u"BD_FormatCh", u" #,##0", 530},
                             Typed{"ABlankInAVirtualLinesFormat", nullptr, u"BD_FormatCh", u"0 0",
                                   530},
                             // Every column a statement cannot do without, emptied.
                             Typed{"AnEmptiedInOut", u"Code", u"BD_InOutM", u"", 250},
                             Typed{"AnEmptiedType", u"Code", u"BD_TypeNm", u"", 260},
                             Typed{"AnEmptiedDisplayLength", u"Code", u"BD_Length1", u"", 310},
                             Typed{"AnEmptiedAutoEnter", u"Code", u"BD_AutoEnt", u"", 410},
                             Typed{"AnEmptiedAlignment", u"Code", u"BD_Align", u"", 420},
                             Typed{"AnEmptiedFixed", u"Code", u"BD_Fixed", u"", 430},
                             Typed{"AnEmptiedCharacterSet", u"Code", u"BD_Class", u"", 440}),
                         qx::testing::ByName());

// ---- F12 refused for the rows it would write
// -----------------------------------------------------

// A head control array of two text boxes with one statement: the second element gets a row of its
// own with the same name, which the generation refuses. The box names the item, the cursor goes to
// that row, and nothing is lost or written.
TEST_F(KeepsWork, AHeadControlArrayRefusedByF12KeepsTheWindow) {
  d.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  std::vector<at::ProjectFile> files = Edited(
      RulesProject(), "FR_RULES.FRM",
      "   Begin VB.TextBox HD_Code \n      Height          =   300\n",
      "   Begin VB.TextBox HD_Code \n      Height          =   300\n      Index           =   1\n"
      "      Left            =   2100\n      TabIndex        =   40\n      Top             =   "
      "120\n"
      "      Width           =   900\n   End\n"
      "   Begin VB.TextBox HD_Code \n      Height          =   300\n      Index           =   0\n");
  Start(files);
  int second = -1;
  for (int line = LineOf(u"Code") + 1; line < pp().UsedLines1; ++line)
    if (Shown(u"BD_ObjAbbr", line) == "Code") second = line;
  ASSERT_GT(second, 0) << "no second row for the array's element";
  const std::string table = Table();
  EditName();
  // The default row's columns the completion check asks for.
  for (const char16_t* item : {u"BD_Class", u"BD_AutoEnt", u"BD_Align", u"BD_Fixed"})
    if (Shown(item, second).empty())
      Enter(item, second, item == std::u16string_view(u"BD_Class") ? u"A" : u"N");
  const size_t boxes = d.boxes().size();

  d.key(fm::VK_F12);
  ASSERT_FALSE(d.ended()) << "F12 ended the window";
  ASSERT_GT(d.boxes().size(), boxes);
  const std::string box = to_utf8(d.boxes().back().box.prompt);
  EXPECT_NE(box.find("コントロール配列にすることは禁止"), std::string::npos) << box;
  EXPECT_NE(box.find("HD_Code"), std::string::npos) << box;
  EXPECT_TRUE(pp().Ready);
  // The name of a control takes no input: its row is brought into view.
  EXPECT_GE(second, pp().TopLine1);
  EXPECT_LE(second, pp().TopLine1 + pp().LastShown1);
  EXPECT_TRUE(NameEditKept());
  EXPECT_EQ(Table(), table);
  EXPECT_FALSE(ModuleWritten());
  // The tool buttons are up again: the next command can be given.
  EXPECT_EQ(main().CM_Execute->Picture(), main().IM_Execute[0]->Picture());
}

// ---- what a cell shows
// ---------------------------------------------------------------------------

// Values of a hand-edited table that the checks refuse, each wider than its cell or changed by
// the cell's format: the cell shows the value it holds, whole, also once scrolled away and back.
TEST_F(KeepsWork, ACellShowsTheWholeValueItHolds) {
  d.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  std::vector<at::ProjectFile> files = RulesProject();
  files = Edited(files, "FR_RULES.SMR", "HD_Code 3101 code 6 - A L N U - - N 1",
                 "HD_Code 02202 code 6 - RM L1 N1 AB - - N 12");
  files = Edited(files, "FR_RULES.SMR", "HD_Name 2202 name", "HD_Name +301 timestamp");
  files = Edited(files, "FR_RULES.SMR", "TV_Count 0000 numb 3 - A R N 0",
                 "TV_Count 1 numb 1e3 - A R N 0");
  Start(files);
  struct Place {
    const char16_t* abbr;
    const char16_t* item;
    const char* shown;
  } places[] = {
      {u"Code", u"BD_InOutM", "02202"}, {u"Code", u"BD_AutoEnt", "RM"},
      {u"Code", u"BD_Align", "L1"},     {u"Code", u"BD_Fixed", "N1"},
      {u"Code", u"BD_Class", "AB"},     {u"Code", u"BD_BlockNo", "12"},
      {u"Name", u"BD_InOutM", "+301"},  {u"Name", u"BD_TypeNm", "timestamp"},
      {u"Count", u"BD_InOutM", "1"},    {u"Count", u"BD_Length1", "1e3"},
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (const Place& c : places) {
      SCOPED_TRACE(to_utf8(c.abbr) + " " + to_utf8(c.item));
      const int line = LineOf(c.abbr);
      ShowLine(line);
      EXPECT_EQ(screen::ItemOf(screen(), c.item, line).Status, 2) << "not refused";
      fm::TextBox* box = Cell(c.item, line);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(to_utf8(text::Trim(box->Text())), c.shown);
    }
    // The rows are rewritten from the lines as the body scrolls.
    ShowLine(pp().UsedLines1 - 1);
    ShowLine(0);
  }
}

// ---- a disk that cannot take the files
// ------------------------------------------------------------

// The disk fills up while F12 writes the table: the old table and module stay whole, no half file
// is left beside them, the box says which file and why, and the window stays with every edit, so
// that F12 once there is room again writes them.
TEST_F(KeepsWork, AGenerationTheDiskCannotHoldKeepsTheOldFilesAndTheWindow) {
  d.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start(RulesProject());
  const std::string table = Table();
  const std::string old_module = "Attribute VB_Name = \"FR_RULES0002\"\r\n";
  qx::testing::WriteBytes(folder / "rules" / "FR_RULES.PSI", old_module);
  EditName();
  const size_t boxes = d.boxes().size();
  {
    // Room in the log for its lines, none for a table as long as the old one.
    qx::apps::test::FullDisk disk(folder / "ZORNIKA.LOG", 400);
    d.key(fm::VK_F12);
  }
  ASSERT_FALSE(d.ended()) << "a generation the disk could not hold ended the window";
  EXPECT_EQ(Table(), table);
  EXPECT_EQ(qx::testing::ReadBytes(folder / "rules" / "FR_RULES.PSI"), old_module);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder / "rules"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"FR_RULES.FRM", "FR_RULES.PSI", "FR_RULES.SMR",
                                             "RULES.VBP", "RULES01.BAS"}));
  ASSERT_GT(d.boxes().size(), boxes);
  const std::string box = to_utf8(d.boxes()[boxes].box.prompt);
  EXPECT_NE(box.find("FR_RULES.SMR"), std::string::npos) << box;
  EXPECT_NE(box.find(to_utf8(winapi::system_reason(EFBIG))), std::string::npos) << box;
  EXPECT_TRUE(pp().Ready);
  EXPECT_TRUE(NameEditKept());
  EXPECT_EQ(main().CM_Execute->Picture(), main().IM_Execute[0]->Picture());

  // With room again, the same F12 writes both files with the edit.
  d.key(fm::VK_F12);
  ASSERT_TRUE(d.ended());
  EXPECT_NE(Table().find("HD_Name 2202 name 22 "), std::string::npos) << Table();
  EXPECT_NE(qx::testing::ReadBytes(folder / "rules" / "FR_RULES.PSI"), old_module);
}

// The table or the module cannot be replaced when F12 writes them (a folder put in its place, an
// immutable file): neither is, both stay byte for byte, the box names the file, and the window
// stays with every edit, so that F12 once the cause is mended writes both.
struct Unreplaceable {
  const char* name;
  const char* file;
  bool folder;  // a folder in its place, else the file immutable
};
void PrintTo(const Unreplaceable& c, std::ostream* os) { *os << c.name; }

class UnreplaceableFile : public KeepsWork, public ::testing::WithParamInterface<Unreplaceable> {};

TEST_P(UnreplaceableFile, NeitherFileIsReplacedAndTheWindowStaysWithTheEdits) {
  const Unreplaceable& c = GetParam();
  const std::filesystem::path rules = folder / "rules", file = rules / c.file;
  d.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start(RulesProject());
  const std::string old_module = "Attribute VB_Name = \"FR_RULES0002\"\r\n";
  qx::testing::WriteBytes(rules / "FR_RULES.PSI", old_module);
  EditName();
  const std::string table = Table();
  std::optional<qx::testing::ScopedImmutable> immutable;
  if (c.folder) {
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
  } else if (!immutable.emplace(file).made()) {
    GTEST_SKIP() << "needs root: the immutable attribute";
  }
  const size_t boxes = d.boxes().size();
  d.key(fm::VK_F12);
  ASSERT_FALSE(d.ended()) << "F12 ended the window";
  ASSERT_GT(d.boxes().size(), boxes);
  const std::string box = to_utf8(d.boxes()[boxes].box.prompt);
  EXPECT_NE(box.find(c.file), std::string::npos) << box;
  EXPECT_TRUE(pp().Ready);
  EXPECT_TRUE(NameEditKept());
  if (c.folder) {
    EXPECT_TRUE(std::filesystem::is_directory(file));
  }
  if (!c.folder || std::string_view(c.file) != "FR_RULES.PSI") {
    EXPECT_EQ(qx::testing::ReadBytes(rules / "FR_RULES.PSI"), old_module);
  }
  if (!c.folder || std::string_view(c.file) != "FR_RULES.SMR") {
    EXPECT_EQ(Table(), table);
  }

  // Mended, the same F12 writes both files with the edit.
  immutable.reset();
  if (c.folder) std::filesystem::remove(file);
  d.key(fm::VK_F12);
  ASSERT_TRUE(d.ended());
  EXPECT_NE(Table().find("HD_Name 2202 name 22 "), std::string::npos) << Table();
  EXPECT_NE(qx::testing::ReadBytes(rules / "FR_RULES.PSI"), old_module);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreplaceableFile,
                         ::testing::Values(Unreplaceable{"ModuleImmutable", "FR_RULES.PSI", false},
                                           Unreplaceable{"TableImmutable", "FR_RULES.SMR", false},
                                           Unreplaceable{"ModuleAFolder", "FR_RULES.PSI", true},
                                           Unreplaceable{"TableAFolder", "FR_RULES.SMR", true}),
                         qx::testing::ByName());

// ---- the log
// -------------------------------------------------------------------------------------

// The window started where the log cannot be written says so in a box, naming the log and why,
// and goes on: the developer knows not to look for it.
TEST_F(KeepsWork, ALogThatCannotBeWrittenIsSaidInABox) {
  std::filesystem::create_directory(folder / "ZORNIKA.LOG");
  d.answer_unqueued([](const fm::MsgBoxRequest&) { return fm::vbOK; }, {});
  Start(RulesProject());
  std::vector<std::string> said;
  for (const auto& seen : d.boxes())
    if (to_utf8(seen.box.prompt).starts_with("ログファイル "))
      said.push_back(to_utf8(seen.box.prompt));
  ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
  EXPECT_NE(said[0].find("ZORNIKA.LOG に書き込めません。(ファイルではなくフォルダです。)"),
            std::string::npos)
      << said[0];
  EXPECT_TRUE(std::filesystem::is_directory(folder / "ZORNIKA.LOG"));
}

}  // namespace
}  // namespace qx::tool_screens::test
