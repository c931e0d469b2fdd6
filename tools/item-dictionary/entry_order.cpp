/*
 * Turns stored fields into byte-comparable order keys, sorts live places by them, and holds the
 * resulting order so that it can be edited in place. OrderKeys packs keys through FieldKey and
 * ListOrderOf sorts them, while FieldKeys serves the same keys to a sort as eight-byte words read
 * from the records. Both work in indexes into the live list, which become places only at the end.
 * PlaceRuns then takes the sorted places, sharing the made order and copying a run only when it is
 * first changed.
 */
#include "tools/item-dictionary/entry_order.h"

#include <algorithm>
#include <cstring>

#include "platform/forms/forms.h"

namespace qx::item_dictionary {

void FieldKey(std::string& out, std::string_view bytes) {
  FieldKey(out, bytes, GoesTheBoxsWay(bytes.data(), bytes.size()));
}

// Appends to `out` rather than replacing it, so many keys can share one buffer. A key decoded the
// box's way may differ in length from its field, which is why OrderKeys can keep ends.
void FieldKey(std::string& out, std::string_view bytes, bool odd) {
  if (odd) {
    qx::forms::AppendListKey(out, qx::text::from_cp932(bytes));
    return;
  }
  const size_t from = out.size();
  out.resize(from + bytes.size());
  char* to = out.data() + from;
  // Every byte folds, trail bytes too, as the box folds its keys.
  for (char c : bytes) *to++ = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

// Needs one key for each entry of `live`, in the same order. With live {3, 7, 9} and keys C, A, B
// the sort gives indexes {1, 2, 0}, so the places are {7, 9, 3}.
std::vector<int32_t> ListOrderOf(const std::vector<int32_t>& live, OrderKeys&& keys) {
  std::vector<size_t> order;
  {
    // The views point into this buffer, so it must outlive the sort; the inner scope frees it
    // before the places are allocated.
    const OrderKeys sorted = std::move(keys);
    order = qx::text::StableByteOrder(sorted.views());
  }
  std::vector<int32_t> places;
  places.reserve(order.size());
  for (size_t i : order) places.push_back(live[i]);
  return places;
}

PlacedFields PlacedFields::Packed(std::string packed, size_t width) {
  auto owner = std::make_shared<const std::string>(std::move(packed));
  PlacedFields out;
  out.size = owner->size();
  out.stride = out.width = width;
  // Shares the string's ownership while pointing at its bytes, so they live as long as any copy of
  // the fields.
  out.bytes = std::shared_ptr<const char>(owner, owner->data());
  return out;
}

std::vector<Stretch> StretchesOf(int32_t records, int32_t spared) {
  constexpr int32_t kRecordsAPart = 65536;
  // An unknown processor count of 0, or one used up by `spared`, still gives one part. 100,000
  // records allow at most two: 1 to 50,000 and 50,001 to 100,000. No records give the single empty
  // stretch 1 to 0.
  const int32_t parts = std::clamp<int32_t>(
      std::min<int32_t>(static_cast<int32_t>(std::thread::hardware_concurrency()) - spared, 8), 1,
      std::max<int32_t>(1, (records + kRecordsAPart - 1) / kRecordsAPart));
  std::vector<Stretch> runs;
  for (int32_t i = 0; i < parts; ++i)
    runs.push_back({static_cast<int32_t>(static_cast<int64_t>(records) * i / parts) + 1,
                    static_cast<int32_t>(static_cast<int64_t>(records) * (i + 1) / parts)});
  return runs;
}

// The first byte lands highest, so numbers compare as the bytes do: "AB" gives 0x4142000000000000.
// Letters are not folded here, as the key is already made.
std::uint64_t PaddedHead(std::string_view key) {
  std::uint64_t head = 0;
  for (size_t i = 0; i < 8; ++i)
    head = head << 8 | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
  return head;
}

// Keeps references to the basis's fields and live places, so the basis must outlive this object.
FieldKeys::FieldKeys(const OrderBasis& basis, bool heads)
    : fields_(basis.fields), live_(*basis.live) {
  for (size_t i : basis.odd) FieldKey(odd_[i], field(i));
  if (!heads) return;
  // Faulted in by the threads that fill it.
  heads_.reset(new std::uint64_t[std::max<size_t>(1, live_.size() * kHeadWords)]);
  qx::text::PreferHugePages(heads_.get(), live_.size() * kHeadWords * sizeof(std::uint64_t));
  const std::vector<Stretch> runs = StretchesOf(static_cast<int32_t>(live_.size()));
  // Stretches do not overlap, so each thread writes its own slots without a lock.
  InParallel(runs.size(), [&](size_t r) {
    for (auto i = static_cast<size_t>(runs[r].first - 1); i < static_cast<size_t>(runs[r].last);
         ++i)
      for (size_t w = 0; w < kHeadWords; ++w) {
        std::uint32_t left = 0;
        heads_[i * kHeadWords + w] = ReadWord(i, w * 8, left);
      }
  });
}

std::uint64_t FieldKeys::word(size_t i, size_t from, std::uint32_t& left) const {
  // Asked before the heads, because the heads hold the plain folding of every line, odd ones too.
  if (!odd_.empty())
    if (const auto it = odd_.find(i); it != odd_.end()) return WordOf(it->second, from, left);
  if (from < kHeadWords * 8 && heads_) {
    left = static_cast<std::uint32_t>(std::min<size_t>(fields_.width - from, 9));
    return heads_[i * kHeadWords + from / 8];
  }
  return ReadWord(i, from, left);
}

std::uint64_t FieldKeys::ReadWord(size_t i, size_t from, std::uint32_t& left) const {
  const size_t rest = fields_.width - std::min(from, fields_.width);
  // 9 means that more than eight bytes remain, so the key goes on after this word.
  left = static_cast<std::uint32_t>(std::min<size_t>(rest, 9));
  return KeyWord(field(i).substr(0, fields_.width), from);
}

bool FieldKeys::before(size_t i, size_t j) const {
  for (size_t from = 0;; from += 8) {
    std::uint32_t left_i = 0, left_j = 0;
    const std::uint64_t a = word(i, from, left_i), b = word(j, from, left_j);
    if (a != b) return a < b;
    // Equal words can hide different lengths, since the padding is zeros; the shorter key goes
    // first.
    if (left_i != left_j) return left_i < left_j;
    // Both keys end in this word and are equal, so file order decides. At a width of 20 the loop
    // reads from 0, 8 and 16, where 4 bytes are left.
    if (left_i <= 8) return i < j;
  }
}

std::uint64_t FieldKeys::WordOf(std::string_view key, size_t from, std::uint32_t& left) {
  const std::string_view rest = key.substr(std::min(from, key.size()));
  left = static_cast<std::uint32_t>(std::min<size_t>(rest.size(), 9));
  std::uint64_t word = 0;
  for (size_t k = 0; k < 8; ++k)
    word = word << 8 | (k < rest.size() ? static_cast<unsigned char>(rest[k]) : 0u);
  return word;
}

// ---- the order in runs ----

namespace {
constexpr size_t kRunLines = 4096;
}  // namespace

PlaceRuns::PlaceRuns(std::vector<int32_t> places)
    : PlaceRuns(std::make_shared<const std::vector<int32_t>>(std::move(places))) {}

PlaceRuns::PlaceRuns(std::shared_ptr<const std::vector<int32_t>> places)
    : made_(std::move(places)), size_(made_->size()) {
  for (size_t from = 0; from < size_; from += kRunLines) {
    Run run;
    run.from = from;
    run.length = static_cast<uint32_t>(std::min(kRunLines, size_ - from));
    runs_.push_back(std::move(run));
    firsts_.push_back(from);
  }
}

size_t PlaceRuns::run_of(size_t& i) const {
  const size_t r =
      static_cast<size_t>(std::upper_bound(firsts_.begin(), firsts_.end(), i) - firsts_.begin()) -
      1;
  i -= firsts_[r];
  return r;
}

int32_t PlaceRuns::operator[](size_t i) const {
  const Run& run = runs_[run_of(i)];
  return run.owned ? run.own[i] : (*made_)[run.from + i];
}

void PlaceRuns::own(Run& run) {
  if (run.owned) return;
  const auto from = made_->begin() + static_cast<std::ptrdiff_t>(run.from);
  // Room for a few lines more: the line that made it its own comes next.
  run.own.reserve(run.length + kRunLines / 16);
  run.own.assign(from, from + run.length);
  run.owned = true;
}

void PlaceRuns::insert(size_t at, int32_t place) {
  if (runs_.empty()) {
    runs_.emplace_back();
    // Owned from the start, as there may be no made order to copy from.
    runs_.back().owned = true;
    firsts_.push_back(0);
  }
  size_t i = at;
  const size_t r = at == size_ ? runs_.size() - 1 : run_of(i);
  if (at == size_) i = at - firsts_[r];
  Run& run = runs_[r];
  own(run);
  run.own.insert(run.own.begin() + static_cast<std::ptrdiff_t>(i), place);
  ++run.length;
  ++size_;
  // Later runs keep their contents; only their first lines shift.
  for (size_t k = r + 1; k < firsts_.size(); ++k) ++firsts_[k];
  if (run.length < 2 * kRunLines) return;
  // A run grown to twice its size is cut in two.
  Run second;
  second.owned = true;
  second.own.assign(run.own.begin() + kRunLines, run.own.end());
  second.length = static_cast<uint32_t>(second.own.size());
  run.own.resize(kRunLines);
  run.length = static_cast<uint32_t>(kRunLines);
  // `run` must not be used after this, since the insert may move the runs.
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(r + 1), std::move(second));
  firsts_.insert(firsts_.begin() + static_cast<std::ptrdiff_t>(r + 1), firsts_[r] + kRunLines);
}

void PlaceRuns::erase(size_t at) {
  if (at >= size_) return;
  size_t i = at;
  const size_t r = run_of(i);
  Run& run = runs_[r];
  own(run);
  run.own.erase(run.own.begin() + static_cast<std::ptrdiff_t>(i));
  --run.length;
  --size_;
  for (size_t k = r + 1; k < firsts_.size(); ++k) --firsts_[k];
  // The last run stays even when empty, so a later insert finds one.
  if (run.length > 0 || runs_.size() == 1) return;
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(r));
  // The later firsts were already lowered, so the next run now starts where this one did.
  firsts_.erase(firsts_.begin() + static_cast<std::ptrdiff_t>(r));
}

int PlaceRuns::find(int32_t place) const {
  for (size_t r = 0; r < runs_.size(); ++r) {
    const Run& run = runs_[r];
    const int32_t* from = run.owned ? run.own.data() : made_->data() + run.from;
    const int32_t* at = std::find(from, from + run.length, place);
    if (at != from + run.length)
      return static_cast<int>(firsts_[r] + static_cast<size_t>(at - from));
  }
  return -1;
}

std::vector<int32_t> PlaceRuns::whole() const {
  std::vector<int32_t> out;
  out.reserve(size_);
  for (const Run& run : runs_) {
    const int32_t* from = run.owned ? run.own.data() : made_->data() + run.from;
    out.insert(out.end(), from, from + run.length);
  }
  return out;
}

}  // namespace qx::item_dictionary
