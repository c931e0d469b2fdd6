// The lines of List1: the key field of every live entry, in the list box's order, each line with
// the place (record number) of the entry it came from, so a pick names that entry even when
// another one has the same code or reading. The box asks for the lines it draws by index: a
// dictionary of a million entries keeps its fields' bytes in one buffer, not a string a line.
// A fill sorts the order keys alone; the fields' bytes are read after it on a thread, and until
// they are there a line is read from the file by its place. A view's order kept by an earlier run
// for the file as it is now (order_cache.h) is taken instead of a fill: its head at once, the rest
// with the fields on that thread. At the start the file is read once (`StartRead`): the code
// view's thread reads both views' fields and keys and the finds' indexes in that one pass.
// While an order is still coming the list has its first lines (and on a first start its last
// ones too): the box draws what is there and never waits; a step that needs a line still to come
// waits for the order with the window kept drawn (`while_waiting`).
//
// The list is written in parts, each in a file of its own name: entry_list.cpp holds the views
// (what the box and the hooks ask of the lines, and how a write moves them); entry_read.h reads
// the file aside and for the start; entry_ends.h finds the head and tail a first start shows;
// entry_order.h makes the order keys, the order and its runs; entry_holds.h holds the tests' waits.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/forms/forms.h"
#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/entry_ends.h"
#include "tools/item-dictionary/entry_order.h"
#include "tools/item-dictionary/entry_read.h"
#include "tools/item-dictionary/order_cache.h"

namespace qx::item_dictionary {

class EntryList : public qx::forms::ListSource {
 public:
  // The field `f` of every live entry, as read now, in the order the sorted list box keeps:
  // by the line's code-page bytes without letter case, entries with equal lines in file order.
  // A fill that found the file unchanged throughout keeps its order for the next run.
  void Fill(DictionaryFile& dictionary, Field f);
  // The same read on a thread of its own (the file's own bytes, through a descriptor of its
  // own), taken over at the list's first use, which waits for it; a file changed meanwhile
  // leaves the list unfilled. A kept order of the file as it is stands for the read and sort.
  // With `read`, the code view's thread is the start's one read of the file, and the readings'
  // view takes what it read.
  void FillAside(const DictionaryFile& dictionary, Field f, std::shared_ptr<StartRead> read = {});
  // The kept order of the file as it is, when there is one: its head at once, the rest aside as
  // for a fill. False, the list empty, else.
  bool FillKept(const DictionaryFile& dictionary, Field f, std::shared_ptr<StartRead> read = {});
  // Whether the order of a fill aside is still to come; asking never waits.
  bool ordering() const {
    take(kNothing);
    return order_coming_;
  }
  // The lines a first start shows before its whole order is made.
  static constexpr size_t kHeadLines = 256;
  // Whether the thread reading aside is still at work (for the other view and the checks too,
  // on a start); one that is done is taken in. Asking never waits.
  bool busy() const;
  // Whether the lines a window shows first are there: the order, or its head while the rest
  // comes. Asking never waits.
  bool head_ready() const {
    take(kNothing);
    return !order_coming_ || coming_lines_ >= 0;
  }
  // For tests: a fill aside, once it has looked at the file, waits from hold_fills() until the
  // matching release_fills(), so that a test can act while it is pending.
  static void hold_fills();
  static void release_fills();
  // Likewise a start's read once it has handed over the head of the code view's order.
  static void hold_after_head();
  static void release_after_head();
  // Likewise a start's read once it has read the file and handed over the readings' first lines,
  // before it sorts.
  static void hold_orders();
  static void release_orders();
  // How many fills wait on that hold now.
  static int fills_held();
  // At the program's end: a list that still follows the file keeps its order for the next run,
  // unless that order is kept already.
  void KeepOrder(const DictionaryFile& dictionary);
  ~EntryList() override;
  void Clear();
  bool filled() const {
    take(kOrder);
    return filled_;
  }
  // Before this program writes the file: lines read from the file by place until now get the
  // bytes they were read with, so a line keeps its text until the program moves it.
  void hold();
  // Whether the list is what a fill would read now: the file is as it was at the fill, or after
  // this program's last write the list followed.
  bool follows(const DictionaryFile& dictionary) const;
  // Whether the order still coming is of the file as it is now: its first lines were read from
  // the file in the state it is in. Never waits.
  bool coming_follows(const DictionaryFile& dictionary) const;
  // Whether the lines of an order's head were replaced since this was last asked: the order came
  // for the file another program changed after the head was read, so a line may name another
  // entry now. Asking clears it; never waits.
  bool lines_replaced();
  // Whether the order came in place of its head since this was last asked: lines that were drawn
  // empty, or told, have their text now. Asking clears it; never waits.
  bool lines_came();
  // Whether the order that came ended at a record not whole (its lines are the entries before
  // it) since this was last asked: the record file is to find it and tell it. Asking clears it;
  // never waits.
  bool cut_found();

  // Neither waits: a line still to come is drawn empty.
  int count() const override {
    take(kNothing);
    return order_coming_ ? std::max(coming_lines_, 0) : static_cast<int>(order_.size());
  }
  std::u16string_view line(int index) const override;

  // The place of line `index`; 0 outside the list and for a line still to come. Never waits.
  int32_t place(int index) const;
  // Whether line `index` is there now (a line outside the list is not). Never waits.
  bool there(int index) const { return place(index) != 0; }
  // The line of the entry at `place` among the lines there now; -1 when it has none there.
  // Never waits.
  int line_there(int32_t place) const;
  // The line of the entry at `place`, which an order still coming will give it where that can
  // be told from what the order is made of (the line is then there); -1 when it has none, or
  // it cannot be told before the order comes. Never waits.
  int line_coming(int32_t place);
  // The line of the entry at `place`; -1 when it has none.
  int line_of(int32_t place) const;
  // Adds `text` as the line of `place` where the sorted box would put it (after the lines equal
  // to it), and answers its index.
  int insert(int32_t place, std::u16string_view text);
  void remove(int index);
  // Whether line `index`, without its trailing blanks, sorts before the order key `key`.
  bool sorts_before(int index, std::string_view key) const;

  // This program wrote the entry at `place` (its field as stored now; empty: deleted), the file
  // as `before` until then: a list that followed the file follows the write, its line where a
  // fill would put it now.
  void follow(const DictionaryFile& dictionary, const std::string& before, int32_t place,
              std::string_view stored);
  // This program wrote the entry at `place` (its field as stored now; empty: deleted), the file
  // as `before` until then, and the hooks brought the lines in step themselves: a list that
  // followed the file still does.
  void followed(const DictionaryFile& dictionary, const std::string& before, int32_t place,
                std::string_view stored);
  // The file's state as the lists compare it.
  static std::string state_of(const DictionaryFile& dictionary);
  // Shown again after the other view: every line as a fill would read it, where it would put it.
  void settle();

  // Called every 10 ms while a use of the list waits for an order still coming.
  std::function<void()> while_waiting;

 private:
  // What the thread reading aside makes: the order first, when asked for, then the lines' bytes
  // by place.
  struct Aside {
    // The order's first lines and how many it will have, before the order itself, and, when
    // known, what the order is made of.
    ListHead head;
    std::shared_ptr<const OrderBasis> basis;
    std::string head_state;  // the file's as the head was read
    std::vector<int32_t> order;
    // The order instead, when the thread still reads it after handing it over.
    std::shared_ptr<const std::vector<int32_t>> shared_order;
    std::string state;
    bool order_ok = false;
    bool settled = false;
    bool cut = false;  // the read ended at a record not whole
    PlacedFields fields;
    std::string fields_state;  // the file's as the read of the fields ended
    bool fields_ok = false;
    bool fields_with_order = false;  // handed over with the order, not at the thread's end
  };
  // kHeadTaken: the window took the head; the read goes on from there.
  enum Phase : int { kRunning, kHead, kHeadTaken, kOrdered, kDone };
  static void ReadAside(int fd, std::string state, Field f, bool order, Aside& out,
                        const std::atomic<bool>& stop, std::atomic<int>& phase,
                        std::shared_ptr<StartRead> read);
  // The start's one read, on the code view's thread, and the readings' view's share of it.
  // False when the file changed after the order's head was handed over: the order is then still
  // to be made.
  static bool ReadOnce(int fd, const struct stat& before, bool order, Aside& out,
                       const std::atomic<bool>& stop, const std::function<void(int)>& finish,
                       const std::atomic<int>& phase, StartRead& read);
  static bool TakeReadings(StartRead& read, Aside& out, const std::atomic<bool>& stop,
                           const std::function<void(int)>& finish);
  bool open_file(const DictionaryFile& dictionary);
  // The head of the kept order of the file as it is, the rest to come aside: false when none.
  bool take_kept_head();
  void start_aside(bool order, std::string state);
  // What a use of the list needs from the thread: nothing (what is there is taken), the whole
  // order (waited for), or the lines' bytes as well.
  enum Need { kNothing, kOrder, kFields };
  void take(Need need) const;
  void stop_aside();

  // The line's order key in `buffer`.
  std::string_view key(int index, std::string& buffer) const;
  // The order key the line of `place` is sorted by.
  std::string_view key_of(int32_t place, std::string& buffer) const;
  std::string_view stored(int32_t place) const;
  // Where a fill would put the line of `place` with order key `want`.
  int fill_position(const std::string& want, int32_t place) const;
  // The first line whose key is not before `want` (`after`: past those equal to it as well).
  int bound(std::string_view want, bool after) const;

  Field field_;
  int width_ = 0;
  bool filled_ = false;
  // The file's state when the list last followed it.
  std::string state_;
  // Whether the fill's read began in a later clock tick than the file's last change, so its times
  // tell every change since; and the state whose order is kept for the next run.
  bool settled_ = false;
  std::string kept_state_;
  // The file, for lines read by place while the fields are not read.
  qx::apps::FileHandle file_;
  mutable std::string read_;
  // Each filled entry's field bytes, by place (deleted entries' too: a place is an index).
  PlacedFields fields_;
  // The fields of entries written in this run, by place.
  std::unordered_map<int32_t, std::string> written_;
  // The lines in order, by place.
  PlaceRuns order_;
  // While the order is still coming: the places of its last lines, when known; what it is made
  // of, when known; lines told from that (line, place).
  std::vector<int32_t> tail_;
  std::shared_ptr<const OrderBasis> basis_;
  std::vector<std::pair<int, int32_t>> told_;
  // Lines added in this run (their text is the program's, not the field's), by place.
  std::unordered_map<int32_t, std::u16string> added_;
  mutable std::u16string line_;
  std::shared_ptr<StartRead> start_read_;
  mutable std::thread filler_;
  mutable Aside aside_;
  std::atomic<int> phase_{kDone};
  std::atomic<bool> aside_stop_{false};
  // Whether the order is still to come from the thread; meanwhile `order_` holds its head, and
  // the list has `coming_lines_` lines (-1: not known yet), of the file in `coming_state_`.
  mutable bool order_coming_ = false;
  int coming_lines_ = 0;
  std::string coming_state_;
  mutable bool replaced_ = false;
  mutable bool came_ = false;
  mutable bool cut_ = false;
};

}  // namespace qx::item_dictionary
