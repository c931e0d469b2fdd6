/*
 * Opens the item dictionary and the keyword dictionary, turning trouble into message boxes and
 * result codes. Both opens first probe the path without creating anything, then let the record
 * file open it while its first report is held back, so that a failure gives one box. Dictionary
 * searches and writes first take in the indexes, which may be made elsewhere while the caller goes
 * on. MakeCurrent remembers the entry it read, and RewriteRec and DeleteRec work on that entry.
 * Writes run on a second thread when while_waiting is set. The keyword file is just searched, and
 * counts as holding no words when it is not open.
 */
#include "tools/item-dictionary/dictionary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::item_dictionary {

namespace {

using qx::apps::FileHandle;
using std::u16string;

// What a look at a file found before the record file opens it (which would make a missing one).
struct Probe {
  // Both opens treat kEmpty like kMissing, so a file of zero bytes is told as one that does not
  // exist.
  enum Kind { kThere, kMissing, kEmpty, kUnopenable } kind = kThere;
  u16string reason;  // for kUnopenable
};

// The access mode is the one the caller will need: with O_RDWR, a dictionary that may be read but
// not written is already refused here.
Probe Look(std::u16string_view path, int access) {
  const std::string native = qx::text::to_host(path);
  // Non-blocking, so a FIFO in the file's place is refused instead of waiting for a peer.
  FileHandle h(::open(native.c_str(), access | O_CLOEXEC | O_NONBLOCK));
  if (!h.is_open()) {
    // Just ENOENT counts as missing. A denied permission, for example, goes on to the next line
    // and keeps the system's reason.
    if (errno == ENOENT) return {Probe::kMissing, {}};
    return {Probe::kUnopenable, qx::winapi::system_reason(errno)};
  }
  struct stat st {};
  if (::fstat(h.get(), &st) != 0) return {Probe::kUnopenable, qx::winapi::system_reason(errno)};
  // With O_RDONLY a directory opens without error, so it has to be caught here; with O_RDWR the
  // open itself fails with EISDIR. The reason comes out the same both ways.
  if (S_ISDIR(st.st_mode)) return {Probe::kUnopenable, qx::winapi::system_reason(EISDIR)};
  if (!S_ISREG(st.st_mode)) return {Probe::kUnopenable, u"通常のファイルではありません。"};
  return {st.st_size == 0 ? Probe::kEmpty : Probe::kThere, {}};
}

// The reason in a record file's open report: what follows its blank line.
u16string ReasonOf(const u16string& report) {
  // The callers put their own first line and blank line before the reason, so the report's heading
  // is cut off. For "A\r\n\r\nB" the find gives 1 and substr(5) leaves "B"; a report without a
  // blank line is used whole.
  const size_t at = report.find(u"\r\n\r\n");
  return at == u16string::npos ? report : report.substr(at + 4);
}

u16string DictMissingText(std::u16string_view path) {
  return u"項目辞書ファイル " + u16string(path) + u" が存在しません。";
}

u16string DictUnopenableText(std::u16string_view path, const u16string& reason) {
  return u"項目辞書ファイル " + u16string(path) + u" がオープンできません。\r\n\r\n" + reason;
}

u16string KeywordMissingText(std::u16string_view path) {
  return u"キーワード辞書ファイル " + u16string(path) + u" が存在しません。";
}

u16string KeywordUnopenableText(std::u16string_view path, const u16string& reason) {
  return u"キーワード辞書ファイル " + u16string(path) + u" がオープンできません。\r\n\r\n" + reason;
}

// "/a" becomes "/a/" and "/a/" stays as it is. An empty folder becomes "/", so the path then
// starts at the root.
u16string WithSlash(std::u16string_view folder) {
  u16string f(folder);
  if (f.empty() || f.back() != u'/') f += u'/';
  return f;
}

}  // namespace

// An argument ending in .dct, in upper or lower case, is the file itself; anything else is taken
// as the folder that holds it. "/data/main.dct" is kept, while "/data" becomes "/data/" followed
// by DictEntry::kFile.
u16string DictCommandLine(std::u16string_view command_line, std::u16string_view program_folder) {
  if (command_line.empty()) return WithSlash(program_folder) + u16string(DictEntry::kFile);
  // The length test must come first: for a shorter argument size() - 4 would wrap round and substr
  // would throw.
  if (command_line.size() >= 4 &&
      qx::text::UCase(command_line.substr(command_line.size() - 4)) == u".DCT")
    return u16string(command_line);
  return WithSlash(command_line) + u16string(DictEntry::kFile);
}

u16string KeywordPath(std::u16string_view program_folder) {
  return WithSlash(program_folder) + u16string(KeywordRecord::kFile);
}

// ---- the dictionary ----

// The checks look each entry up by its reading and its item name as well as by its code.
DictionaryFile::DictionaryFile() : file_(DictEntry::kLayout) {
  file_.IndexField({DictEntry::kName.offset, DictEntry::kName.width, true});
  file_.IndexField({DictEntry::kReading.offset, DictEntry::kReading.width, true});
  file_.IndexesMadeByCaller();
}

// Call this after OpenFile, which drops any coming_ left from the file before. The result is
// shared: the maker fills it in, and TakeIndexes collects it later.
std::shared_ptr<IndexesComing> DictionaryFile::IndexesFromRead(int32_t records) {
  coming_ = std::make_shared<IndexesComing>();
  coming_->made = file_.IndexesToMake(records);
  return coming_;
}

// With nothing coming, the first call on an open file builds the indexes on the spot, and
// indexes_begun_ makes later calls return at once until the next OpenFile.
void DictionaryFile::TakeIndexes() {
  if (!coming_) {
    if (!indexes_begun_ && file_.is_open()) file_.BuildIndexes();
    indexes_begun_ = true;
    return;
  }
  // Moving it out leaves coming_ null, so the indexes are taken once; the local pointer keeps the
  // mutex and condition alive through the wait.
  const std::shared_ptr<IndexesComing> coming = std::move(coming_);
  std::unique_lock lock(coming->mutex);
  // If the making was never begun, nobody would set done, so the wait is skipped and an empty list
  // is handed over.
  const bool begun = coming->begun;
  while (begun && !coming->done_changed.wait_for(lock, std::chrono::milliseconds(10),
                                                 [&] { return coming->done; })) {
    // The lock is let go around the callback so the maker can store its result meanwhile.
    lock.unlock();
    if (while_waiting) while_waiting();
    lock.lock();
  }
  std::vector<qx::apps::KeyIndex::Made> made;
  if (begun) made = std::move(coming->made);
  lock.unlock();
  indexes_begun_ = true;
  file_.MadeIndexes(std::move(made));
}

void DictionaryFile::box(const u16string& text, int icon) {
  if (on_box) on_box(text, icon);
}

// State of the former file is cleared before anything can fail. Every refusal shows a critical box
// and returns rfEmpty; a report on an open that succeeded still ends in rfDone.
int DictionaryFile::OpenFile(std::u16string_view path) {
  file_.CloseFile();
  shown_.Clear();
  coming_.reset();
  indexes_begun_ = false;
  path_ = u16string(path);
  const Probe probe = Look(path, O_RDWR);
  switch (probe.kind) {
    case Probe::kMissing:
    case Probe::kEmpty: box(DictMissingText(path), kCriticalIcon); return qx::apps::rfEmpty;
    case Probe::kUnopenable:
      box(DictUnopenableText(path, probe.reason), kCriticalIcon);
      return qx::apps::rfEmpty;
    case Probe::kThere: break;
  }
  u16string open_report;
  file_.on_report = [&open_report](const u16string& m) {
    if (open_report.empty()) open_report = m;
  };
  const int opened = file_.OpenFile(path, qx::apps::RecordFile::Missing::Refuse);
  // The handler above refers to a local variable, so it must be replaced before this function
  // returns.
  file_.on_report = [this](const u16string& m) { box(m, kExclamationIcon); };
  if (opened == qx::apps::rfFailed) {
    box(DictUnopenableText(path, ReasonOf(open_report)), kCriticalIcon);
    return qx::apps::rfEmpty;
  }
  // A torn tail: told once the open stands; the file still holds what it held.
  if (!open_report.empty()) box(open_report, kExclamationIcon);
  // No entry is current until one is shown.
  file_.set_position(0);
  return qx::apps::rfDone;
}

void DictionaryFile::CloseFile() { file_.CloseFile(); }

// Compares device and inode of the open file with what the path names now. A new file renamed over
// the path has another inode and gives true; a path that can't be examined gives false.
bool DictionaryFile::Replaced() {
  const qx::apps::FileSeen open = file_.CountAppended();
  struct stat there {};
  if (open.size < 0 || ::stat(qx::text::to_host(path_).c_str(), &there) != 0) return false;
  return there.st_dev != open.dev || there.st_ino != open.ino;
}

void DictionaryFile::ScanRec(int32_t& cursor) {
  // A pass over the file as it is: with what another program appended.
  if (cursor == 0) file_.CountAppended();
  file_.ScanRec(cursor);
}

int DictionaryFile::find(Field f, std::u16string_view key, int32_t* number) {
  TakeIndexes();
  const bool code = f.offset == DictEntry::kCode.offset && f.width == DictEntry::kCode.width;
  // Record numbers start at 1, so 0 means no match, and that 0 is also what number receives.
  const int32_t n =
      code ? file_.FindKeyRecord(key) : file_.FindField({f.offset, f.width, true}, key);
  if (number) *number = n;
  return n ? qx::apps::rfDone : qx::apps::rfNotFound;
}

int DictionaryFile::FindCode(std::u16string_view key, int32_t* number) {
  return find(DictEntry::kCode, key, number);
}

int DictionaryFile::FindName(std::u16string_view key, int32_t* number) {
  return find(DictEntry::kName, key, number);
}

int DictionaryFile::FindReading(std::u16string_view key, int32_t* number) {
  return find(DictEntry::kReading, key, number);
}

// The remembered entry is dropped first, so after a failure RewriteRec and DeleteRec answer that
// nothing is current. A number beyond the known count leads to a recount before it is refused,
// since another program may have appended records.
int DictionaryFile::MakeCurrent(int32_t n) {
  shown_.Clear();
  if (n > file_.count()) file_.CountAppended();
  if (n < 1 || n > file_.count()) {
    file_.set_position(0);
    return qx::apps::rfNotFound;
  }
  file_.ReadRec(n);
  // A record counts as an entry only when its first byte is '1'.
  if (file_.record()[0] != '1') {
    file_.set_position(0);
    return qx::apps::rfNotFound;
  }
  file_.set_position(n);
  shown_.Add(n, file_.record());
  return qx::apps::rfDone;
}

qx::apps::ShownRecords::State DictionaryFile::ShownState() {
  if (shown_.empty()) return qx::apps::ShownRecords::State::Gone;
  return shown_.Look(file_);
}

void DictionaryFile::TakeShown() {
  if (!shown_.empty()) shown_.Begin(file_, 0);
}

// Unlike MakeCurrent this leaves shown_ alone, so the remembered entry stays, but the record
// buffer now holds entry n.
int DictionaryFile::ReadEntry(int32_t n) {
  if (n > file_.count()) file_.CountAppended();
  if (n < 1 || n > file_.count()) return qx::apps::rfNotFound;
  file_.ReadRec(n);
  return file_.record()[0] == '1' ? qx::apps::rfDone : qx::apps::rfNotFound;
}

// Without while_waiting the write runs directly on the calling thread. Otherwise a second thread
// writes while this one calls while_waiting about every 10 ms, and reports are gathered so that
// their boxes appear on the calling thread.
int DictionaryFile::WriteAside(const std::function<int()>& write) {
  if (!while_waiting) return write();
  std::vector<u16string> reports;
  std::mutex mutex;
  std::condition_variable done_changed;
  bool done = false;
  int result = qx::apps::rfFailed;
  std::exception_ptr thrown;
  // Put back once the write's thread is over, however this step ends.
  struct Reports {
    qx::apps::RecordFile& file;
    DictionaryFile& dictionary;
    ~Reports() {
      file.on_report = [d = &dictionary](const u16string& m) { d->box(m, kExclamationIcon); };
    }
  } put_back{file_, *this};
  // Called from the writing thread, hence the lock. The locals it refers to are declared before
  // put_back, so they outlive this handler.
  file_.on_report = [&](const u16string& m) {
    const std::lock_guard lock(mutex);
    reports.push_back(m);
  };
  {
    // Joined when it goes: the program never ends with a unit half on disk.
    std::jthread writer([&] {
      int r = qx::apps::rfFailed;
      // An exception leaving a thread's function would end the program, so it is carried over and
      // thrown again on the calling thread after the join.
      try {
        r = write();
      } catch (...) {
        thrown = std::current_exception();
      }
      const std::lock_guard lock(mutex);
      result = r;
      done = true;
      done_changed.notify_all();
    });
    std::unique_lock lock(mutex);
    while (!done_changed.wait_for(lock, std::chrono::milliseconds(10), [&] { return done; })) {
      lock.unlock();
      while_waiting();
      lock.lock();
    }
  }
  if (thrown) std::rethrow_exception(thrown);
  for (const u16string& m : reports) box(m, kExclamationIcon);
  return result;
}

int DictionaryFile::RewriteRec() {
  if (shown_.empty()) return qx::apps::rfNoCurrentRewrite;
  // Done before the writing thread starts, so any wait for the indexes takes place on the calling
  // thread.
  TakeIndexes();
  const int r = WriteAside([this] { return shown_.Rewrite(file_, 0); });
  if (r == qx::apps::rfDone) shown_.Written();
  shown_.NotWritten();
  return r;
}

int DictionaryFile::DeleteRec() {
  if (shown_.empty()) return qx::apps::rfNoCurrentDelete;
  TakeIndexes();
  const int r = WriteAside([this] { return shown_.Delete(file_, 0); });
  if (r == qx::apps::rfDone) shown_.Written();
  shown_.NotWritten();
  return r;
}

// Needs no current entry, unlike RewriteRec and DeleteRec.
int DictionaryFile::AppendRec() {
  TakeIndexes();
  return WriteAside([this] { return file_.AppendRec(); });
}

// Sets fields in the record buffer; the file changes when AppendRec or RewriteRec follows.
void DictionaryFile::set_entry(std::u16string_view code, std::u16string_view name,
                               std::u16string_view reading) {
  file_.set_field(DictEntry::kCode.offset, DictEntry::kCode.width, code);
  file_.set_field(DictEntry::kName.offset, DictEntry::kName.width, name);
  file_.set_field(DictEntry::kReading.offset, DictEntry::kReading.width, reading);
}

// ---- the reserved words ----

KeywordFile::KeywordFile() : file_(KeywordRecord::kLayout) {}

void KeywordFile::box(const u16string& text, int icon) {
  if (on_box) on_box(text, icon);
}

// Nothing is returned: a keyword file that can't be used gives an exclamation box instead of the
// dictionary's critical one, and FindKey then finds nothing.
void KeywordFile::OpenFile(std::u16string_view path) {
  file_.CloseFile();
  const Probe probe = Look(path, O_RDONLY);
  switch (probe.kind) {
    case Probe::kMissing:
    case Probe::kEmpty: box(KeywordMissingText(path), kExclamationIcon); return;
    case Probe::kUnopenable:
      box(KeywordUnopenableText(path, probe.reason), kExclamationIcon);
      return;
    case Probe::kThere: break;
  }
  u16string open_report;
  file_.on_report = [&open_report](const u16string& m) {
    if (open_report.empty()) open_report = m;
  };
  const int opened = file_.OpenFile(path, qx::apps::RecordFile::Missing::Refuse);
  file_.on_report = [this](const u16string& m) { box(m, kExclamationIcon); };
  if (opened == qx::apps::rfFailed)
    box(KeywordUnopenableText(path, ReasonOf(open_report)), kExclamationIcon);
  else if (!open_report.empty())
    box(open_report, kExclamationIcon);
}

void KeywordFile::CloseFile() { file_.CloseFile(); }

int KeywordFile::FindKey(std::u16string_view key) {
  // Without an open file nothing is a reserved word.
  if (!file_.is_open()) return qx::apps::rfNotFound;
  return file_.FindField(KeywordRecord::kLayout.key, key) ? qx::apps::rfDone : qx::apps::rfNotFound;
}

}  // namespace qx::item_dictionary
