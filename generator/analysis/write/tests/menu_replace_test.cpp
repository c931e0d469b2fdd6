// The menu replacement: the form's menus replaced by a template's, the form left as it was on
// every failure, and the command around it.
#include "generator/analysis/write/menu_replace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "generator/analysis/tests/project_tool.h"
#include "platform/winapi/winapi.h"
#include "platform/winapi/posix_io.h"

namespace qx::analysis {
namespace {

namespace fs = std::filesystem;
using qx::testing::ByName;
using testing::ProjectTool;

std::string Expected(const std::string& name) { return testing::ExpectedText("menus", name); }
mode_t Mode(const fs::path& p) { return testing::FileMode(p); }

// Members are public, unlike those of the form copy's fixture, because the setup functions in the
// case tables receive the fixture and reach its folder and Host from outside the class.
class MenuReplacement : public ::testing::Test {
 public:
  ProjectTool t;

  MenuReplacement() {
    t.Write("menus");
    t.Choose(u"C:\\menus\\MENUS.VBP");
    Target(u"FR_TWO.FRM");
  }
  // Sets the form's four fields together so that they agree; the stem is derived from the full
  // path. The file need not exist, which the missing-form case relies on, and a test may call this
  // again to replace the FR_TWO.FRM chosen by the constructor.
  void Target(const ustring& name) {
    t.tool.FormFileName = name;
    t.tool.FormFolder = u"C:\\menus\\";
    t.tool.FormPath = t.tool.FormFolder + name;
    t.tool.FormStem = PathNoExt(t.tool.FormPath);
  }
  fs::path Host(const std::string& name) const { return t.dir / "menus" / name; }
  std::string Bytes(const std::string& name) const {
    // A missing file reads as "(none)", so a before-and-after comparison also works for a form
    // that does not exist and would notice one being created.
    return fs::exists(Host(name)) ? t.dir.read(fs::path("menus") / name) : std::string("(none)");
  }
  // The replacement with the dialog's answers queued, then the boxes' answers.
  int Replace(const std::vector<std::optional<ustring>>& choices, const std::vector<int>& answers) {
    // Each entry answers one showing of the file dialog, and std::nullopt is its Cancel. Both
    // queues are filled before the run, which uses them up in order.
    for (const auto& c : choices) t.screen.files.push_back(c);
    for (int a : answers) t.driver.answer_box(a);
    // Starts at a value the tests never expect: 0 means nothing was replaced, 1 replaced and No
    // answered, 2 replaced and Yes answered.
    int r = -1;
    t.driver.run([&] { r = MenuReplace(t.tool, t.tool, t.tool); });
    return r;
  }
  std::vector<ustring> Prompts() const {
    std::vector<ustring> prompts;
    for (const auto& b : t.driver.boxes()) prompts.push_back(b.box.prompt);
    return prompts;
  }
  std::vector<std::string> ChooseCalls() const {
    std::vector<std::string> lines;
    for (const std::string& c : t.screen.calls)
      if (c.starts_with("ChooseFile ")) lines.push_back(c);
    return lines;
  }
  // Folders are passed over because one failure case puts a folder under the work file's name, and
  // that one is meant to remain. With the error code given, a folder that cannot be listed yields
  // no entries instead of an exception.
  bool WorkFileLeft() const {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(t.dir / "menus", ec))
      if (e.path().extension() == ".F~M" && !e.is_directory()) return true;
    return false;
  }
};

// ---- replaced -----------------------------------------------------------------------------------

struct ReplaceCase {
  // The expected text is named apart from the target, since the same form ends differently with
  // another template. The setup runs once the target is in place, and nullptr means there is
  // nothing to prepare.
  const char* name;
  ustring target, templ;
  std::string expected;
  std::function<void(MenuReplacement&)> setup;
};
void PrintTo(const ReplaceCase& c, std::ostream* os) { *os << c.name; }

class MenusReplaced : public MenuReplacement, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(MenusReplaced, TheFormHoldsTheTemplatesMenusAndKeepsItsBits) {
  const ReplaceCase& c = GetParam();
  Target(c.target);
  const std::string target = text::to_utf8(c.target);
  // An uncommon mode, so that a new file put in the form's place with default bits would be
  // noticed.
  fs::permissions(Host(target), fs::perms(0640));
  if (c.setup) c.setup(*this);
  EXPECT_EQ(Replace({u"C:\\menus\\" + c.templ}, {forms::vbNo}), 1);
  EXPECT_EQ(Bytes(target), Expected(c.expected));
  EXPECT_EQ(Mode(Host(target)), 0640u);
  EXPECT_FALSE(WorkFileLeft());
  // Nothing beside the project folder was written through a link.
  if (fs::exists(t.dir / "outside.txt")) {
    EXPECT_EQ(t.dir.read("outside.txt"), "keep");
  }
  // Success is told in the same box that asks whether to go on generating, so one answer is enough
  // and a second box would be a fault.
  ASSERT_EQ(t.driver.boxes().size(), 1u);
  const forms::MsgBoxRequest& box = t.driver.boxes()[0].box;
  EXPECT_EQ(box.prompt, u"C:\\menus\\MENUS.VBP(" + c.target +
                            u") のメニューを置換えました。\r\n続けて生成を行いますか？");
  EXPECT_EQ(box.style, forms::vbYesNo + forms::vbQuestion);
  EXPECT_EQ(box.title, t.tool.ProductTitle);
  // The chosen template is remembered in the tool, from where the next dialog offers it.
  EXPECT_EQ(t.tool.MenuTemplatePath, u"C:\\menus\\" + c.templ);
}

INSTANTIATE_TEST_SUITE_P(
    Menus, MenusReplaced,
    ::testing::Values(ReplaceCase{"TwoMenusGiveWayToTheTemplatesThreeWhereTheFirstStood",
                                  u"FR_TWO.FRM", u"TEMPLATE.FRM", "FR_TWO.FRM", nullptr},
                      ReplaceCase{"AFormWithoutMenusGetsThemBeforeItsClosingLine", u"FR_NONE.FRM",
                                  u"TEMPLATE.FRM", "FR_NONE.FRM", nullptr},
                      ReplaceCase{"ATemplateWithoutMenusLeavesTheFormWithoutAny", u"FR_TWO.FRM",
                                  u"NOMENU.FRM", "FR_TWO.bare.FRM", nullptr},
                      ReplaceCase{"ALeftoverWorkFileIsReplacedNotAppendedTo", u"FR_TWO.FRM",
                                  u"TEMPLATE.FRM", "FR_TWO.FRM",
                                  [](MenuReplacement& m) {
                                    // The work file lies beside the form under its name with the
                                    // extension .F~M. Old content surviving here would show up as
                                    // an extra line in the finished form.
                                    m.t.dir.write("menus/FR_TWO.F~M", "left over\r\n");
                                  }},
                      ReplaceCase{"ALinkAtTheWorkFilesNameIsNeverWrittenThrough", u"FR_TWO.FRM",
                                  u"TEMPLATE.FRM", "FR_TWO.FRM",
                                  [](MenuReplacement& m) {
                                    m.t.dir.write("outside.txt", "keep");
                                    // Opening this name for writing would follow the link and
                                    // overwrite outside.txt, whose content the test checks
                                    // afterwards. The replacement itself must still succeed.
                                    fs::create_symlink(m.t.dir / "outside.txt",
                                                       m.Host("FR_TWO.F~M"));
                                  }}),
    ByName());

TEST_F(MenuReplacement, TheScreenShowsTheProgressAndIsGivenBackAsItWas) {
  // The screen starts out ready, so the closing check can tell that this state was restored.
  t.screen.ready = true;
  t.tool.ProductTitle = u"ukz ZORNIKA";
  EXPECT_EQ(Replace({u"C:\\menus\\TEMPLATE.FRM"}, {forms::vbYes}), 2);
  const std::vector<std::string> calls = t.screen.calls;
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0],
            "ChooseFile メニューの置換え <メニューのひな型を指定してください>（ukz ZORNIKA） | "
            "フォーム(*.FRM)|*.FRM| | FRM |  | 6148");
  // Gives the position of a line's first occurrence, or the number of calls when it is missing. As
  // no position lies beyond that, a missing line fails whichever comparison below has it on the
  // smaller side.
  const auto at = [&](const std::string& line) {
    return std::find(calls.begin(), calls.end(), line) - calls.begin();
  };
  const auto busy = at("Ready 0"), pointer = at("Pointer 11"),
             message = at("Message C:\\menus\\MENUS.VBP(FR_TWO.FRM) のメニューの置き換え中です。"),
             back = at("Ready 1"), cleared = at("Message cleared");
  EXPECT_LT(busy, pointer);
  EXPECT_LT(pointer, message);
  EXPECT_LT(message, back);
  EXPECT_LT(back, cleared);
  // The progress line in the titled help box, hidden again at the end.
  EXPECT_LT(at("HelpBox look FFFFFF ukz ZORNIKA"), message);
  // Searched by its beginning alone, so that a wrong size or text fails in the full comparison
  // below with both versions printed.
  const auto text = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
    return c.starts_with("HelpBox text");
  });
  // Ends the test when the call is missing, because the end iterator must not be dereferenced.
  ASSERT_NE(text, calls.end());
  EXPECT_EQ(*text,
            "HelpBox text 1440 495 C:\\menus\\MENUS.VBP(FR_TWO.FRM) "
            "のメニューを\r\n置き換えています。\r\n");
  EXPECT_LT(at("HelpBox hide"), cleared);
  EXPECT_EQ(calls.back(), "Message cleared");
  EXPECT_TRUE(t.screen.ready);
  EXPECT_FALSE(t.screen.help_box_visible);
}

TEST_F(MenuReplacement, TheDialogOffersTheLastTemplateAgainAndItsCancelReadsNothing) {
  const std::string before = Bytes("FR_TWO.FRM");
  EXPECT_EQ(Replace({std::nullopt}, {}), 0);
  EXPECT_EQ(t.screen.calls.size(), 1u);  // the dialog alone: the screen stays as it was
  EXPECT_EQ(Replace({u"C:\\menus\\NOMENU.FRM"}, {forms::vbNo}), 1);
  // The recorded calls pile up from one replacement to the next, so they are emptied to leave the
  // last dialog alone in the list.
  t.screen.calls.clear();
  EXPECT_EQ(Replace({std::nullopt}, {}), 0);
  ASSERT_EQ(t.screen.calls.size(), 1u);
  EXPECT_NE(t.screen.calls[0].find(" | C:\\menus\\NOMENU.FRM | "), std::string::npos);
  // The replacement in the middle did take the menus out, so the remembered path comes from a real
  // run between the two cancelled ones.
  EXPECT_NE(Bytes("FR_TWO.FRM"), before);
}

// ---- refused ------------------------------------------------------------------------------------

TEST_F(MenuReplacement, TheTemplateBeingTheFormItselfIsRefusedAndTheDialogShownAgain) {
  // Four spellings of one file are tried: the same path, the path in other case, a link to it and
  // its host path. Each is refused with a box and brings the dialog back, so four boxes go with
  // five dialogs, the fifth being cancelled to get out of the loop.
  fs::create_symlink(Host("FR_TWO.FRM"), Host("LINK.FRM"));
  const std::string before = Bytes("FR_TWO.FRM");
  const std::string form_host = (Host("FR_TWO.FRM")).string();
  EXPECT_EQ(Replace({u"C:\\menus\\FR_TWO.FRM", u"c:\\MENUS\\fr_two.frm", u"C:\\menus\\LINK.FRM",
                     text::from_utf8(form_host), std::nullopt},
                    {forms::vbOK, forms::vbOK, forms::vbOK, forms::vbOK}),
            0);
  const ustring same = u"ひな型のﾌｫｰﾑﾓｼﾞｭｰﾙが置換え対象のﾌｫｰﾑﾓｼﾞｭｰﾙと同じです。";
  EXPECT_EQ(Prompts(), (std::vector<ustring>(4, same)));
  EXPECT_EQ(t.driver.boxes()[0].box.style, forms::vbExclamation);
  EXPECT_EQ(ChooseCalls().size(), 5u);
  // The screen is never set busy, so the comparison with the target comes before any work starts.
  EXPECT_EQ(std::count(t.screen.calls.begin(), t.screen.calls.end(), "Ready 0"), 0);
  EXPECT_EQ(Bytes("FR_TWO.FRM"), before);
}

// The report is the whole prompt. Faults in the target name its path while those in the template
// do not, which lets one faulty file serve on both sides, as OLD4.FRM and FR_OPEN.FRM do.
struct FailCase {
  const char* name;
  ustring target, templ;
  ustring report;
  std::function<void(MenuReplacement&)> setup;
};
void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class ReplacementFails : public MenuReplacement, public ::testing::WithParamInterface<FailCase> {};

TEST_P(ReplacementFails, WithItsReportTheFormKeepsItsBytesAndNoWorkFileIsLeft) {
  const FailCase& c = GetParam();
  Target(c.target);
  // Has to run before the bytes are read, because it may be what creates the target, as with
  // LINK.FRM.
  if (c.setup) c.setup(*this);
  const std::string target = text::to_utf8(c.target);
  const std::string before = Bytes(target);
  t.screen.ready = true;
  EXPECT_EQ(Replace({u"C:\\menus\\" + c.templ}, {forms::vbOK}), 0);
  EXPECT_EQ(Prompts(), (std::vector<ustring>{c.report}));
  EXPECT_EQ(t.driver.boxes()[0].box.style, forms::vbExclamation);
  // For a linked target this reads through the link, so the form it points to is shown to be
  // unchanged as well.
  EXPECT_EQ(Bytes(target), before);
  EXPECT_FALSE(WorkFileLeft());
  // A failure must give the screen back just as a success does: ready again and with the message
  // cleared last.
  EXPECT_TRUE(t.screen.ready);
  EXPECT_EQ(t.screen.calls.back(), "Message cleared");
}

// Wrong versions and missing ends are found by reading; the other cases stop at opening a file.
// For the form outside the project, another project is chosen afterwards while the form stays in
// C:\menus\. A folder under the work file's name cannot be replaced like a leftover file, which
// gives EEXIST.
INSTANTIATE_TEST_SUITE_P(
    Failures, ReplacementFails,
    ::testing::Values(
        FailCase{"AVersion4FormGetsTheVersionReport", u"OLD4.FRM", u"TEMPLATE.FRM",
                 u"フォーム C:\\menus\\OLD4.FRM が Visual Basic 5.0 の形式に合っていません｡ ",
                 nullptr},
        FailCase{"AVersion4TemplateGetsTheTemplatesVersionReport", u"FR_TWO.FRM", u"OLD4.FRM",
                 u"メニューのひな型のﾌｫｰﾑﾓｼﾞｭｰﾙが Visual Basic の形式に合っていません｡ ", nullptr},
        FailCase{"AFormMissingAnEndIsFaulty", u"FR_OPEN.FRM", u"TEMPLATE.FRM",
                 u"フォーム C:\\menus\\FR_OPEN.FRM の内容が正しくありません。", nullptr},
        FailCase{"ATemplateMissingAnEndIsFaulty", u"FR_TWO.FRM", u"FR_OPEN.FRM",
                 u"メニューのひな型のﾌｫｰﾑﾓｼﾞｭｰﾙの内容が正しくありません。", nullptr},
        FailCase{"AMissingTemplateCannotBeOpened", u"FR_TWO.FRM", u"GONE.FRM",
                 u"メニューのひな型のﾌｫｰﾑﾓｼﾞｭｰﾙがオープンできません。\r\n(" +
                     qx::winapi::system_reason(ENOENT) + u")",
                 nullptr},
        FailCase{"AMissingFormCannotBeOpened", u"GONE.FRM", u"TEMPLATE.FRM",
                 u"フォーム C:\\menus\\GONE.FRM がオープンできません。\r\n(" +
                     qx::winapi::system_reason(ENOENT) + u")",
                 nullptr},
        FailCase{
            "AReadOnlyFormIsRefused", u"FR_TWO.FRM", u"TEMPLATE.FRM",
            u"フォーム C:\\menus\\FR_TWO.FRM がオープンできません。\r\n(読み取り専用です。)",
            [](MenuReplacement& m) { fs::permissions(m.Host("FR_TWO.FRM"), fs::perms(0444)); }},
        FailCase{"AFormOutsideTheProjectIsRefused", u"FR_TWO.FRM", u"TEMPLATE.FRM",
                 u"フォーム C:\\menus\\FR_TWO.FRM "
                 u"がオープンできません。\r\n(プロジェクトのフォルダの外にあります。)",
                 [](MenuReplacement& m) { m.t.Choose(u"C:\\other\\OTHER.VBP"); }},
        FailCase{
            "AWorkFileThatCannotBeMadeIsReported", u"FR_TWO.FRM", u"TEMPLATE.FRM",
            u"作業用のファイルがオープンできません\r\n(" + qx::winapi::system_reason(EEXIST) + u")",
            [](MenuReplacement& m) { fs::create_directory(m.Host("FR_TWO.F~M")); }},
        FailCase{"AFormThatIsALinkIsRefused", u"LINK.FRM", u"TEMPLATE.FRM",
                 u"フォーム C:\\menus\\LINK.FRM がオープンできません。\r\n(リンクです。)",
                 [](MenuReplacement& m) {
                   // The link leads to another form in the same project folder, so the refusal can
                   // only come from its being a link and not from where it leads.
                   fs::create_symlink(m.Host("NOMENU.FRM"), m.Host("LINK.FRM"));
                 }}),
    ByName());

// ---- the command --------------------------------------------------------------------------------

struct CommandCase {
  // The two flags tell which steps must appear among the screen's calls: analysed after any
  // replacement, executed after a Yes alone.
  const char* name;
  std::optional<ustring> choice;
  int answer;  // of the final question; 0: none asked
  bool analysed, executed;
};
void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class MenuCommand : public MenuReplacement, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(MenuCommand, AnalysesTheFormAgainAndGeneratesOnlyWhenAsked) {
  const CommandCase& c = GetParam();
  // Any value but 0 will do here, so that the 0 checked at the end must have been set by the
  // command.
  t.tool.HelpBoxStep = 99;
  t.screen.files.push_back(c.choice);
  if (c.answer) t.driver.answer_box(c.answer);
  // Starts out holding a number, so the Empty found afterwards can only be the command's own
  // answer.
  ItemValue answer(std::int16_t{1});
  t.driver.run([&] { answer = MenuRepl_GetEvent(t.tool); });
  EXPECT_EQ(answer.kind(), ItemValue::Kind::Empty);
  const std::vector<std::string>& calls = t.screen.calls;
  // The first call and the last two are looked at below, and stepping back from the end of a
  // shorter list would be undefined.
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls.front(), "MenuRepl enabled 0");
  const auto analysed = std::find(calls.begin(), calls.end(),
                                  "Message C:\\menus\\MENUS.VBP(FR_TWO.FRM) の解析中です(20)。");
  const auto executed = std::find(calls.begin(), calls.end(), "Execute");
  EXPECT_EQ(analysed != calls.end(), c.analysed);
  EXPECT_EQ(executed != calls.end(), c.executed);
  // Compared only when the step ran: after a cancelled dialog both iterators are the end of the
  // list, and neither is less than the other.
  if (c.executed) {
    EXPECT_LT(analysed, executed);
  }
  EXPECT_EQ(t.tool.MenuReplaced, c.analysed);
  EXPECT_EQ(t.tool.HelpBoxStep, 0);
  // The menu command is disabled first and enabled last, in the cancelled case too; otherwise it
  // could not be chosen again.
  EXPECT_EQ(std::vector<std::string>(calls.end() - 2, calls.end()),
            (std::vector<std::string>{"HelpBox hide", "MenuRepl enabled 1"}));
  if (c.analysed) {
    // The name differs in case from the file FR_TWO.FRM, so it was read from the form's text by
    // the new analysis and not taken from the file name.
    EXPECT_EQ(t.tool.FormObjectName, u"FR_Two");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MenuCommand,
    ::testing::Values(CommandCase{"NoAnalysesAgainAndMarksTheMenusReplaced",
                                  u"C:\\menus\\TEMPLATE.FRM", forms::vbNo, true, false},
                      CommandCase{"YesAlsoRunsTheExecuteStep", u"C:\\menus\\TEMPLATE.FRM",
                                  forms::vbYes, true, true},
                      CommandCase{"CancelLeavesTheFormUnanalysed", std::nullopt, 0, false, false}),
    ByName());

}  // namespace
}  // namespace qx::analysis
