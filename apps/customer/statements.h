// The item definitions of the customer-master screen (its program-summary module Walnu0002): one
// statement line per item, in position order.
#pragma once

#include <string>
#include <vector>

namespace qx::customer {

// The ten statements as the screen's first load parses them.
const std::vector<std::u16string>& ItemStatements();

}  // namespace qx::customer
