#include "apps/common/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "apps/common/undo_journal.h"
#include "platform/text/text.h"
#include "platform/winapi/posix_io.h"

namespace qx::apps {

namespace {

using qx::text::from_utf8;
using std::u16string;

constexpr char kLive = '1';
constexpr char kDeleted = '0';

// Bytes fetched at a time by a search or a scan pass; one call per record would dominate.
constexpr size_t kReadAheadBytes = 128 * 1024;
// Bytes of line ends the open checks, from the end: a larger file's other records are checked
// after it (CheckLineEnds), so a start over a large file takes no longer than over a small one.
constexpr size_t kLineEndsAtOpenBytes = 1024 * 1024;

void require_inside(int offset, int width, int length) {
  if (offset < 0 || width < 0 || offset + width > length) throw std::out_of_range("field outside the record");
}

u16string number_text(long long n) { return from_utf8(std::to_string(n)); }
using qx::winapi::system_reason;

// ---- the texts the user sees ----
u16string open_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path + u" がオープンできません。\r\n\r\n" + reason;
}
u16string read_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path + u" が読めません。\r\n\r\n" + reason;
}
u16string write_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path + u" に書き込めません。\r\n\r\n" + reason;
}
u16string torn_tail_text(const u16string& path, long long bytes) {
  return u"ファイル " + path + u" の末尾に半端なデータ（" + number_text(bytes) +
         u" バイト）があります。レコードとして数えず、次の追加で上書きします。";
}
u16string damaged_text(const u16string& path, int32_t n) {
  return u"ファイル " + path + u" の " + number_text(n) +
         u" 番目のレコードが壊れています（状態または行末の CR LF が正しくありません）。";
}
u16string damaged_field_text(const u16string& path, int32_t n, std::u16string_view field) {
  return u"ファイル " + path + u" の " + number_text(n) + u" 番目のレコードが壊れています（" +
         u16string(field) + u" が数値として読めません）。";
}
// `run`: the first of the records before n whose line ends are damaged where they stand, n when none.
u16string misaligned_text(const u16string& path, int32_t n, long long offset, int32_t run, bool takes_records) {
  u16string text = u"ファイル " + path + u" は " + number_text(n) + u" 番目のレコードから位置がずれています（先頭から " +
                   number_text(offset) +
                   u" バイトの位置に行末の CR LF がありません）。途中のバイトが欠けたか増えたため、以降のレコードは正しく読めません。";
  if (run < n)
    text += (run + 1 == n ? u"その直前の " + number_text(run) + u" 番目のレコードも"
                          : u"その直前の " + number_text(run) + u" 番目から " + number_text(n - 1) + u" 番目までのレコードも") +
            u"、行末の CR LF がその場で壊れています（これらは書き換えません）。";
  // Said once, before anything is typed that could not be stored.
  if (takes_records) text += u"ファイルを直すまで、新しいレコードは追加できません（今あるレコードは読めます）。";
  return text;
}
u16string undo_failed_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path + u" を書き込みの前の状態に戻せませんでした。途中まで書かれたレコードが残っている可能性があります。\r\n\r\n" +
         reason;
}
u16string undo_pending_text(const u16string& path, const u16string& reason) {
  return u"ファイル " + path +
         u" に書き込めず、書き込みの前の状態にもまだ戻せていません。次にこのファイルを開くときに、書き込みの前の状態に戻します。\r\n\r\n" +
         reason;
}
// `undone`: the records the roll-back took out of the file, named.
u16string rolled_back_text(const u16string& path, const u16string& undone) {
  return u"ファイル " + path +
         u" への前回の書き込みは途中で止まっていました（プログラムの強制終了や電源断など）。その書き込みの前の状態に戻しました。" +
         (undone.empty() ? u"" : u"\r\n\r\n" + undone);
}
// Who a journal that holds the file up belongs to, and so who can settle it.
u16string journal_and_owner(const u16string& journal, uid_t owner) {
  return u"書き込みの控え " + journal + u"（所有者 " + qx::winapi::user_name(owner) + u"）";
}
// Who can take the journal at `journal` of `owner` out of its folder: this user where he may, else
// those who may (in a folder with the sticky bit, its owner, the folder's owner and root).
u16string who_removes(const std::string& journal, uid_t owner) {
  const std::filesystem::path folder = std::filesystem::path(journal).parent_path();
  struct stat dir {};
  const bool known = ::stat(folder.c_str(), &dir) == 0;
  const bool writable = ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
  const uid_t me = ::geteuid();
  if (writable && (!known || !(dir.st_mode & S_ISVTX) || owner == me || dir.st_uid == me || me == 0))
    return u"控えを確かめて消してから";
  if (writable) return u"控えの所有者 " + qx::winapi::user_name(owner) + u" か管理者に控えを消してもらってから";
  return u"フォルダ " + qx::text::from_host(folder.native()) + u" に書き込める利用者" +
         (known ? u"（フォルダの所有者 " + qx::winapi::user_name(dir.st_uid) + u"）" : u"") + u"か管理者に控えを消してもらってから";
}
u16string journal_unreadable_text(const u16string& path, const u16string& journal, uid_t owner,
                                  const u16string& reason) {
  const u16string settle = owner == ::geteuid()
                               ? u" を読めません。控えを読み書きできるようにしてから、プログラムを起動し直してください。"
                               : u" を読めません。所有者がこのプログラムを起動するか、"
                                 u"管理者が控えをこのフォルダの利用者に読み書きできるようにすると、戻せます。";
  return undo_failed_text(path, journal_and_owner(journal, owner) + settle + u"\r\n\r\n" + reason);
}
// `told`: the records the roll-back took out, named; `err`: why the journal stays. A journal that
// stays for want of rights is for whoever may remove it; one a failing disk kept, for the next try.
u16string journal_stuck_text(const u16string& path, const std::string& journal, uid_t owner, bool restored,
                             const u16string& told, int err) {
  u16string text = u"ファイル " + path;
  if (restored)
    text += u" への前回の書き込みは途中で止まっていました（プログラムの強制終了や電源断など）。その書き込みの前の状態に戻しましたが、";
  else
    text += u" の";
  text += journal_and_owner(qx::text::from_utf8(journal), owner) + u" を片付けられないため、このファイルには書き込めません（読むことはできます）。";
  if (err == EACCES || err == EPERM)
    text += who_removes(journal, owner) + u"、プログラムを起動し直してください。";
  else
    text += u"ディスクを確かめてから、プログラムを起動し直してください（起動し直すと、もう一度片付けます）。";
  return text + (told.empty() ? u"" : u"\r\n\r\n" + told) + u"\r\n\r\n" + qx::winapi::system_reason(err);
}
u16string journal_not_a_writers_text(const u16string& path, const std::string& journal, uid_t owner) {
  return u"ファイル " + path + u" の" + journal_and_owner(qx::text::from_utf8(journal), owner) +
         u" は、このファイルに書き込めない利用者が書いたか書き換えられるものなので、使っていません（ファイルには手を加えていません）。"
         u"この控えがある間は、このファイルには書き込めません（読むことはできます）。" +
         who_removes(journal, owner) + u"、プログラムを起動し直してください。";
}
u16string journal_unreachable_text(const u16string& path, const std::string& journal, const u16string& reason) {
  const std::filesystem::path folder = std::filesystem::path(journal).parent_path();
  struct stat dir {};
  const u16string owner = ::stat(folder.c_str(), &dir) == 0 ? u"（" + qx::winapi::user_name(dir.st_uid) + u"）" : u"";
  const u16string name = qx::text::from_host(folder.native());
  return u"ファイル " + path + u" には、この利用者が入れないフォルダ " + name +
         u" にある別の名前からも書き込まれています。そこでの書き込みが途中で止まっていないか確かめられないため、"
         u"このファイルには書き込めません（読むことはできます）。フォルダの所有者" + owner +
         u"か管理者に確かめてもらってください。\r\n\r\n" + reason;
}
// The folder a data file's journal goes into takes no new file: no unit can keep its slip whole.
u16string journal_folder_text(const u16string& path, const std::string& journal, const u16string& reason) {
  const std::filesystem::path folder = std::filesystem::path(journal).parent_path();
  struct stat dir {};
  const bool mine = ::stat(folder.c_str(), &dir) == 0 && dir.st_uid == ::geteuid();
  const u16string name = qx::text::from_host(folder.native());
  return u"ファイル " + path + u" を書き込むときの控えを置くフォルダ " + name +
         u" にファイルを作れないため、このファイルには書き込めません（読むことはできます）。" +
         (mine ? u"フォルダに書き込めるようにしてから"
               : u"フォルダの所有者（" + qx::winapi::user_name(dir.st_uid) + u"）か管理者にフォルダに書き込めるようにしてもらってから") +
         u"、プログラムを起動し直してください。\r\n\r\n" + reason;
}
u16string rolled_back_after_error_text(const u16string& path, const u16string& undone, const u16string& reason) {
  return u"ファイル " + path + u" への前回の書き込みはディスクのエラーで失敗し、その場では元に戻せませんでした。その書き込みの前の状態に戻しました。\r\n\r\n" +
         (undone.empty() ? u"" : undone + u"\r\n\r\n") + reason;
}
// The unit is in the file, but the disk failed to confirm that its journal is gone: should the
// journal come back, the next open takes the unit out again (and says so).
u16string unit_unsure_text(const u16string& path, const u16string& names, const u16string& reason) {
  return u"ファイル " + path + u" への書き込み" + (names.empty() ? u"" : u"（" + names + u"）") +
         u"はファイルに入りましたが、ディスクのエラーで書き込みを確定できませんでした。次にこのファイルを開くときに、この書き込みが取り消されている可能性があります（そのときはお知らせします）。\r\n\r\n" +
         reason;
}
u16string unit_too_large_text(long long records) {
  return u"一度に書き換えるレコードが多すぎます（" + number_text(records) + u" 件。" + number_text(kUnitRecords) +
         u" 件まで）。";
}
u16string journal_not_a_file_text(const u16string& path, const u16string& journal, const u16string& what) {
  return u"ファイル " + path + u" を書き込むときの控え " + journal + u" の場所に" + what +
         u"があるため、このファイルには書き込めません（読むことはできます）。" + journal +
         u" を消すか別の場所へ移してから、プログラムを起動し直してください。";
}
u16string journal_foreign_text(const u16string& path, const u16string& journal) {
  return u"ファイル " + path + u" の書き込みの控え " + journal +
         u" はこのファイルに合わないため、使わずに消しました。ファイルには手を加えていません。";
}
u16string shifted_append_text(const u16string& path) {
  return u"ファイル " + path +
         u" はレコードの位置がずれているため、レコードを追加できません。番号が重なったりレコードが壊れたりしないよう、ファイルを直すまで追加を止めます。";
}
u16string shift_end_text(const u16string& path, int32_t n) {
  return u"ファイル " + path + u" の " + number_text(n) +
         u" 番目のレコードは位置のずれが終わるところにあり、中のバイトが欠けたか増えています。このレコードは書き換えません。";
}
u16string cut_record_text(const u16string& path, int32_t n) {
  return u"ファイル " + path + u" はこのプログラムが開いた後でほかのプログラムに短くされ、" + number_text(n) +
         u" 番目のレコードはもう最後まで残っていません。そのため書き込みをやめました（ファイルはそのままです）。"
         u"ほかのレコードはこれまでどおり書き込めます。このレコードを残すには、ファイルを短くしたプログラムを確かめ、"
         u"ファイルを元に戻してから、もう一度表示して書き込んでください。";
}
u16string cut_tail_text(const u16string& path, int32_t n, long long bytes) {
  return u"ファイル " + path + u" はこのプログラムが開いた後でほかのプログラムに短くされ、最後の " + number_text(n) +
         u" 番目のレコードは途中（" + number_text(bytes) +
         u" バイト）までしか残っていません。そのため追加をやめました（ファイルはそのままです）。"
         u"もう一度追加すると、途中までのレコードの上に書きます。残すときは、先にファイルを元に戻してください。";
}
const char16_t* const kNotRegular = u"通常のファイルではありません。";
const char16_t* const kNotOpen = u"ファイルが開かれていません。";
const char16_t* const kShrunk =
    u"このプログラムが開いた後で、ほかのプログラムがファイルを短くしました。最後まで残っていないレコードは読むことも書き込むこともできません"
    u"（ほかのレコードはこれまでどおりです）。ファイルを短くしたプログラムを確かめてください。";
const char16_t* const kReplaced = u"ファイルが開いた後で削除されたか、別のファイルに置き換えられました。";

// An empty record: blanks, status blank (reads as deleted), CR LF.
void blank_record(char* rec, int length) {
  std::memset(rec, ' ', length);
  rec[length - 2] = '\r';
  rec[length - 1] = '\n';
}

bool read_all(int fd, char* dest, size_t bytes, off_t at, ssize_t& got) {
  got = qx::winapi::read_all_at(fd, dest, bytes, at);
  return got >= 0;
}

// Writes each run of bytes at its place. False on an error (errno).
bool write_places(int fd, const std::vector<UndoJournal::OldBytes>& places) {
  for (const auto& [at, bytes] : places)
    if (!WriteAllAt(fd, bytes.data(), bytes.size(), at)) return false;
  return true;
}

// A record a unit appended, marked as deleted: a roll-back cannot cut it off once another
// program's records follow it.
std::string withdrawn_record(std::string_view record) {
  std::string out(record);
  if (!out.empty()) out[0] = kDeleted;
  return out;
}

// Every index build of the program waits while it lives: the scan reads alone.
class ScanAlone {
 public:
  ScanAlone() { KeyIndex::ScanBegins(); }
  ~ScanAlone() { KeyIndex::ScanEnds(); }
  ScanAlone(const ScanAlone&) = delete;
  ScanAlone& operator=(const ScanAlone&) = delete;
};

bool PlainAscii(std::u16string_view text) {
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= 0x20 && c <= 0x7e; });
}

// A key compared with records' fields as a search compares them. Most keys are plain ASCII: a
// case-blind one is then compared byte by byte with the letters folded, since no other byte of a
// field can read as plain ASCII text.
class KeyMatcher {
 public:
  KeyMatcher(const KeyField& field, std::u16string_view key) : field_(field) {
    if (!field.ignore_case) {
      padded_ = KeyBytes(field, key);
      if (padded_ && !padded_->empty()) first_ = first_other_ = (*padded_)[0];
      return;
    }
    folded_ = qx::text::LCase(qx::text::RTrim(key));
    if (folded_.size() <= static_cast<size_t>(field.width) && PlainAscii(folded_)) {
      plain_.assign(folded_.begin(), folded_.end());
      plain_.resize(field.width, ' ');
      first_ = first_other_ = plain_[0];
      if (first_ >= 'a' && first_ <= 'z') first_other_ = static_cast<char>(first_ - 0x20);
    }
  }

  // A first look at the key's first byte, which rules out nearly every other record.
  bool may_match(const char* rec) const {
    if (field_.width == 0 || (!padded_ && plain_.empty())) return true;
    const char c = rec[field_.offset];
    return c == first_ || c == first_other_;
  }

  bool operator()(const char* rec) const {
    const char* at = rec + field_.offset;
    if (!field_.ignore_case)
      return padded_ && (field_.width == 0 || at[0] == (*padded_)[0]) &&
             std::memcmp(at, padded_->data(), field_.width) == 0;
    if (!plain_.empty()) {
      for (int i = 0; i < field_.width; ++i) {
        const char c = at[i];
        if ((c >= 'A' && c <= 'Z' ? c + 0x20 : c) != plain_[i]) return false;
      }
      return true;
    }
    std::u16string text = qx::text::from_cp932(std::string_view(at, field_.width));
    return qx::text::LCase(qx::text::RTrim(text)) == folded_;
  }

 private:
  KeyField field_;
  std::optional<std::string> padded_;
  std::u16string folded_;
  std::string plain_;  // the folded key padded to the field, when it is plain ASCII
  char first_ = 0, first_other_ = 0;  // the bytes a matching field may begin with
};

// A scan of a large file reads it in big blocks, each record's status, end and first key byte
// looked at in one tight loop (a search pays for a record what grep pays for its bytes). It reads
// in parts side by side only where that pays: a file of many megabytes on a machine with cores to
// spare; on a busy one the threads would wait for the cores and cost more time than they save.
// Each part has its own place and buffer; a hit ends the parts after it, and the first hit of
// the lowest part is the first in the file. None when a read fell short or a record is damaged in
// place: the caller then scans in order, which reports them as a pass does.
constexpr long long kPartedScanBytes = 1024 * 1024;
constexpr long long kSideBySideBytes = 64ll * 1024 * 1024;
// Below the allocator's mapping threshold: the buffer comes from the heap, without a mapping made
// and faulted in at each search.
constexpr size_t kScanBlockBytes = 96 * 1024;

size_t ScanParts(long long bytes) {
  if (bytes < kSideBySideBytes) return 1;
  const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
  double load = 0;
  if (::getloadavg(&load, 1) != 1) return 1;
  const auto idle = static_cast<long>(static_cast<double>(cores) - load);
  return static_cast<size_t>(std::clamp(idle, 1L, 4L));
}

std::optional<int32_t> ScanInParts(int fd, int length, int32_t count, const KeyMatcher& matches) {
  const size_t parts = ScanParts(static_cast<long long>(count) * length);
  std::atomic<int32_t> first_hit{INT32_MAX};
  std::atomic<bool> in_order{false};  // a read fell short, or a damaged record
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kScanBlockBytes / length));
  const size_t end_at = static_cast<size_t>(length) - 2;
  qx::text::SideBySide(static_cast<size_t>(count), parts, [&](size_t, size_t from, size_t to) {
    const auto block = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(block_records) * length);
    for (int32_t n = static_cast<int32_t>(from) + 1; n <= static_cast<int32_t>(to);) {
      if (n > first_hit.load(std::memory_order_relaxed) || in_order.load(std::memory_order_relaxed)) return;
      const int32_t want = std::min(block_records, static_cast<int32_t>(to) - n + 1);
      const size_t bytes = static_cast<size_t>(want) * length;
      if (qx::winapi::read_all_at(fd, block.get(), bytes, static_cast<off_t>(n - 1) * length) !=
          static_cast<ssize_t>(bytes)) {
        in_order.store(true);
        return;
      }
      // Every record's shape is checked before a hit is taken: a damaged record before it has
      // the caller scan in order.
      const char* rec = block.get();
      bool damaged = false;
      for (int32_t i = 0; i < want; ++i, rec += length) {
        const char status = rec[0];
        damaged |= (status != kLive && status != kDeleted) | (rec[end_at] != '\r') | (rec[end_at + 1] != '\n');
        if (status == kLive && matches.may_match(rec) && matches(rec)) {
          if (damaged) break;
          for (int32_t hit = n + i, seen = first_hit.load(); hit < seen && !first_hit.compare_exchange_weak(seen, hit);) {
          }
          return;
        }
      }
      if (damaged) {
        in_order.store(true);
        return;
      }
      n += want;
    }
  });
  if (in_order.load()) return std::nullopt;
  const int32_t hit = first_hit.load();
  return hit == INT32_MAX ? 0 : hit;
}

}  // namespace

std::optional<std::int64_t> FieldNumber(std::string_view field_bytes) {
  const size_t first = field_bytes.find_first_not_of(' ');
  if (first == std::string_view::npos) return std::nullopt;
  std::string_view t = field_bytes.substr(first, field_bytes.find_last_not_of(' ') - first + 1);
  const bool negative = t.front() == '-';
  if (negative || t.front() == '+') t.remove_prefix(1);
  // 18 digits always fit, so the sum below can never overflow.
  if (t.empty() || t.size() > 18) return std::nullopt;
  std::int64_t value = 0;
  for (char ch : t) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  return negative ? -value : value;
}

// ---- FileHandle ----

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
  if (this != &other) {
    close();
    fd_ = other.release();
  }
  return *this;
}

void FileHandle::close() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

// ---- RecordFile ----

RecordFile::RecordFile(RecordLayout layout) : RecordFile(layout, false) {}

RecordFile::RecordFile(RecordLayout layout, bool read_only)
    : layout_(layout), read_only_(read_only), index_(layout.key, layout.length) {
  if (layout.length < 3) throw std::invalid_argument("record length below 3");
  require_inside(layout.key.offset, layout.key.width, layout.length);
  blank_buffer();
}

void RecordFile::blank_buffer() {
  buffer_.resize(layout_.length);
  blank_record(buffer_.data(), layout_.length);
}

void RecordFile::report(std::u16string message) {
  reports_.push_back(std::move(message));
  if (on_report) on_report(reports_.back());
}

void RecordFile::report_damaged(int32_t n, const char* rec) {
  // Once the file is known to be shifted, every later record is damaged for the same reason.
  if ((misaligned_ && n >= misaligned_from_) || damaged_reported_.count(n)) return;
  const int L = layout_.length;
  if (!misaligned_ && (rec[L - 2] != '\r' || rec[L - 1] != '\n') && report_if_shifted(n)) return;
  damaged_reported_.insert(n);
  tell_damage(n, damaged_text(path_, n));
}

void RecordFile::report_damaged_field(int32_t n, std::u16string_view field_name) {
  // Fields of shifted records are unreadable for the reason already reported; a record already
  // named as damaged is not named again for one of its fields.
  if ((misaligned_ && n >= misaligned_from_) || damaged_reported_.count(n)) return;
  if (!damaged_fields_reported_.emplace(n, u16string(field_name)).second) return;
  tell_damage(n, damaged_field_text(path_, n, field_name));
}

void RecordFile::tell_damage(int32_t n, u16string text) {
  if (damage_held_ == 0) {
    report(std::move(text));
    return;
  }
  if (held_damage_.empty()) held_first_ = std::move(text);
  if (!held_damage_.empty() && n == held_last_) return;
  held_last_ = n;
  held_damage_.AddMade([&] { return number_text(n) + u" 番目"; });
}

void RecordFile::TellHeldDamage() {
  if (damage_held_ == 0 || --damage_held_ > 0) return;
  if (held_damage_.count() == 1) report(held_first_);
  if (held_damage_.count() > 1)
    report(u"ファイル " + path_ + u" の " + number_text(held_damage_.count()) + u" 件のレコード（" +
           held_damage_.Names() +
           u"）が壊れています（状態、行末の CR LF または数値の欄が正しくありません）。壊れたレコードは書き換えません。");
  held_damage_.Clear();
  held_first_.clear();
}

bool RecordFile::line_end_in_place(int32_t n) const {
  char end[2] = {};
  ssize_t got = 0;
  const off_t at = static_cast<off_t>(n) * layout_.length - 2;
  return !read_all(handle_.get(), end, 2, at, got) || got < 2 || (end[0] == '\r' && end[1] == '\n');
}

namespace {

bool line_end_at(const char* bytes, long long size, long long at) {
  return at >= 0 && at + 1 < size && bytes[at] == '\r' && bytes[at + 1] == '\n';
}

bool tail_has_line_end(const char* bytes, long long size) {
  for (long long at = 0; at + 1 < size; ++at)
    if (line_end_at(bytes, size, at)) return true;
  return false;
}

}  // namespace

// How far off record n's place its CR LF lies, the nearer side first, up to half a record either
// way (further on, the CR LF is a neighbour's): none when none lies that near. `bytes` hold `size`
// bytes of the file from byte `base`.
std::optional<int> RecordFile::line_end_off(const char* bytes, long long size, long long base, int32_t n) const {
  const long long at = static_cast<long long>(n) * layout_.length - 2 - base;
  for (int step = 1; step <= layout_.length / 2; ++step)
    for (int d : {-step, step})
      if (line_end_at(bytes, size, at + d)) return d;
  return std::nullopt;
}

// A byte lost or added moves every later record alike: two records in a row whose CR LF lies the
// same distance off are shifted, and so is each record whose CR LF lies off in the row before
// them, whatever the distance (several bytes lost one record after another); so is a row of two
// or more that the run ends with (`Ends`), its bytes made up for in the record after it. A record
// whose line end is damaged where it stands breaks the row; one alone is damaged in place.
int32_t RecordFile::RunWalk::Next(int32_t n, std::optional<int> off_by) {
  in_run = true;
  if (!off_by) {
    stretch = 0;
    row = 0;
    return 0;
  }
  if (stretch != 0 && *off_by == off) return stretch;
  if (stretch == 0) stretch = n;
  off = *off_by;
  ++row;
  return 0;
}

int32_t RecordFile::RunWalk::Ends() {
  const int32_t shift = row >= 2 ? stretch : 0;
  *this = {};
  return shift;
}

// Walks the line ends of records first to last, a block at a time, until a shift is found; when
// `past_last`, a run of misplaced ones that reaches past last is followed to its end (at most the
// file's `whole` records). Else the walk goes on from there at the next part.
RecordFile::Followed RecordFile::follow_line_ends(int32_t first, int32_t last, int32_t whole, RunWalk& walk,
                                                   bool past_last) {
  const int L = layout_.length;
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / L));
  std::string block;
  Followed out{0, first - 1};
  for (int32_t from = first;;) {
    const int32_t to = walk.in_run && past_last ? whole : std::min(last, whole);
    if (from > to) return out;
    const int32_t want = std::min(block_records, to - from + 1);
    // A record more on either side: a CR LF off its place may lie in a neighbour.
    const long long base = std::max<long long>(0, static_cast<long long>(from - 2) * L);
    block.resize(static_cast<size_t>(static_cast<long long>(from + want) * L - base));
    ssize_t got = 0;
    if (!read_all(handle_.get(), block.data(), block.size(), static_cast<off_t>(base), got)) return out;
    const long long whole_read = std::min<long long>(want, (base + got) / L - (from - 1));
    for (int32_t i = 0; i < whole_read; ++i) {
      const int32_t n = from + i;
      out.stopped = n;
      if (line_end_at(block.data(), got, static_cast<long long>(n) * L - 2 - base)) {
        if (const int32_t shift = walk.Ends()) {
          out.shift = shift;
          return out;
        }
        if (n >= last) return out;
        continue;
      }
      if (const int32_t shift = walk.Next(n, line_end_off(block.data(), got, base, n))) {
        out.shift = shift;
        return out;
      }
    }
    if (whole_read < want) return out;  // the file got shorter meanwhile; its writes tell it
    from += want;
  }
}

// Record n's line end is out of place: told as a shift when the run of misplaced line ends it
// starts (or lies in) shows one, followed to its end, or ends the file before a tail. Each run is
// followed once; a pass over a file of damaged records reads it no more than twice.
bool RecordFile::report_if_shifted(int32_t n) {
  if (auto it = runs_followed_.upper_bound(n); it != runs_followed_.begin() && std::prev(it)->second >= n) return false;
  // The file as it is now: another program may have made it shorter or longer since.
  struct stat st {};
  if (::fstat(handle_.get(), &st) != 0) return false;
  const int L = layout_.length;
  const auto whole = static_cast<int32_t>(std::min<long long>(st.st_size / L, INT32_MAX - 1));
  const int32_t first = first_of_run(n);
  RunWalk walk;
  const Followed run = follow_line_ends(first, first, whole, walk, true);
  if (run.shift != 0) {
    report_shift_from(run.shift);
    return true;
  }
  // The shifted records run to the file's end, a part of a record after them.
  if (run.stopped == whole && st.st_size % L != 0 && walk.stretch != 0) {
    report_shift_from(walk.stretch);
    return true;
  }
  runs_followed_[first] = std::max(n, run.stopped);
  return false;
}

// The first of the records up to n whose line ends are all out of place, read back a block at a
// time: a shift near the start of a large file is found from its end.
int32_t RecordFile::first_of_run(int32_t n) {
  const int L = layout_.length;
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / L));
  std::string block;
  int32_t first = n;
  while (first > 1) {
    const int32_t from = std::max(1, first - block_records);
    block.resize(static_cast<size_t>(first - from) * L);
    ssize_t got = 0;
    if (!read_all(handle_.get(), block.data(), block.size(), static_cast<off_t>(from - 1) * L, got) ||
        got != static_cast<ssize_t>(block.size()))
      return first;
    for (int32_t k = first - 1; k >= from; --k) {
      const char* end = block.data() + static_cast<size_t>(k - from + 1) * L - 2;
      if (end[0] == '\r' && end[1] == '\n') return first;
      first = k;
    }
  }
  return first;
}

// Back from record `first`, a block at a time: the first of the records before it in a row whose
// CR LF lies off (where the records stop being readable), and the first of the run of misplaced
// line ends that holds them (records damaged where they stand before them).
std::pair<int32_t, int32_t> RecordFile::run_before(int32_t first) {
  const int L = layout_.length;
  const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / L));
  std::string block;
  int32_t shifted = first, run = first;
  bool in_row = true;
  if (first > 1 && ends_part_way_before(first)) {
    shifted = run = first - 1;
    in_row = false;
  }
  for (int32_t to = run - 1; to >= 1;) {
    const int32_t from = std::max(1, to - block_records + 1);
    const long long base = std::max<long long>(0, static_cast<long long>(from - 2) * L);
    block.resize(static_cast<size_t>(static_cast<long long>(to + 1) * L - base));
    ssize_t got = 0;
    if (!read_all(handle_.get(), block.data(), block.size(), static_cast<off_t>(base), got)) break;
    for (int32_t k = to; k >= from; --k) {
      if (line_end_at(block.data(), got, static_cast<long long>(k) * L - 2 - base)) return {shifted, run};
      run = k;
      in_row = in_row && line_end_off(block.data(), got, base, k).has_value();
      if (in_row) shifted = k;
    }
    to = from - 1;
  }
  return {shifted, run};
}

// Record first - 1's line end is half there in the way the run from `first` is off: a byte lost
// takes its LF (CR in place) or its CR (LF a byte early); bytes added lie between its CR and LF.
// That record is where the bytes went, the first not readable.
bool RecordFile::ends_part_way_before(int32_t first) const {
  const int L = layout_.length;
  const long long base = static_cast<long long>(first - 2) * L;
  std::string window(3 * static_cast<size_t>(L), '\0');
  ssize_t got = 0;
  if (!read_all(handle_.get(), window.data(), window.size(), static_cast<off_t>(base), got)) return false;
  const std::optional<int> off = line_end_off(window.data(), got, base, first);
  if (!off) return false;
  const long long at = static_cast<long long>(first - 1) * L - 2 - base;  // where its CR belongs
  auto byte = [&](long long i) { return i >= 0 && i < got ? window[static_cast<size_t>(i)] : '\0'; };
  if (*off == -1)
    return (byte(at) == '\r' && byte(at + 1) != '\n') || (byte(at) == '\n' && byte(at - 1) != '\r');
  return *off > 0 && byte(at) == '\r' && byte(at + 1) != '\n' && byte(at + 1 + *off) == '\n';
}

// Checks the line ends of records first to last in order, a block at a time, until a shift is
// found; a run of misplaced ones is followed to its end, across parts.
void RecordFile::check_line_ends(int32_t first, int32_t last, bool past_last) {
  if (misaligned_) return;
  const Followed run = follow_line_ends(first, last, count_, line_ends_walk_, past_last);
  if (run.shift != 0) report_shift_from(run.shift);
}

// A part of a record after the last whole one: a write cut short when it follows a record in
// place and holds no line end; else the end of shifted records.
void RecordFile::check_tail(int32_t whole, long long size, bool tell_torn) {
  const long long tail = size - static_cast<long long>(whole) * layout_.length;
  if (tail <= 0 || misaligned_) return;
  const int L = layout_.length;
  const bool last_out = whole > 0 && !line_end_in_place(whole);
  if (last_out) {
    std::string window(2 * static_cast<size_t>(L), '\0');
    const long long base = static_cast<long long>(whole - 1) * L;
    ssize_t got = 0;
    if (read_all(handle_.get(), window.data(), window.size(), static_cast<off_t>(base), got) &&
        line_end_off(window.data(), got, base, whole)) {
      report_shift_from(whole);
      return;
    }
  }
  if (tail_holds_line_end(whole, tail)) {
    report_shift_from(last_out ? whole : whole + 1);
    return;
  }
  if (tell_torn) report(torn_tail_text(path_, tail));
}

bool RecordFile::CheckLineEnds(size_t bytes) {
  if (!handle_.is_open() || misaligned_ || line_ends_next_ > line_ends_last_) return true;
  const int32_t records = static_cast<int32_t>(
      std::clamp<size_t>(bytes / static_cast<size_t>(layout_.length), 1, static_cast<size_t>(INT32_MAX)));
  const int32_t last = line_ends_next_ + std::min(records - 1, line_ends_last_ - line_ends_next_);
  check_line_ends(line_ends_next_, last, last == line_ends_last_);
  line_ends_next_ = last + 1;
  return misaligned_ || line_ends_next_ > line_ends_last_;
}

void RecordFile::report_shift_from(int32_t first) {
  const auto [shifted, run] = run_before(first);
  misaligned_ = true;
  misaligned_from_ = shifted;
  // Line ends damaged in place just before the shift are told with it, in the same box.
  for (int32_t n = run; n < shifted; ++n) damaged_reported_.insert(n);
  report(misaligned_text(path_, shifted, static_cast<long long>(shifted) * layout_.length - 2, run, !read_only_));
}

// A tail that holds CR LF is the end of a whole record moved there, never a write cut short: an
// append over it would write over that record.
bool RecordFile::tail_holds_line_end(int32_t whole, long long tail) const {
  std::string bytes(static_cast<size_t>(tail), '\0');
  ssize_t got = 0;
  const off_t at = static_cast<off_t>(whole) * layout_.length;
  return read_all(handle_.get(), bytes.data(), bytes.size(), at, got) && tail_has_line_end(bytes.data(), got);
}

// Before a write: the file's records are where they were read, up to its end. A file changed
// since its line ends were checked (in size or times, or in the clock tick of that look) is
// checked again from its first record, and its tail; else only what is left to check. A shift
// found is reported.
void RecordFile::prove_in_place(const struct stat& st, const struct timespec& look) {
  if (misaligned_) return;
  const FileSeen now = FileSeen::Of(st);
  const long long whole = st.st_size / layout_.length;
  if (!checked_settled_ || !(now == checked_seen_)) {
    line_ends_next_ = 1;
    line_ends_last_ = static_cast<int32_t>(std::min<long long>(whole, INT32_MAX - 1));
    line_ends_walk_ = {};
    runs_followed_.clear();
    tail_checked_ = false;
    checked_seen_ = now;
    checked_settled_ = now.Settled(look);
  }
  if (line_ends_next_ <= line_ends_last_) {
    const Followed run = follow_line_ends(line_ends_next_, line_ends_last_, line_ends_last_, line_ends_walk_, true);
    line_ends_next_ = line_ends_last_ + 1;
    if (run.shift != 0) report_shift_from(run.shift);
  }
  if (!misaligned_ && !tail_checked_) {
    check_tail(static_cast<int32_t>(std::min<long long>(whole, INT32_MAX - 1)), st.st_size, false);
    tail_checked_ = true;
  }
}

// The file's state after this module's own write of `size` bytes is taken for checked once the
// clock has left the tick of the write, as another program's change in that tick would leave its
// times as they were; a change by another program meanwhile has it checked again.
void RecordFile::note_written(int fd, long long size) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_size != size || !checked_settled_) {
    checked_settled_ = false;
    return;
  }
  const FileSeen written = FileSeen::Of(st);
  struct timespec look {};
  for (int wait = 0; wait < 50; ++wait) {
    ::clock_gettime(CLOCK_REALTIME_COARSE, &look);
    if (written.Settled(look)) break;
    ::usleep(1000);
  }
  checked_settled_ = ::fstat(fd, &st) == 0 && FileSeen::Of(st) == written && written.Settled(look);
  checked_seen_ = written;
}

std::u16string RecordFile::new_records_refused() const {
  return misaligned_ ? shifted_append_text(path_) : u16string();
}

bool RecordFile::is_damaged(const char* rec) const {
  const int L = layout_.length;
  return (rec[0] != kLive && rec[0] != kDeleted) || rec[L - 2] != '\r' || rec[L - 1] != '\n';
}

// Reads record n into dest. A record that cannot be read becomes an empty one (reads as deleted).
bool RecordFile::load(int32_t n, char* dest) {
  const int L = layout_.length;
  ssize_t got = 0;
  if (handle_.is_open()) {
    bool ok = read_all(handle_.get(), dest, L, static_cast<off_t>(n - 1) * L, got);
    if (ok && got == L) {
      if (is_damaged(dest)) report_damaged(n, dest);
      return true;
    }
    // A file made shorter by a byte lost is shifted: its box alone says so.
    struct stat st {};
    if (ok && !misaligned_ && ::fstat(handle_.get(), &st) == 0)
      check_tail(static_cast<int32_t>(std::min<long long>(st.st_size / L, INT32_MAX - 1)), st.st_size, false);
    if (!read_error_reported_ && !(misaligned_ && n >= misaligned_from_)) {
      read_error_reported_ = true;
      report(read_failed_text(path_, ok ? kShrunk : system_reason(errno)));
    }
  }
  blank_record(dest, L);
  return false;
}

int RecordFile::OpenFile(std::u16string_view path, Missing missing) {
  CloseFile();
  drop_block();
  path_ = std::u16string(path);
  count_ = 0;
  position_ = 0;
  write_count_ = 0;
  search_missed_ = false;
  read_error_reported_ = false;
  damaged_reported_.clear();
  damaged_fields_reported_.clear();
  // A pass over the file before held its damage reports; none is under way over this one.
  damage_held_ = 0;
  held_damage_.Clear();
  held_first_.clear();
  misaligned_ = false;
  torn_tail_ = false;
  line_ends_next_ = 1;
  line_ends_last_ = 0;
  line_ends_walk_ = {};
  runs_followed_.clear();
  checked_settled_ = false;
  tail_checked_ = false;
  for (KeyIndex* index : indexes()) index->clear();
  buffer_[layout_.length - 2] = '\r';
  buffer_[layout_.length - 1] = '\n';

  path_native_ = qx::text::to_host(path);
  const std::string& p = path_native_;
  // Non-blocking, so a FIFO or device in the file's place is refused instead of waiting for a peer.
  const int flags = (read_only_ ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK;
  FileHandle h(::open(p.c_str(), flags));
  if (!h.is_open() && errno == ENOENT && missing == Missing::Create) {
    // Every user the folder lets in may use the file, whatever the umask of its first start.
    h = FileHandle(qx::winapi::create_like_folder(p, flags));
    if (h.is_open()) SyncFolderOf(p);  // a created file survives a crash only with its entry
  }
  if (!h.is_open()) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  struct stat st {};
  if (::fstat(h.get(), &st) != 0) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  if (!S_ISREG(st.st_mode)) {
    report(open_failed_text(path_, S_ISDIR(st.st_mode) ? system_reason(EISDIR) : kNotRegular));
    return rfFailed;
  }
  const int status_flags = ::fcntl(h.get(), F_GETFL);
  if (status_flags < 0 || ::fcntl(h.get(), F_SETFL, status_flags & ~O_NONBLOCK) != 0) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  // A unit cut off by a crash is rolled back before anything is counted. A unit some other
  // module is writing right now holds the lock, and its journal is left alone.
  if (!read_only_) {
    UnitLock lock;
    // Something else in the journal's place leaves the file readable; its writes are refused.
    if (lock.Take(h.get(), false) && roll_back_leftover(h.get()) == Leftover::NotPutBack) return rfFailed;
    // Said at the start rather than at the first slip: no unit can be kept whole without it.
    const std::string journal = UndoJournal(p).path();
    const std::string folder = std::filesystem::path(journal).parent_path().string();
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
      report(journal_folder_text(path_, journal, system_reason(errno)));
    if (::fstat(h.get(), &st) != 0) {
      report(open_failed_text(path_, system_reason(errno)));
      return rfFailed;
    }
  }
  // The state the line ends are checked in: a write finding the file otherwise checks it again.
  struct timespec look {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &look);
  if (::fstat(h.get(), &st) != 0) {
    report(open_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  checked_seen_ = FileSeen::Of(st);
  checked_settled_ = checked_seen_.Settled(look);
  const long long whole = st.st_size / layout_.length;
  count_ = static_cast<int32_t>(std::min<long long>(whole, INT32_MAX - 1));
  const long long tail = st.st_size % layout_.length;
  torn_tail_ = tail != 0;
  handle_ = std::move(h);
  if (builds_at_open_) BuildIndexes();
  // Every record's line end is checked, the last ones now and the rest as the caller goes on.
  const int32_t at_open = static_cast<int32_t>(std::max<size_t>(1, kLineEndsAtOpenBytes / layout_.length));
  const int32_t from = std::max(1, count_ - at_open + 1);
  check_line_ends(from, count_, true);
  line_ends_last_ = from - 1;
  line_ends_walk_ = {};
  // A tail left by a torn append follows a whole last record; after a shift it is only a symptom.
  check_tail(count_, st.st_size, true);
  tail_checked_ = true;
  return count_ > 0 ? rfDone : rfEmpty;
}

void RecordFile::CloseFile() {
  handle_.close();
  drop_block();
  for (KeyIndex* index : indexes()) index->clear();
}

void RecordFile::IndexField(const KeyField& field) {
  require_inside(field.offset, field.width, layout_.length);
  if (index_of(field)) return;
  field_indexes_.emplace_back(field, std::make_unique<KeyIndex>(field, layout_.length));
}

void RecordFile::BuildIndexes() {
  if (!handle_.is_open()) return;
  for (KeyIndex* index : indexes()) index->build(handle_.get());
}

std::vector<KeyIndex::Made> RecordFile::IndexesToMake(int32_t records) {
  std::vector<KeyIndex::Made> made;
  for (KeyIndex* index : indexes()) made.emplace_back(*index, records);
  return made;
}

void RecordFile::MadeIndexes(std::vector<KeyIndex::Made>&& made) {
  const std::vector<KeyIndex*> all = indexes();
  for (size_t i = 0; i < all.size(); ++i)
    if (!handle_.is_open() || i >= made.size() || !all[i]->take(std::move(made[i]), handle_.get()))
      if (handle_.is_open()) all[i]->build(handle_.get());
}

KeyIndex* RecordFile::index_of(const KeyField& field) {
  for (auto& [f, index] : field_indexes_)
    if (f.offset == field.offset && f.width == field.width && f.ignore_case == field.ignore_case) return index.get();
  return nullptr;
}

std::vector<KeyIndex*> RecordFile::indexes() {
  std::vector<KeyIndex*> all{&index_};
  for (auto& [f, index] : field_indexes_) all.push_back(index.get());
  return all;
}

int32_t RecordFile::readable_end() const { return misaligned_ ? std::min(count_, misaligned_from_ - 1) : count_; }

bool RecordFile::beyond_shift(int32_t n) const { return misaligned_ && n >= misaligned_from_; }

int32_t RecordFile::readable_hit(int32_t n) {
  if (n == 0 || !beyond_shift(n)) return n;
  blank_buffer();
  return 0;
}

void RecordFile::ReadRec(int32_t n) {
  // What lies past a shift is read across it: never a record, whatever its bytes look like.
  if (n >= 1 && n <= count_ && !beyond_shift(n)) load(n, buffer_.data());
  if (n < 1 || n > count_ || beyond_shift(n)) blank_buffer();
}

int RecordFile::NextRec() {
  search_missed_ = false;
  for (;;) {
    if (position_ >= 0 && position_ < readable_end()) {
      ++position_;
      load(position_, buffer_.data());
      // The read itself found the shift: the moves end before it.
      if (beyond_shift(position_)) {
        blank_buffer();
        position_ = count_ + 1;
        return rfNoNext;
      }
      if (buffer_[0] == kLive) return rfDone;
    } else {
      position_ = count_ + 1;
      return rfNoNext;
    }
  }
}

int RecordFile::PrevRec() {
  search_missed_ = false;
  for (;;) {
    if (position_ > readable_end() + 1 && position_ <= count_ + 1) position_ = readable_end() + 1;
    if (position_ > 1 && position_ <= count_ + 1) {
      --position_;
      load(position_, buffer_.data());
      if (beyond_shift(position_)) {
        blank_buffer();
        continue;
      }
      if (buffer_[0] == kLive) return rfDone;
    } else {
      position_ = 0;
      return rfNoPrev;
    }
  }
}

int RecordFile::FirstRec() {
  position_ = 0;
  return NextRec();
}

int RecordFile::LastRec() {
  position_ = count_ + 1;
  return PrevRec();
}

int RecordFile::CurrentRec() {
  position_ -= 1;
  return NextRec();
}

// Record n through the block read ahead from it: a pass makes one system call a block. A damaged
// record is reported; one the file does not hold whole is left blank in the buffer by load, which
// says why.
const char* RecordFile::fetch(int32_t n) {
  const int L = layout_.length;
  if (n < block_first_ || n >= block_first_ + block_whole_) {
    const int32_t block_records = static_cast<int32_t>(std::max<size_t>(1, kReadAheadBytes / L));
    const int32_t want = std::min(block_records, count_ - n + 1);
    block_.resize(static_cast<size_t>(want) * L);
    ssize_t got = 0;
    const bool ok = handle_.is_open() &&
                    read_all(handle_.get(), block_.data(), block_.size(), static_cast<off_t>(n - 1) * L, got);
    block_first_ = n;
    block_whole_ = ok ? static_cast<int32_t>(got / L) : 0;
    if (block_whole_ == 0) {
      load(n, buffer_.data());
      return buffer_.data();
    }
  }
  const char* rec = block_.data() + static_cast<size_t>(n - block_first_) * L;
  if (is_damaged(rec)) report_damaged(n, rec);
  return rec;
}

void RecordFile::ScanRec(int32_t& cursor) {
  while (!ScanRecWithin(cursor, INT32_MAX)) {
  }
}

bool RecordFile::ScanRecWithin(int32_t& cursor, int32_t most) {
  if (cursor == 0) drop_block();  // a new pass reads the file afresh
  for (int32_t looked = 0; looked < most; ++looked) {
    if (cursor < 0 || cursor >= count_) {
      cursor = -1;
      return true;
    }
    ++cursor;
    const char* rec = fetch(cursor);
    if (rec != buffer_.data()) std::memcpy(buffer_.data(), rec, layout_.length);
    if (buffer_[0] == kLive) return true;
  }
  return false;
}

int32_t RecordFile::FindField(const KeyField& field, std::u16string_view key) {
  return readable_hit(find_field(field, key));
}

int32_t RecordFile::find_field(const KeyField& field, std::u16string_view key) {
  require_inside(field.offset, field.width, layout_.length);
  if (KeyIndex* index = index_of(field))
    if (const std::optional<int32_t> n = indexed_find(*index, field, key)) return *n;
  const KeyMatcher matches(field, key);
  drop_block();
  const ScanAlone alone;
  const int L = layout_.length;
  if (handle_.is_open() && static_cast<long long>(count_) * L >= kPartedScanBytes)
    if (const std::optional<int32_t> n = ScanInParts(handle_.get(), L, count_, matches)) {
      // The record found, or after a miss the last one, in the buffer.
      load(*n > 0 ? *n : count_, buffer_.data());
      return *n;
    }
  for (int32_t n = 1; n <= count_;) {
    const char* rec = fetch(n);
    if (rec == buffer_.data()) {  // not read: reported, and blank
      if (n++ == count_) return 0;
      continue;
    }
    // The rest of the block read ahead, in one loop: records damaged in place before the hit are
    // reported as a pass reports them.
    const int32_t in_block = block_first_ + block_whole_ - n;
    for (int32_t i = 0; i < in_block; ++i, rec += L) {
      if (i > 0 && is_damaged(rec)) report_damaged(n + i, rec);
      if (rec[0] == kLive && matches(rec)) {
        std::memcpy(buffer_.data(), rec, L);
        return n + i;
      }
    }
    n += in_block;
    // A miss leaves the last record in the buffer.
    if (n > count_) std::memcpy(buffer_.data(), rec - L, L);
  }
  return 0;
}

void RecordFile::CountAppended() {
  struct stat st {};
  if (!handle_.is_open() || ::fstat(handle_.get(), &st) != 0) return;
  count_ = std::max(count_, static_cast<int32_t>(std::min<long long>(st.st_size / layout_.length, INT32_MAX - 1)));
}

// A field through its index: the candidates' records are read and compared as a scan would.
// None when the file cannot be indexed now; the caller then scans.
std::optional<int32_t> RecordFile::indexed_find(KeyIndex& index, const KeyField& field, std::u16string_view key) {
  if (!handle_.is_open()) return std::nullopt;
  drop_block();
  const KeyMatcher matches(field, key);
  for (int pass = 0; pass < 2; ++pass) {
    const int32_t whole = index.refresh(handle_.get());
    if (whole < 0) return std::nullopt;
    count_ = std::max(count_, whole);  // records another program appended since the open
    if (!index.ready()) return std::nullopt;  // still being built: this search scans
    bool stale = false;
    for (int32_t n : index.candidates(key)) {
      const bool read = load(n, buffer_.data());
      if (read && buffer_[0] == kLive && matches(buffer_.data())) return n;
      if (!read || !index.holds(n, buffer_.data())) stale = true;
    }
    if (!stale) {
      // A miss leaves the last record in the buffer.
      if (count_ > 0) load(count_, buffer_.data());
      return 0;
    }
    index.clear();  // changed since the index was read, with its times as they were
  }
  return std::nullopt;
}

int32_t RecordFile::FindKeyRecord(std::u16string_view key) {
  const std::optional<int32_t> n = indexed_find(index_, layout_.key, key);
  return readable_hit(n ? *n : find_field(layout_.key, key));
}

int RecordFile::KeyExists(std::u16string_view key) { return FindKeyRecord(key) ? rfDone : rfNotFound; }

int RecordFile::FindKey(std::u16string_view key) {
  int32_t n = FindKeyRecord(key);
  if (n == 0) {
    // The buffer now holds another record; writing it over the current one would lose that.
    search_missed_ = true;
    return rfNotFound;
  }
  position_ = n;
  search_missed_ = false;
  return rfDone;
}

// A record written to a file deleted or renamed over after the open would be lost without a word.
bool RecordFile::names_open_file() const {
  struct stat open_st {}, named_st {};
  if (::fstat(handle_.get(), &open_st) != 0 || open_st.st_nlink == 0) return false;
  if (::stat(path_native_.c_str(), &named_st) != 0) return false;
  return open_st.st_dev == named_st.st_dev && open_st.st_ino == named_st.st_ino;
}

int RecordFile::refuse(int code) {
  // Inside a unit the first refusal is kept, so the unit is never written in part.
  if (in_unit_ && unit_refusal_ == rfDone) unit_refusal_ = code;
  return code;
}

int RecordFile::overwrite_current(char status, int refused) {
  if (!has_current() || search_missed_) return refuse(refused);
  if (!handle_.is_open()) {
    report(write_failed_text(path_, kNotOpen));
    return refuse(rfFailed);
  }
  if (!holds_whole(position_)) return refuse(rfFailed);
  std::string on_disk(layout_.length, ' ');
  if (!load(position_, on_disk.data())) return refuse(rfFailed);
  if (is_damaged(on_disk.data())) return refuse(refused);  // reported by load
  if (ends_shift(position_)) return refuse(refused);
  // A record deleted meanwhile (by this program or another) is current no more: a rewrite would
  // bring it back with what the buffer holds.
  if (on_disk[0] != kLive) return refuse(refused);
  buffer_[0] = status;
  return stage(position_, std::move(on_disk));
}

// Record n is where a shift ends, its line end back in place after a run of records out of place:
// it holds the byte added or lost that ends the shift, so its fields are not where they seem.
bool RecordFile::ends_shift(int32_t n) {
  if (!misaligned_ || n <= misaligned_from_ || line_end_in_place(n - 1) || first_of_run(n - 1) > misaligned_from_)
    return false;
  report(shift_end_text(path_, n));
  return true;
}

// Record n lies whole in the file still: another program may have cut it off since the open.
bool RecordFile::holds_whole(int32_t n) {
  struct stat st {};
  if (::fstat(handle_.get(), &st) != 0) {
    report(write_failed_text(path_, system_reason(errno)));
    return false;
  }
  if (st.st_size >= static_cast<off_t>(n) * layout_.length) return true;
  report(cut_record_text(path_, n));
  return false;
}

int RecordFile::RewriteRec() { return overwrite_current(kLive, rfNoCurrentRewrite); }

int RecordFile::DeleteRec() { return overwrite_current(kDeleted, rfNoCurrentDelete); }

int RecordFile::overwrite_as_read(int32_t n, std::string_view as_read, char status) {
  const int L = layout_.length;
  // A record read deleted, or never read whole, is no record to write over.
  if (n < 1 || n > count_ || static_cast<int>(as_read.size()) != L || as_read[0] != kLive)
    return refuse(rfChanged);
  if (!handle_.is_open()) {
    report(write_failed_text(path_, kNotOpen));
    return refuse(rfFailed);
  }
  if (!holds_whole(n)) return refuse(rfFailed);
  std::string on_disk(L, ' ');
  if (!load(n, on_disk.data())) return refuse(rfFailed);
  // A damaged record is never written over (reported by load).
  if (is_damaged(on_disk.data()) || ends_shift(n)) return refuse(status == kLive ? rfNoCurrentRewrite : rfNoCurrentDelete);
  if (on_disk != as_read) return refuse(rfChanged);
  position_ = n;
  search_missed_ = false;
  if (status == kDeleted) buffer_.assign(as_read);
  buffer_[0] = status;
  return stage(n, std::move(on_disk));
}

int RecordFile::RewriteRecAt(int32_t n, std::string_view as_read) {
  return overwrite_as_read(n, as_read, kLive);
}

int RecordFile::DeleteRecAt(int32_t n, std::string_view as_read) {
  return overwrite_as_read(n, as_read, kDeleted);
}

// Every record the unit writes over still holds the bytes it had when the write was collected:
// another program's write in between is neither lost nor put back by an undo.
int RecordFile::holds_old_bytes(int fd) {
  const int L = layout_.length;
  std::string on_disk(static_cast<size_t>(L), '\0');
  for (const Staged& s : staged_) {
    if (s.n == 0) continue;
    ssize_t got = 0;
    if (!read_all(fd, on_disk.data(), on_disk.size(), static_cast<off_t>(s.n - 1) * L, got)) {
      report(write_failed_text(path_, system_reason(errno)));
      return rfFailed;
    }
    if (got != L || on_disk != s.old_bytes) return rfChanged;
  }
  return rfDone;
}

int RecordFile::AppendRec() {
  buffer_[0] = kLive;
  return stage(0, {});
}

int RecordFile::stage(int32_t n, std::string old_bytes) {
  const int L = layout_.length;
  buffer_[L - 2] = '\r';
  buffer_[L - 1] = '\n';
  auto same = std::find_if(staged_.begin(), staged_.end(), [n](const Staged& s) { return n > 0 && s.n == n; });
  if (same != staged_.end())
    same->bytes = buffer_;  // its bytes before stay those of the file
  else
    staged_.push_back({n, buffer_, std::move(old_bytes)});
  // Outside a unit every write is a unit of its own.
  return in_unit_ ? rfDone : CommitUnit();
}

void RecordFile::BeginUnit() {
  end_unit();
  in_unit_ = true;
}

int RecordFile::CommitUnit() {
  const int result = unit_refusal_ != rfDone ? unit_refusal_ : staged_.empty() ? rfDone : write_unit();
  end_unit();
  return result;
}

void RecordFile::CancelUnit() { end_unit(); }

void RecordFile::end_unit() {
  in_unit_ = false;
  unit_refusal_ = rfDone;
  staged_.clear();
}

int RecordFile::write_unit() {
  drop_block();
  const int L = layout_.length;
  if (!handle_.is_open()) {
    report(write_failed_text(path_, kNotOpen));
    return rfFailed;
  }
  const bool appends = std::any_of(staged_.begin(), staged_.end(), [](const Staged& s) { return s.n == 0; });
  if (appends && misaligned_) {
    report(shifted_append_text(path_));
    return rfFailed;
  }
  if (!names_open_file()) {
    report(write_failed_text(path_, kReplaced));
    return rfFailed;
  }
  const int fd = handle_.get();
  // Held until the journal is gone, so no other module takes this unit's journal for a leftover.
  UnitLock lock;
  if (!lock.Take(fd, true) || roll_back_leftover(fd) != Leftover::Clear) {
    if (!lock.held()) report(write_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  struct stat st {};
  struct timespec look {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &look);
  if (::fstat(fd, &st) != 0) {
    report(write_failed_text(path_, system_reason(errno)));
    return rfFailed;
  }
  // No record goes into a file shifted inside, however far in, and none is written over bytes
  // another program moved: what is left to check (all of it, once the file changed) is checked
  // first, and a shift found now is told by its own report, which says so.
  const size_t told = reports_.size();
  prove_in_place(st, look);
  if (misaligned_ && reports_.size() > told &&
      std::any_of(staged_.begin(), staged_.end(), [this](const Staged& s) { return s.n == 0 || s.n >= misaligned_from_; }))
    return rfFailed;
  const long long old_size = st.st_size;
  const long long whole = old_size / L;
  std::vector<KeyIndex*> all_indexes = indexes();
  std::vector<bool> index_follows;
  for (KeyIndex* index : all_indexes) index_follows.push_back(index->follows(st));
  // Another program shortened the file since it was read: only what it no longer holds whole
  // is refused. A cut record's remains are written over by an append only once told.
  if (whole < count_) {
    const int32_t held = static_cast<int32_t>(whole);
    const auto beyond = std::find_if(staged_.begin(), staged_.end(), [held](const Staged& s) { return s.n > held; });
    if (beyond != staged_.end()) {
      report(cut_record_text(path_, beyond->n));
      return rfFailed;
    }
    if (appends && old_size > whole * L) {
      count_ = held;
      torn_tail_ = true;
      report(cut_tail_text(path_, held + 1, old_size - whole * L));
      return rfFailed;
    }
  }
  if (const int held = holds_old_bytes(fd); held != rfDone) return held;

  std::string appended;
  std::vector<const Staged*> overwrites;
  std::vector<UndoJournal::Place> places;
  for (const Staged& s : staged_) {
    if (s.n == 0) {
      appended += s.bytes;
    } else {
      overwrites.push_back(&s);
      places.push_back({static_cast<off_t>(s.n - 1) * L, s.old_bytes, s.bytes});
    }
  }
  // No journal larger than one unit's is ever read back.
  if (staged_.size() > static_cast<size_t>(kUnitRecords)) {
    report(write_failed_text(path_, unit_too_large_text(static_cast<long long>(staged_.size()))));
    return rfFailed;
  }
  std::sort(overwrites.begin(), overwrites.end(), [](const Staged* a, const Staged* b) { return a->n < b->n; });
  // New records go after the last whole one, records another module appended included; a torn
  // tail is written over and put back if the unit fails.
  const off_t append_at = static_cast<off_t>(whole * L);
  std::string old_tail;
  if (!appended.empty() && old_size > append_at) {
    old_tail.resize(static_cast<size_t>(old_size - append_at));
    ssize_t got = 0;
    if (!read_all(fd, old_tail.data(), old_tail.size(), append_at, got)) {
      report(write_failed_text(path_, system_reason(errno)));
      return rfFailed;
    }
    old_tail.resize(static_cast<size_t>(got));
  }
  // Each appended record is a place of its own, the first over the torn tail: a roll-back cuts
  // off only what it proves the unit's, and marks as deleted those records followed by others.
  for (size_t at = 0; at < appended.size(); at += static_cast<size_t>(L))
    places.push_back({append_at + static_cast<off_t>(at), at == 0 ? old_tail : std::string(), appended.substr(at, L)});

  UndoJournal journal(path_native_);
  if (!journal.Write(old_size, places)) {
    const int err = errno;
    report(err == EACCES || err == EROFS ? journal_folder_text(path_, journal.path(), system_reason(err))
                                         : write_failed_text(path_, system_reason(err)));
    return rfFailed;
  }
  // Adjoining records go out in one write, the appended ones in one after them.
  std::vector<UndoJournal::OldBytes> writes;
  for (size_t i = 0; i < overwrites.size();) {
    std::string run = overwrites[i]->bytes;
    size_t j = i + 1;
    for (; j < overwrites.size() && overwrites[j]->n == overwrites[j - 1]->n + 1; ++j) run += overwrites[j]->bytes;
    writes.emplace_back(static_cast<off_t>(overwrites[i]->n - 1) * L, std::move(run));
    i = j;
  }
  const size_t appended_bytes = appended.size();
  if (!appended.empty()) writes.emplace_back(append_at, std::move(appended));
  bool ok = write_places(fd, writes) && file_calls().fsync(fd) == 0;
  // Only once the unit is on disk may its journal go; until the removal is on disk too, a crash
  // rolls the unit back, so a failure there undoes it here as well.
  bool unlinked = false;
  if (ok) ok = (unlinked = journal.Unlink()) && SyncFolderOf(journal.path());
  if (!ok && !stands_after_failure(fd, journal, errno, old_size, places, writes, unlinked)) return rfFailed;

  for (size_t i = 0; i < all_indexes.size(); ++i) {
    KeyIndex& index = *all_indexes[i];
    if (index_follows[i]) {
      auto next = static_cast<int32_t>(whole);  // appended records follow the last whole one
      for (const Staged& s : staged_) index.put(s.n > 0 ? s.n : ++next, s.bytes.data());
      index.written(fd);
    } else {
      index.clear();
    }
  }
  note_written(fd, appended_bytes > 0 ? append_at + static_cast<long long>(appended_bytes) : old_size);
  if (appended_bytes > 0) {
    count_ = static_cast<int32_t>(whole + static_cast<long long>(appended_bytes) / L);
    torn_tail_ = false;
    position_ = count_;
    search_missed_ = false;
  }
  write_count_ += static_cast<int32_t>(staged_.size());
  return rfDone;
}

// A unit that failed with `err` once its journal was on disk. The old bytes go back from memory
// before the failure is told, so a failure reported leaves the file as it was; where they cannot,
// the journal stays on disk, noting the error, and the next open puts them back. True when the
// file holds the whole unit after all: it was on disk when only the folder's flush after its
// journal's removal failed (`unlinked`), and neither the old bytes nor a new journal could be
// written then. Whether the removal reached the disk is not known, so the clerk is told that the
// unit may be taken out again at the next open, which then names it.
bool RecordFile::stands_after_failure(int fd, UndoJournal& journal, int err, long long old_size,
                                      const std::vector<UndoJournal::Place>& places,
                                      const std::vector<UndoJournal::OldBytes>& writes, bool unlinked) {
  bool touched = false;
  if (UndoJournal::PutBack(fd, old_size, places, withdrawn_record, nullptr, &touched)) {
    journal.Remove();  // should it stay, it puts back only what is there already
    report(write_failed_text(path_, system_reason(err)));
    return false;
  }
  if (!unlinked || journal.Write(old_size, places)) {
    journal.NoteFailure(err);
    report(undo_pending_text(path_, system_reason(err)));
    return false;
  }
  // What the put-back changed is written again, so the file is the whole unit as it was on disk.
  if (!touched || write_places(fd, writes)) {
    file_calls().fsync(fd);
    std::vector<std::string> records;
    for (const Staged& s : staged_) records.push_back(s.bytes);
    report(unit_unsure_text(path_, key_names(records), system_reason(err)));
    return true;
  }
  report(undo_failed_text(path_, system_reason(err)));
  return false;
}

// The keys of these records, each once, named as the user knows them ("伝票番号 000012").
std::u16string RecordFile::key_names(const std::vector<std::string>& records) const {
  const KeyField& key = layout_.key;
  std::vector<u16string> seen;
  FoundList names;
  for (const std::string& rec : records) {
    if (rec.size() < static_cast<size_t>(key.offset + key.width)) continue;
    u16string text = qx::text::Trim(qx::text::from_cp932(std::string_view(rec).substr(key.offset, key.width)));
    if (!text.empty() && text.size() < static_cast<size_t>(layout_.key_digits) &&
        text.find_first_not_of(u"0123456789") == u16string::npos)
      text.insert(0, static_cast<size_t>(layout_.key_digits) - text.size(), u'0');
    if (text.empty() || std::find(seen.begin(), seen.end(), text) != seen.end()) continue;
    seen.push_back(text);
    names.Add(std::move(text));
  }
  if (names.empty()) return {};
  return (layout_.key_name ? u16string(layout_.key_name) + u" " : u"") + names.Names();
}

// The records a roll-back took out, marked as deleted and left, by count and key: "" when none.
std::u16string RecordFile::told_records(const UndoJournal::Outcome& outcome) const {
  // The keys of the first of them are enough to name the unit (a slip has one).
  constexpr size_t kNamedRecords = 64;
  const auto counted = [&](const char16_t* head, const std::vector<std::string>& records) {
    const std::vector<std::string> named(records.begin(), records.begin() + std::min(records.size(), kNamedRecords));
    const u16string names = key_names(named);
    return head + number_text(static_cast<long long>(records.size())) + u" 件" + (names.empty() ? u"" : u"（" + names + u"）");
  };
  u16string text;
  std::vector<std::string> taken = outcome.undone;
  taken.insert(taken.end(), outcome.withdrawn.begin(), outcome.withdrawn.end());
  if (!taken.empty()) text = counted(u"取り消したレコード: ", taken);
  if (!outcome.withdrawn.empty())
    text += (outcome.withdrawn.size() == taken.size()
                 ? u"\r\nこれらは、"
                 : u"\r\nこのうち " + number_text(static_cast<long long>(outcome.withdrawn.size())) + u" 件は、") +
            u"後ろにほかのプログラムが追加したレコードがあるため、削除したレコードとして残しました。";
  if (!outcome.left.empty())
    text += (text.empty() ? u"" : u"\r\n\r\n") + counted(u"戻さなかったレコード: ", outcome.left) +
            u"。書き込みが止まった後でほかのプログラムが書き換えたため、そのままにしました。";
  return text;
}

// Rolls back a unit cut off by a crash or a failing disk, whose journal lies beside the file or
// where the file's note says (written through another of its names); the caller holds the file's
// unit lock. Each outcome but a clear one is reported.
RecordFile::Leftover RecordFile::roll_back_leftover(int fd) {
  const UndoJournal beside(path_native_);
  std::vector<UndoJournal> journals;
  if (std::optional<UndoJournal> noted = beside.Noted()) journals.push_back(std::move(*noted));
  journals.push_back(beside);
  for (UndoJournal& journal : journals)
    if (const Leftover left = roll_back(fd, journal); left != Leftover::Clear) return left;
  return Leftover::Clear;
}

RecordFile::Leftover RecordFile::roll_back(int fd, UndoJournal& journal) {
  const long long most_records = kUnitRecords + 1;
  const UndoJournal::Outcome outcome = journal.RollBack(
      fd, UndoJournal::MostBytes(most_records, 2 * most_records * layout_.length), withdrawn_record);
  const int err = errno;
  const u16string told = told_records(outcome);
  switch (outcome.found) {
    case UndoJournal::Found::Nothing:
      return Leftover::Clear;
    case UndoJournal::Found::RolledBack:
      // A unit that never reached the file leaves nothing to tell, unless its failure was told.
      if (outcome.failure)
        report(rolled_back_after_error_text(path_, told, system_reason(outcome.failure)));
      else if (!told.empty())
        report(rolled_back_text(path_, told));
      return Leftover::Clear;
    case UndoJournal::Found::Foreign:
      report(journal_foreign_text(path_, from_utf8(journal.path())));
      return Leftover::Clear;
    case UndoJournal::Found::NotAFile:
      report(journal_not_a_file_text(path_, from_utf8(journal.path()), journal.NotAFileThere()));
      return Leftover::WritesRefused;
    case UndoJournal::Found::Stuck:
      report(journal_stuck_text(path_, journal.path(), outcome.owner, outcome.restored, told, err));
      return Leftover::WritesRefused;
    case UndoJournal::Found::NotAWriters:
      report(journal_not_a_writers_text(path_, journal.path(), outcome.owner));
      return Leftover::WritesRefused;
    case UndoJournal::Found::Unreachable:
      report(journal_unreachable_text(path_, journal.path(), system_reason(err)));
      return Leftover::WritesRefused;
    case UndoJournal::Found::Failed:
      break;
  }
  if (err == EACCES || err == EPERM)
    report(journal_unreadable_text(path_, from_utf8(journal.path()), outcome.owner, system_reason(err)));
  else
    report(undo_failed_text(path_, system_reason(err)));  // the journal stays: the next open names them
  return Leftover::NotPutBack;
}

void RecordFile::set_position(int32_t n) {
  position_ = std::clamp(n, 0, count_ + 1);
  search_missed_ = false;
}

std::u16string RecordFile::field(int offset, int width) const {
  require_inside(offset, width, layout_.length);
  return qx::text::from_cp932(std::string_view(buffer_).substr(offset, width));
}

void RecordFile::set_record(std::string_view bytes) {
  if (static_cast<int>(bytes.size()) != layout_.length) throw std::invalid_argument("record of another length");
  buffer_.assign(bytes);
}

void RecordFile::set_field(int offset, int width, std::u16string_view text, bool right_align) {
  require_inside(offset, width, layout_.length);
  std::string bytes = qx::text::to_cp932_lossy(qx::text::fit_bytes(text, width, right_align));
  // A character without a CP932 form comes out narrower than it was counted: pad again.
  if (static_cast<int>(bytes.size()) > width)
    bytes = right_align ? bytes.substr(bytes.size() - width) : bytes.substr(0, width);
  const size_t pad = width - bytes.size();
  if (right_align)
    bytes.insert(0, pad, ' ');
  else
    bytes.append(pad, ' ');
  std::memcpy(buffer_.data() + offset, bytes.data(), width);
}

}  // namespace qx::apps
