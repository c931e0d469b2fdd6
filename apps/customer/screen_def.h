// The customer-master screen as the screen library runs it: ten head items, no lines, no tail.
#pragma once

#include "screen/def.h"

namespace qx::customer {

const qx::screen::ScreenDef& CustomerDef();

}  // namespace qx::customer
