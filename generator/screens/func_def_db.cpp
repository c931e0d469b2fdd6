/*
 * Walks a file of fixed-length records with positioned reads, so the record number in current_ is
 * the only cursor. FuncKeyOpen counts the whole records, FuncKeyRead steps on to the next one
 * flagged "1" and leaves it in record_, and EventName decodes its field from that buffer.
 * EventName therefore belongs after a read that answered 0.
 */
#include "generator/screens/func_def_db.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "generator/analysis/read/read_text.h"
#include "platform/text/text.h"

namespace qx::tool_screens {

namespace {

// Counted in bytes of the CP932 record, so the field is cut out before it is decoded.
constexpr int kNameOffset = 4, kNameWidth = 8;

}  // namespace

FuncKeyRecordReader& FuncKeyReader() {
  static FuncKeyRecordReader reader = [](int fd, char* buffer, size_t bytes, off_t at) {
    return ::pread(fd, buffer, bytes, at);
  };
  return reader;
}

FuncDefDB::FuncDefDB() : record_(kFuncKeyRecordLength, ' ') {
  record_[kFuncKeyRecordLength - 2] = '\r';
  record_[kFuncKeyRecordLength - 1] = '\n';
}

FuncDefDB::~FuncDefDB() { FuncKeyClose(); }

int FuncDefDB::FuncKeyOpen(const std::filesystem::path& file) {
  FuncKeyClose();
  // Reset before the open, so that reads after a failed open answer 20.
  count_ = 0;
  current_ = 0;
  // Opened as the tool's other files are: a FIFO or a folder in its place is refused at once.
  const int fd = analysis::OpenForReading(file);
  if (fd < 0) return kFuncKeyNotOpened;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return kFuncKeyNotOpened;
  }
  fd_ = fd;
  record_[kFuncKeyRecordLength - 2] = '\r';
  record_[kFuncKeyRecordLength - 1] = '\n';
  // Integer division drops a partial tail: 47 bytes make 3 records, 14 make none.
  count_ = static_cast<std::int64_t>(st.st_size) / kFuncKeyRecordLength;
  if (count_ > 0) return kFuncKeyDone;
  FuncKeyClose();
  return kFuncKeyNotOpened;
}

int FuncDefDB::FuncKeyRead() {
  for (;;) {
    if (current_ < 0 || current_ >= count_) {
      current_ = count_ + 1;
      return kFuncKeyNoMore;
    }
    // Advanced before the read, so a call after an error goes on to the following record.
    ++current_;
    if (fd_ < 0) return kFuncKeyReadError;
    std::string buffer(kFuncKeyRecordLength, ' ');
    size_t got = 0;
    // Record 3 starts at byte 30.
    const off_t at = static_cast<off_t>((current_ - 1) * kFuncKeyRecordLength);
    while (got < buffer.size()) {
      const ssize_t n = FuncKeyReader()(fd_, buffer.data() + got, buffer.size() - got,
                                        at + static_cast<off_t>(got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return kFuncKeyReadError;  // an error, or the file shrank since it was opened
      got += static_cast<size_t>(n);
    }
    record_ = buffer;
    if (record_[0] == '1') return kFuncKeyDone;
  }
}

void FuncDefDB::FuncKeyClose() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

std::u16string FuncDefDB::EventName() const {
  return text::from_cp932(record_.substr(kNameOffset, kNameWidth));
}

}  // namespace qx::tool_screens
