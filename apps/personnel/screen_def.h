// The personnel-change screen as the screen library runs it: 28 head items, no lines, no tail.
#pragma once

#include "screen/def.h"

namespace qx::personnel {

const qx::screen::ScreenDef& PersonnelDef();

}  // namespace qx::personnel
