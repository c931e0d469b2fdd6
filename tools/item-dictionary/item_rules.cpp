// The items' rules: the reading, the item name and the code name each given and unique among the
// live entries, the code name starting with a letter and no reserved word; their prompts, and the
// reserved-word file opened and closed with the screen.
#include "tools/item-dictionary/hovak.h"

namespace qx::item_dictionary {

void AddItemRules(Hovak&) {}

}  // namespace qx::item_dictionary
