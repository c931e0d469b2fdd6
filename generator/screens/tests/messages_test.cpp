// The tool's message module: its own keys, the fall-through to the standard list, the class-B
// check and the titles of the boxes, through the runtime's entry points as the screens call them.
#include "generator/screens/messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/run_log.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/paths.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using std::u16string;

// Comparing in UTF-8 lets a failed check print legible Japanese text.
std::string u8(std::u16string_view s) { return text::to_utf8(s); }

// A tool of one edition with its log in a folder of its own, the tool's module handed to the
// runtime and a headless session; the runtime's own title is the one the tool used to set.
class ToolMessageTest : public ::testing::Test {
 protected:
  // The order matters: the start folder goes into tool.Paths before WindowsPath reads it, and the
  // message module is handed over last, once the tool is set up. The runtime's title can be
  // overwritten here because saved_title_ is a member initializer and has already taken the old
  // value.
  ToolMessageTest() {
    tool.Paths.start_folder = dir.path();
    tool.LogFolder = winapi::WindowsPath(dir.path(), tool.Paths) + u"\\";
    tool.ProjectPath = u"Z:\\p\\受注.vbp";
    tool.Screen = &main_screen;
    Edition(u"");
    pp.FormName = u"FR_QXVB";
    pp.ScreenName = u"QXVB";
    rt::QX_Title = u"ukz ZORNIKA";
    // The module is runtime-wide state, not part of the fixture. Tests change tool and notes after
    // this call and expect the messages to follow, so both objects have to live as long as the
    // module is installed.
    rt::QX_SetMessageModule(ToolMessageModule(tool, notes));
  }
  // The destructor body runs before the members are destroyed, so the runtime lets go of the
  // module while tool and notes still exist. The title goes back as well, so that the next test
  // starts from the value this one found.
  ~ToolMessageTest() override {
    rt::QX_SetMessageModule({});
    rt::QX_Title = saved_title_;
  }

  // The edition and its product title, as the start-up fixes them.
  void Edition(const u16string& edition) {
    // Changing the edition alone would leave a stale title, so tests go through this method. "ukz"
    // and "hhh" get the full-width title; every other edition, the empty one included, gets
    // ZORNIKA.
    tool.Edition = edition;
    tool.ProductTitle = edition == u"ukz" || edition == u"hhh" ? u"ｕｋｚ" : u"ZORNIKA";
  }
  // QX_Message as the screens call it, the user answering the box it shows with `answer`.
  bool Message(std::u16string_view key, std::optional<int> answer = std::nullopt) {
    // The answer has to be queued before the run starts, because the box opens inside it. Without
    // an answer the caller expects no box.
    if (answer) driver.answer_box(*answer);
    // Starts as false so that the return value is defined even if the program ends inside the run
    // and the assignment is not reached.
    bool result = false;
    driver.run([&] { result = rt::QX_Message(pp, key); });
    return result;
  }
  // Closes the log before reading it back, so a test calls this after everything that may still
  // write. The file is decoded from code page 932; if there is no file the result is empty, the
  // same as for an empty log.
  u16string Log() {
    tool.Log.Close();
    const auto file = analysis::LogFile(tool);
    return file ? text::from_cp932(testing::ReadBytes(*file)) : u16string();
  }

  // Members are destroyed in reverse order, so the folder outlives the tool whose log lies in it,
  // main_screen outlives the tool that points to it, and the session outlives its driver.
  testing::TempFolder dir;
  analysis::testing::RecordingScreen main_screen;
  analysis::Tool tool;
  ScreenNotes notes;
  rt::ScreenBlock pp;
  fm::Session session;
  testing::Driver driver{session};

 private:
  const u16string saved_title_ = rt::QX_Title;
};

// ---- the keys ---------------------------------------------------------------------------------

struct Box {
  u16string text;
  int style;
  u16string title;
};

// One row of the key table: the state to set up, then everything that must be seen afterwards. The
// defaults describe a desk run of the default edition that shows no box, logs nothing and does not
// beep, so a row names only what differs. Designated initializers must follow the order of
// declaration, so a new field has to be placed with the rows in mind.
struct MessageCase {
  const char* name;
  u16string key;
  // The state the message reads.
  bool func_key_dialog = false;
  bool batch = false;
  u16string edition{};
  bool no_exec_query = false;
  u16string form = u"FR_QXVB";
  u16string options_note{}, func_key_note{};
  // Goes into pp.ErrorCount; the recalc row sets 3, the number quoted in kRecalc3.
  int error_count = 0;
  // The user's answer to the box, the box expected (none: no box), the result.
  int answer = fm::vbOK;
  std::optional<Box> box{};
  // In the rows that put a question, Cancel gives true and OK gives false, so true means that the
  // caller should not go on. It is not compared when the program ended.
  bool result = false;
  // The reporter logged `report` with that style; the program ended; beeps.
  int reported_style = 0;
  // Looked for in the log only when reported_style is not 0; with 0 the log must be empty.
  u16string report{};
  bool ended = false;
  int beeps = 0;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

// "cancel on the main screen" -> CancelOnTheMainScreen.
std::string CaseName(std::string_view words) {
  // GoogleTest takes only letters, digits and underscores in a parameter name, so the blanks have
  // to go. A blank is dropped and marks the next character for a capital: "update2 answered
  // cancel" becomes Update2AnsweredCancel.
  std::string out;
  bool upper = true;
  for (const char ch : words) {
    if (ch == ' ') {
      upper = true;
      continue;
    }
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
    upper = false;
  }
  return out;
}

const u16string kStdCompleteC =
    u"インプットの必要な項目が残っています。\r\nまたは、エラーの項目かインプット途中の項目が残って"
    u"います。"
    u"\r\nインプットを完結させてください。";
const u16string kBatchStop =
    u"バッチ処理で機械生成中に総括情報のエラーを発見したので、バッチ処理を中止します。";
// Holds the count from the recalc row, so the 3 here and that row's error_count must change
// together.
const u16string kRecalc3 =
    u"ヘッド項目またはテール項目の値を変更したため、ボディ項目に 3 個のエラーが検出されました。\r\n"
    u"カーソルをエラーの項目に移動して修正してください。";
const u16string kChooseProject = u"支援したいプロジェクトを選択してください。";

// Names must stay unique after CaseName, since GoogleTest refuses two parameters with the same
// name in one suite. A row without a box queues no answer and requires that none was shown.
const MessageCase kMessageCases[] = {
    // CANCEL: the reset text while the function-key screen is up, else the restore text.
    {.name = "cancel on the main screen",
     .key = u"Cancel",
     .answer = fm::vbCancel,
     .box = Box{u"開始画面の復元をすると、総括表にインプットしたデータが捨てられて、すべて元に戻り"
                u"ます。",
                65, u"ZORNIKA"},
     .result = true},
    {.name = "cancel with the function key dialog up",
     .key = u"CANCEL",
     .func_key_dialog = true,
     .box = Box{u"リセットすると、インプットしたデータが捨てられて、すべて元に戻ります。", 65,
                u"ZORNIKA"}},
    // ENDCK and ENDCM quote the pending notes, the per-screen one first; silent on FR_FUNCDEF.
    {.name = "endck without notes",
     .key = u"EndCk",
     .answer = fm::vbCancel,
     .box = Box{u"終了します。こうすると、総括表にインプットしたデータが有効になりません。", 49,
                u"ZORNIKA"},
     .result = true},
    {.name = "endck with both notes",
     .key = u"EndCk",
     .options_note = u16string(kOptionsNote),
     .func_key_note = u16string(kFuncKeyNote),
     .box = Box{u"終了します。こうすると、総括表にインプットしたデータ、ﾌﾟﾛｼﾞｪｸﾄの各画面の設定、"
                u"ﾌｧﾝｸｼｮﾝｷｰの設定が有効になりません。",
                49, u"ZORNIKA"}},
    {.name = "endck on the function key screen", .key = u"EndCk", .form = u"FR_FUNCDEF"},
    {.name = "endcm without notes",
     .key = u"EndCm",
     .answer = fm::vbCancel,
     .box = Box{u"終了します。", 49, u"ZORNIKA"},
     .result = true},
    {.name = "endcm with the function key note",
     .key = u"EndCm",
     .func_key_note = u16string(kFuncKeyNote),
     .box = Box{u"終了します。こうすると、ﾌｧﾝｸｼｮﾝｷｰの設定が有効になりません。", 49, u"ZORNIKA"}},
    {.name = "endcm with both notes",
     .key = u"EndCm",
     .options_note = u16string(kOptionsNote),
     .func_key_note = u16string(kFuncKeyNote),
     .box =
         Box{u"終了します。こうすると、ﾌﾟﾛｼﾞｪｸﾄの各画面の設定、ﾌｧﾝｸｼｮﾝｷｰの設定が有効になりません。",
             49, u"ZORNIKA"}},
    {.name = "endcm on the function key screen with notes pending",
     .key = u"EndCm",
     .form = u"FR_FuncDef",
     .options_note = u16string(kOptionsNote),
     .func_key_note = u16string(kFuncKeyNote)},
    // UPDATE and UPDATE2 ask only when someone started the generation by its key.
    {.name = "update asks before the generation",
     .key = u"Update",
     .box = Box{u"生成処理を開始します。", 65, u"ZORNIKA"}},
    {.name = "update2 answered cancel",
     .key = u"Update2",
     .answer = fm::vbCancel,
     .box = Box{u"生成処理を開始します。", 65, u"ZORNIKA"},
     .result = true},
    {.name = "update in a batch run", .key = u"Update", .batch = true},
    {.name = "update from its button or menu", .key = u"Update", .no_exec_query = true},
    {.name = "update2 with the function key dialog up", .key = u"Update2", .func_key_dialog = true},
    {.name = "updatec", .key = u"UpdateC"},
    // COMPLETEC: the standard box at the desk; a batch run ends, whatever the edition.
    {.name = "completec at the desk",
     .key = u"CompleteC",
     .edition = u"dwf",
     .box = Box{kStdCompleteC, 48, u"ZORNIKA"},
     .beeps = 1},
    {.name = "completec in a batch run of edition hhh",
     .key = u"CompleteC",
     .batch = true,
     .edition = u"hhh",
     .reported_style = 16,
     .report = kBatchStop,
     .ended = true,
     .beeps = 1},
    {.name = "completec in a batch run of edition ukz",
     .key = u"CompleteC",
     .batch = true,
     .edition = u"ukz",
     .reported_style = 16,
     .report = kBatchStop,
     .ended = true,
     .beeps = 1},
    {.name = "completec in a batch run of the default edition",
     .key = u"CompleteC",
     .batch = true,
     .reported_style = 16,
     .report = kBatchStop,
     .ended = true,
     .beeps = 1},
    // The rest of the tool's own keys.
    {.name = "selectcm",
     .key = u"SelectCm",
     .edition = u"ukz",
     .answer = fm::vbCancel,
     .box =
         Box{u"プロジェクトの切り換えを行なうと、このプロジェクトの総括表にインプットしたデータが"
             u"有効になりませんが、構いませんか？",
             33, u"ｕｋｚ"},
     .result = true},
    {.name = "recalc",
     .key = u"Recalc",
     .error_count = 3,
     .box = Box{kRecalc3, 48, u"ZORNIKA"},
     .reported_style = 48,
     .report = kRecalc3},
    {.name = "firstcm",
     .key = u"FirstCm",
     .box = Box{kChooseProject, 48, u"ZORNIKA"},
     .reported_style = 48,
     .report = kChooseProject},
    {.name = "lastcm in a batch run",
     .key = u"LastCm",
     .batch = true,
     .reported_style = 48,
     .report = kChooseProject},
    {.name = "current", .key = u"Current", .result = true},
    {.name = "cursor", .key = u"Cursor", .beeps = 1},
    // Keys the tool leaves to the standard list.
    {.name = "a standard key",
     .key = u"NextCm",
     .edition = u"hhh",
     .box = Box{u"この後ろにデータはありません。", 48, u"ｕｋｚ"}},
    {.name = "a standard confirmation",
     .key = u"DeleteCm",
     .answer = fm::vbCancel,
     .box = Box{u"伝票を削除します。", 65, u"ZORNIKA"},
     .result = true},
    {.name = "an unknown key",
     .key = u"NoSuchKey",
     .box = Box{u"アプリケーション開発時に実施したメッセージの変更に問題があります。\r\n"
                u"メッセージコード（NoSuchKey）の受け口のプログラムがありません。",
                48, u"ZORNIKA"}},
};

// The fixture already derives from Test, so the parameter comes in through WithParamInterface
// rather than TestWithParam, which would bring in a second Test base.
class MessageKeys : public ToolMessageTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(MessageKeys, AnswerAsTheToolSays) {
  const MessageCase& c = GetParam();
  notes.FuncKeyDialog = c.func_key_dialog;
  notes.OptionsNote = c.options_note;
  notes.FuncKeyNote = c.func_key_note;
  tool.BatchMode = c.batch;
  // Called again although the constructor chose an edition, because the expected box titles depend
  // on the row's own.
  Edition(c.edition);
  pp.NoExecQuery = c.no_exec_query;
  pp.FormName = c.form;
  pp.ErrorCount = c.error_count;

  // An answer is queued only for rows that expect a box, so none is left over in the silent ones.
  const bool result = Message(c.key, c.box ? std::optional<int>(c.answer) : std::nullopt);

  if (c.box) {
    // An assertion rather than an expectation, because the next line reads the first box and must
    // not run on an empty list.
    ASSERT_EQ(driver.boxes().size(), 1u);
    const fm::MsgBoxRequest& box = driver.boxes()[0].box;
    EXPECT_EQ(u8(box.prompt), u8(c.box->text));
    EXPECT_EQ(box.style, c.box->style);
    EXPECT_EQ(u8(box.title), u8(c.box->title));
  } else {
    EXPECT_TRUE(driver.boxes().empty());
  }
  EXPECT_EQ(driver.ended(), c.ended);
  // When the program ended inside the call, the result may be just the starting value in Message,
  // so it says nothing.
  if (!c.ended) {
    EXPECT_EQ(result, c.result);
  }
  EXPECT_EQ(driver.beeps(), c.beeps);
  // Read last, since Log closes the file.
  const u16string log = Log();
  if (c.reported_style != 0) {
    // A search instead of an equality, because the log may hold more lines: a stopped batch run
    // also writes its abort line and a rule.
    EXPECT_NE(log.find(analysis::ReporterLine(c.report, c.reported_style)), u16string::npos)
        << u8(log);
  } else {
    EXPECT_EQ(u8(log), "");
  }
}

// The generated names carry the row's words, as in
// Keys/MessageKeys.AnswerAsTheToolSays/CancelOnTheMainScreen, so a single row can be picked with a
// filter.
INSTANTIATE_TEST_SUITE_P(Keys, MessageKeys, ::testing::ValuesIn(kMessageCases),
                         [](const ::testing::TestParamInfo<MessageCase>& info) {
                           return CaseName(info.param.name);
                         });

TEST_F(ToolMessageTest, ABatchRunStoppedByAnIncompleteScreenIsFinishedAndClosedInTheLog) {
  tool.BatchMode = true;
  Edition(u"vvv");
  Message(u"CompleteC");
  EXPECT_TRUE(driver.ended());
  EXPECT_TRUE(tool.BatchMode);
  // Has to be checked before Log is called, because Log closes the file itself and would make this
  // true in any case.
  EXPECT_EQ(tool.Log.state(), analysis::RunLogFile::State::Closed);
  // Here the whole file is compared: the report, the abort line and a rule of 80 hyphens, in that
  // order, each ended by CR and LF.
  EXPECT_EQ(u8(Log()), u8(analysis::ReporterLine(kBatchStop, 16) + u"\r\n" +
                          analysis::AbortLine(tool) + u"\r\n" + u16string(80, u'-') + u"\r\n"));
}

TEST_F(ToolMessageTest, CancelSendsTheFocusThroughTheBoxAndBackWhateverTheAnswer) {
  for (const int answer : {fm::vbOK, fm::vbCancel}) {
    // Both answers share one screen block, so the counter is reset to show that each call adds
    // exactly one.
    pp.FocusBounce = 0;
    Message(u"Cancel", answer);
    EXPECT_EQ(pp.FocusBounce, 1) << answer;
  }
}

TEST_F(ToolMessageTest, TheGenerationQuestionLeavesTheCursorToGoBackwardsOnlyWhenAsked) {
  pp.MoveDir = 1;
  Message(u"Update", fm::vbCancel);
  EXPECT_EQ(pp.MoveDir, 2);

  // The first half left 2 behind; without this reset the unchanged value could not be told from a
  // new change.
  pp.MoveDir = 1;
  pp.NoExecQuery = true;
  Message(u"Update");
  EXPECT_EQ(pp.MoveDir, 1);
}

TEST_F(ToolMessageTest, AnIncompleteHeadLightsTheLampAndShowsTheStandardTextInRed) {
  fm::Form& form = session.create_form(u"FR_QXVB");
  fm::Label& line = form.add<fm::Label>(u"TX_Message");
  // The object tables are global to the runtime and are about to point at a label owned by this
  // test's session, so they are copied first and put back at the end. The checks between are
  // expectations, which do not leave the function early; an assertion there could skip the
  // restore.
  const rt::ScreenObjectTables saved = rt::ScreenObjects;
  rt::ScreenObjects.Message = {&line};
  // Both tables name the same label, so the text is found whichever of them the message is written
  // through.
  rt::ScreenObjects.Message2 = {&line};

  EXPECT_FALSE(Message(u"HeadCompleteC"));

  // Comparing the full list also proves that nothing else was asked of the main screen.
  EXPECT_EQ(main_screen.calls, (std::vector<std::string>{"Lamp 1"}));
  EXPECT_EQ(u8(line.Caption()), " ヘッド部のインプットを完結させてください。");
  EXPECT_EQ(line.ForeColor(), fm::Color{255});
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_TRUE(driver.boxes().empty());
  rt::ScreenObjects = saved;
}

TEST_F(ToolMessageTest, EveryKeyClearsThePickListReturn) {
  struct Case {
    const char16_t* key;
    std::optional<int> answer;
  };
  // Covers a key answered without a box, another silent one with a different result, and one left
  // to the standard list, which needs its box answered.
  for (const Case& c : {Case{u"Current", {}}, Case{u"UpdateC", {}}, Case{u"NextCm", fm::vbOK}}) {
    // Set again on each pass, because the call before has cleared it.
    pp.SlistBack = true;
    Message(c.key, c.answer);
    EXPECT_FALSE(pp.SlistBack) << u8(c.key);
  }
}

// ---- the boxes' titles ------------------------------------------------------------------------

TEST_F(ToolMessageTest, BoxesTitledByTheRuntimeOrNotAtAllCarryTheProductTitle) {
  // Makes the product title differ from the runtime's own title, "ukz ZORNIKA", which the fixture
  // set; otherwise the replacement could not be seen.
  Edition(u"ukz");
  struct Case {
    std::optional<std::u16string_view> title;
    const char* shown;
  };
  // No title and the runtime's own title both come out as the product title, while a title of the
  // caller's own is kept as it stands.
  for (const Case& c : {Case{std::nullopt, "ｕｋｚ"}, Case{u"ukz ZORNIKA", "ｕｋｚ"},
                        Case{u"ﾌｧﾝｸｼｮﾝｷｰの設定", "ﾌｧﾝｸｼｮﾝｷｰの設定"}}) {
    driver.answer_box(fm::vbOK);
    driver.run([&] { rt::QX_MsgBox(u"?", fm::vbExclamation, c.title); });
    // The driver keeps collecting boxes over the loop, so the newest one is the last.
    EXPECT_EQ(u8(driver.boxes().back().box.title), c.shown);
  }
}

TEST_F(ToolMessageTest, ASystemErrorBoxCarriesTheProductTitleAndEndsTheProgram) {
  driver.answer_box(fm::vbOK);
  driver.run([] { rt::QX_SysError(u"QX_Change に", 100); });
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.title), "ZORNIKA");
  EXPECT_TRUE(driver.ended());
}

// ---- character classes ------------------------------------------------------------------------

struct CharCase {
  // Used unchanged as the test's name, so it must be unique and free of blanks.
  const char* name;
  char16_t cls;
  u16string ch;
  bool passes;
  // The text after the check, which may rewrite the character: class U turns "a" into "A". For the
  // other rows it equals the input, refused characters included.
  u16string after;
};

void PrintTo(const CharCase& c, std::ostream* os) { *os << c.name; }

// The B rows fix both edges of the widened class: kanji and full-width letters pass, but a hyphen,
// half-width katakana and a blank do not. The A, U and M rows guard the classes that must keep
// their standard behaviour; A still takes the hyphen that B refuses.
const CharCase kCharCases[] = {
    {"ClassBTakesAKanji", u'B', u"漢", true, u"漢"},
    {"ClassBTakesAFullWidthLetter", u'B', u"Ａ", true, u"Ａ"},
    {"ClassBTakesAnUnderscore", u'B', u"_", true, u"_"},
    {"ClassBTakesALetterAndADigit", u'B', u"q", true, u"q"},
    {"ClassBRefusesAHyphen", u'B', u"-", false, u"-"},
    {"ClassBRefusesHalfWidthKatakana", u'B', u"ｱ", false, u"ｱ"},
    {"ClassBRefusesABlank", u'B', u" ", false, u" "},
    {"LowerCaseClassBActsLikeItsCapital", u'b', u"漢", true, u"漢"},
    {"ClassAStillRefusesAKanji", u'A', u"漢", false, u"漢"},
    {"ClassAStillTakesAHyphen", u'A', u"-", true, u"-"},
    {"ClassUStillUpperCases", u'U', u"a", true, u"A"},
    {"ClassMStillTakesAKanji", u'M', u"漢", true, u"漢"},
};

class CharClasses : public ToolMessageTest, public ::testing::WithParamInterface<CharCase> {};

TEST_P(CharClasses, FollowTheStandardButWidenClassB) {
  const CharCase& c = GetParam();
  // A copy, because the row is const and QX_CharOk may change the text it is given.
  u16string ch = c.ch;
  EXPECT_EQ(rt::QX_CharOk(pp, ch, c.cls), c.passes);
  EXPECT_EQ(u8(ch), u8(c.after));
}

INSTANTIATE_TEST_SUITE_P(Tool, CharClasses, ::testing::ValuesIn(kCharCases),
                         [](const ::testing::TestParamInfo<CharCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace qx::tool_screens
