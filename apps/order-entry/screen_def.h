// The order-slip screen as the screen library runs it: its constants, statements, derivation
// sequences and policies.
#pragma once

#include "screen/def.h"

namespace qx::order_entry {

const qx::screen::ScreenDef& OrderEntryDef();

}  // namespace qx::order_entry
