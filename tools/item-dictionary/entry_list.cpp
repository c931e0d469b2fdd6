#include "tools/item-dictionary/entry_list.h"

#include <algorithm>

#include "platform/text/text.h"

namespace qx::item_dictionary {

namespace {

// The list box's order key of a field as stored: its bytes with ASCII letters in capitals, which
// is what the box makes of the field's text, unless the field holds bytes that decode lossily.
void FieldKey(std::string& out, std::string_view bytes) {
  const bool plain = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!plain) {
    qx::forms::AppendListKey(out, qx::text::from_cp932(bytes));
    return;
  }
  for (char c : bytes) out += c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

}  // namespace

void EntryList::Fill(DictionaryFile& dictionary, Field f) {
  Clear();
  width_ = f.width;
  const int32_t records = dictionary.count();
  fields_.assign(static_cast<size_t>(records) * static_cast<size_t>(width_), ' ');
  std::vector<int32_t> live;
  live.reserve(static_cast<size_t>(records));
  int32_t cursor = 0;
  for (;;) {
    dictionary.ScanRec(cursor);
    if (cursor <= 0) break;
    live.push_back(cursor);
    fields_.replace(static_cast<size_t>(cursor - 1) * width_, static_cast<size_t>(width_),
                    dictionary.record().substr(static_cast<size_t>(f.offset), static_cast<size_t>(width_)));
  }
  std::string keys;
  keys.reserve(live.size() * static_cast<size_t>(width_));
  std::vector<size_t> ends;
  ends.reserve(live.size());
  for (int32_t p : live) {
    FieldKey(keys, std::string_view(fields_).substr(static_cast<size_t>(p - 1) * width_, static_cast<size_t>(width_)));
    ends.push_back(keys.size());
  }
  std::vector<std::string_view> views;
  views.reserve(live.size());
  for (size_t i = 0, from = 0; i < live.size(); from = ends[i++])
    views.emplace_back(keys.data() + from, ends[i] - from);
  const std::vector<size_t> order = qx::text::StableByteOrder(views);
  order_.reserve(order.size());
  for (size_t i : order) order_.push_back(live[i]);
}

void EntryList::Clear() {
  fields_.clear();
  fields_.shrink_to_fit();
  order_.clear();
  order_.shrink_to_fit();
  added_.clear();
}

std::u16string_view EntryList::line(int index) const {
  const int32_t p = place(index);
  if (p <= 0) return {};
  if (const auto it = added_.find(p); it != added_.end()) return it->second;
  line_ = qx::text::from_cp932(std::string_view(fields_).substr(static_cast<size_t>(p - 1) * width_, static_cast<size_t>(width_)));
  return line_;
}

int32_t EntryList::place(int index) const {
  return index >= 0 && index < count() ? order_[static_cast<size_t>(index)] : 0;
}

int EntryList::line_of(int32_t place) const {
  if (place <= 0) return -1;
  const auto it = std::find(order_.begin(), order_.end(), place);
  return it == order_.end() ? -1 : static_cast<int>(it - order_.begin());
}

std::string_view EntryList::key(int index, std::string& buffer) const {
  buffer.clear();
  const int32_t p = order_[static_cast<size_t>(index)];
  if (const auto it = added_.find(p); it != added_.end())
    qx::forms::AppendListKey(buffer, it->second);
  else
    FieldKey(buffer, std::string_view(fields_).substr(static_cast<size_t>(p - 1) * width_, static_cast<size_t>(width_)));
  return buffer;
}

int EntryList::insert(int32_t place, std::u16string_view text) {
  std::string want, probe;
  qx::forms::AppendListKey(want, text);
  int lo = 0, hi = count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (std::string_view(want) < key(mid, probe))
      hi = mid;
    else
      lo = mid + 1;
  }
  added_[place] = std::u16string(text);
  order_.insert(order_.begin() + lo, place);
  return lo;
}

void EntryList::remove(int index) {
  if (index < 0 || index >= count()) return;
  order_.erase(order_.begin() + index);
}

}  // namespace qx::item_dictionary
