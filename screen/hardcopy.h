// The screen hard copy: the form printed as it is drawn, after the user's OK.
#pragma once

#include "screen/screen.h"

namespace qx::screen {

// Asks HARDCOPY; on OK lets pending window events run, shows the hourglass over the form, prints
// it and gives the arrow back. A print that failed shows HARDCOPYERROR with the failure's text;
// a copy the front end saved to a file (no printer) is named in the message line. Result 0.
int QX_Hardcopy(Screen& s);

// MN_Hardcopy: the hard copy once the screen is ready; nothing before.
void OnHardcopyMenu(Screen& s);

}  // namespace qx::screen
