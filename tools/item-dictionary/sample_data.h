// A sample dictionary and reserved-word file for a person to try the item-name dictionary tool.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qx::item_dictionary {

// Lays Hovak.Dct (about fifty entries of business items, a few of them deleted) and KeyWd.Dct (the
// words a code name must not be) out in `folder`. A file that exists already is left as it is, so
// entries made meanwhile are never lost. Answers what went wrong (empty: nothing).
std::vector<std::u16string> WriteSampleData(const std::filesystem::path& folder);

}  // namespace qx::item_dictionary
