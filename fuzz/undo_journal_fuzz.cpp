// Undo journals as found beside a data file: stray bytes, journals cut short, and whole journals
// (checksum and all) of any numbers. Whatever the journal says, the data file never grows, is
// changed only by a journal whose every place fits it, and then holds exactly the old bytes.
//
// A whole journal is whole whatever follows its end (a failure note torn off, zeros after a power
// loss): one whose places fit the file is always rolled back.
//
// The first byte chooses the data file's size (times 7); with the second byte odd the rest is a
// list of places (offset, count, as 16-bit numbers scaled by the third byte) made into a whole
// journal, with stray bytes after it as the second byte's next bits say; else the rest is the
// journal's bytes as they stand.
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
std::vector<UndoJournal::OldBytes> Places(std::string_view in, long long& old_size, long long size) {
  const long long scale = in.empty() ? 1 : 1LL << (static_cast<unsigned char>(in[0]) % 63);
  if (!in.empty()) in.remove_prefix(1);
  old_size = size;
  if (in.size() >= 2) {
    old_size = (static_cast<unsigned char>(in[0]) | static_cast<unsigned char>(in[1]) << 8) % (2 * size + 2);
    in.remove_prefix(2);
  }
  std::vector<UndoJournal::OldBytes> places;
  while (in.size() >= 3 && places.size() < 16) {
    const auto at = static_cast<unsigned long long>(static_cast<unsigned char>(in[0]) | static_cast<unsigned char>(in[1]) << 8);
    const size_t count = static_cast<unsigned char>(in[2]) % 40;
    in.remove_prefix(3);
    const unsigned long long far = at * static_cast<unsigned long long>(scale);
    places.emplace_back(static_cast<off_t>(far > static_cast<unsigned long long>(INT64_MAX) ? INT64_MAX : far),
                        std::string(count, static_cast<char>('a' + places.size())));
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
  Put(path, before);

  UndoJournal journal(path);
  const int kind = in.empty() ? 0 : static_cast<unsigned char>(in[0]);
  const bool crafted = kind & 1;
  if (!in.empty()) in.remove_prefix(1);
  long long old_size = 0;
  std::vector<UndoJournal::OldBytes> places;
  if (crafted) {
    places = Places(in, old_size, data_size);
    FUZZ_CHECK(journal.Write(old_size, places));
    const std::string zeros(static_cast<size_t>(kind >> 3) * 16, '\0');
    const std::string strays[] = {"", "fail", zeros, "failed 5\n" + zeros};
    std::ofstream(journal.path(), std::ios::binary | std::ios::app) << strays[(kind >> 1) & 3];
  } else {
    Put(journal.path(), in);
  }

  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  FUZZ_CHECK(fd >= 0);
  // The most a journal of the places below can hold, whatever follows it.
  const UndoJournal::Outcome outcome = journal.RollBack(fd, UndoJournal::MostBytes(16, 16 * 40));
  ::close(fd);
  const std::string after = Bytes(path);
  FUZZ_CHECK(after.size() <= before.size());
  if (crafted) {
    bool fit = old_size <= data_size;
    long long total = 0;
    for (const auto& [at, bytes] : places) {
      const auto count = static_cast<long long>(bytes.size());
      fit = fit && at >= 0 && at <= old_size && count <= old_size - at && (total += count) <= old_size;
    }
    FUZZ_CHECK(!fit || outcome.found == UndoJournal::Found::RolledBack);
  }
  switch (outcome.found) {
    case UndoJournal::Found::RolledBack: {
      FUZZ_CHECK(!There(journal.path()));
      if (!crafted) break;
      // Exactly the old file: cut to its length, each place's bytes back.
      std::string expected = before.substr(0, static_cast<size_t>(old_size));
      for (const auto& [at, bytes] : places) {
        FUZZ_CHECK(at >= 0 && at <= old_size && static_cast<long long>(bytes.size()) <= old_size - at);
        expected.replace(static_cast<size_t>(at), bytes.size(), bytes);
      }
      FUZZ_CHECK(after == expected);
      break;
    }
    case UndoJournal::Found::Nothing:
    case UndoJournal::Found::Foreign:
      FUZZ_CHECK(!There(journal.path()));
      FUZZ_CHECK(after == before);
      break;
    case UndoJournal::Found::Failed:
    case UndoJournal::Found::NotAFile:
      FUZZ_CHECK(after == before);
      break;
    case UndoJournal::Found::Stuck:
      // The journal stays; the file is the old one only if the roll-back did not get to it.
      if (!outcome.restored) FUZZ_CHECK(after == before);
      break;
  }
  ::unlink(journal.path().c_str());
  return 0;
}
