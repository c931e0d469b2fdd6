// The key field of a record file kept sorted, so a code check reads one record instead of the
// whole file.
//
// The index is read from the file at its first use after an open and follows the module's own
// writes. Before each use the file's size and change times are compared with those the index was
// read at: another program's change reads the file again. A change within the clock tick of the
// read would leave the times as they were, so an index read in the tick of the file's last change
// is read again at its next use. It only names candidates: the caller reads the record and
// compares it with the key as a scan would.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx::apps {

struct KeyField;

class KeyIndex {
 public:
  KeyIndex(const KeyField& key, int record_length);

  // Forgets the file: the next refresh reads it.
  void clear();
  // Brings the index up to the file behind fd. The number of whole records the file holds, or -1
  // when it could not be read (the caller then scans).
  int32_t refresh(int fd);
  // Live records whose key may equal `key`, in record order.
  std::vector<int32_t> candidates(std::u16string_view key) const;
  // Whether the index holds record `rec` (number n) as it is.
  bool holds(int32_t n, const char* rec) const;

  // The module's own writes. Whether the index still follows the file as it was before the write
  // (its size and times `before`); then, after the write, each record written and the file's state.
  bool follows(const struct stat& before) const;
  void put(int32_t n, const char* rec);
  void written(int fd);

 private:
  struct Seen {
    off_t size = -1;
    struct timespec mtime {}, ctime {};
    bool operator==(const Seen&) const;
  };
  static Seen seen_of(const struct stat& st);
  std::string slot_of(const char* field) const;
  std::optional<std::string> slot_of_key(std::u16string_view key) const;
  const char* slot(int32_t n) const { return slots_.data() + static_cast<size_t>(n - 1) * slot_width_; }
  bool before(int32_t a, int32_t b) const;
  bool read(int fd);
  void sort_live();

  int offset_;
  int width_;
  bool ignore_case_;
  int length_;
  size_t slot_width_;  // the field's bytes; its folded text's UTF-16 units when case is ignored
  bool built_ = false;
  bool trusted_ = false;  // read after the tick of the file's last change
  Seen seen_;
  std::string slots_;            // each record's slot, by record number
  std::vector<bool> live_;       // by record number - 1
  std::vector<int32_t> sorted_;  // live records by slot, then number
};

}  // namespace qx::apps
