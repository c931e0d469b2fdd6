// Sample data files for a person to try the order-slip program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qx::order_entry {

// Lays sample data out in `folder`: an orderer file and a product file to look up, and a slip
// file holding a few slips. A file that exists already is left as it is, so slips written
// meanwhile are never lost. Answers what went wrong (empty: nothing).
std::vector<std::u16string> WriteSampleData(const std::filesystem::path& folder);

}  // namespace qx::order_entry
