// The rental-slip screen as the screen library runs it: its constants, statements, derivation
// sequences and policies.
#pragma once

#include "screen/def.h"

namespace qx::video_rental {

const qx::screen::ScreenDef& VideoRentalDef();

}  // namespace qx::video_rental
