// The key-filter support library: what the screens hand it and when.
#include "platform/winapi/winapi.h"
#include "screen/screen.h"

namespace qx::screen {

// Hands the form's window to the key filter and, on release, gives back the input context kept in
// the screen block.
void PurgeKeyFilter(Screen& s) { qx::winapi::CspPurgeFilterReq(s.form.form->hwnd()); }

void RegisterAltKeys(Screen& s) {
  qx::forms::Form& form = *s.form.form;
  // A name for which the form yields no control is skipped.
  for (const auto& name : s.def.alt_key_buttons)
    if (const qx::forms::Control* button = form.control(name))
      qx::winapi::CspAddAltKeyCode(form.hwnd(), button->hwnd(), 2);
}

void ReleaseScreen(Screen& s) {
  PurgeKeyFilter(s);
  ScreenBlock& pp = s.pp;
  if (pp.ImeContext != 0)
    qx::winapi::ImmReleaseContext(static_cast<long>(pp.ImeWindow),
                                  static_cast<long>(pp.ImeContext));
  // Zeroed so that a second call skips the release.
  pp.ImeContext = 0;
  pp.ImeWindow = 0;
}

}  // namespace qx::screen
