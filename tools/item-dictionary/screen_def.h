// The dictionary screen as the screen library runs it: three head items, no lines, no tail.
#pragma once

#include "screen/def.h"

namespace qx::item_dictionary {

const qx::screen::ScreenDef& DictionaryDef();

}  // namespace qx::item_dictionary
