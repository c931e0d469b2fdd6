// The item definitions of the dictionary screen (its program-summary module Hovak0002): one
// statement line per item, in position order.
#pragma once

#include <string>
#include <vector>

namespace qx::item_dictionary {

// The three statements as the screen's first load parses them.
const std::vector<std::u16string>& ItemStatements();

}  // namespace qx::item_dictionary
