/*
 * Keeps the sorted places of one dictionary field in a binary file, a Header followed by the
 * places, and reads them back when the dictionary is unchanged. The state bytes from FileStateOf
 * tie the two sides together: they give the file its name and lie whole in its header.
 * KeepListOrder writes; KeptListHead and KeptListOrder both go through OpenKept, which checks the
 * header, and then check the places they read by sum, range and repeats. A read that fails any
 * check answers nullopt, so a caller must be able to work without a kept order.
 */
#include "tools/item-dictionary/order_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "apps/common/record_file.h"
#include "platform/winapi/posix_io.h"

namespace qx::item_dictionary {

namespace {

using qx::apps::FileHandle;

// dev, ino, size, mtime s/ns, ctime s/ns.
constexpr size_t kStateValues = 7;
constexpr size_t kStateBytes = kStateValues * sizeof(long long);

// A state of any other size, the empty one included, reads as 0 for every value. The index is not
// checked and must stay below kStateValues. The copy avoids a cast because the bytes of a view
// need not be aligned.
long long StateValue(std::string_view state, size_t i) {
  long long v = 0;
  if (state.size() == kStateBytes) std::memcpy(&v, state.data() + i * sizeof v, sizeof v);
  return v;
}

constexpr char kMagic[8] = {'Q', 'X', 'L', 'S', 'T', 'O', 'R', 'D'};
// 2: only the orders of files read whole are kept.
constexpr uint32_t kVersion = 2;

// Goes to disk as it lies in memory, so a change to its fields needs a new kVersion. It packs
// without gaps into 104 bytes: 32 before the state, 56 of state, 16 of sums.
struct Header {
  char magic[8];
  uint32_t version;
  int32_t offset, width;
  int32_t records, lines;
  int32_t head_lines;  // the lines a start reads at once, checked by `head_sum`
  char state[kStateBytes];
  uint64_t head_sum, sum;
};

// Multiplying after each step makes the sum depend on the sequence and not just on the set of
// places. Overflow wraps, as unsigned arithmetic defines.
uint64_t SumOf(const int32_t* places, size_t n) {
  uint64_t h = 0xcbf29ce484222325u;
  for (size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint32_t>(places[i])) * 0x100000001b3u;
  return h;
}
uint64_t SumOf(const std::vector<int32_t>& places) { return SumOf(places.data(), places.size()); }

// The state must be exactly kStateBytes long, since that many bytes are copied from it;
// KeepListOrder checks this first.
Header HeaderOf(std::string_view state, Field f, const std::vector<int32_t>& order) {
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.version = kVersion;
  h.offset = f.offset;
  h.width = f.width;
  // The division drops a partial last record: 400 bytes at 133 a record give 3. OpenKept computes
  // the same number to compare.
  h.records = static_cast<int32_t>(StateValue(state, 2) / DictEntry::kLength);
  h.lines = static_cast<int32_t>(order.size());
  h.head_lines = std::min(h.lines, kKeptHeadLines);
  std::memcpy(h.state, state.data(), kStateBytes);
  h.head_sum = SumOf(order.data(), static_cast<size_t>(h.head_lines));
  h.sum = SumOf(order);
  return h;
}

// Makes `name` in the folder `at` (0700) when missing, and opens it, never through a link, and
// only when it is the user's own.
FileHandle OwnFolder(int at, const char* name, bool make) {
  // The result is not looked at, since the folder may well exist; the open and the owner check
  // below decide.
  if (make) ::mkdirat(at, name, 0700);
  FileHandle dir(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!dir.is_open() || ::fstat(dir.get(), &st) != 0 || st.st_uid != ::geteuid()) return {};
  return dir;
}

// The cache folder of this program; made when `make` and missing.
FileHandle CacheFolder(bool make) {
  std::string base;
  // Only an absolute path counts; an empty or relative value falls through to HOME.
  if (const char* c = std::getenv("XDG_CACHE_HOME"); c && c[0] == '/') {
    base = c;
  } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
    base = std::string(home) + "/.cache";
  } else {
    return {};
  }
  // For /home/u/.cache the loop makes /home, /home/u and then the whole path. The search starts at
  // 1 to pass over the root's slash, and a mkdir of a folder that exists just fails.
  if (make) {
    // The base folder as the user set it up, its missing parts made the user's own.
    for (size_t at = base.find('/', 1);; at = base.find('/', at + 1)) {
      ::mkdir(base.substr(0, at).c_str(), 0700);
      // Tested after the mkdir, because the last round, with npos as the length, makes the full
      // path.
      if (at == std::string::npos) break;
    }
  }
  FileHandle root(::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.is_open()) return {};
  FileHandle project = OwnFolder(root.get(), "quellor", make);
  if (!project.is_open()) return {};
  return OwnFolder(project.get(), "hovak2", make);
}

// Size and times are left out of the name, so the order of a changed dictionary replaces the old
// file. Device 0x801, inode 0x1234 and the field at 41 of width 60 give 801-1234-41-60.order.
std::string CacheName(std::string_view state, Field f) {
  char name[96];
  std::snprintf(name, sizeof name, "%llx-%llx-%d-%d.order",
                static_cast<unsigned long long>(StateValue(state, 0)),
                static_cast<unsigned long long>(StateValue(state, 1)), f.offset, f.width);
  return name;
}

bool ReadWhole(int fd, void* to, size_t bytes, off_t at) {
  return qx::winapi::read_all_at(fd, to, bytes, at) == static_cast<ssize_t>(bytes);
}

bool WriteWhole(int fd, const void* from, size_t bytes) {
  return qx::winapi::write_all(fd, std::string_view(static_cast<const char*>(from), bytes));
}

}  // namespace

// The sequence of values is fixed by their readers: 0 and 1 name the file, 2 is the size, 5 and 6
// are the change time.
std::string FileStateOf(const struct stat& st) {
  const long long v[kStateValues] = {static_cast<long long>(st.st_dev),
                                     static_cast<long long>(st.st_ino),
                                     static_cast<long long>(st.st_size),
                                     st.st_mtim.tv_sec,
                                     st.st_mtim.tv_nsec,
                                     st.st_ctim.tv_sec,
                                     st.st_ctim.tv_nsec};
  return std::string(reinterpret_cast<const char*>(v), sizeof v);
}

long long FileStateSize(std::string_view state) { return StateValue(state, 2); }

// Compares the ctime, seconds before nanoseconds. An equal time is not earlier: a change at 100 s
// 5 ns passes for a read at 100 s 6 ns, not for one at 100 s 5 ns.
bool ChangedBefore(std::string_view state, const struct timespec& read_at) {
  const long long s = StateValue(state, 5), ns = StateValue(state, 6);
  return state.size() == kStateBytes &&
         (s < read_at.tv_sec || (s == read_at.tv_sec && ns < read_at.tv_nsec));
}

namespace {

// The kept file of this state and field, open, with its header, when the header is of them and
// the file's size fits its line count.
struct KeptFile {
  // Reads go through this one descriptor, so a rename over the name meanwhile cannot mix two
  // files.
  FileHandle file;
  Header header{};
};

std::optional<KeptFile> OpenKept(std::string_view state, Field f) {
  if (state.size() != kStateBytes) return std::nullopt;
  const FileHandle folder = CacheFolder(false);
  if (!folder.is_open()) return std::nullopt;
  KeptFile k;
  // O_NONBLOCK keeps the open from waiting on a FIFO of that name, which S_ISREG then refuses.
  k.file = FileHandle(::openat(folder.get(), CacheName(state, f).c_str(),
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st {};
  if (!k.file.is_open() || ::fstat(k.file.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid())
    return std::nullopt;
  Header& h = k.header;
  if (static_cast<size_t>(st.st_size) < sizeof h || !ReadWhole(k.file.get(), &h, sizeof h, 0))
    return std::nullopt;
  const int32_t records = static_cast<int32_t>(StateValue(state, 2) / DictEntry::kLength);
  // The line count is bounded by the dictionary's records before the readers size their vectors by
  // it. A kept order of 50 lines must be 104 + 200 = 304 bytes long.
  if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0 || h.version != kVersion ||
      h.offset != f.offset || h.width != f.width || h.records != records || h.lines < 0 ||
      h.lines > records || h.head_lines != std::min(h.lines, kKeptHeadLines) ||
      std::memcmp(h.state, state.data(), kStateBytes) != 0 ||
      static_cast<size_t>(st.st_size) != sizeof h + static_cast<size_t>(h.lines) * sizeof(int32_t))
    return std::nullopt;
  return k;
}

}  // namespace

std::optional<ListHead> KeptListHead(std::string_view state, Field f) {
  const auto k = OpenKept(state, f);
  if (!k) return std::nullopt;
  const Header& h = k->header;
  ListHead head;
  head.lines = h.lines;
  head.places.resize(static_cast<size_t>(h.head_lines));
  if (!ReadWhole(k->file.get(), head.places.data(), head.places.size() * sizeof(int32_t),
                 sizeof h) ||
      SumOf(head.places) != h.head_sum)
    return std::nullopt;
  // Sorted as a copy, since the head must stay in list order. The two ends then show a place out
  // of range, and equal neighbours a repeat.
  std::vector<int32_t> sorted = head.places;
  std::sort(sorted.begin(), sorted.end());
  if (!sorted.empty() && (sorted.front() < 1 || sorted.back() > h.records)) return std::nullopt;
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) return std::nullopt;
  return head;
}

std::optional<std::vector<int32_t>> KeptListOrder(std::string_view state, Field f) {
  const auto k = OpenKept(state, f);
  if (!k) return std::nullopt;
  const Header& h = k->header;
  std::vector<int32_t> order(static_cast<size_t>(h.lines));
  if (!ReadWhole(k->file.get(), order.data(), order.size() * sizeof(int32_t), sizeof h) ||
      SumOf(order) != h.sum)
    return std::nullopt;
  // One flag more than there are records, as places count from 1 and flag 0 stays unused.
  std::vector<bool> seen(static_cast<size_t>(h.records) + 1);
  for (int32_t p : order) {
    if (p < 1 || p > h.records || seen[static_cast<size_t>(p)]) return std::nullopt;
    seen[static_cast<size_t>(p)] = true;
  }
  return order;
}

void KeepListOrder(std::string_view state, Field f, const std::vector<int32_t>& order) {
  if (state.size() != kStateBytes) return;
  const FileHandle folder = CacheFolder(true);
  if (!folder.is_open()) return;
  const std::string name = CacheName(state, f);
  const std::string temp = name + "." + std::to_string(::getpid()) + ".new";
  // A copy cut off by a crash leaves its new file behind.
  ::unlinkat(folder.get(), temp.c_str(), 0);
  // O_EXCL refuses a name that exists, which is why the unlink goes first. The process id in the
  // name keeps two running programs off each other's new file.
  FileHandle file(::openat(folder.get(), temp.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!file.is_open()) return;
  const Header h = HeaderOf(state, f, order);
  const bool written = WriteWhole(file.get(), &h, sizeof h) &&
                       WriteWhole(file.get(), order.data(), order.size() * sizeof(int32_t));
  file.close();
  // The rename replaces the old file in one step, so a reader opens either the old order or the
  // new one.
  if (!written || ::renameat(folder.get(), temp.c_str(), folder.get(), name.c_str()) != 0)
    ::unlinkat(folder.get(), temp.c_str(), 0);
}

}  // namespace qx::item_dictionary
