/*
 * Binds the main screen's items to what they say about themselves. Three constant tables keyed by
 * item name drive the work: AddPromptHooks walks them and registers one lambda per row, so an item
 * without a row in a table gets no hook of that kind from here. The prompt, help and ItemHelp
 * lambdas hold a reference to the tool and read it when they fire, so the tool must outlive the
 * hooks. HelpText serves the help lambdas from its table, and HelpFileMissing looks at the disk
 * afresh at each call, so a help file added during the run is noticed.
 */
#include "generator/screens/prompts.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>

#include "generator/analysis/run/help_command.h"
#include "generator/analysis/tool/help_message.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/winapi.h"
#include "screen/def.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace sc = qx::screen;
using basic::ItemValue;

namespace {

// Red, green and blue are all at their maximum, so the order of the colour bytes makes no
// difference here.
constexpr fm::Color kWhite = 0x00FFFFFF;

// The views point at string literals, which last for the whole run, so copying a row into a lambda
// copies no text and cannot leave it dangling.
struct Prompt {
  std::u16string_view item;
  std::u16string_view text;
  bool after_product_name;  // the text follows the product name, composed at each call
};

// HD_DenbunC has no prompt.
constexpr Prompt kPrompts[] = {
    {u"HD_Project", u" ﾌｫｰﾑ系ﾓｼﾞｭｰﾙ の略称です。", true},
    {u"HD_ProjExt", u"画面部品識別子、即ち画面部品ルーチンファイルの拡張子です。", false},
    {u"HD_AppTypeN", u"アプリの型の指定です。ドロップダウンリストを参照してください。", false},
    {u"HD_DataC", u"ﾃﾞｰﾀ行数: ボディ部に入れることのできる最大ﾃﾞｰﾀ行数の指定です。", false},
    {u"HD_BodyC", u"明細行数: ボディ部に表示される明細行数（最大値）の指定です。", false},
    {u"HD_BodyB", u"ボディ部の明細列数（明細ブロックの列の数）の指定です。", false},
    {u"BD_Prefix", u"ヘッド項目 HD, ボディ項目 BD, テール項目 TL の区別です。", false},
    {u"BD_ObjAbbr", u" コントロールの略称です。", true},
    {u"BD_ObjExt", u"項目部品識別子、即ちこのコントロールの項目部品ルーチンファイルの拡張子です。",
     false},
    {u"BD_InOutM", u"\"入力可項目か\" および \"データが必須か\" に関する各モードごとの指定です。",
     false},
    {u"BD_TypeNm", u"データの型（日付、数値など）の指定です。", false},
    {u"BD_Length1", u"画面に表示される項目長（バイト数）の指定です。", false},
    {u"BD_Length2", u"データベース格納される項目長（バイト数）の指定です。", false},
    {u"BD_AutoEnt", u"E (Enter): 何をもって、項目へのインプットの完結とするかの指定です。", false},
    {u"BD_Align",
     u"A (Alignment): 文字の位置決め、つまり左詰め L (M) か、右詰め R (Q) かの指定です。", false},
    {u"BD_Fixed", u"F (Fixed): 固定カラム項目か Y 、そうでないか N の指定です。", false},
    {u"BD_Class", u"C (Character Set): キーイン可能な文字セットの指定です。", false},
    {u"BD_PreCheck", u"このデータ項目へのインプットデータに関する入力チェック前処理の指定です。",
     false},
    {u"BD_BlockNo", u"B (BlockNo) は、この項目のブロック番号 (1 から 9) の指定です。", false},
    {u"BD_FormatCh", u"フォーマット(書式)の指定です。Visual Basic の規定の書式に従ってください。",
     false},
    {u"BD_SlistPrm", u"SlistPrm (Slist Parameter)、つまり選択リストに関する指定です。", false},
    {u"TL_RecordL", u"画面に表示される項目長（バイト数）の合計です。", false},
};

// An initializer_list does not own its strings. The arrays behind these lists last because kHelps
// is a namespace-scope object initialised in place; a Help made as a temporary and copied
// elsewhere would keep lines that no longer exist.
struct Help {
  std::u16string_view item;
  std::initializer_list<std::u16string_view> lines;  // "" is an empty line
};

// The data-row rule allows up to 9999 rows, and the shown rows may not outnumber the data rows:
// the two texts on them say so.
const Help kHelps[] = {
    {u"HD_AppTypeN",
     {u"アプリの型は、どのようなアプリにするのかの指定です。", u"",
      u"ドロップダウンリスト、またはメニュータイトル「操作」の中の「候補の一覧」をクリックして、"
      u"アプリの型の一覧の中から選んでください。"}},
    {u"HD_DataC",
     {u"ﾃﾞｰﾀ行数は、ボディ部に含めることのできる明細の総数（最大値）を意味します。", u"",
      u"「明細行数」として指定する値以上で 9999 以下の数を指定してください。", u"",
      u"ボディ項目がない場合には、0 のままにしておいてください。"}},
    {u"HD_BodyC",
     {u"明細行数は、ボディ部に表示される明細数（最大値）を意味します。", u"",
      u"「ﾃﾞｰﾀ行数」として指定した値以下の数を指定してください。", u"",
      u"ボディ項目がない場合には、0 のままにしておいてください。"}},
    {u"HD_BodyB",
     {u"ボディ部の明細列数は、ボディ部の明細ブロックの列の数を意味します。", u"",
      u"通常は 1 を指定してください。", u"",
      u"ボディ項目がない場合には、0 のままにしておいてください。"}},
    {u"BD_InOutM",
     {u"入出は、各モードにおいて、入力項目か表示項目かの区別、および空欄のままでよい任意項目か"
      u"必須項目かの指定です。",
      u"", u"    1 桁目は追加モードにおける指定です。", u"    2 桁目は選択モードにおける指定です。",
      u"    3 桁目は、0 にしてください。", u"    4 桁目は更新モードにおける指定です。", u"",
      u"各桁に指定された数字 0 1 2 3 の意味は、次のとおりです。",
      u"    0：　任意表示項目 (インプット不可項目)。",
      u"    1：　必須表示項目 (インプット不可項目)。",
      u"    2：　任意入力項目 (インプット可能項目)。",
      u"    3：　必須入力項目 (インプット可能項目)。"}},
    {u"BD_TypeNm",
     {u"型は、この項目が高級イベントルーチンで参照されるときのデータの型を意味します。", u"",
      u"日付型か、数値型か、これ以外の文字列型 (コード、名称、メモ) かを指定してください。", u"",
      u"メニュータイトル「操作」の中の「候補の一覧」をクリックして、"
      u"型の一覧の中から選んでください。"}},
    {u"BD_Length1",
     {u"項目長（左欄）は、この項目が画面に表示されるときの文字幅数を意味します。即ち、全角文字は"
      u" 2、半角文字は 1 とカウントした値です。"}},
    {u"BD_Length2",
     {u"項目長（右欄）は、この項目がデータベースに格納されるときの文字数を意味します。", u"",
      u"左欄と同じ値であれば空欄のままにしておいてください。"}},
    {u"BD_AutoEnt",
     {u"E (Enter) は、インプットの区切り方の指定です。", u"",
      u"欄が一杯になると自動的に区切る A か、そうではなく必ず Enter キー入力を必要とする M "
      u"かを指定してください。"}},
    {u"BD_Align",
     {u"A (Alignment) は、この項目の中の文字の位置合わせの指定です。", u"",
      u"左詰め L (M) か、右詰め R (Q) かを指定してください。"}},
    {u"BD_Fixed",
     {u"F (Fixed) は、固定カラム項目かどうかを意味します。", u"",
      u"固定カラム項目ならば Y 、そうでなければ N を指定してください。",
      u"日付のように形が決まった項目以外は、N と指定してください。",
      u"なお､インプット可能な項目に対して固定カラム項目の指定をした場合には、InitVal または "
      u"Current 高級イベントルーチンなどによる初期値の設定を必要とします｡"}},
    {u"BD_Class",
     {u"C (Character Set) は、キーイン可能な文字セットを意味します。", u"",
      u"  0: 数字、 1: 数字１文字ｺｰﾄﾞ、 A: 英数字、", u"  B: Basic の変数用の文字セット、",
      u"  C: 金額を表わすための文字、 K: 半角ｶﾀｶﾅ、", u"  L: 小文字の英数字、 M: ２ﾊﾞｲﾄ文字、",
      u"  N: 日本語を含む全文字、 S: １ﾊﾞｲﾄ文字、", u"  T: 電話番号用の文字、 U: 大文字の英数字、",
      u"  W: 和暦用の文字、 Z: 数字と空白、", u"  -: 一切のｲﾝﾌﾟｯﾄ不可、",
      u"  D-H: ﾌﾟﾛｼﾞｪｸﾄごとに意味付けがなされます。", u"",
      u"なお、U や L を指定すると大文字小文字の自動変換がなされます。"}},
    {u"BD_PreCheck",
     {u"このデータ項目へのインプットデータに関する入力チェック前処理の指定です。",
      u"なお、入力チェック前処理とは､入力チェック高級イベントの前に行う入力チェック処理です｡ ", u"",
      u"フル桁インプットのチェックという前処理が必要ならば F を指定してください。", u"",
      u"インプットの有無のチェックという前処理が必要ならば I を指定してください。", u"",
      u"入力チェック前処理が不要であれば N と指定してください。"}},
    {u"BD_BlockNo",
     {u"B (BlockNo) は、この項目のブロック番号の指定です。", u"",
      u"1 から 9 までの数値を指定してください。"}},
    {u"BD_FormatCh",
     {u"フォーマットは、この項目の編集の書式の指定です。", u"",
      u"Visual Basic の Format 関数のフォーマット文字を指定してください。", u"",
      u"編集する必要がない項目は、空欄にしてください。", u"",
      u"なお、フォーマット文字の指定は、型 (データ項目の型) として数値型または日付型の項目だけに"
      u"有効です｡ "}},
    {u"BD_SlistPrm",
     {u"S (Slist Parameter) は、キーと選択リストに関する指定です。", u"",
      u"この項目が画面データのメインキーならば K 、この項目に標準選択リストを設けるならば S 、"
      u"フローティング選択リストを設けるならば F を指定してください。",
      u"", u"選択リストを必要としないデータ項目は空欄にしてください。"}},
};

// The leave hooks: a white box again, and for some the first character selected.
struct Unprompt {
  // Matched by the hook table, not by SameName: this table is walked only at registration.
  std::u16string_view item;
  // False leaves the back colour as it is rather than setting another one.
  bool white;
  // Takes effect only when the control turns out to be a text box.
  bool select_first;
};

// The two flags are independent: BD_ObjAbbr is both painted white and has its first character
// selected, while BD_FormatCh keeps whatever colour it has.
constexpr Unprompt kUnprompts[] = {
    {u"HD_Project", true, false},
    {u"BD_Prefix", true, false},
    {u"BD_ObjAbbr", true, true},
    {u"BD_FormatCh", false, true},
};

// Two names are the same when neither sorts before the other under CaseBlindLess, so "hd_datac"
// finds the row "HD_DataC".
bool SameName(std::u16string_view a, std::u16string_view b) {
  return !sc::CaseBlindLess{}(a, b) && !sc::CaseBlindLess{}(b, a);
}

}  // namespace

// Answers false at the first candidate that exists as a regular file, and true only after both
// have failed.
bool HelpFileMissing(const analysis::Tool& tool) {
  // The help engine shows the help file, or without it the context's text beside it.
  const std::u16string help = tool.ProgramFolder + u"\\" + std::u16string(analysis::kToolHelpFile);
  for (const std::u16string& name :
       {help, winapi::help_text_file(help, analysis::kToolHelpContext)}) {
    // The name is a Windows path and must be mapped before the file system is asked; a name that
    // gives no host path counts as not found.
    const auto file = winapi::HostPath(name, winapi::PathRulesInUse());
    // With an error_code the query reports failure instead of throwing, so an unreadable folder
    // also counts as not found.
    std::error_code ec;
    if (file && std::filesystem::is_regular_file(*file, ec)) return false;
  }
  return true;
}

// Searches the table in order and joins the lines of the first match. BD_BlockNo has three lines,
// the middle one empty, and so gives two sentences with two line breaks between them and none at
// the end.
std::u16string HelpText(std::u16string_view item) {
  for (const Help& help : kHelps) {
    if (!SameName(help.item, item)) continue;
    std::u16string text;
    // A flag is used rather than a test for empty text, because an empty first line would
    // otherwise lose the break that follows it.
    bool first = true;
    for (std::u16string_view line : help.lines) {
      if (!first) text += u"\r\n";
      text += line;
      first = false;
    }
    return text;
  }
  // The name matched no row; callers get an empty text, not an error.
  return {};
}

void AddPromptHooks(sc::Hooks& hooks, analysis::Tool& tool) {
  for (const Prompt& p : kPrompts) {
    // The row is copied, but the tool is captured by reference: the product name is read when the
    // cursor arrives, so a name set after registration is the one shown.
    hooks.on(p.item, sc::ItemEvent::Prompt, [&tool, p](sc::ItemCall&) {
      tool.screen().Lamp(false);
      std::u16string text = p.after_product_name ? tool.ProductName : std::u16string();
      text += p.text;
      return ItemValue(std::move(text));
    });
  }
  for (const Unprompt& u : kUnprompts) {
    // Unlike the prompts these hooks need nothing from the tool; they act on the control that the
    // call brings with it.
    hooks.on(u.item, sc::ItemEvent::Unprompt, [u](sc::ItemCall& call) {
      // A call may come without a control, and then there is nothing to tidy.
      if (!call.own) return ItemValue();
      if (u.white) call.own->BackColor(kWhite);
      // The cast below is valid only for a text box, so the kind is checked first; other controls
      // with the flag are left alone.
      if (u.select_first && call.own->kind() == fm::Kind::TextBox) {
        auto& box = static_cast<fm::TextBox&>(*call.own);
        // The start goes before the length: in Visual Basic, setting SelStart collapses the
        // selection to an insertion point.
        box.SelStart(0);
        box.SelLength(1);
      }
      return ItemValue();
    });
  }
  for (const Help& h : kHelps) {
    // Only the name is captured, and HelpText looks it up when the hook fires. The name comes from
    // the same table, so a row is found.
    hooks.on(h.item, sc::ItemEvent::Help, [&tool, item = h.item](sc::ItemCall&) {
      analysis::HelpMsgShow(tool, tool, HelpText(item), u"");
      return ItemValue();
    });
  }
  hooks.on_command(u"ItemHelp",
                   [&tool](sc::FormCall&) { return ItemValue(HelpFileMissing(tool)); });
}

}  // namespace qx::tool_screens
