// Reading the dictionary for its lists: a view's field of every record, read aside through a
// descriptor of the list's own, and the start's one read, in which the code view's thread reads
// the whole file once for both views and the dictionary's indexes and hands the readings' view
// its share through a StartRead.
//
//   auto read = std::make_shared<StartRead>();
//   read->ahead = LookAhead(host_path);      // begun with the program (entry_ends.h)
//   codes.FillAside(dictionary, DictEntry::kCode, read);
//   readings.FillAside(dictionary, DictEntry::kReading, read);
//
// The threads' own steps are EntryList's (ReadAside, ReadOnce, TakeReadings), written here.
#pragma once

#include <sys/stat.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tools/item-dictionary/dictionary_files.h"
#include "tools/item-dictionary/entry_order.h"
#include "tools/item-dictionary/order_cache.h"

namespace qx::item_dictionary {

class HeadAhead;

// The start's one read of the dictionary: the code view's fill reads the whole file once, at the
// window's own priority, and hands the readings' view and the dictionary's indexes what it read.
struct StartRead {
  std::shared_ptr<HeadAhead> ahead;
  std::shared_ptr<IndexesComing> indexes;
  std::mutex mutex;
  std::condition_variable readings_changed;
  // The readings' first and last lines as soon as the file is read, with what their order is
  // made of; then the order (kept: before the read), then their fields.
  bool readings_head = false;
  ListHead reading_head;
  std::shared_ptr<const OrderBasis> reading_basis;
  bool readings_ordered = false, readings_done = false, readings_ok = false,
       readings_settled = false;
  std::vector<int32_t> reading_order;
  PlacedFields reading_fields;
  std::string state;
};

// Reads field `f` of each of the `records` records of the file behind `fd`, as asked: by place
// into `fields` (a deleted entry's left blank), the live places into `live`, their order keys
// into `keys`. False when a read fell short or `stop` was set. The records from the first one not
// whole on are no entries: the read ends there, `cut` set.
bool ReadField(int fd, int32_t records, Field f, std::string* fields, std::vector<int32_t>* live,
               OrderKeys* keys, const std::atomic<bool>& stop, bool* cut = nullptr);

// How many of the `records` records at `bytes` are whole before the first one that is not.
size_t WholeRecordsIn(const char* bytes, int32_t records);

// The whole records of a file of that size.
int32_t RecordsOf(const struct stat& st);

// Whether `f` is the code, the field whose view reads for the start.
bool IsCodeField(Field f);

}  // namespace qx::item_dictionary
