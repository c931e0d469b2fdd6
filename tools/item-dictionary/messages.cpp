// The dictionary's questions in its own words, in front of the applications' standard list. The
// steps between entries are silent: a next or previous step that runs off the list falls back to
// the last or first entry without a box.
#include <string>
#include <string_view>

#include "platform/forms/forms.h"
#include "platform/text/text.h"
#include "tools/item-dictionary/hovak.h"

namespace qx::item_dictionary {

namespace fm = qx::forms;
namespace rt = qx::runtime;

namespace {

constexpr int kQuery = fm::vbOKCancel + fm::vbInformation;
constexpr int kQuestionQuery = fm::vbOKCancel + fm::vbQuestion;

// True unless the clerk answers OK.
bool Declined(std::u16string_view text, int style) {
  return rt::QX_MsgBox(text, style, kTitle) != fm::vbOK;
}

bool Message(rt::ScreenBlock& screen, std::u16string_view key) {
  const std::u16string upper = qx::text::UCase(key);
  // Asked also when the execute comes from the menu, where the standard list stays silent.
  if (upper == u"APPEND") return Declined(u"辞書に追加します。", kQuery);
  if (upper == u"DELETECM") return Declined(u"辞書から削除します。", kQuery);
  if (upper == u"UPDATE") return !screen.NoExecQuery && Declined(u"辞書を更新します。", kQuery);
  if (upper == u"UPDATE2")
    return Declined(u"何もインプットされていませんが、辞書を更新しますか？", kQuestionQuery);
  for (std::u16string_view silent :
       {u"APPENDC", u"FIRSTC", u"LASTC", u"NEXTC", u"NEXTCM", u"PREVC", u"PREVCM"})
    if (upper == silent) return false;
  return rt::QX_StdMessage(screen, key);
}

}  // namespace

rt::MessageModule DictionaryMessages() {
  rt::MessageModule m;
  m.Message = Message;
  return m;
}

}  // namespace qx::item_dictionary
