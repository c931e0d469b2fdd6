// Every box Gorvina shows, its text byte for byte, its buttons, icon and default button, and the
// progress window's fixed texts, so the window flow only shows what it is handed. Line breaks
// are a single LF.
#pragma once

#include <string_view>

#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::removal {

using text::ustring;
using text::ustring_view;

// One message box: what MsgBox is called with.
struct Box {
  ustring text;
  int style = forms::vbOKOnly;
  ustring title;
};

inline constexpr ustring_view kUninstallWord = u"ｱﾝｲﾝｽﾄｰﾙ";
inline constexpr ustring_view kStatusText = u"ファイルを削除しています。";
inline constexpr ustring_view kStopButtonCaption = u"中止(Esc)";

// No marker file (or no usable install folder): titled "ｱﾝｲﾝｽﾄｰﾙ", not with the product's title.
inline Box NoMarkerBox() {
  return {
      u"ｱﾝｲﾝｽﾄｰﾙ (削除処理) の際に使用するﾌｧｲﾙを見つけることができません。\n\n"
      u"再度セットアップを行ってから、ｱﾝｲﾝｽﾄｰﾙ を実施してください。",
      forms::vbCritical | forms::vbOKOnly, ustring(kUninstallWord)};
}

inline Box StartQuestionBox(ustring_view product_name, ustring_view title) {
  return {ustring(product_name) +
              u" のｱﾝｲﾝｽﾄｰﾙ (削除処理) を開始します。\n\n"
              u"「いいえ」と答えると、ｱﾝｲﾝｽﾄｰﾙ いたしません。",
          forms::vbYesNo | forms::vbInformation | forms::vbDefaultButton2, ustring(title)};
}

inline Box AppsClosedQuestionBox(ustring_view title) {
  return {
      u"ｱﾝｲﾝｽﾄｰﾙ (削除処理) を始める前に全てのアプリケーションを終了させましたか？\n\n"
      u"実行中のアプリケーションがあると、ｱﾝｲﾝｽﾄｰﾙ がうまくできないことがあります。\n"
      u"ALT キーを押した状態で Tab キーを押下して、チェックしてください。\n"
      u"実行中のアプリケーションがあれば終了させてから､「はい」と答えてください。",
      forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2, ustring(title)};
}

inline Box CloseAppsFirstBox(ustring_view product_name, ustring_view title) {
  return {u"全てのアプリケーションを終了させた後に、" + ustring(product_name) +
              u"のｱﾝｲﾝｽﾄｰﾙ (削除処理) を始めからやり直してください。",
          forms::vbExclamation | forms::vbOKOnly, ustring(title)};
}

inline Box ReallyRemoveQuestionBox(ustring_view product_name, ustring_view title) {
  return {u"本当に " + ustring(product_name) +
              u" のｱﾝｲﾝｽﾄｰﾙ (削除処理) を実施して構いませんか？\n\n"
              u"「はい」と答えると、ｱﾝｲﾝｽﾄｰﾙ を開始します。",
          forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2, ustring(title)};
}

// `folder` as the write test names it: the install folder with its trailing "/".
inline Box WriteProtectedBox(ustring_view folder, ustring_view title) {
  return {u"フォルダ " + ustring(folder) +
              u" がプロテクトされているために、書き込むことができません。\n"
              u"プロテクトをはずすか、書き込み権限を持つユーザにｱﾝｲﾝｽﾄｰﾙ (削除処理) "
              u"を実施してもらってください。",
          forms::vbExclamation | forms::vbOKOnly, ustring(title)};
}

inline Box CompletedBox(ustring_view product_name, ustring_view title) {
  return {ustring(product_name) + u"のｱﾝｲﾝｽﾄｰﾙ (削除処理) が完了しました。",
          forms::vbInformation | forms::vbOKOnly, ustring(title)};
}

// The end of a run that did not remove everything it set out to (refused write test, a stop).
inline Box NotCompletedBox(ustring_view product_name, ustring_view title) {
  return {ustring(product_name) +
              u"のｱﾝｲﾝｽﾄｰﾙ (削除処理) は、完全にはなされていません。\n"
              u"ｱﾝｲﾝｽﾄｰﾙ を始めからやり直してください。",
          forms::vbCritical | forms::vbOKOnly, ustring(title)};
}

// Asked when the stop button was pressed during the file removal.
inline Box StopQuestionBox(ustring_view title) {
  return {u"ｱﾝｲﾝｽﾄｰﾙ (削除処理) を中止しますか？",
          forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2, ustring(title)};
}

// Asked when the progress window is closed from outside (`QuitRemoval`).
inline Box QuitQuestionBox(ustring_view title) {
  return {u"ｱﾝｲﾝｽﾄｰﾙ (削除処理) を中止してかまいませんか？",
          forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2, ustring(title)};
}

inline Box QuitDoneBox(ustring_view product_name, ustring_view title) {
  return {ustring(product_name) +
              u"のセットアップは中止されました。\n"
              u"セットアップをやり直してください。",
          forms::vbCritical | forms::vbOKOnly, ustring(title)};
}

inline Box GroupNotRemovedBox(ustring_view group_name, ustring_view title) {
  return {u"[ｽﾀｰﾄ] ﾒﾆｭｰ " + ustring(group_name) +
              u" の削除ができませんでした。\n"
              u"後で手操作で削除してください。",
          forms::vbExclamation | forms::vbOKOnly, ustring(title)};
}

// `folder` without its trailing "/".
inline Box FolderNotRemovedBox(ustring_view folder, ustring_view title) {
  return {u"フォルダ " + ustring(folder) +
              u" の削除ができません。\n"
              u"後で手操作で削除してください。",
          forms::vbExclamation | forms::vbOKOnly, ustring(title)};
}

}  // namespace qx::removal
