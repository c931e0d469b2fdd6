// The order of a list of entries: each line's order key (the list box's, made from the field's
// code-page bytes where the box's own way gives the same order), the order sorted from those keys,
// and the places of a list's lines kept in runs. A fill and a start's read make an order through
// these alike, and the list asks them where a line it adds or tells goes.
//
//   OrderKeys keys(width, records);
//   for (...) keys.add(field);                                      // as each record is read
//   std::vector<int32_t> order = ListOrderOf(live, std::move(keys));
//   PlaceRuns lines(std::move(order));                              // a line added costs one run
//
// FieldKeys sorts the fields a start read in place, without a key made a line. Stretches and
// InParallel spread a pass over the records on the processors.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/text/text.h"

namespace qx::item_dictionary {

// Each entry's field by place, in bytes several views may share: the field of place p is `width`
// bytes at (p - 1) * stride + offset. The start's read keeps the file's records whole, so both
// views and the indexes take their fields from one buffer without a copy.
struct PlacedFields {
  std::shared_ptr<const char> bytes;
  size_t size = 0, stride = 0, offset = 0, width = 0;
  // Fields `width` bytes wide side by side.
  static PlacedFields Packed(std::string packed, size_t width);
  bool empty() const { return size == 0; }
  // Empty when `place` lies past the bytes.
  std::string_view at(int32_t place) const {
    const size_t from = static_cast<size_t>(place - 1) * stride + offset;
    if (place < 1 || from + width > size) return {};
    return {bytes.get() + from, width};
  }
};

// What a view's order is made of: its field of every record read, the live places in file
// order and, of those, the ones whose order key goes the list box's own way (their indexes).
struct OrderBasis {
  PlacedFields fields;
  std::shared_ptr<const std::vector<int32_t>> live;
  std::vector<size_t> odd;
};

// The places of a list's lines in order, kept in runs of a few thousand: a line added or taken
// out moves the places of its own run alone, so a write costs what one line costs at any size,
// and the order a fill made is taken without a copy.
class PlaceRuns {
 public:
  PlaceRuns() = default;
  explicit PlaceRuns(std::vector<int32_t> places);
  // An order shared with a reader that only reads it (the thread that keeps it for the next run).
  explicit PlaceRuns(std::shared_ptr<const std::vector<int32_t>> places);
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  int32_t operator[](size_t i) const;
  void insert(size_t at, int32_t place);
  void erase(size_t at);
  // Where `place` stands, scanning every line; -1 when it has none.
  int find(int32_t place) const;
  std::vector<int32_t> whole() const;

 private:
  // Lines [first, first + length) of the list: places of the order as made while `own` is empty
  // and unchanged, else those in `own`.
  struct Run {
    size_t from = 0;
    uint32_t length = 0;
    std::vector<int32_t> own;
    bool owned = false;
  };
  size_t run_of(size_t& i) const;
  void own(Run& run);
  std::shared_ptr<const std::vector<int32_t>> made_;
  std::vector<Run> runs_;
  std::vector<size_t> firsts_;  // each run's first line
  size_t size_ = 0;
};

// The list box's order key of a field as stored: its bytes with ASCII letters in capitals (trail
// bytes too), which is what the box makes of the field's text as long as every character comes
// back as its own bytes; a field with one that does not (a bad sequence, a duplicate code) goes
// the box's own way.
void FieldKey(std::string& out, std::string_view bytes);
// The same for a field whose way (GoesTheBoxsWay) is known already.
void FieldKey(std::string& out, std::string_view bytes, bool odd);

// The order keys of the live entries as they are read, in one buffer: each as wide as the field,
// unless one decoded to another width; where each ends is then kept too.
struct OrderKeys {
  OrderKeys(size_t field_width, int32_t records) : width(field_width) {
    bytes.reserve(static_cast<size_t>(records) * width);
  }
  void add(std::string_view field) {
    FieldKey(bytes, field);
    ++count;
    if (ends.empty() && bytes.size() == count * width) return;
    if (ends.empty())
      for (size_t i = 1; i < count; ++i) ends.push_back(i * width);
    ends.push_back(bytes.size());
  }
  std::vector<std::string_view> views() const {
    std::vector<std::string_view> out;
    out.reserve(count);
    for (size_t i = 0, from = 0; i < count; ++i) {
      const size_t to = ends.empty() ? from + width : ends[i];
      out.emplace_back(bytes.data() + from, to - from);
      from = to;
    }
    return out;
  }
  size_t width, count = 0;
  std::string bytes;
  std::vector<size_t> ends;
};

// The places of the live entries `live` in list order, from their order keys, which it frees.
std::vector<int32_t> ListOrderOf(const std::vector<int32_t>& live, OrderKeys&& keys);

// Records `first` to `last` (from 1), read on a thread of their own.
struct Stretch {
  int32_t first, last;
};

// The dictionary's `records` in stretches side by side: one a processor, up to eight, none of fewer
// than 65,536 records but the only one; `spared` processors left to the window's thread.
std::vector<Stretch> StretchesOf(int32_t records, int32_t spared = 0);

// Runs `part(i)` for i from 0 to `parts` - 1, each on a thread of its own (the first on this one).
template <typename Part>
void InParallel(size_t parts, const Part& part) {
  std::vector<std::thread> threads;
  for (size_t i = 1; i < parts; ++i) threads.emplace_back([&part, i] { part(i); });
  if (parts > 0) part(0);
  for (std::thread& t : threads) t.join();
}

// Whether the `n` bytes at `bytes` are all ASCII: a field whose order key is its bytes with the
// letters in capitals. Here, as the next few, to be inlined where the look weighs every record.
inline bool AsciiOnly(const char* bytes, size_t n) {
  std::uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, 8);
    any |= word;
  }
  for (; i < n; ++i) any |= static_cast<unsigned char>(bytes[i]);
  return (any & 0x8080808080808080ull) == 0;
}
// Eight bytes of a field that goes no box's way, as loaded, with the small letters in capitals
// (a byte of 0x80 or more left as it is).
inline std::uint64_t Capitals(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  // On the low seven bits, so no byte carries into the next; a byte of 0x80 or more is no letter.
  const std::uint64_t low = word & ~kHighs;
  const std::uint64_t from_a = low + (0x80 - 'a') * kOnes;      // high bit: the byte is 'a' or more
  const std::uint64_t past_z = low + (0x80 - 'z' - 1) * kOnes;  // high bit: the byte is past 'z'
  return word - (((from_a & ~past_z & ~word) & kHighs) >> 2);   // 0x20 off each small letter
}
// Eight bytes of the order key of a field that goes no box's way (letters in capitals) from
// `from`, zeros past its end, as one number that orders as the bytes do.
inline std::uint64_t KeyWord(std::string_view field, size_t from) {
  std::uint64_t word = 0;
  if (from < field.size())
    std::memcpy(&word, field.data() + from, std::min<size_t>(field.size() - from, 8));
  return __builtin_bswap64(Capitals(word));
}
// The first eight bytes of such a key.
inline std::uint64_t KeyHead(const char* field) { return KeyWord({field, 8}, 0); }
// Whether a field's order key is not its bytes with the letters in capitals: a character of it
// does not come back as its own bytes, and it goes the box's own way (FieldKey).
inline bool GoesTheBoxsWay(const char* bytes, size_t n) {
  return !AsciiOnly(bytes, n) && !qx::text::cp932_kept({bytes, n});
}
// How the order keys of two fields `width` bytes wide that go no box's way compare (below 0: a's
// first), as FieldKeys compares them: their bytes with the letters in capitals.
inline int CompareKeys(const char* a, const char* b, size_t width) {
  for (size_t from = 0; from < width; from += 8) {
    const std::uint64_t x = KeyWord({a, width}, from), y = KeyWord({b, width}, from);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}
// An order key's first eight bytes, zeros after a shorter one, as KeyHead's number: a key whose
// number is greater sorts after it.
std::uint64_t PaddedHead(std::string_view key);

// The order keys of a view's field of the live records, read in place from the records read,
// eight bytes at a time with the letters in capitals: no key is copied for the sort. A field that
// goes the box's own way has its key made once, aside. For a sort the first 16 bytes of each key
// are laid out in a row first (`heads`): a sort reads them in no order, and records scattered
// over the whole file each cost a trip to memory where the row stays in the processor's cache.
class FieldKeys final : public qx::text::ByteKeys {
 public:
  FieldKeys(const OrderBasis& basis, bool heads);
  size_t size() const override { return live_.size(); }
  std::uint64_t word(size_t i, size_t from, std::uint32_t& left) const override;
  // The words of a key read from its record.
  std::uint64_t ReadWord(size_t i, size_t from, std::uint32_t& left) const;
  // Whether line i goes before line j in the order: by key, equal keys in file order.
  bool before(size_t i, size_t j) const;

 private:
  std::string_view field(size_t i) const { return fields_.at(live_[i]); }
  static std::uint64_t WordOf(std::string_view key, size_t from, std::uint32_t& left);
  static constexpr size_t kHeadWords = 2;
  const PlacedFields& fields_;
  const std::vector<int32_t>& live_;
  std::unordered_map<size_t, std::string> odd_;
  std::unique_ptr<std::uint64_t[]> heads_;
};

}  // namespace qx::item_dictionary
