// The reader of the standard function-key file FuncKey.TXT in the program folder: fixed records
// of 15 CP932 bytes, read by record number from 1. Nothing in the tool writes the file.
//
//   FuncDefDB db;
//   if (db.FuncKeyOpen(folder / "FuncKey.TXT") == 0) {
//     while (db.FuncKeyRead() == 0) use(db.EventName());
//     db.FuncKeyClose();
//   }
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qx::tool_screens {

inline constexpr std::u16string_view kFuncKeyFileName = u"FuncKey.TXT";
inline constexpr int kFuncKeyRecordLength = 15;

// Results of the reader.
inline constexpr int kFuncKeyDone = 0;
inline constexpr int kFuncKeyNoMore = 20;     // no further record in use
inline constexpr int kFuncKeyNotOpened = 40;  // not opened, or no whole record
inline constexpr int kFuncKeyReadError = 100;

// How a record's bytes are read: pread(2) unless a test puts a failing reader here.
using FuncKeyRecordReader = std::function<ssize_t(int fd, char* buffer, size_t bytes, off_t at)>;
FuncKeyRecordReader& FuncKeyReader();

class FuncDefDB {
 public:
  FuncDefDB();
  ~FuncDefDB();
  FuncDefDB(const FuncDefDB&) = delete;
  FuncDefDB& operator=(const FuncDefDB&) = delete;

  // Opens the file read-only (a missing file is not created). 0 with at least one whole record;
  // 40 otherwise, the file then closed, and 40 at once for anything but a regular file. A
  // trailing partial record is not counted.
  int FuncKeyOpen(const std::filesystem::path& file);
  // The next record whose use flag is "1" into the buffer: 0; 20 when none is left; 100 when a
  // record could not be read.
  int FuncKeyRead();
  // Closes the file; closing a closed file does nothing.
  void FuncKeyClose();

  bool is_open() const { return fd_ >= 0; }
  std::int64_t count() const { return count_; }
  std::int64_t current() const { return current_; }
  // The event-name field of the record in the buffer (bytes 4-11), the 8 characters as read.
  std::u16string EventName() const;

 private:
  int fd_ = -1;
  std::int64_t count_ = 0;
  std::int64_t current_ = 0;
  std::string record_;
};

}  // namespace qx::tool_screens
