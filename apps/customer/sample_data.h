// A sample customer file for a person to try the customer-master program.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qx::customer {

// Lays WalnuCd.Fil out in `folder` with about thirty customers, a few of them deleted. A file
// that exists already is left as it is, so customers entered meanwhile are never lost. Answers
// what went wrong (empty: nothing).
std::vector<std::u16string> WriteSampleData(const std::filesystem::path& folder);

}  // namespace qx::customer
