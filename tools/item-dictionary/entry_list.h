// The lines of List1: the key field of every live entry, in the list box's order, each line with
// the place (record number) of the entry it came from, so a pick names that entry even when
// another one has the same code or reading. The box asks for the lines it draws by index: a
// dictionary of a million entries keeps its fields' bytes in one buffer, not a string a line.
// A view's order kept by an earlier run for the file as it is now (order_cache.h) is taken as it
// is; its lines are then read from the file by place until the fields, read meanwhile on a thread
// of their own, are there.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/forms/forms.h"
#include "tools/item-dictionary/dictionary_files.h"

namespace qx::item_dictionary {

class EntryList : public qx::forms::ListSource {
 public:
  // The field `f` of every live entry, as read now, in the order the sorted list box keeps:
  // by the line's code-page bytes without letter case, entries with equal lines in file order.
  // A fill that found the file unchanged throughout keeps its order for the next run.
  void Fill(DictionaryFile& dictionary, Field f);
  // The same read on a thread of its own (the file's own bytes, through a descriptor of its
  // own), taken over at the list's first use, which waits for it; a file changed meanwhile
  // leaves the list unfilled. A kept order of the file as it is is taken at once instead.
  void FillAside(const DictionaryFile& dictionary, Field f);
  // At the program's end: a list that still follows the file keeps its order for the next run,
  // unless that order is kept already.
  void KeepOrder(const DictionaryFile& dictionary);
  ~EntryList() override;
  void Clear();
  bool filled() const {
    take();
    return filled_;
  }
  // Before this program writes the file: lines read from the file by place until now get the
  // bytes they were read with, so a line keeps its text until the program moves it.
  void hold();
  // Whether the list is what a fill would read now: the file is as it was at the fill, or after
  // this program's last write the list followed.
  bool follows(const DictionaryFile& dictionary) const;

  int count() const override {
    take();
    return static_cast<int>(order_.size());
  }
  std::u16string_view line(int index) const override;

  // The place of line `index`; 0 outside the list.
  int32_t place(int index) const;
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
  void follow(const DictionaryFile& dictionary, const std::string& before, int32_t place, std::string_view stored);
  // This program wrote the entry at `place` (its field as stored now; empty: deleted), the file
  // as `before` until then, and the hooks brought the lines in step themselves: a list that
  // followed the file still does.
  void followed(const DictionaryFile& dictionary, const std::string& before, int32_t place, std::string_view stored);
  // The file's state as the lists compare it.
  static std::string state_of(const DictionaryFile& dictionary);
  // Shown again after the other view: every line as a fill would read it, where it would put it.
  void settle();

 private:
  // What a fill makes.
  struct Filled {
    std::string fields;
    std::vector<int32_t> order;
    std::string state;
    bool ok = false;
    bool settled = false;
  };
  static void ReadAside(std::string path, Field f, Filled& out, const std::atomic<bool>& stop);
  // The fields of the file behind `fd` when it is in `state`, for an order made without them;
  // with the state the read ended in.
  static void ReadFieldsAside(int fd, std::string state, Field f, Filled& out, const std::atomic<bool>& stop,
                              std::atomic<bool>& done);
  // Takes the kept order of the file as it is, its fields to be read aside: false when none.
  bool take_kept(const DictionaryFile& dictionary, Field f);
  // The fields of the file in the list's state read aside, for an order made without them.
  void read_fields_aside(const DictionaryFile& dictionary);
  void start_fields_aside();
  // Takes a fill aside over once it is done, waiting for it; fields read aside for an order made
  // without them only once they are there, unless `wait_for_fields`.
  void take(bool wait_for_fields = false) const;
  void stop_aside();

  // The line's order key in `buffer`.
  std::string_view key(int index, std::string& buffer) const;
  std::string_view stored(int32_t place) const;
  // Where a fill would put the line of `place` with order key `want`.
  int fill_position(const std::string& want, int32_t place) const;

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
  // Each filled entry's field bytes, by place - 1 (deleted entries' too: a place is an index).
  std::string fields_;
  // The fields of entries written in this run, by place.
  std::unordered_map<int32_t, std::string> written_;
  // The lines in order, by place.
  std::vector<int32_t> order_;
  // Lines added in this run (their text is the program's, not the field's), by place.
  std::unordered_map<int32_t, std::u16string> added_;
  mutable std::u16string line_;
  mutable std::thread filler_;
  mutable Filled aside_;
  // Whether the thread reads only the fields of an order taken already: it is then not waited for.
  bool fields_aside_ = false;
  std::atomic<bool> aside_done_{false};
  std::atomic<bool> aside_stop_{false};
};

}  // namespace qx::item_dictionary
