// What the main screen's items say of themselves: the prompts with the lamp back to normal, the
// leave hooks, the help texts, and F1 with and without the tool's help file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/run/help_command.h"
#include "generator/analysis/tool/help_message.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/help_box.h"
#include "generator/screens/main_form.h"
#include "generator/screens/main_handlers.h"
#include "generator/screens/main_pictures.h"
#include "generator/screens/main_screen_def.h"
#include "generator/screens/messages.h"
#include "generator/screens/prompts.h"
#include "generator/screens/screen_port.h"
#include "generator/screens/zornikas.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/winapi.h"
#include "runtime/tests/fixture.h"
#include "screen/hooks.h"
#include "screen/screen.h"

namespace qx::tool_screens {
namespace {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;
using qx::runtime::test::u8;

// Drives the main screen in a test session and checks what its items answer when they are entered,
// left or asked for help. Most tests share a fixture that wires a tool, port, forms, hooks and
// screen over a temporary folder; a test fills that folder or changes the tool, then calls Start,
// which runs the first timer tick and leaves the screen ready. From there a test either calls one
// item's hook directly or clicks and presses keys through the driver, then reads the message line,
// the lamp and the help box. The help texts and the shipped help file are checked without a
// window, and the last test repeats the main points on the complete program.
constexpr fm::Color kBlue = 0xFF0000, kRed = 0xFF;

std::u16string WithoutLineBreaks(std::u16string text) {
  // Each pass searches again from the start, so the loop ends only when no CR LF pair is left. A
  // lone CR or LF stays: "a\r\n\r\nb" becomes "ab", but "a\nb" is unchanged.
  for (size_t at; (at = text.find(u"\r\n")) != std::u16string::npos;) text.erase(at, 2);
  return text;
}

// The main window over the real port and help box, with the analysis's form hooks replaced by
// answers that lead the first tick into update mode with the screen ready.
class PromptScreen : public qx::runtime::test::RuntimeTest {
 protected:
  // Everything here must be in place before Start builds the screen: the tool has to know its port
  // and folders, and the hooks have to be complete. The form hooks set below come after
  // AddAnalysisHooks because they are to take the place of the ones it adds.
  PromptScreen() {
    tool.Screen = &port;
    tool.ProgramHost = folder.path();
    tool.ProgramFolder = winapi::WindowsPath(folder.path(), winapi::PathRulesInUse());
    rt::QX_SetMessageModule(ToolMessageModule(tool, notes));
    AddAnalysisHooks(hooks, tool);
    AddPromptHooks(hooks, tool);
    hooks.on(sc::FormEvent::Select, [](sc::FormCall&) { return ItemValue(std::int16_t{4}); });
    hooks.on(sc::FormEvent::Open, [](sc::FormCall&) { return ItemValue(true); });
    hooks.on(sc::FormEvent::Update, [](sc::FormCall&) { return ItemValue(std::int16_t{0}); });
    hooks.on(sc::FormEvent::Close, [](sc::FormCall&) { return ItemValue(std::int16_t{0}); });
    // Start asserts this flag after the first tick, so a tick that never gets as far as UpdateE
    // fails there and not in some later expectation.
    hooks.on(sc::FormEvent::UpdateE, [](sc::FormCall& call) {
      call.pp.Ready = true;
      return ItemValue(true);
    });
  }

  // The screen is built from the filled hooks, and only then can the port be given its pointer to
  // it; the form is wired before it is shown. It returns void because gtest's ASSERT macros need
  // that.
  void Start() {
    screen = std::make_unique<sc::Screen>(MainScreenDef(), hooks, MainBinding(main));
    port.SetScreen(screen.get());
    sc::WireForm(*screen);
    WireMainHandlers(*screen, main);
    driver.run([&] {
      main.form.Show();
      box.Load();
    });
    // The tick is as long as the definition's own timer period, so the first timer event falls due
    // whatever period the definition sets.
    driver.tick(MainScreenDef().timer_ms);
    ASSERT_TRUE(screen->pp.Ready);
  }

  // Calls the hook of `item` for `event` as the screen does, on line 0 for a line item.
  std::optional<ItemValue> Call(std::u16string_view item, sc::ItemEvent event) {
    // Stays without a value when CallItem finds nothing to answer, which is how a test tells an
    // item without a hook from a hook that answers Empty.
    std::optional<ItemValue> answer;
    driver.run([&] {
      ItemValue value;
      answer = sc::CallItem(*screen, sc::NameIndex(*screen, item), event, value, 0);
    });
    return answer;
  }
  // Sets the starting point for the lamp tests. The assertion proves that the lamp really shows
  // picture 1, so a later NormalLamp, which compares with picture 0, can only pass if something
  // turned it back.
  void ErrorLamp() {
    driver.run([&] { port.Lamp(true); });
    ASSERT_EQ(main.Lamp->Picture(), main.IM_Lamp[1]->Picture());
  }
  bool NormalLamp() const { return main.Lamp->Picture() == main.IM_Lamp[0]->Picture(); }
  // The item's box, on line 0 for a line item.
  fm::TextBox& Box(std::u16string_view item) const {
    // Index -1 asks for a control that stands alone, 0 for the first of a row of controls.
    // "HD_Project" gives -1, "BD_Prefix" gives 0; only the first three characters decide.
    return main.form.get<fm::TextBox>(item, item.substr(0, 3) == u"HD_" ? -1 : 0);
  }
  // The stream is a temporary, so the file is written and closed by the end of the statement and
  // can be looked up at once.
  void PutHelpFile() { std::ofstream(folder.path() / "AppOprtH.hlp") << "help"; }

  // Members are built in this order and destroyed in reverse, and the order matters: the port
  // refers to tool, main and box, and the screen, built last, goes first, before the hooks and
  // port it works with.
  qx::testing::TempFolder folder{"zornikas-prompts"};
  analysis::Tool tool;
  ScreenNotes notes;
  // Exists only for its side effect: the comma expression adds the pictures to the session before
  // main, the next member, is built from that session.
  bool pictures_ = (AddPictures(session.pictures()), true);
  MainForm main{session};
  // The box gets a function that yields the main form when asked, so it holds no form pointer of
  // its own from construction.
  HelpBox box{session, tool, [this] { return &main.form; }};
  ScreenPort port{tool, main, box};
  sc::Hooks hooks;
  // Null until Start runs, so Call may be used only after Start.
  std::unique_ptr<sc::Screen> screen;
};

// ---- prompts ----------------------------------------------------------------------------------

struct PromptCase {
  const char* name;
  const char16_t* item;
  // The bare prompt as the hook returns it, without the leading space that the message line shows
  // in front.
  const char16_t* text;
};
// gtest finds this through the namespace of its argument, so it must stay beside PromptCase.
// Without it gtest would print the struct as raw bytes.
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

class Prompts : public PromptScreen, public ::testing::WithParamInterface<PromptCase> {};

// The lamp is put in its error state first, since a lamp that was normal all along would prove
// nothing. The hook is called directly, so the text is compared before the message line adds
// anything to it.
TEST_P(Prompts, AnswerTheirTextWithTheNormalLampBack) {
  const PromptCase& c = GetParam();
  Start();
  ErrorLamp();
  const auto answer = Call(c.item, sc::ItemEvent::Prompt);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(u8(basic::CStr(*answer)), u8(c.text));
  EXPECT_TRUE(NormalLamp());
}

// The texts are compared exactly, including the mix of half-width and full-width characters.
// BD_SLISTPRM is spelt in capitals here, while the program test at the end looks the same item up
// as BD_SlistPrm.
INSTANTIATE_TEST_SUITE_P(
    EveryItem, Prompts,
    ::testing::Values(
        PromptCase{"Project", u"HD_Project", u"ZORNIKA ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ の略称です。"},
        PromptCase{"ProjExt", u"HD_ProjExt",
                   u"画面部品識別子、即ち画面部品ルーチンファイルの拡張子です。"},
        PromptCase{"AppTypeN", u"HD_AppTypeN",
                   u"アプリの型の指定です。ドロップダウンリストを参照してください。"},
        PromptCase{"DataC", u"HD_DataC",
                   u"ﾃﾞｰﾀ行数: ボディ部に入れることのできる最大ﾃﾞｰﾀ行数の指定です。"},
        PromptCase{"BodyC", u"HD_BodyC",
                   u"明細行数: ボディ部に表示される明細行数（最大値）の指定です。"},
        PromptCase{"BodyB", u"HD_BodyB", u"ボディ部の明細列数（明細ブロックの列の数）の指定です。"},
        PromptCase{"Prefix", u"BD_Prefix",
                   u"ヘッド項目 HD, ボディ項目 BD, テール項目 TL の区別です。"},
        PromptCase{"ObjAbbr", u"BD_ObjAbbr", u"ZORNIKA コントロールの略称です。"},
        PromptCase{"ObjExt", u"BD_ObjExt",
                   u"項目部品識別子、即ちこのコントロールの項目部品ルーチンファイルの拡張子です。"},
        PromptCase{"InOutM", u"BD_InOutM",
                   u"\"入力可項目か\" および \"データが必須か\" に関する各モードごとの指定です。"},
        PromptCase{"TypeNm", u"BD_TypeNm", u"データの型（日付、数値など）の指定です。"},
        PromptCase{"Length1", u"BD_Length1", u"画面に表示される項目長（バイト数）の指定です。"},
        PromptCase{"Length2", u"BD_Length2",
                   u"データベース格納される項目長（バイト数）の指定です。"},
        PromptCase{"AutoEnt", u"BD_AutoEnt",
                   u"E (Enter): 何をもって、項目へのインプットの完結とするかの指定です。"},
        PromptCase{"Align", u"BD_Align",
                   u"A (Alignment): 文字の位置決め、つまり左詰め L (M) か、"
                   u"右詰め R (Q) かの指定です。"},
        PromptCase{"Fixed", u"BD_Fixed",
                   u"F (Fixed): 固定カラム項目か Y 、そうでないか N の指定です。"},
        PromptCase{"Class", u"BD_Class",
                   u"C (Character Set): キーイン可能な文字セットの指定です。"},
        PromptCase{"PreCheck", u"BD_PreCheck",
                   u"このデータ項目へのインプットデータに関する入力チェック前処理の指定です。"},
        PromptCase{"BlockNo", u"BD_BlockNo",
                   u"B (BlockNo) は、この項目のブロック番号 (1 から 9) の指定です。"},
        PromptCase{"FormatCh", u"BD_FormatCh",
                   u"フォーマット(書式)の指定です。Visual Basic の規定の書式に従ってください。"},
        PromptCase{"SlistPrm", u"BD_SLISTPRM",
                   u"SlistPrm (Slist Parameter)、つまり選択リストに関する指定です。"},
        PromptCase{"RecordL", u"TL_RecordL", u"画面に表示される項目長（バイト数）の合計です。"}),
    qx::testing::ByName());

// The missing value means that no hook answered, which is different from a hook that answers with
// an empty text.
TEST_F(PromptScreen, TheDenbunCountHasNoPrompt) {
  Start();
  EXPECT_FALSE(Call(u"HD_DenbunC", sc::ItemEvent::Prompt).has_value());
}

// The name is changed after the hooks were added and the screen was started, so a prompt built
// once in advance would fail here. Changing it back shows that the first call did not fix the name
// either.
TEST_F(PromptScreen, TheProductNameIsTakenAtEachCall) {
  Start();
  tool.ProductName = u"ｕｋｚ";  // editions ukz and hhh
  EXPECT_EQ(u8(basic::CStr(*Call(u"HD_Project", sc::ItemEvent::Prompt))),
            u8(u"ｕｋｚ ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ の略称です。"));
  EXPECT_EQ(u8(basic::CStr(*Call(u"BD_ObjAbbr", sc::ItemEvent::Prompt))),
            u8(u"ｕｋｚ コントロールの略称です。"));
  tool.ProductName = u"ZORNIKA";
  EXPECT_EQ(u8(basic::CStr(*Call(u"HD_Project", sc::ItemEvent::Prompt))),
            u8(u"ZORNIKA ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ の略称です。"));
}

// Goes through a real click instead of Call, so the screen itself has to run the prompt hook and
// show its answer. The shown caption has a leading space that the hook's text lacks.
TEST_F(PromptScreen, ArrivingAtAnItemShowsItsPromptInBlue) {
  Start();
  ErrorLamp();
  driver.click(main.form.get<fm::TextBox>(u"BD_TypeNm", 0));
  EXPECT_EQ(u8(main.TX_Message->Caption()), u8(u" データの型（日付、数値など）の指定です。"));
  // Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue and 0x0000FF is
  // red.
  EXPECT_EQ(main.TX_Message->ForeColor(), kBlue);
  EXPECT_TRUE(NormalLamp());
}

// The order sets the scene: the focus is on one item, then a red message and the error lamp
// appear, and only then does the click on another item bring its prompt. The prompt's text must
// give way to the red message, yet its hook must still run, because it is the hook that resets the
// lamp.
TEST_F(PromptScreen, APromptLeavesARedMessageButTurnsTheLampBack) {
  Start();
  driver.click(main.form.get<fm::TextBox>(u"BD_Length1", 0));
  driver.run([&] { rt::QX_ShowMsg(screen->pp, u"エラー", kRed); });
  ErrorLamp();
  driver.click(main.form.get<fm::TextBox>(u"BD_TypeNm", 0));
  EXPECT_EQ(u8(main.TX_Message->Caption()), u8(u" エラー"));
  EXPECT_EQ(main.TX_Message->ForeColor(), kRed);
  EXPECT_TRUE(NormalLamp());
}

// ---- leave hooks -----------------------------------------------------------------------------

struct UnpromptCase {
  const char* name;
  const char16_t* item;
  bool white;         // the box is white again
  bool first_chosen;  // its first character is selected
};
// Serves the same purpose as the PrintTo of PromptCase: a failing case is reported by name.
void PrintTo(const UnpromptCase& c, std::ostream* os) { *os << c.name; }

class Unprompts : public PromptScreen, public ::testing::WithParamInterface<UnpromptCase> {};

// The starting state differs from every outcome under test: a pale yellow background, and the
// caret at 2 with nothing selected. A hook that selects the first character therefore moves start
// and length from 2 and 0 to 0 and 1, and one that does not must leave them at 2 and 0.
TEST_P(Unprompts, TidyTheControlAndLetThePromptGo) {
  const UnpromptCase& c = GetParam();
  Start();
  fm::TextBox& text_box = Box(c.item);
  driver.run([&] {
    text_box.BackColor(0x00C0FFFF);
    screen->pp.WriteGuard = true;  // a text put in by the program, not typed
    text_box.Text(u"ABCD");
    screen->pp.WriteGuard = false;
    // Set after the text, as putting in a text can move the caret. Position 2 lies inside "ABCD",
    // so it is kept as given.
    text_box.SelStart(2);
  });
  const auto answer = Call(c.item, sc::ItemEvent::Unprompt);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->is_empty());  // not Null: the screen clears a blue prompt
  EXPECT_EQ(text_box.BackColor(), c.white ? 0x00FFFFFFu : 0x00C0FFFFu);
  EXPECT_EQ(text_box.SelStart(), c.first_chosen ? 0 : 2);
  EXPECT_EQ(text_box.SelLength(), c.first_chosen ? 1 : 0);
}

// The cases cover white only, selection only, and both together. BD_FormatCh is the one that must
// keep its background colour.
INSTANTIATE_TEST_SUITE_P(
    FourItems, Unprompts,
    ::testing::Values(
        UnpromptCase{"ProjectTurnsWhite", u"HD_Project", true, false},
        UnpromptCase{"PrefixTurnsWhite", u"BD_Prefix", true, false},
        UnpromptCase{"ObjAbbrTurnsWhiteWithTheFirstCharacterSelected", u"BD_ObjAbbr", true, true},
        UnpromptCase{"FormatChSelectsItsFirstCharacter", u"BD_FormatCh", false, true}),
    qx::testing::ByName());

// The same leave hook reached by moving the focus. The first caption proves that the control name
// was really entered; the second shows that its blue prompt made way for the next item's.
TEST_F(PromptScreen, LeavingTheControlNameForTheNextItemLeavesItsBoxWhite) {
  Start();
  driver.click(main.form.get<fm::TextBox>(u"BD_ObjAbbr", 0));
  ASSERT_EQ(u8(main.TX_Message->Caption()), u8(u" ZORNIKA コントロールの略称です。"));
  driver.click(main.form.get<fm::TextBox>(u"BD_TypeNm", 0));
  EXPECT_EQ(main.form.get<fm::TextBox>(u"BD_ObjAbbr", 0).BackColor(), 0x00FFFFFFu);
  EXPECT_EQ(u8(main.TX_Message->Caption()), u8(u" データの型（日付、数値など）の指定です。"));
}

// ---- help texts ------------------------------------------------------------------------------

struct HelpCase {
  const char* name;
  const char16_t* item;
  const char16_t* text;  // lines joined with CR LF; empty: no help
};
void PrintTo(const HelpCase& c, std::ostream* os) { *os << c.name; }

// Needs no fixture, since HelpText takes only the item's name and touches no window.
class HelpTexts : public ::testing::TestWithParam<HelpCase> {};

// For an item without help the expected text is empty, so HelpText must return an empty string for
// it and not some general message.
TEST_P(HelpTexts, AreTheItemsOwnLines) {
  EXPECT_EQ(u8(HelpText(GetParam().item)), u8(GetParam().text));
}

// Line breaks and trailing spaces count in these comparisons. Where a literal ends in \r and the
// next begins with \n, the compiler joins them into one CR LF, so the split has no effect on the
// text.
INSTANTIATE_TEST_SUITE_P(
    EveryItem, HelpTexts,
    ::testing::Values(
        HelpCase{"AppTypeN", u"HD_AppTypeN",
                 u"アプリの型は、どのようなアプリにするのかの指定です。\r\n\r\n"
                 u"ドロップダウンリスト、またはメニュータイトル「操作」の中の「候補の一覧」をクリ"
                 u"ックして、アプリの型の一覧の中から選んでください。"},
        HelpCase{"DataCAllowsUpTo9999AsItsCheckDoes", u"HD_DataC",
                 u"ﾃﾞｰﾀ行数は、ボディ部に含めることのできる明細の総数（最大値）を意味します。\r\n"
                 u"\r\n"
                 u"「明細行数」として指定する値以上で 9999 以下の数を指定してください。\r\n\r\n"
                 u"ボディ項目がない場合には、0 のままにしておいてください。"},
        HelpCase{"BodyCAsksForAtMostTheDataRows", u"HD_BodyC",
                 u"明細行数は、ボディ部に表示される明細数（最大値）を意味します。\r\n\r\n"
                 u"「ﾃﾞｰﾀ行数」として指定した値以下の数を指定してください。\r\n\r\n"
                 u"ボディ項目がない場合には、0 のままにしておいてください。"},
        HelpCase{"BodyB", u"HD_BodyB",
                 u"ボディ部の明細列数は、ボディ部の明細ブロックの列の数を意味します。\r\n\r\n"
                 u"通常は 1 を指定してください。\r\n\r\n"
                 u"ボディ項目がない場合には、0 のままにしておいてください。"},
        HelpCase{"InOutM", u"BD_InOutM",
                 u"入出は、各モードにおいて、入力項目か表示項目かの区別、および空欄のままでよい任"
                 u"意項目か必須項目かの指定です。\r\n\r\n"
                 u"    1 桁目は追加モードにおける指定です。\r\n"
                 u"    2 桁目は選択モードにおける指定です。\r\n"
                 u"    3 桁目は、0 にしてください。\r\n"
                 u"    4 桁目は更新モードにおける指定です。\r\n\r\n"
                 u"各桁に指定された数字 0 1 2 3 の意味は、次のとおりです。\r\n"
                 u"    0：　任意表示項目 (インプット不可項目)。\r\n"
                 u"    1：　必須表示項目 (インプット不可項目)。\r\n"
                 u"    2：　任意入力項目 (インプット可能項目)。\r\n"
                 u"    3：　必須入力項目 (インプット可能項目)。"},
        HelpCase{"TypeNm", u"BD_TypeNm",
                 u"型は、この項目が高級イベントルーチンで参照されるときのデータの型を意味します。"
                 u"\r\n\r\n"
                 u"日付型か、数値型か、これ以外の文字列型 (コード、名称、メモ) かを指定してくださ"
                 u"い。\r\n\r\n"
                 u"メニュータイトル「操作」の中の「候補の一覧」をクリックして、型の一覧の中から選"
                 u"んでください。"},
        HelpCase{"Length1", u"BD_Length1",
                 u"項目長（左欄）は、この項目が画面に表示されるときの文字幅数を意味します。即ち、"
                 u"全角文字は 2、半角文字は 1 とカウントした値です。"},
        HelpCase{"Length2", u"BD_Length2",
                 u"項目長（右欄）は、この項目がデータベースに格納されるときの文字数を意味します。"
                 u"\r\n\r\n"
                 u"左欄と同じ値であれば空欄のままにしておいてください。"},
        HelpCase{"AutoEnt", u"BD_AutoEnt",
                 u"E (Enter) は、インプットの区切り方の指定です。\r\n\r\n"
                 u"欄が一杯になると自動的に区切る A か、そうではなく必ず Enter キー入力を必要とす"
                 u"る M かを指定してください。"},
        HelpCase{"Align", u"BD_Align",
                 u"A (Alignment) は、この項目の中の文字の位置合わせの指定です。\r\n\r\n"
                 u"左詰め L (M) か、右詰め R (Q) かを指定してください。"},
        HelpCase{"Fixed", u"BD_Fixed",
                 u"F (Fixed) は、固定カラム項目かどうかを意味します。\r\n\r\n"
                 u"固定カラム項目ならば Y 、そうでなければ N を指定してください。\r\n"
                 u"日付のように形が決まった項目以外は、N と指定してください。\r\n"
                 u"なお､インプット可能な項目に対して固定カラム項目の指定をした場合には、InitVal ま"
                 u"たは Current 高級イベントルーチンなどによる初期値の設定を必要とします｡"},
        HelpCase{"Class", u"BD_Class",
                 u"C (Character Set) は、キーイン可能な文字セットを意味します。\r\n\r\n"
                 u"  0: 数字、 1: 数字１文字ｺｰﾄﾞ、 A: 英数字、\r\n"
                 u"  B: Basic の変数用の文字セット、\r\n"
                 u"  C: 金額を表わすための文字、 K: 半角ｶﾀｶﾅ、\r\n"
                 u"  L: 小文字の英数字、 M: ２ﾊﾞｲﾄ文字、\r\n"
                 u"  N: 日本語を含む全文字、 S: １ﾊﾞｲﾄ文字、\r\n"
                 u"  T: 電話番号用の文字、 U: 大文字の英数字、\r\n"
                 u"  W: 和暦用の文字、 Z: 数字と空白、\r\n"
                 u"  -: 一切のｲﾝﾌﾟｯﾄ不可、\r\n"
                 u"  D-H: ﾌﾟﾛｼﾞｪｸﾄごとに意味付けがなされます。\r\n\r\n"
                 u"なお、U や L を指定すると大文字小文字の自動変換がなされます。"},
        HelpCase{"PreCheck", u"BD_PreCheck",
                 u"このデータ項目へのインプットデータに関する入力チェック前処理の指定です。\r\n"
                 u"なお、入力チェック前処理とは､入力チェック高級イベントの前に行う入力チェック処理"
                 u"です｡ \r\n\r\n"
                 u"フル桁インプットのチェックという前処理が必要ならば F を指定してください。\r\n\r"
                 u"\n"
                 u"インプットの有無のチェックという前処理が必要ならば I を指定してください。\r\n\r"
                 u"\n"
                 u"入力チェック前処理が不要であれば N と指定してください。"},
        HelpCase{"BlockNo", u"BD_BlockNo",
                 u"B (BlockNo) は、この項目のブロック番号の指定です。\r\n\r\n"
                 u"1 から 9 までの数値を指定してください。"},
        HelpCase{"FormatCh", u"BD_FormatCh",
                 u"フォーマットは、この項目の編集の書式の指定です。\r\n\r\n"
                 u"Visual Basic の Format 関数のフォーマット文字を指定してください。\r\n\r\n"
                 u"編集する必要がない項目は、空欄にしてください。\r\n\r\n"
                 u"なお、フォーマット文字の指定は、型 (データ項目の型) として数値型または日付型の"
                 u"項目だけに有効です｡ "},
        HelpCase{"SlistPrmWhateverItsCase", u"BD_SLISTPRM",
                 u"S (Slist Parameter) は、キーと選択リストに関する指定です。\r\n\r\n"
                 u"この項目が画面データのメインキーならば K 、この項目に標準選択リストを設けるなら"
                 u"ば S 、フローティング選択リストを設けるならば F を指定してください。\r\n\r\n"
                 u"選択リストを必要としないデータ項目は空欄にしてください。"},
        HelpCase{"ProjectHasNone", u"HD_Project", u""},
        HelpCase{"ObjAbbrHasNone", u"BD_ObjAbbr", u""},
        HelpCase{"RecordLHasNone", u"TL_RecordL", u""}),
    qx::testing::ByName());

// The help hook answers Empty because its result is the box and not a value. The box is examined
// only after a further tick of 1000 ms, which gives timed work the chance to run.
TEST_F(PromptScreen, AHelpHookShowsItsTextUntitledInThePaleYellowBox) {
  Start();
  const auto answer = Call(u"BD_Fixed", sc::ItemEvent::Help);
  ASSERT_TRUE(answer.has_value());
  EXPECT_TRUE(answer->is_empty());
  driver.tick(1000);
  EXPECT_TRUE(box.Visible());
  // Line breaks are removed from both sides, so the comparison holds wherever the label's caption
  // is broken into lines; the words themselves must still match.
  EXPECT_EQ(u8(WithoutLineBreaks(box.Label1().Caption())),
            u8(WithoutLineBreaks(HelpText(u"BD_Fixed"))));
  EXPECT_EQ(box.form().BackColor(), analysis::kHelpBoxPaleYellow);
}

// ---- F1 ---------------------------------------------------------------------------------------

TEST_F(PromptScreen, WithoutTheHelpFileF1ShowsTheItemsHelp) {
  Start();
  driver.click(main.form.get<fm::TextBox>(u"BD_TypeNm", 0));
  driver.key(fm::VK_F1);
  driver.tick(1000);
  EXPECT_TRUE(box.Visible());
  EXPECT_EQ(u8(WithoutLineBreaks(box.Label1().Caption())),
            u8(WithoutLineBreaks(HelpText(u"BD_TypeNm"))));
}

// BD_ObjAbbr has a prompt but no help text, so the fallback has nothing to show. The answer goes
// to the message line in red and the box stays hidden.
TEST_F(PromptScreen, WithoutTheHelpFileF1OnAnItemWithoutHelpSaysSoInRed) {
  Start();
  driver.click(main.form.get<fm::TextBox>(u"BD_ObjAbbr", 0));
  driver.key(fm::VK_F1);
  EXPECT_EQ(u8(main.TX_Message->Caption()), u8(u" この項目にヘルプはありません。"));
  EXPECT_EQ(main.TX_Message->ForeColor(), kRed);
  EXPECT_FALSE(box.Visible());
}

// With the help file, or the text of the tool's help context that it ships (AppOprtH-500.txt),
// F1 opens the help and shows no item's help.
TEST_F(PromptScreen, WithTheHelpFileOrItsShippedTextF1OpensItAndShowsNoItemHelp) {
  // std::function lets two lambdas, each with its own type, share one array.
  const std::function<void()> puts[] = {
      [&] { PutHelpFile(); },
      [&] { std::filesystem::copy_file(QX_ZORNIKAS_HELP, folder.path() / "AppOprtH-500.txt"); }};
  // Both files are removed before each round, so each one is shown to be enough on its own; remove
  // does not mind a file that is absent. After the loop only the text file is left, so the F1
  // below runs without AppOprtH.hlp.
  for (const auto& put : puts) {
    std::filesystem::remove(folder.path() / "AppOprtH.hlp");
    std::filesystem::remove(folder.path() / "AppOprtH-500.txt");
    put();
    EXPECT_FALSE(HelpFileMissing(tool));
  }
  Start();
  // Installed after Start, so calls made while the screen comes up are not counted. It is declared
  // before the scope that uses it and therefore outlives it.
  winapi::RecordingApi api;
  winapi::ScopedApi use(api);
  driver.click(main.form.get<fm::TextBox>(u"BD_TypeNm", 0));
  driver.key(fm::VK_F1);
  driver.tick(1000);
  // Has to be an assertion, as the next line reads the first element. The recorded call names
  // AppOprtH.hlp even though only the text file is in the folder.
  ASSERT_EQ(api.calls.size(), 1u);
  EXPECT_NE(api.calls[0].find("AppOprtH.hlp 1 500"), std::string::npos) << api.calls[0];
  EXPECT_FALSE(box.Visible());
}

// The help F1 shows tells each way the program is started: without arguments (the file dialog and
// F9), with "/tool " (no dialog, no F9, the dialog only when the project cannot be opened), with
// "/tovb " or a folder (the hand-back's transcript) and with "/make " (no window, the exit status).
TEST(ShippedHelp, SaysHowTheProgramStartsInEachWay) {
  // Binary mode keeps the line ends as they are in the file, and the search for a lone "zornikas"
  // needs a bare LF after it. If the file cannot be opened the text is empty and every start below
  // is reported as not told.
  std::ifstream in(QX_ZORNIKAS_HELP, std::ios::binary);
  const std::string help{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Cuts out the part that belongs to one way of starting, from its own line to the next line that
  // begins with two spaces and "zornikas", or to the end of the file. It returns an empty string
  // when the start is not found.
  const auto section = [&help](const std::string& start) {
    // The start's own line: "zornikas" alone, or with its option and what follows.
    size_t from = help.find("\n  " + start + "\n");
    // A start with an option is matched as a prefix, because more may follow on its line. Plain
    // "zornikas" must fill its line, or it would also match "zornikas /tool".
    if (start.find(' ') != std::string::npos) from = help.find("\n  " + start);
    if (from == std::string::npos) return std::string();
    // The search begins one character further on, or it would find the section's own first line
    // and cut it to nothing.
    const size_t end = help.find("\n  zornikas", from + 1);
    return help.substr(from, end == std::string::npos ? std::string::npos : end - from);
  };
  const struct {
    const char* start;
    // Phrases that must stand in this start's own section; the same words under another start do
    // not count. They are compared byte by byte, so the help file must use the encoding of these
    // literals.
    std::vector<const char*> says;
  } starts[] = {
      {"zornikas", {"選ぶ画面が開きます", "F9"}},
      {"zornikas /tool", {"選ぶ画面は開かず", "F9）はありません", "開けないときは", "ｷｬﾝｾﾙで終了"}},
      {"zornikas /tovb", {"フォルダ", "ZORNIKA.IDE"}},
      {"zornikas /make", {"画面を開かずに", "終了コード"}},
  };
  for (const auto& s : starts) {
    const std::string text = section(s.start);
    EXPECT_FALSE(text.empty()) << s.start << " is not told";
    for (const char* said : s.says)
      EXPECT_NE(text.find(said), std::string::npos) << s.start << ": " << said;
  }
}

// Start is not needed, as the fixture's constructor already gives the tool its folder. The first
// check shows that the file is missing beforehand, so the second result comes from the file spelt
// "appoprth.HLP".
TEST_F(PromptScreen, TheHelpFileIsFoundWhateverItsCase) {
  EXPECT_TRUE(HelpFileMissing(tool));
  std::ofstream(folder.path() / "appoprth.HLP") << "help";
  EXPECT_FALSE(HelpFileMissing(tool));
}

// ---- the program ----------------------------------------------------------------------------

TEST(PromptProgram, TheProgramsScreenCarriesThePromptsAndTheItemHelp) {
  qx::testing::TempFolder folder{"zornikas-prompt-program"};
  fm::Session s;
  qx::testing::Driver d{s};
  {
    Zornikas program(s, folder.path());
    ASSERT_TRUE(program.Start());
    d.run([&] { program.Show(); });
    d.run([&] { program.port.Lamp(true); });
    std::optional<ItemValue> answer;
    d.run([&] {
      ItemValue value;
      // HD_Project is not a line item, so no line number is passed, unlike in the fixture's Call.
      answer = sc::CallItem(*program.screen, sc::NameIndex(*program.screen, u"HD_Project"),
                            sc::ItemEvent::Prompt, value);
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(u8(basic::CStr(*answer)), u8(u"ZORNIKA ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ の略称です。"));
    EXPECT_EQ(program.main.Lamp->Picture(), program.main.IM_Lamp[0]->Picture());
    // These two only check that the help hook and the ItemHelp command are registered; neither is
    // run here.
    EXPECT_NE(program.hooks.find(u"BD_SlistPrm", sc::ItemEvent::Help), nullptr);
    EXPECT_NE(program.hooks.find_command(u"ItemHelp"), nullptr);
  }
  // The message module is set through a free function and is not a member of the program, so it is
  // replaced by an empty one to keep later tests from using the one left behind.
  rt::QX_SetMessageModule({});
}

}  // namespace
}  // namespace qx::tool_screens
