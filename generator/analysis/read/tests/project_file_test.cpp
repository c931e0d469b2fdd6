// The project-file reader: entry styles, the property section and title, the entry-line limit,
// the resolved file list, the forms offered for the choice, and the resolution of entry paths.
#include <gtest/gtest.h>

#include <cerrno>

#include "generator/analysis/read/form_choice.h"
#include "generator/analysis/read/project_file.h"
#include "generator/analysis/tests/project_tool.h"
#include "platform/winapi/posix_io.h"

namespace qx::analysis {
namespace {

using testing::ProjectTool;
using testing::WriteProject;
using text::to_utf8;
using Paths = std::vector<ustring>;

// Reads project files through `VbpRead` and checks what is left on the tool: the result code and
// message, the title, the resolved file list, the forms offered for the choice and the log. Each
// test first puts its project on disk, then `Read` chooses it by its Windows path and runs the
// reader inside the driver. Problems that stop a project show in the code and message, while
// milder ones only add a notice to the log and leave the code at 0. The last tests call the
// section test and the path resolution directly, without a project file.
const ustring kModelNotice =
    u"*0 Kv_Model.bas はモデルモジュールですので、モジュール名を変更してください。\r\n";

// Builds the whole notice, with the project's path and the entry line as written in the file, so
// that the project tests and the path tests expect exactly the same text.
ustring DamagedLineNotice(const ustring& project, const ustring& line) {
  return u"*0 プロジェクトファイル " + project + u" の中の行 " + line +
         u" の内容が異常です。\r\nプロジェクトファイルを移動したときの処置が正しくなかったのかもし"
         u"れません。\r\n";
}

struct VbpReadTest : ::testing::Test, ProjectTool {
  // The results stay on `tool`, so a second `Read` in one test also shows whether the reader
  // clears what the first one left.
  void Read(const ustring& project) {
    Choose(project);
    driver.run([&] { VbpRead(tool, tool, tool); });
  }
};

TEST_F(VbpReadTest, TheOrderProjectGivesItsTitleItsFilesInOrderAndTheModelModuleNotice) {
  Write("main");
  Read(u"C:\\main\\order\\ORDER.VBP");
  EXPECT_EQ(tool.AnalysisCode, 0);
  EXPECT_EQ(tool.AnalysisMessage, u"");
  EXPECT_EQ(tool.ProjectTitle, u"受注入力");
  EXPECT_EQ(tool.ProjectFileList, (Paths{
                                      u"C:\\main\\order\\FR_ORDER.FRM",
                                      u"C:\\main\\order\\frmAbout.frm",
                                      u"C:\\main\\order\\BZ5020.FRM",
                                      u"C:\\main\\common\\QXCOMMON.BAS",
                                      u"C:\\main\\order\\ORDER01.BAS",
                                      u"C:\\main\\order\\Kv_Model.bas",
                                      u"C:\\main\\order\\ORDSUB.FRS",
                                      u"C:\\main\\order\\ORDCALC.E1X",
                                  }));
  // The model module is only remarked on: it stays in the file list above and the code stays 0.
  EXPECT_EQ(Log(), kModelNotice);
}

TEST_F(VbpReadTest, TheOrderProjectOffersOnlyItsSystemFormForTheChoice) {
  Write("main");
  Read(u"C:\\main\\order\\ORDER.VBP");
  // Only one of the three .FRM files is offered. An entry is the form's own name, a semicolon and
  // the resolved path; the name is spelled FR_Order although the file is FR_ORDER.FRM.
  EXPECT_EQ(FormEntries(), (Paths{u"FR_Order; C:\\main\\order\\FR_ORDER.FRM"}));
  EXPECT_EQ(FormSlctCount(tool), 1);
}

struct BadProject {
  std::string name;
  ustring project;
  int code;
  ustring message, title;
  // What was gathered even when the code reports an error; a project that fails late can still
  // have files and forms here.
  Paths files, forms;
  ustring log;
};

void PrintTo(const BadProject& c, std::ostream* os) { *os << c.name; }

struct VbpReadBadTest : VbpReadTest, ::testing::WithParamInterface<BadProject> {};

TEST_P(VbpReadBadTest, ReadsWhatItCanAndSaysWhatIsWrong) {
  const BadProject& c = GetParam();
  Write("bad");
  Read(c.project);
  EXPECT_EQ(tool.AnalysisCode, c.code);
  EXPECT_EQ(tool.AnalysisMessage, c.message);
  EXPECT_EQ(tool.ProjectTitle, c.title);
  EXPECT_EQ(tool.ProjectFileList, c.files);
  EXPECT_EQ(FormEntries(), c.forms);
  EXPECT_EQ(Log(), c.log);
  // Errors are reported through the code and message alone, so reading must not open a message
  // box.
  EXPECT_TRUE(driver.boxes().empty());
}

// A project that cannot be opened leaves everything empty. One without a property section has
// already had its entries read, so its files and forms remain although the code is
// `kNotAProjectFile` and the title is empty. Whether a form is offered depends on its name, not on
// the extension: FR_Odd in a .TXT file is offered, frmMain in a .frm file is not. A path on a line
// without a key counts as a module, so FR_PLAIN.FRM is listed but not offered.
INSTANTIATE_TEST_SUITE_P(
    BadProjects, VbpReadBadTest,
    ::testing::Values(
        BadProject{"AMissingFileCannotBeOpened",
                   u"C:\\bad\\MISSING.VBP",
                   kProjectFileUnopenable,
                   u"プロジェクトファイル C:\\bad\\MISSING.VBP がオープンできません。\r\n(" +
                       winapi::system_reason(ENOENT) + u")",
                   u"",
                   {},
                   {},
                   u""},
        BadProject{"AFolderCannotBeOpened",
                   u"C:\\bad\\plain",
                   kProjectFileUnopenable,
                   u"プロジェクトファイル C:\\bad\\plain "
                   u"がオープンできません。\r\n(ファイルではなくフォルダです。)",
                   u"",
                   {},
                   {},
                   u""},
        BadProject{"WithoutThePropertySectionItIsNoProjectFile",
                   u"C:\\bad\\nosection\\NOSECT.VBP",
                   kNotAProjectFile,
                   u"C:\\bad\\nosection\\NOSECT.VBP は、プロジェクトファイルとはみなせません。",
                   u"",
                   {u"C:\\bad\\nosection\\FR_LOST.FRM", u"C:\\bad\\nosection\\NOSECT01.BAS"},
                   {u"FR_Lost; C:\\bad\\nosection\\FR_LOST.FRM"},
                   u""},
        BadProject{"AFormOfAnotherKindIsNotOffered",
                   u"C:\\bad\\noform\\NOFORM.VBP",
                   0,
                   u"",
                   u"NoForm",
                   {u"C:\\bad\\noform\\frmMain.frm", u"C:\\bad\\noform\\NOFORM01.BAS"},
                   {},
                   u""},
        BadProject{"ASystemFormUnderAnotherExtensionIsOffered",
                   u"C:\\bad\\otherext\\OTHEREXT.VBP",
                   0,
                   u"",
                   u"OtherExt",
                   {u"C:\\bad\\otherext\\FR_ODD.TXT"},
                   {u"FR_Odd; C:\\bad\\otherext\\FR_ODD.TXT"},
                   u""},
        BadProject{"PlainLinesAreModulePathsClimbingSilently",
                   u"C:\\bad\\plain\\PLAIN.VBP",
                   0,
                   u"",
                   u"Plain",
                   {u"C:\\bad\\plain\\FR_PLAIN.FRM", u"C:\\bad\\plain\\PLAIN01.BAS",
                    u"C:\\lib\\PLAINLIB.BAS"},
                   {},
                   u""},
        BadProject{"AnEntryClimbingAboveTheRootIsTakenFromTheRootWithANotice",
                   u"C:\\bad\\climb\\CLIMB.VBP",
                   0,
                   u"",
                   u"Climb",
                   {u"C:\\bad\\climb\\FR_CLIMB.FRM", u"C:\\common\\QXCOMMON.BAS"},
                   {u"FR_Climb; C:\\bad\\climb\\FR_CLIMB.FRM"},
                   DamagedLineNotice(u"C:\\bad\\climb\\CLIMB.VBP", u"Module=QXCOMMON")}),
    qx::testing::ByName());

TEST_F(VbpReadTest, AFailedProjectLeavesNoFormOfItsOwnForTheNextOne) {
  Write("bad");
  Write("second");
  Read(u"C:\\bad\\nosection\\NOSECT.VBP");
  // The failure has to be certain first: this project leaves FR_Lost among the offered forms, and
  // that entry is what the next read must drop.
  ASSERT_EQ(tool.AnalysisCode, kNotAProjectFile);
  Read(u"C:\\second\\SECOND.VBP");
  EXPECT_EQ(tool.AnalysisCode, 0);
  EXPECT_EQ(tool.ProjectTitle, u"伝票");
  EXPECT_EQ(tool.ProjectFileList, (Paths{u"C:\\second\\FR_SLIP.FRM", u"C:\\second\\FR_MEMO.DOB",
                                         u"C:\\second\\SECOND01.BAS"}));
  // A .DOB document is offered as well as a .FRM form, in the order of the project's lines.
  EXPECT_EQ(FormEntries(),
            (Paths{u"FR_Slip; C:\\second\\FR_SLIP.FRM", u"FR_Memo; C:\\second\\FR_MEMO.DOB"}));
}

// A project of `entries` reference lines after the Type= line, then the property section.
std::string ProjectOfEntryLines(int entries) {
  std::string text = "Type=Exe\n";
  // A reference names no file but still counts as an entry line, so the limit can be reached
  // without any modules.
  for (int i = 0; i < entries; ++i)
    text += "Reference=*\\G{00020430-0000-0000-C000-000000000046}#2.0#0#x.tlb#R\n";
  return text + "Startup=\"Sub Main\"\nTitle=\"Long\"\n";
}

TEST_F(VbpReadTest, ThePropertySectionMustBeginWithin520EntryLinesAfterTheTypeLine) {
  WriteProject(dir.path(), {{"long/AT.VBP", ProjectOfEntryLines(kProjectEntryLines)},
                            {"long/OVER.VBP", ProjectOfEntryLines(kProjectEntryLines + 1)}});
  Read(u"C:\\long\\AT.VBP");
  EXPECT_EQ(tool.AnalysisCode, 0);
  EXPECT_EQ(tool.ProjectTitle, u"Long");
  Read(u"C:\\long\\OVER.VBP");
  EXPECT_EQ(tool.AnalysisCode, kNotAProjectFile);
  EXPECT_EQ(tool.AnalysisMessage, u"C:\\long\\OVER.VBP は、プロジェクトファイルとはみなせません。");
}

TEST_F(VbpReadTest, TheTitleIsTheFirstTitleLineOfThePropertySectionWithoutItsQuotes) {
  struct Case {
    std::string name, text;
    ustring title;
  };
  // Blanks around the value go first, then the quotes, so `Title=  "a"  ` gives a. A leading quote
  // is dropped even without a closing one. The search begins at the property section, so a title
  // above Startup= is passed over, and without a later one the result is empty.
  const Case cases[] = {
      {"Quoted", "IconForm=\"FR_A\"\nTitle=\"受注 入力\"\n", u"受注 入力"},
      {"BlanksAroundTheQuotes", "Startup=\"FR_A\"\nTitle=  \"a\"  \n", u"a"},
      {"Unquoted", "startup=\"FR_A\"\ntitle=伝票\n", u"伝票"},
      {"OnlyALeadingQuote", "Startup=\"FR_A\"\nTitle=\"a\n", u"a"},
      {"TheFirstOfTwo", "Startup=\"FR_A\"\nTitle=\"a\"\nTitle=\"b\"\n", u"a"},
      {"EmptyQuotes", "Startup=\"FR_A\"\nTitle=\"\"\n", u""},
      {"None", "Startup=\"FR_A\"\nName=\"a\"\n", u""},
      {"OneBeforeTheSectionIsNoTitle", "Title=\"early\"\nStartup=\"FR_A\"\n", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The module line puts an entry between Type= and the property section. A.BAS is not written
    // by this test and the code is still 0, so a listed module need not exist.
    WriteProject(dir.path(), {{"t/" + c.name + ".VBP", "Type=Exe\nModule=A; A.BAS\n" + c.text}});
    // A title left over from an earlier project must be overwritten, even by an empty one; with
    // this value in place a reader that skipped the assignment would fail the "None" case.
    tool.ProjectTitle = u"before";
    Read(u"C:\\t\\" + text::from_utf8(c.name) + u".VBP");
    EXPECT_EQ(tool.AnalysisCode, 0);
    EXPECT_EQ(tool.ProjectTitle, c.title);
  }
}

TEST_F(VbpReadTest, KeysAreReadInAnyCaseAndOtherKeyedLinesNameNoFile) {
  WriteProject(dir.path(), {{"k/K.VBP",
                             "TYPE=Exe\n"
                             "object={0}#1.0#0; X.OCX\n"
                             "form=A.FRM\n"
                             "USERDOCUMENT= B.DOB \n"
                             "module=M;M.BAS\n"
                             "Module=QD; ..\\lib\\qd_model.bas\n"
                             "class=C; C.CLS\n"
                             "PropertyPage=P.PAG\n"
                             "Form=\n"
                             "\n"
                             "ICONFORM=\"A\"\n"},
                            {"k/A.FRM", "VERSION 5.00\nBegin VB.Form FR_A\nEnd\n"},
                            {"k/B.DOB", "VERSION 5.00\nBegin VB.UserDocument docB\nEnd\n"}});
  Read(u"C:\\k\\K.VBP");
  EXPECT_EQ(tool.AnalysisCode, 0);
  // Object, class and property page lines add nothing, nor do the empty Form= and the blank line.
  // Blanks around B.DOB are dropped, and the module's file is found after the semicolon with or
  // without a blank. From C:\k\, ..\lib leads to C:\lib.
  EXPECT_EQ(tool.ProjectFileList,
            (Paths{u"C:\\k\\A.FRM", u"C:\\k\\B.DOB", u"C:\\k\\M.BAS", u"C:\\lib\\qd_model.bas"}));
  // B.DOB is in the file list, but its document is named docB and so is not offered.
  EXPECT_EQ(FormEntries(), (Paths{u"FR_A; C:\\k\\A.FRM"}));
  EXPECT_EQ(Log(), kModelNotice);
}

TEST(VbpPropSectionTest, IsTheKeyIconFormOrStartupInAnyCase) {
  struct Case {
    ustring line;
    bool starts;
  };
  // The key must stand at the very start and be followed directly by "=". A leading blank, a
  // longer key or a missing "=" rules the line out, and a Startup= inside another key's value does
  // not count.
  const Case cases[] = {
      {u"IconForm=\"FR_A\"", true},
      {u"startup=\"Sub Main\"", true},
      {u"STARTUP=", true},
      {u"Startup", false},
      {u"StartupX=1", false},
      {u" Startup=1", false},
      {u"Title=\"Startup=\"", false},
      {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(VbpPropSectionTest(c.line), c.starts) << to_utf8(c.line);
}

struct Resolve {
  std::string name;
  // `line_text` is the keyed line to quote in a notice. It is empty for a plain line, and then
  // climbing too far gives no notice.
  ustring folder, entry, line_text, path;
  bool notice;
};

void PrintTo(const Resolve& c, std::ostream* os) { *os << c.name; }

struct PathResolveTest : ::testing::TestWithParam<Resolve>, ProjectTool {};

TEST_P(PathResolveTest, ResolvesAgainstTheProjectFolder) {
  const Resolve& c = GetParam();
  tool.ProjectFolder = c.folder;
  tool.ProjectPath = c.folder + u"P.VBP";
  ustring path;
  driver.run([&] { path = PathResolve(tool, tool, c.entry, c.line_text); });
  EXPECT_EQ(path, c.path);
  // Cases without a notice must leave the log completely empty, not merely free of this text.
  EXPECT_EQ(Log(), c.notice ? DamagedLineNotice(tool.ProjectPath, c.line_text) : u"");
}

const ustring kProj = u"c:\\work\\proj\\";
// The share name counts as a folder when climbing: two steps up from here reach \\srv\, and only
// the third is one too many.
const ustring kShare = u"\\\\srv\\share\\proj\\";

// Each leading ".." takes one folder off the project folder: ..\..\lib\x.bas becomes c:\lib\x.bas.
// Steps beyond the root are dropped, so three of them still give c:\x.bas. A path with its own
// drive or server is returned untouched, and D:\vb\..\a.frm even keeps its "..". The two cases
// with the entry ..\..\..\x.bas on the drive differ only in the line text, which decides whether
// the notice is logged.
INSTANTIATE_TEST_SUITE_P(
    Entries, PathResolveTest,
    ::testing::Values(Resolve{"ARelativePathLiesInTheProjectFolder", kProj, u"sub\\a.bas",
                              u"Module=A", u"c:\\work\\proj\\sub\\a.bas", false},
                      Resolve{"DotDotGoesUpOneFolder", kProj, u"..\\common\\util.bas", u"Module=U",
                              u"c:\\work\\common\\util.bas", false},
                      Resolve{"EachDotDotGoesUpOneMore", kProj, u"..\\..\\lib\\x.bas", u"Module=X",
                              u"c:\\lib\\x.bas", false},
                      Resolve{"ADrivePathIsKept", kProj, u"c:\\other\\a.frm",
                              u"Form=c:\\other\\a.frm", u"c:\\other\\a.frm", false},
                      Resolve{"AnotherDrivesPathIsKept", kProj, u"D:\\vb\\..\\a.frm",
                              u"Form=D:\\vb\\..\\a.frm", u"D:\\vb\\..\\a.frm", false},
                      Resolve{"AServerPathIsKept", kProj, u"\\\\srv\\share\\a.frm",
                              u"Form=\\\\srv\\share\\a.frm", u"\\\\srv\\share\\a.frm", false},
                      Resolve{"ClimbingAboveTheDriveRootStaysAtTheRootWithANotice", kProj,
                              u"..\\..\\..\\x.bas", u"Module=X", u"c:\\x.bas", true},
                      Resolve{"APlainLineClimbsAboveTheRootSilently", kProj, u"..\\..\\..\\x.bas",
                              u"", u"c:\\x.bas", false},
                      Resolve{"AServerFolderClimbsUpToTheServer", kShare, u"..\\..\\x.bas",
                              u"Module=X", u"\\\\srv\\x.bas", false},
                      Resolve{"ClimbingAboveTheServerStaysThereWithANotice", kShare,
                              u"..\\..\\..\\x.bas", u"Module=X", u"\\\\srv\\x.bas", true}),
    qx::testing::ByName());

}  // namespace
}  // namespace qx::analysis
