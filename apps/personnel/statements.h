// The item definitions of the personnel-change screen (its program-summary module Dervalt0002):
// one statement line per item, in position order.
#pragma once

#include <string>
#include <vector>

namespace qx::personnel {

// The 28 statements as the screen's first load parses them.
const std::vector<std::u16string>& ItemStatements();

}  // namespace qx::personnel
