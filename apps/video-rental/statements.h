// The item definitions of the rental-slip screen (its program-summary module ビデオ貸出業務0002):
// one statement line per item, head, body and tail in position order.
#pragma once

#include <string>
#include <vector>

namespace qx::video_rental {

// The 23 statements as the screen's first load parses them.
const std::vector<std::u16string>& ItemStatements();

}  // namespace qx::video_rental
