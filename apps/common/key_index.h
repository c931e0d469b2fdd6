// The key field of a record file kept sorted (by a hash of each record's key), so a code check
// reads one record instead of the whole file.
//
// The index is built on a thread of its own from the open on (over a duplicate of the file's
// descriptor), so no key waits for it: until it is handed over, a search scans, which costs what
// the index's own read would. It follows the module's own writes. Before each use the file's
// identity, size and change times are compared with those it was read at; another program's change
// has it built again, and searches scan until then. A change within the clock tick of the read
// could leave the times as they were: an index read in the tick of the file's last status change
// is read once more a tick later before it is handed over. Only that read looks at the clock, so
// a modification time ahead of it (a file server's, a restored copy's) costs one read, not one a
// check. The index only names candidates: the caller reads the record and compares it with the
// key as a scan would. While a caller scans a file itself (a search before its index is ready),
// every build of the program waits between its reads, whatever its file: the scan runs alone and
// costs what a scan costs. Builds read one at a time, the smallest file first. A program that
// reads the whole file anyway (at its start) may make the index from that read instead (`Made`),
// so the file is read once. The module's own writes are kept beside the table until they are
// many, so one costs what one record costs at any size.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "apps/common/key_field.h"

namespace qx::apps {

// A file as a module last saw it: its identity, size and times. Another program's change shows
// in them, unless it came in the clock tick of the look (`Settled`).
struct FileSeen {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = -1;
  struct timespec mtime {
  }, ctime{};
  bool operator==(const FileSeen&) const;
  static FileSeen Of(const struct stat& st);
  // Whether a change after a look begun at `look` (CLOCK_REALTIME_COARSE) must change the times.
  bool Settled(const struct timespec& look) const;
};

class KeyIndex {
 public:
  KeyIndex(const KeyField& key, int record_length);
  ~KeyIndex();
  KeyIndex(const KeyIndex&) = delete;
  KeyIndex& operator=(const KeyIndex&) = delete;

  // Starts building the index of the file behind fd, forgetting any other. fd may be closed at
  // once: the build reads a duplicate of it.
  void build(int fd);
  // Forgets the file and stops a build.
  void clear();
  // Every build of the program waits between its reads from ScanBegins() until the matching
  // ScanEnds(): a search that reads the file itself runs alone.
  static void ScanBegins();
  static void ScanEnds();
  // The number of whole records the file behind fd holds, or -1 when it could not be looked at.
  // Takes over a finished build; an index that no longer follows the file is built again.
  int32_t refresh(int fd);
  // Whether the last refresh left an index that follows the file; else the caller scans.
  bool ready() const { return built_; }
  // Live records whose key may equal `key`, in record order.
  std::vector<int32_t> candidates(std::u16string_view key) const;
  // Whether the index holds record `rec` (number n) as it is.
  bool holds(int32_t n, const char* rec) const;

  // The module's own writes. Whether the index still follows the file as it was before the write
  // (its identity, size and times `before`); then, after the write, each record written and the
  // file's state.
  bool follows(const struct stat& before) const;
  void put(int32_t n, const char* rec);
  void written(int fd);

  // An index made from a caller's own read of the file: every record's field and status added
  // once (from any threads, each record by one), then finished with the file's state when the
  // read began.
  class Made;
  // Takes `made` over as a finished build of its own, when the file behind fd is as it was read;
  // false, nothing changed, else.
  bool take(Made&& made, int fd);

 private:
  using Seen = FileSeen;
  // What a build makes: each record's slot by record number, the live ones sorted by slot.
  struct Table {
    Seen seen;
    std::string slot_bytes;
    std::vector<bool> live;  // by record number - 1
    std::vector<int32_t> sorted;
  };
  static Seen seen_of(const struct stat& st);
  std::string slot_of(const char* field) const;
  std::optional<std::string> slot_of_key(std::u16string_view key) const;
  const char* slot(const Table& t, int32_t n) const {
    return t.slot_bytes.data() + static_cast<size_t>(n - 1) * slot_width_;
  }
  // Record n's slot and status, the module's writes since the build included.
  const char* slot(int32_t n) const;
  bool live(int32_t n) const;
  void set_table(Table&& t);
  void fold_writes();
  // The builder's side: only the shape fields above are shared, and they never change.
  bool read(int fd, Table& into) const;
  bool read_settled(int fd, Table& into) const;
  // The builder's check between reads: waits while held; false once the build is to stop.
  bool go_on() const;
  // Builds read one at a time, the smallest file first: false once this one is to stop meanwhile.
  bool wait_turn() const;
  void end_turn() const;
  void sort_live(Table& t) const;
  void take_build();
  void stop_build();

  // The key's shape, fixed at construction.
  const int offset_;
  const int width_;
  const bool ignore_case_;
  const int length_;
  const size_t
      slot_width_;  // a hash of the field's bytes, or of its folded text when case is ignored

  bool built_ = false;
  Table table_;
  // The module's writes since the table was made, by record number (one past the table's end:
  // new), and the live ones in the table's order.
  struct Written {
    std::string slot;
    bool live = false;
  };
  std::unordered_map<int32_t, Written> writes_;
  std::set<std::pair<std::string, int32_t>> written_live_;
  int32_t records_ = 0;

  // The build: its thread writes `pending_` and `pending_ok_`, then sets `done_`; this side reads
  // them only after the thread is joined. `run_` is what this side asks of it.
  enum Run : int { kGo, kStop };
  void tell(Run run);
  off_t size_ = 0;  // of the file being built, for the builds' turns
  std::thread builder_;
  std::atomic<int> run_{kGo};
  std::atomic<bool> done_{false};
  Table pending_;
  bool pending_ok_ = false;
};

class KeyIndex::Made {
 public:
  // Takes no room yet: it is made where the slots are filled (ready), not where it is asked for.
  Made(const KeyIndex& index, int32_t records);
  // Room for every record's slot; before the first add.
  void ready();
  void add(int32_t n, const char* field, bool live);
  void finish(const struct stat& st);
  int32_t records() const { return records_; }
  // The field's place in the record.
  int offset() const { return index_->offset_; }

 private:
  friend class KeyIndex;
  const KeyIndex* index_;
  int32_t records_;
  Table table_;
  std::vector<char> live_;
};

}  // namespace qx::apps
