// Lines of text kept in one buffer: a list of a million lines holds a few allocations, not one
// string a line made and freed on one processor.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::text {

// A buffer of tens of megabytes is touched page by page as it fills: on 4 KB pages a list of a
// million lines takes tens of thousands of page faults, which cost more than the work (several
// times more in a virtual machine). Asks the system for huge pages over the buffer's whole 2 MB
// pages, and a buffer of 8 MB or more has its pages faulted in on several threads (their bytes
// kept); call it before the buffer is written, while no other thread uses it. Smaller buffers
// are left alone.
void PreferHugePages(const void* data, size_t bytes);

class Lines {
 public:
  size_t size() const { return spans_.size(); }
  bool empty() const { return spans_.empty(); }
  std::u16string_view operator[](size_t i) const {
    return {text_.data() + spans_[i].at, spans_[i].size};
  }
  std::u16string_view back() const { return (*this)[size() - 1]; }

  void reserve(size_t lines, size_t units);
  void push_back(std::u16string_view line);
  void insert(size_t at, std::u16string_view line);
  void erase(size_t at);
  void clear();
  // The other's lines after these.
  void append(const Lines& other);
  // Line order[j] of these as line j, in a buffer of their own laid out in that order; copied in
  // parts side by side for a long list.
  Lines reordered(const std::vector<size_t>& order) const;
  // The same in place, `order` naming each line once: only the lines' places are moved, their
  // text stays where it is (a million lines laid out in list order copy no text).
  void reorder(const std::vector<size_t>& order);
  // The lines of `parts`, one part after another, in one buffer; copied side by side, a part a
  // thread: the parts of a list made on several processors put together.
  static Lines Joined(const std::vector<Lines>& parts);

 private:
  struct Span {
    size_t at;
    std::uint32_t size;
  };

 public:
  // Where a part of the lines made side by side puts its lines, one after another.
  class Part {
   public:
    // Throws std::length_error past the part's room.
    void push_back(std::u16string_view line);

   private:
    friend class Lines;
    char16_t* text_ = nullptr;
    size_t at_ = 0, end_ = 0;
    std::vector<Span> spans_;
  };
  // Lines made in `parts` parts side by side (qx::text::SideBySide) straight into one buffer:
  // `make(part, from, to, put)` puts the lines of items [from, to), at most one an item and of at
  // most `most_units` characters, into the room of those items, so that no part's lines are
  // copied to be joined.
  static Lines InParts(size_t n, size_t parts, size_t most_units,
                       const std::function<void(size_t, size_t, size_t, Part&)>& make);
  // The room InParts makes for up to `n` items of at most `most_units` characters, made ahead
  // (on a thread of its own while the items are read, their count not known yet) ...
  // Made a few megabytes at a time, it ends early, short, once `stop()` is true.
  static std::u16string RoomFor(size_t n, size_t most_units,
                                const std::function<bool()>& stop = {});
  // ... and taken here: room for fewer than `n` items, or for more than twice as many (a list
  // would keep the room its lines do not use), is let go and made anew.
  static Lines InParts(size_t n, size_t parts, size_t most_units,
                       const std::function<void(size_t, size_t, size_t, Part&)>& make,
                       std::u16string room);

 private:
  std::u16string text_;
  std::vector<Span> spans_;
  size_t unused_ = 0;  // units of removed lines still in the buffer
};

}  // namespace qx::text
