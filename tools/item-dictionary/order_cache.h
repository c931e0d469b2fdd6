// A view's list order kept between runs, per user, so a start over a large dictionary that no one
// changed since shows its first line without reading and sorting the whole field: the places of
// the view's lines in list order, under the dictionary's identity (device, inode), size and both
// change times with their nanoseconds. The files lie in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache) under quellor/hovak2, never beside the dictionary, whose
// folder may be shared or read-only; folder and files are the user's own (0700, 0600), written
// whole to a new file then renamed, and never reached through a link. A cache is only a help:
// one that is missing, damaged, short, someone else's or of another state is not used, and one
// that cannot be written is left unwritten, without a word.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/item-dictionary/dictionary_files.h"

namespace qx::item_dictionary {

// A file's identity, size and change times, as bytes: two states are compared whole.
std::string FileStateOf(const struct stat& st);
// The size of the file in that state; 0 for no state.
long long FileStateSize(std::string_view state);

// The places in list order of field `f` of the dictionary in state `state`, as kept; none when
// no kept order is of that state and field, or it does not hold together (every place a record
// of the file, none twice, its check sum right).
std::optional<std::vector<int32_t>> KeptListOrder(std::string_view state, Field f);

// The first places of a list's order (what a window shows first), its number of lines and, when
// known, its last places (what a move to the last line shows).
struct ListHead {
  int32_t lines = 0;
  std::vector<int32_t> places;
  std::vector<int32_t> tail;
};

// The head of a kept order, read and checked at once (every place a record of the file, none
// twice, the head's own check sum right): the rest is read and the whole checked by
// KeptListOrder. None when no kept order is of that state and field, its size does not fit, or
// its head does not hold together.
inline constexpr int32_t kKeptHeadLines = 4096;
std::optional<ListHead> KeptListHead(std::string_view state, Field f);

// Keeps `order`, the places of field `f`'s lines in list order, for the dictionary in `state`.
void KeepListOrder(std::string_view state, Field f, const std::vector<int32_t>& order);

// Whether the file was last changed in an earlier clock tick than `read_at` (the coarse clock
// when a read of it began): a change in the tick of the read could leave its times as they were,
// so only such a read is kept.
bool ChangedBefore(std::string_view state, const struct timespec& read_at);

}  // namespace qx::item_dictionary
