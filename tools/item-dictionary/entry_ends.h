// The kept head and tail of an order: the first and the last lines of a list's order, found in one
// pass over the records without the whole order made, so a first start shows them at once while
// the rest is sorted. Each side keeps its best lines in a heap; a field that cannot enter either
// has no key made.
//
//   OrderEnd first(false, EntryList::kHeadLines), last(true, EntryList::kHeadLines);
//   Keyed probe;
//   for (...) Offer(first, last, field, place, probe);          // each live record
//   ListHead head = HeadOf(lines, std::move(least), std::move(most), kHeadLines);
//
// ReadHead reads the code view's head and tail from the file itself, side by side; HeadAhead
// does that on a thread begun with the program, before the window opens the dictionary.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tools/item-dictionary/entry_order.h"
#include "tools/item-dictionary/order_cache.h"

namespace qx::item_dictionary {

using Keyed = std::pair<std::string, int32_t>;  // a line's order key and its place

// The first (or last) `lines` lines of an order among the lines it is offered, kept in a heap
// whose top is the one that would go out first (the worst kept): a line comes in at the cost of a
// few steps, however many are kept. Once it is full, a field that goes no box's way is weighed
// against the worst kept line in place, its key unmade: by the first eight bytes (`bar`), and
// where those are alike by the rest, eight bytes at a time against the worst line's words.
struct OrderEnd {
  OrderEnd(bool last_lines, size_t n) : last(last_lines), lines(n) {}
  // Whether line a is better kept than line b.
  bool later(const Keyed& a, const Keyed& b) const { return last ? b < a : a < b; }
  // Whether a field that goes no box's way, its key's first eight bytes `head`, can stay out
  // unmade.
  bool passes(std::uint64_t head, std::string_view field) const {
    if (kept.size() != lines || lines == 0) return false;
    if (head != bar) return last ? head < bar : head > bar;
    // Codes that share a long prefix are told apart by the next eight bytes.
    if (field.size() >= 16) {
      const std::uint64_t next = KeyHead(field.data() + 8);
      if (next != bar_words[1]) return last ? next < bar_words[1] : next > bar_words[1];
    }
    return PassesPastHead(field);
  }
  // Likewise, the first eight bytes alike.
  bool PassesPastHead(std::string_view field) const;
  void offer(const Keyed& line);
  void MoveTo(std::vector<Keyed>& out);
  bool last;
  size_t lines;
  std::vector<Keyed> kept;
  std::uint64_t bar = 0;
  // The worst kept line's key in words of eight bytes as KeyHead orders them, zeros past its end.
  std::vector<std::uint64_t> bar_words;
  size_t bar_size = 0;
};

// Offers the line of `field` at `place` to both ends of an order, its key made in `probe` only
// when either may keep it.
void Offer(OrderEnd& first, OrderEnd& last, std::string_view field, int32_t place, Keyed& probe);
// The same for a field whose way (GoesTheBoxsWay) is known already.
void Offer(OrderEnd& first, OrderEnd& last, std::string_view field, bool odd, int32_t place,
           Keyed& probe);

// The first and last lines of an order from the ends its parts kept.
ListHead HeadOf(int32_t lines, std::vector<Keyed>&& least, std::vector<Keyed>&& most, size_t n);

// The first and the last `lines` of the code view's list order and how many lines it has: each
// thread reads the stretches of records it takes a few at a time into a block of its own, which
// stays in the processor's cache, and keeps the least and the greatest order keys it met. No buffer of the
// file is made, so the window shows them long before the whole order is made. Nor is the file
// mapped: a mapping of a million entries took longer to fault in and take down than the copy,
// and held up the window's thread while it built the window beside it.
std::optional<ListHead> ReadHead(int fd, int32_t records, size_t lines,
                                 const std::atomic<bool>& stop);

// A first look at the dictionary the program was started on, begun with the program, before the
// window opens it: the head of the code view's order, which the start's read takes when the file
// is still as it was looked at, so a first start's lines come with the window. A file with a kept
// order is not looked at. Stopped and waited for when it goes.
class HeadAhead {
 public:
  explicit HeadAhead(const std::string& host_path) {
    thread_ = std::thread([this, host_path] { Look(host_path); });
  }
  ~HeadAhead() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  HeadAhead(const HeadAhead&) = delete;
  HeadAhead& operator=(const HeadAhead&) = delete;
  // The head, once the look is over, when the file was in `state` throughout it.
  std::optional<ListHead> Take(const std::string& state) {
    if (thread_.joinable()) thread_.join();
    if (state_ != state) return std::nullopt;
    return std::move(head_);
  }

 private:
  void Look(const std::string& host_path);
  std::atomic<bool> stop_{false};
  std::optional<ListHead> head_;
  std::string state_;
  std::thread thread_;
};

std::shared_ptr<HeadAhead> LookAhead(const std::string& host_path);

}  // namespace qx::item_dictionary
