// Hovak2's kept list orders as found in the user's cache folder: kept by the program, then edited
// (bytes overwritten, the file cut or grown), or kept from places that no dictionary can have.
// Whatever the file holds, a kept order read back names only records of the dictionary, each
// once, and its head is the order's first lines; an order kept whole and never edited is read
// back as it was kept, and one with a place no record has never is.
//
// The first two bytes choose the dictionary's record count, the third how many of the following
// byte pairs are places (the rest are edits of three bytes: where, low and high, and the byte).
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "fuzz/temp_file.h"
#include "tools/item-dictionary/order_cache.h"

namespace dict = qx::item_dictionary;

namespace {

int Byte(std::string_view& in) {
  if (in.empty()) return 0;
  const int b = static_cast<unsigned char>(in[0]);
  in.remove_prefix(1);
  return b;
}

// The one kept file in the cache folder, or "" when there is none.
std::filesystem::path KeptFile(const std::string& cache) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(cache + "/quellor/hovak2", ec))
    if (e.path().extension() == ".order") return e.path();
  return {};
}

// Every place a record of `records`, none twice.
bool HoldsTogether(const std::vector<int32_t>& places, int32_t records) {
  std::set<int32_t> seen;
  for (int32_t p : places)
    if (p < 1 || p > records || !seen.insert(p).second) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string cache = [] {
    const std::string folder = qx::fuzz::ScratchFolder("qx_order_fuzz");
    ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
    return folder;
  }();
  std::string_view in = qx::fuzz::Input(data, size);
  const int32_t records = 1 + (Byte(in) | Byte(in) << 8) % 6000;
  const size_t place_count = static_cast<size_t>(Byte(in)) * 24;

  struct stat st {};
  st.st_dev = 7;
  st.st_ino = 4242;
  st.st_size = static_cast<off_t>(records) * dict::DictEntry::kLength;
  st.st_mtim = {1700000000, 5};
  st.st_ctim = {1700000000, 6};
  const std::string state = dict::FileStateOf(st);
  const dict::Field field = dict::DictEntry::kReading;

  // Places near the records' range, so that some orders are the dictionary's.
  std::vector<int32_t> order;
  while (order.size() < place_count && in.size() >= 2) {
    const int v = Byte(in) | Byte(in) << 8;
    order.push_back(static_cast<int32_t>(v % (records + 2)));
  }
  dict::KeepListOrder(state, field, order);
  const std::filesystem::path kept = KeptFile(cache);
  FUZZ_CHECK(!kept.empty());

  bool edited = false;
  while (in.size() >= 4) {
    const int op = Byte(in);
    const long long at = Byte(in) | Byte(in) << 8;
    const char byte = static_cast<char>(Byte(in));
    const auto length = static_cast<long long>(std::filesystem::file_size(kept));
    if (op % 8 == 0) {
      std::filesystem::resize_file(kept, static_cast<std::uintmax_t>(at % (length + 64)));
    } else if (length > 0) {
      std::fstream f(kept, std::ios::binary | std::ios::in | std::ios::out);
      f.seekp(at % length);
      f.put(byte);
    }
    edited = true;
  }

  const std::optional<std::vector<int32_t>> whole = dict::KeptListOrder(state, field);
  const std::optional<dict::ListHead> head = dict::KeptListHead(state, field);
  const bool sound = HoldsTogether(order, records);
  if (whole) {
    FUZZ_CHECK(HoldsTogether(*whole, records));
    if (!edited) FUZZ_CHECK(*whole == order);
  } else if (!edited) {
    FUZZ_CHECK(!sound);
  }
  if (head) {
    FUZZ_CHECK(head->lines >= 0 && head->lines <= records);
    FUZZ_CHECK(head->places.size() ==
               static_cast<size_t>(std::min(head->lines, dict::kKeptHeadLines)));
    FUZZ_CHECK(HoldsTogether(head->places, records));
    if (whole) {
      FUZZ_CHECK(static_cast<size_t>(head->lines) == whole->size());
      FUZZ_CHECK(std::equal(head->places.begin(), head->places.end(), whole->begin()));
    }
  } else if (!edited && sound) {
    FUZZ_CHECK(false);
  }
  std::filesystem::remove(kept);
  return 0;
}
