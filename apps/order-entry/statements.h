// The item definitions of the order-slip screen (its program-summary module 受注業務0002): one
// statement line per item, head, body and tail in position order.
#pragma once

#include <string>
#include <vector>

namespace qx::order_entry {

// The 13 statements as the screen's first load parses them.
const std::vector<std::u16string>& ItemStatements();

}  // namespace qx::order_entry
