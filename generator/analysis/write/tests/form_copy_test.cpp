// The form copy keeping hand-made procedures, the procedure headers it knows, and the checked file
// opening and copying routines beside it.
#include "generator/analysis/write/form_copy.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "generator/analysis/tests/project_tool.h"
#include "platform/winapi/posix_io.h"

namespace qx::analysis {
namespace {

namespace fs = std::filesystem;
using qx::testing::ByName;
using testing::ProjectTool;

std::string Expected(const std::string& name) { return testing::ExpectedText("handmade", name); }
mode_t Mode(const fs::path& p) { return testing::FileMode(p); }

// Every test starts from the handmade fixture project on the test's C: drive, with an empty DOC
// folder standing ready and DocVbpFolder naming it. A copy of C:\handmade\X.FRM is therefore
// looked for as DOC/X.FRM, and anything found there came from the call under test.
class FormCopy : public ::testing::Test {
 protected:
  ProjectTool t;
  OpenFiles files;

  FormCopy() {
    t.Write("handmade");
    fs::create_directories(t.dir / "DOC");
    // The folder needs its closing backslash, as it is joined to the form's file name as it
    // stands: the refusal cases below show "" giving "FR_HAND.FRM" and "\" giving "\FR_HAND.FRM".
    t.tool.DocVbpFolder = u"C:\\DOC\\";
  }
  // Answers are queued before the run, because the boxes come up while it is under way. The count
  // of open files is checked here, so each test also proves that its path, failing or not, closed
  // what it opened.
  void Copy(const ustring& path, std::vector<int> answers = {}) {
    for (int a : answers) t.driver.answer_box(a);
    t.driver.run([&] { FormCopyHandMade(t.tool, t.tool, files, path); });
    EXPECT_EQ(files.Count(), 0);
  }
  std::vector<ustring> Prompts() const {
    std::vector<ustring> prompts;
    for (const auto& b : t.driver.boxes()) prompts.push_back(b.box.prompt);
    return prompts;
  }
};

TEST_F(FormCopy, KeepsTheDescriptionTheAttributesAndTheMarkedProceduresOnly) {
  Copy(u"C:\\handmade\\FR_HAND.FRM");
  EXPECT_TRUE(t.driver.boxes().empty());
  EXPECT_EQ(t.dir.read("DOC/FR_HAND.FRM"), Expected("FR_HAND.FRM"));
}

// Unlike a wrong version, a missing end comes to light while the copy is being made, so the output
// already exists when the box is shown.
TEST_F(FormCopy, AProcedureMissingItsEndIsReportedAndThePartialCopyKept) {
  Copy(u"C:\\handmade\\FR_NOEND.FRM", {forms::vbOK});
  EXPECT_EQ(Prompts(), (std::vector<ustring>{
                           u"ZORNIKA ﾌｫｰﾑ C:\\handmade\\FR_NOEND.FRM の内容が正しくありません。"}));
  // The golden text is the partial copy, which pins down where the copying stopped and not merely
  // that a file is there.
  EXPECT_EQ(t.dir.read("DOC/FR_NOEND.FRM"), Expected("FR_NOEND.FRM"));
}

TEST_F(FormCopy, AFormOfAnotherVersionIsReportedAndNothingWritten) {
  // The block itself is complete, with its Begin and its End, so the version line is the one thing
  // that can cause the report.
  t.dir.write("handmade/FR_V6.FRM", "VERSION 6.00\r\nBegin VB.Form FR_V6 \r\nEnd\r\n");
  Copy(u"C:\\handmade\\FR_V6.FRM", {forms::vbOK});
  EXPECT_EQ(
      Prompts(),
      (std::vector<ustring>{
          u"ZORNIKA ﾌｫｰﾑ C:\\handmade\\FR_V6.FRM が Visual Basic 5.0 の形式に合っていません｡ "}));
  EXPECT_FALSE(t.dir.exists("DOC/FR_V6.FRM"));
}

// The folder becomes DocVbpFolder, the form is the path handed to the copy, and the report is the
// whole prompt, reason line included.
struct RefusalCase {
  const char* name;
  ustring folder, form, report;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure
// instead of a dump of its bytes.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class FormCopyRefusal : public FormCopy, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FormCopyRefusal, ReportsAndLeavesEveryFileAsItWas) {
  const RefusalCase& c = GetParam();
  t.tool.DocVbpFolder = c.folder;
  // Taken before the call: where source and output are one file, opening it for output would empty
  // it.
  const std::string before = t.dir.read("handmade/FR_HAND.FRM");
  Copy(c.form, {forms::vbOK});
  EXPECT_EQ(Prompts(), (std::vector<ustring>{c.report}));
  EXPECT_EQ(t.driver.boxes()[0].box.style, forms::vbExclamation);
  EXPECT_EQ(t.dir.read("handmade/FR_HAND.FRM"), before);
  // Not even an empty file may be left. This matters for the missing form, whose output folder is
  // valid and could have been opened first.
  EXPECT_TRUE(fs::is_empty(t.dir / "DOC"));
  // With the folder "\" the output path is "\FR_HAND.FRM", which could end up in the root of the
  // host's own file system.
  EXPECT_FALSE(fs::exists("/FR_HAND.FRM"));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, FormCopyRefusal,
    ::testing::Values(
        RefusalCase{"NoDocVbpPathWouldMeanTheRoot", u"\\", u"C:\\handmade\\FR_HAND.FRM",
                    u"ﾄﾞｷｭﾒﾝﾀ向け ZORNIKA ﾌｫｰﾑ \"\\FR_HAND.FRM\" がオープンできません。\r\n"
                    u"   (INI ファイルに DocVbpPath の指定がありません。)"},
        RefusalCase{"AnEmptyDocVbpPathToo", u"", u"C:\\handmade\\FR_HAND.FRM",
                    u"ﾄﾞｷｭﾒﾝﾀ向け ZORNIKA ﾌｫｰﾑ \"FR_HAND.FRM\" がオープンできません。\r\n"
                    u"   (INI ファイルに DocVbpPath の指定がありません。)"},
        RefusalCase{
            "TheOutputBeingTheFormItself", u"C:\\HANDMADE\\", u"C:\\handmade\\FR_HAND.FRM",
            u"ﾄﾞｷｭﾒﾝﾀ向け ZORNIKA ﾌｫｰﾑ \"C:\\HANDMADE\\FR_HAND.FRM\" がオープンできません。\r\n"
            u"   (コピー元のフォームそのものです。)"},
        RefusalCase{"AMissingFormCannotBeOpened", u"C:\\DOC\\", u"C:\\handmade\\FR_GONE.FRM",
                    u"ZORNIKA ﾌｫｰﾑ \"C:\\handmade\\FR_GONE.FRM\" がオープンできません。\r\n"
                    u"   (" +
                        qx::winapi::system_reason(ENOENT) + u")"}),
    ByName());

// Stands outside the fixture because that one creates DOC as a real folder, and here the name has
// to be free for a link.
TEST(FormCopyOutput, TheFormItselfThroughALinkedFolderIsRefusedToo) {
  ProjectTool t;
  t.Write("handmade");
  // C:\DOC\FR_HAND.FRM and C:\handmade\FR_HAND.FRM now differ as text but are one file, so
  // comparing the two paths as strings would not be enough.
  fs::create_directory_symlink(t.dir / "handmade", t.dir / "DOC");
  t.tool.DocVbpFolder = u"C:\\DOC\\";
  const std::string before = t.dir.read("handmade/FR_HAND.FRM");
  OpenFiles files;
  t.driver.answer_box(forms::vbOK);
  t.driver.run([&] { FormCopyHandMade(t.tool, t.tool, files, u"C:\\handmade\\FR_HAND.FRM"); });
  // Has to stop the test when no box came up, since the next line indexes the first one.
  ASSERT_EQ(t.driver.boxes().size(), 1u);
  EXPECT_NE(t.driver.boxes()[0].box.prompt.find(u"(コピー元のフォームそのものです。)"),
            ustring::npos);
  EXPECT_EQ(t.dir.read("handmade/FR_HAND.FRM"), before);
}

// ---- procedure headers --------------------------------------------------------------------------

struct HeaderCase {
  const char* name;
  // The kind is in capitals and empty when the line is no header; the rest is what the argument
  // holds after the call.
  ustring header, kind, rest;
};
void PrintTo(const HeaderCase& c, std::ostream* os) { *os << c.name; }

class ProcedureHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(ProcedureHeader, GivesTheKindAndWhatFollowsItsWords) {
  const HeaderCase& c = GetParam();
  // ProcKindGet cuts the words it recognises off its argument, so it gets a copy of the constant
  // parameter. "   Private  Static Sub Tick(n As Long)" answers SUB and leaves "Tick(n As Long)".
  ustring header = c.header;
  EXPECT_EQ(ProcKindGet(header), c.kind);
  EXPECT_EQ(header, c.rest);
}

// Let, Set and Get are cut off along with Property, and a Property without one of them is refused.
// "Subtotal = 1" shows that Sub must be a whole word. A line that is no header keeps its text
// untouched, even a leading Private.
INSTANTIATE_TEST_SUITE_P(
    Headers, ProcedureHeader,
    ::testing::Values(HeaderCase{"APlainSub", u"Sub Main()", u"SUB", u"Main()"},
                      HeaderCase{"APrivateStaticSubIndented",
                                 u"   Private  Static Sub Tick(n As Long)", u"SUB",
                                 u"Tick(n As Long)"},
                      HeaderCase{"APublicFunctionInLowerCase", u"public function Total() As Long",
                                 u"FUNCTION", u"Total() As Long"},
                      HeaderCase{"AFriendPropertyLet", u"Friend Property Let Count(v As Integer)",
                                 u"PROPERTY", u"Count(v As Integer)"},
                      HeaderCase{"AGlobalPropertySet", u"Global Property Set Box(b As Object)",
                                 u"PROPERTY", u"Box(b As Object)"},
                      HeaderCase{"APrivatePropertyGet", u"Private Property Get Count() As Integer",
                                 u"PROPERTY", u"Count() As Integer"},
                      HeaderCase{"ADeclareIsNoHeader",
                                 u"Private Declare Sub Sleep Lib \"kernel32\" ()", u"",
                                 u"Private Declare Sub Sleep Lib \"kernel32\" ()"},
                      HeaderCase{"AnAssignmentIsNoHeader", u"Subtotal = 1", u"", u"Subtotal = 1"},
                      HeaderCase{"APropertyWithoutItsVerbIsNoHeader", u"Property Count()", u"",
                                 u"Property Count()"}),
    ByName());

// ---- checked opening ----------------------------------------------------------------------------

class CheckedOpen : public ::testing::Test {
 protected:
  ProjectTool t;
  OpenFiles files;
  int number = -1;

  // Answers 0 when the file opened, an OpenFiles error when it did not, and -1 when the user
  // cancelled. The length also decides the box: std::nullopt gives a plain notice, a value adds
  // the question whether to go on notifying.
  int Open(const ustring& path, ustring_view mode, ustring_view kind, std::optional<int> length,
           std::vector<int> answers = {}) {
    for (int a : answers) t.driver.answer_box(a);
    int r = 0;
    t.driver.run(
        [&] { r = FileOpenMode(t.tool, t.tool, files, path, mode, number, kind, length); });
    return r;
  }
};

constexpr ustring_view kGone = u"C:\\gone.dat";
const ustring kGoneText = u"ﾃﾞｰﾀ \"C:\\gone.dat\" がオープンできません。\r\n   (" +
                          qx::winapi::system_reason(ENOENT) + u")";

TEST_F(CheckedOpen, OpensOnAFreeNumber) {
  t.dir.write("data.dat", "x");
  EXPECT_EQ(Open(u"C:\\data.dat", u"Input", u"ﾃﾞｰﾀ", std::nullopt), 0);
  EXPECT_TRUE(files.IsOpen(number));
  EXPECT_TRUE(t.driver.boxes().empty());
}

TEST_F(CheckedOpen, WithoutANumberAFailureIsReportedPlainly) {
  EXPECT_EQ(Open(ustring(kGone), u"Input", u"ﾃﾞｰﾀ", std::nullopt, {forms::vbOK}),
            OpenFiles::kFileNotFound);
  ASSERT_EQ(t.driver.boxes().size(), 1u);
  EXPECT_EQ(t.driver.boxes()[0].box.prompt, kGoneText);
  EXPECT_EQ(t.driver.boxes()[0].box.style, forms::vbExclamation);
}

TEST_F(CheckedOpen, AnsweringNoSilencesLaterFailuresToTheLogOnly) {
  // Answering No changes later notices, not this result: the caller still gets the error.
  EXPECT_EQ(Open(ustring(kGone), u"Input", u"ﾃﾞｰﾀ", 128, {forms::vbNo}), OpenFiles::kFileNotFound);
  ASSERT_EQ(t.driver.boxes().size(), 1u);
  EXPECT_EQ(t.driver.boxes()[0].box.prompt,
            kGoneText + u"\r\n\r\nところで、この種のエラーを引き続きご通知しますか？");
  EXPECT_EQ(t.driver.boxes()[0].box.style, forms::vbYesNoCancel + forms::vbExclamation);
  EXPECT_TRUE(t.tool.OpenNoticeSilenced);

  // A folder in the file's place makes a second failure of another sort. No answer is queued for
  // it, as no box may appear; the count stays at 1 and the report is found in the log instead.
  fs::create_directory(t.dir / "dir.dat");
  EXPECT_NE(Open(u"C:\\dir.dat", u"Random", u"ﾃﾞｰﾀ", 128), 0);
  EXPECT_EQ(t.driver.boxes().size(), 1u);
  EXPECT_NE(t.Log().find(u"ﾃﾞｰﾀ \"C:\\dir.dat\" がオープンできません。"), ustring::npos);
}

TEST_F(CheckedOpen, AnsweringYesKeepsNotifyingAndCancelAnswersMinusOne) {
  EXPECT_EQ(Open(ustring(kGone), u"Input", u"ﾃﾞｰﾀ", 1, {forms::vbYes}), OpenFiles::kFileNotFound);
  EXPECT_FALSE(t.tool.OpenNoticeSilenced);
  // The same failure asks again because Yes left the flag unset, and Cancel puts -1 in place of
  // the file error.
  EXPECT_EQ(Open(ustring(kGone), u"Input", u"ﾃﾞｰﾀ", 1, {forms::vbCancel}), -1);
  EXPECT_EQ(t.driver.boxes().size(), 2u);
}

TEST_F(CheckedOpen, TheReportFileShowsAStopBoxEvenWhenSilenced) {
  t.tool.OpenNoticeSilenced = true;
  t.tool.ProductTitle = u"ukz ZORNIKA";
  // A missing folder gives kPathNotFound, not kFileNotFound, although the system's reason is
  // ENOENT for both.
  EXPECT_EQ(Open(u"C:\\nodir\\r.txt", u"Output", u"ﾚﾎﾟｰﾄ ﾌｧｲﾙ", 1, {forms::vbOK}),
            OpenFiles::kPathNotFound);
  ASSERT_EQ(t.driver.boxes().size(), 1u);
  EXPECT_EQ(t.driver.boxes()[0].box.style, forms::vbCritical);
  EXPECT_EQ(t.driver.boxes()[0].box.title, u"ukz ZORNIKA");
  EXPECT_EQ(t.driver.boxes()[0].box.prompt,
            u"ﾚﾎﾟｰﾄ ﾌｧｲﾙ \"C:\\nodir\\r.txt\" がオープンできません。\r\n   (" +
                qx::winapi::system_reason(ENOENT) + u")");
}

// ---- copy keeping the attributes ----------------------------------------------------------------

TEST(CopyKeepingAttributes, TheCopyTakesTheSourcesBitsAndAFailureIsKept) {
  ProjectTool t;
  // The length of 9 is needed because the text starts with a zero byte, at which a plain C string
  // would end. The zero and the line break show that the bytes are copied unconverted.
  t.dir.write("a.dat", std::string("\x00\x01\r\nbytes", 9));
  fs::permissions(t.dir / "a.dat", fs::perms(0444));
  // An older file with other content and bits is in the way, so both must be taken over from the
  // source.
  t.dir.write("b.dat", "old");
  FileCopyKeepAttr(t.tool, t.tool, u"C:\\a.dat", u"C:\\b.dat");
  EXPECT_EQ(t.tool.FileCopyError, 0);
  EXPECT_EQ(t.dir.read("b.dat"), std::string("\x00\x01\r\nbytes", 9));
  EXPECT_EQ(Mode(t.dir / "b.dat"), 0444u);

  FileCopyKeepAttr(t.tool, t.tool, u"C:\\none.dat", u"C:\\c.dat");
  // The outcome is left in the tool's FileCopyError and FileCopyErrorText instead of being
  // returned, and the next copy overwrites it.
  EXPECT_EQ(t.tool.FileCopyError, OpenFiles::kFileNotFound);
  EXPECT_EQ(t.tool.FileCopyErrorText, qx::winapi::system_reason(ENOENT));
  EXPECT_FALSE(t.dir.exists("c.dat"));
}

}  // namespace
}  // namespace qx::analysis
