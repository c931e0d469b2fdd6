// What the screen shows, as a write must find it again: the records the screen was filled from,
// each by its place in the file (its record number) and its bytes as read. Keys only find a
// record; an update, a delete or a return writes these places, and only while they still hold
// these bytes, checked again under the unit's lock at the commit. A reload reads the same places.
//
//   shown.Clear();  shown.Add(file.position(), file.record());        // as the screen is filled
//   if (shown.Look(file) != ShownRecords::State::Held) ...            // gone or changed: a box
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/record_file.h"

namespace qx::apps {

class ShownRecords {
 public:
  struct Record {
    int32_t place = 0;
    std::string bytes;
  };
  // What became of the records on disk: all as read; one changed or replaced (still live); one
  // gone (deleted, or the file shorter).
  enum class State { Held, Changed, Gone };

  void Clear() { records_.clear(); }
  void Add(int32_t place, std::string_view bytes) {
    records_.push_back({place, std::string(bytes)});
  }
  bool empty() const { return records_.empty(); }
  size_t size() const { return records_.size(); }
  const Record& operator[](size_t i) const { return records_[i]; }
  int32_t first() const { return records_.empty() ? 0 : records_.front().place; }
  int32_t last() const { return records_.empty() ? 0 : records_.back().place; }

  // Reads every place again (the buffer is left on the last one). Gone wins over changed.
  State Look(RecordFile& file) const;

  // The write of record i, collected by the file (inside a unit) or done at once: the buffer,
  // which `Begin` filled with its bytes as read for the screen's copy to go over, rewritten; or
  // its bytes as read marked deleted. rfChanged when the place holds other bytes by now.
  void Begin(RecordFile& file, size_t i) const { file.set_record(records_[i].bytes); }
  int Rewrite(RecordFile& file, size_t i);
  int Delete(RecordFile& file, size_t i);
  // Once the write is on disk, the screen shows what was written: a later write starts from it.
  void Written();
  // Only the first n records stay shown (an update deleted the others).
  void Keep(size_t n) {
    if (n < records_.size()) records_.resize(n);
  }
  // The write was refused: nothing of it counts.
  void NotWritten() { pending_.clear(); }

 private:
  std::vector<Record> records_;
  std::vector<Record> pending_;  // bytes collected for the places, until the write is on disk
};

}  // namespace qx::apps
