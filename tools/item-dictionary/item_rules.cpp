// The items' rules: the reading, the item name and the code name each given and unique among the
// live entries, the code name starting with a letter and no reserved word; their prompts, and the
// reserved-word file opened and closed with the screen.
//
// In update mode a value that some entry has is the entry's own when the entry selected in the
// list has it: the list line names the entry on the screen by its place. The finds only fill the
// record buffer; the current record, which update and delete act on, stays where it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/basic/variant.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"
#include "tools/item-dictionary/hovak.h"

namespace qx::item_dictionary {

namespace rt = qx::runtime;
namespace sc = qx::screen;
using qx::basic::Variant;
using rt::ItemValue;
using I = sc::ItemEvent;

namespace {

constexpr std::u16string_view kReadingItem = u"HD_YOMIKATA";
constexpr std::u16string_view kNameItem = u"HD_NIHONGO";
constexpr std::u16string_view kCodeItem = u"HD_EISUUJI";

ItemValue Code(int n) { return Variant(static_cast<std::int16_t>(n)); }
bool IsNull(const ItemValue& v) { return v.is_null() || v.is_empty(); }
bool Found(int result) { return result == qx::apps::rfDone; }

// The field of the entry selected in the list, read at the line's place; nothing when no line is
// selected or its entry is gone.
enum class Of { kCode, kName, kReading };
std::u16string SelectedField(Hovak& h, Of field) {
  const std::u16string line = h.SelectedLine();
  if (line.empty()) return {};
  const bool by_reading = h.view == kReadingView;
  if (field == (by_reading ? Of::kReading : Of::kCode)) return line;
  DictionaryFile& d = h.dictionary;
  if (!Found(d.ReadEntry(h.entries().place(h.list.ListIndex())))) return {};
  switch (field) {
    case Of::kCode: return d.code();
    case Of::kName: return d.name();
    case Of::kReading: return d.reading();
  }
  return {};
}

// The answer for a value that a live entry already has: refused with `duplicate` when appending,
// accepted when updating the entry that has it, Empty (found) in select and display mode.
ItemValue Taken(Hovak& h, const rt::ScreenBlock& pp, Of field, const std::u16string& value,
                int duplicate) {
  switch (pp.OperationMode) {
    case rt::kAppend: return Code(duplicate);
    case rt::kUpdate: {
      const std::u16string own = SelectedField(h, field);
      return Code(!own.empty() && Folded(own) == Folded(value) ? 0 : duplicate);
    }
    default: return ItemValue();
  }
}

// In update mode the entry's own value passes whoever else has it: no find is needed, so showing
// an entry never searches the dictionary.
bool OwnValue(Hovak& h, const rt::ScreenBlock& pp, Of field, const std::u16string& value) {
  if (pp.OperationMode != rt::kUpdate) return false;
  const std::u16string own = SelectedField(h, field);
  return !own.empty() && Folded(own) == Folded(value);
}

// A value must be given and no other live entry may have it.
void UniqueRule(Hovak& h, std::u16string_view item, Of field, int missing, int duplicate) {
  h.hooks.on(item, I::Check, [&h, field, missing, duplicate](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(missing);
    const std::u16string value = qx::basic::CStr(c.value);
    if (value.empty()) return Code(missing);
    if (OwnValue(h, c.pp, field, value)) return Code(0);
    DictionaryFile& d = h.dictionary;
    const int found = field == Of::kReading ? d.FindReading(value) : d.FindName(value);
    if (!Found(found)) return Code(0);
    return Taken(h, c.pp, field, value, duplicate);
  });
}

bool StartsWithLetter(std::u16string_view value) {
  const char16_t first = qx::text::LCase(value.substr(0, 1)).front();
  return first >= u'a' && first <= u'z';
}

// The tests of a code name run in a fixed order: given, first character, reserved word,
// duplicate. A reserved word that is also in the dictionary is reported as reserved.
void CodeRule(Hovak& h) {
  h.hooks.on(kCodeItem, I::Check, [&h](sc::ItemCall& c) {
    if (IsNull(c.value)) return Code(600);
    const std::u16string value = qx::basic::CStr(c.value);
    if (value.empty()) return Code(600);
    if (!StartsWithLetter(value)) return Code(601);
    if (Found(h.keywords.FindKey(value))) return Code(603);
    if (OwnValue(h, c.pp, Of::kCode, value)) return Code(0);
    if (!Found(h.dictionary.FindCode(value))) return Code(0);
    return Taken(h, c.pp, Of::kCode, value, 602);
  });
  h.hooks.on(kCodeItem, I::Open, [&h](sc::ItemCall&) {
    h.keywords.OpenFile(KeywordPath(qx::text::from_host(h.folder.native())));
    return ItemValue();
  });
  h.hooks.on(kCodeItem, I::Close, [&h](sc::ItemCall&) -> ItemValue {
    h.keywords.CloseFile();
    return Variant(true);
  });
}

void Prompt(Hovak& h, std::u16string_view item, std::u16string_view text) {
  h.hooks.on(item, I::Prompt,
             [text](sc::ItemCall&) -> ItemValue { return Variant(std::u16string(text)); });
}

}  // namespace

void AddItemRules(Hovak& h) {
  UniqueRule(h, kReadingItem, Of::kReading, 400, 402);
  UniqueRule(h, kNameItem, Of::kName, 500, 502);
  CodeRule(h);
  Prompt(h, kReadingItem, u"日本語の項目名のフリガナを片仮名でインプットしてください。");
  Prompt(h, kNameItem, u"日本語の項目名をインプトしてください。");
  Prompt(h, kCodeItem,
         u"英数字のコード名をインプットしてください。ただし、先頭の文字は英字にしてください。");
}

}  // namespace qx::item_dictionary
