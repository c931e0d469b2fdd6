// Sample data files for a person to try the personnel-change program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qx::personnel {

// Lays sample data out in `folder`: the four code files and a change file holding a few dozen
// changes. A file that exists already is left as it is, so records written meanwhile are never
// lost. Answers what went wrong (empty: nothing).
std::vector<std::u16string> WriteSampleData(const std::filesystem::path& folder);

}  // namespace qx::personnel
