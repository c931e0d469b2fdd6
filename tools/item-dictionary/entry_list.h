// The lines of List1: the key field of every live entry, in the list box's order, each line with
// the place (record number) of the entry it came from, so a pick names that entry even when
// another one has the same code or reading. The box asks for the lines it draws by index: a
// dictionary of a million entries keeps its fields' bytes in one buffer, not a string a line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/forms/forms.h"
#include "tools/item-dictionary/dictionary_files.h"

namespace qx::item_dictionary {

class EntryList : public qx::forms::ListSource {
 public:
  // The field `f` of every live entry, as read now, in the order the sorted list box keeps:
  // by the line's code-page bytes without letter case, entries with equal lines in file order.
  void Fill(DictionaryFile& dictionary, Field f);
  void Clear();

  int count() const override { return static_cast<int>(order_.size()); }
  std::u16string_view line(int index) const override;

  // The place of line `index`; 0 outside the list.
  int32_t place(int index) const;
  // The line of the entry at `place`; -1 when it has none.
  int line_of(int32_t place) const;
  // Adds `text` as the line of `place` where the sorted box would put it (after the lines equal
  // to it), and answers its index.
  int insert(int32_t place, std::u16string_view text);
  void remove(int index);

 private:
  // The line's order key in `buffer`.
  std::string_view key(int index, std::string& buffer) const;

  int width_ = 0;
  // Each filled entry's field bytes, by place - 1 (deleted entries' too: a place is an index).
  std::string fields_;
  // The lines in order, by place.
  std::vector<int32_t> order_;
  // Lines added in this run (their text is the program's, not the field's), by place.
  std::unordered_map<int32_t, std::u16string> added_;
  mutable std::u16string line_;
};

}  // namespace qx::item_dictionary
