// Undo journals as found beside a data file: stray bytes, journals cut short, and whole journals
// (checksum and all) of any numbers. Whatever the journal says, the data file never grows, and a
// byte changes only to the old byte a place of the journal holds for it (or the file is cut).
//
// A unit's own journal, for a file as the unit left it when it was cut off anywhere, always puts
// the file back exactly as before the unit, whatever follows the journal's end (a note torn off,
// zeros after a power loss).
//
// The first byte chooses the data file's size (times 7); with the second byte odd the rest is a
// list of places (offset, count, as 16-bit numbers scaled by the third byte) made into a whole
// journal, with stray bytes after it as the second byte's next bits say; with the second byte's
// bit 2 set too, the places are made a unit's (overwrites within the file, from the offsets, and
// an append), the file holds what the unit wrote up to a cut the input chooses, and the roll-back
// must give the file before it back. Else the rest is the journal's bytes as they stand.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "apps/common/undo_journal.h"
#include "fuzz/check.h"
#include "fuzz/temp_file.h"

using qx::apps::UndoJournal;

namespace {

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool There(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Whole journals with places anywhere, near the file or far past it.
std::vector<UndoJournal::Place> Places(std::string_view in, long long& old_size, long long size) {
  const long long scale = in.empty() ? 1 : 1LL << (static_cast<unsigned char>(in[0]) % 63);
  if (!in.empty()) in.remove_prefix(1);
  old_size = size;
  if (in.size() >= 2) {
    old_size = (static_cast<unsigned char>(in[0]) | static_cast<unsigned char>(in[1]) << 8) %
               (2 * size + 2);
    in.remove_prefix(2);
  }
  std::vector<UndoJournal::Place> places;
  while (in.size() >= 3 && places.size() < 16) {
    const auto at = static_cast<unsigned long long>(static_cast<unsigned char>(in[0]) |
                                                    static_cast<unsigned char>(in[1]) << 8);
    const size_t count = static_cast<unsigned char>(in[2]) % 40;
    const size_t grown = static_cast<unsigned char>(in[2]) / 40 % 3;
    in.remove_prefix(3);
    const unsigned long long far = at * static_cast<unsigned long long>(scale);
    places.push_back(
        {static_cast<off_t>(far > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : far),
         std::string(count, static_cast<char>('a' + places.size())),
         std::string(count + grown, static_cast<char>('A' + places.size()))});
  }
  return places;
}

// A unit on the file `before`: records of 7 bytes overwritten where the input's offsets fall, in
// order and apart, and records appended after the last whole one (over a torn tail). `after` is
// the file with all of it written.
std::vector<UndoJournal::Place> Unit(std::string_view in, const std::string& before,
                                     std::string& after) {
  constexpr long long kRecord = 7;
  const long long whole = static_cast<long long>(before.size()) / kRecord;
  std::vector<UndoJournal::Place> places;
  after = before;
  long long next = 0;
  while (in.size() >= 2 && places.size() < 16) {
    const long long n = next + static_cast<unsigned char>(in[0]) % 5;
    const char mark = static_cast<char>('A' + in[1] % 26);
    in.remove_prefix(2);
    if (n >= whole) break;
    const std::string bytes(static_cast<size_t>(kRecord), mark);
    places.push_back({static_cast<off_t>(n * kRecord),
                      before.substr(static_cast<size_t>(n * kRecord), kRecord), bytes});
    after.replace(static_cast<size_t>(n * kRecord), kRecord, bytes);
    next = n + 1;
  }
  const long long appended = in.empty() ? 0 : static_cast<unsigned char>(in[0]) % 4;
  after.resize(static_cast<size_t>(whole * kRecord));
  for (long long k = 0; k < appended; ++k) {
    const std::string bytes(static_cast<size_t>(kRecord), static_cast<char>('a' + k));
    const size_t at = static_cast<size_t>((whole + k) * kRecord);
    places.push_back({static_cast<off_t>(at), k == 0 ? before.substr(at) : std::string(), bytes});
    after += bytes;
  }
  return places;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = qx::fuzz::ScratchFolder("qx_journal_fuzz");
  const std::string path = folder + "/Slip.Fil";
  std::string_view in = qx::fuzz::Input(data, size);
  const long long data_size = in.empty() ? 0 : static_cast<unsigned char>(in[0]) * 7LL;
  if (!in.empty()) in.remove_prefix(1);
  std::string before(static_cast<size_t>(data_size), ' ');
  for (size_t i = 0; i < before.size(); ++i) before[i] = static_cast<char>('0' + i % 10);
  if (!in.empty() && (static_cast<unsigned char>(in[0]) & 5) == 5 && in.size() >= 2)
    before += "xy";  // a torn tail
  Put(path, before);

  UndoJournal journal(path);
  const int kind = in.empty() ? 0 : static_cast<unsigned char>(in[0]);
  const bool crafted = kind & 1;
  const bool unit = crafted && (kind & 4);
  if (!in.empty()) in.remove_prefix(1);
  long long old_size = 0;
  std::vector<UndoJournal::Place> places;
  std::string written;  // the file once the unit was cut off
  if (unit) {
    std::string after;
    places = Unit(in.substr(in.empty() ? 0 : 1), before, after);
    old_size = static_cast<long long>(before.size());
    // Cut off after `cut` bytes of its writes: the places in order, each written from its start.
    // A write cut short leaves whole 512-byte pieces of the file: its torn end falls on one.
    size_t cut = in.empty() ? 0 : static_cast<unsigned char>(in[0]) * 3;
    written = before;
    for (const auto& p : places) {
      size_t n = std::min(cut, p.new_bytes.size());
      cut -= n;
      if (n < p.new_bytes.size()) {
        const size_t end = (static_cast<size_t>(p.at) + n) / 512 * 512;
        n = end > static_cast<size_t>(p.at) ? end - static_cast<size_t>(p.at) : 0;
        cut = 0;
      }
      if (n == 0) break;
      if (written.size() < static_cast<size_t>(p.at) + n)
        written.resize(static_cast<size_t>(p.at) + n, ' ');
      written.replace(static_cast<size_t>(p.at), n, p.new_bytes.substr(0, n));
    }
    FUZZ_CHECK(journal.Write(old_size, places));
    Put(path, written);
  } else if (crafted) {
    places = Places(in, old_size, data_size);
    FUZZ_CHECK(journal.Write(old_size, places));
  } else {
    Put(journal.path(), in);
  }
  if (crafted) {
    const std::string zeros(static_cast<size_t>(kind >> 4) * 16, '\0');
    const std::string strays[] = {"", "fail", zeros, "failed 5\n" + zeros};
    std::ofstream(journal.path(), std::ios::binary | std::ios::app)
        << strays[(kind >> 1) & 1 ? (kind >> 3) & 3 : 0];
  }
  const std::string found = Bytes(path);

  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  // The most a journal of the places below can hold, whatever follows it.
  const UndoJournal::Outcome outcome = journal.RollBack(fd, UndoJournal::MostBytes(32, 32 * 80));
  ::close(fd);
  const std::string after = Bytes(path);
  FUZZ_CHECK(after.size() <= found.size());
  // Every byte is as found, or the old byte a place holds for it.
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i] == found[i]) continue;
    bool put_back = false;
    for (const auto& p : places)
      if (static_cast<long long>(i) >= p.at &&
          static_cast<long long>(i) - p.at < static_cast<long long>(p.old_bytes.size()))
        put_back = put_back || p.old_bytes[i - static_cast<size_t>(p.at)] == after[i];
    FUZZ_CHECK(put_back);
  }
  if (unit) FUZZ_CHECK(after == before);
  switch (outcome.found) {
    case UndoJournal::Found::RolledBack:
    case UndoJournal::Found::Nothing:
    case UndoJournal::Found::Foreign:
    case UndoJournal::Found::Former:
    case UndoJournal::Found::Overtaken: FUZZ_CHECK(!There(journal.path())); break;
    case UndoJournal::Found::Failed:
    case UndoJournal::Found::NotAFile:
    case UndoJournal::Found::Stuck:
    case UndoJournal::Found::Unproved:
    case UndoJournal::Found::Unreachable: FUZZ_CHECK(!unit); break;
  }
  if (outcome.found != UndoJournal::Found::RolledBack) FUZZ_CHECK(after == found);
  ::unlink(journal.path().c_str());
  return 0;
}
