// What the parts of a record file share: the status bytes, the read-ahead size, and reads and
// writes at a place. Kept inline here so the scan, the search and the unit read and write records
// alike.
//
//   ssize_t got = 0;
//   if (!read_all(fd, block.data(), block.size(), at, got)) ...        // errno says why
//   if (rec[0] == kLive) ...
//
// Only the record file's own parts include this header.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/record_file.h"
#include "apps/common/undo_journal.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

inline constexpr char kLive = RecordFile::kActiveStatus;

inline constexpr char kDeleted = '0';

// Bytes fetched at a time by a search or a scan pass; one call per record would dominate.
inline constexpr size_t kReadAheadBytes = 128 * 1024;

// A block read once and let go (a scan's, a line-end walk's) stays below the allocator's mapping
// threshold: it then comes from the heap. A mapping made and taken down costs the whole process
// more than its own pages: the reads after it copied at half the speed.
inline constexpr size_t kHeapBlockBytes = 96 * 1024;

inline void require_inside(int offset, int width, int length) {
  if (offset < 0 || width < 0 || offset + width > length)
    throw std::out_of_range("field outside the record");
}

// An empty record: blanks, status blank (reads as deleted), CR LF.
inline void blank_record(char* rec, int length) {
  std::memset(rec, ' ', length);
  rec[length - 2] = '\r';
  rec[length - 1] = '\n';
}

inline bool read_all(int fd, char* dest, size_t bytes, off_t at, ssize_t& got) {
  got = qx::winapi::read_all_at(fd, dest, bytes, at);
  return got >= 0;
}

// Writes each run of bytes at its place. False on an error (errno).
inline bool write_places(int fd, const std::vector<UndoJournal::OldBytes>& places) {
  for (const auto& [at, bytes] : places)
    if (!WriteAllAt(fd, bytes.data(), bytes.size(), at)) return false;
  return true;
}

// A record a unit appended, marked as deleted: a roll-back cannot cut it off once another
// program's records follow it.
inline std::string withdrawn_record(std::string_view record) {
  std::string out(record);
  if (!out.empty()) out[0] = kDeleted;
  return out;
}

}  // namespace qx::apps
