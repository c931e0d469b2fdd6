// Private to platform/winapi: the help engine's window, shown from a text file.
#pragma once

#include <filesystem>

#include "platform/winapi/winapi.h"

namespace qx::winapi {

// What a look for a help text found: the text (UTF-8, a byte-order mark dropped), or why there
// is none to show. A text far larger than a help text is not read.
struct HelpText {
  enum class Fault { None, Missing, NotAFile, Unreadable, TooLarge };
  Fault fault = Fault::None;
  int error = 0;  // Unreadable: the system's error number
  ustring text;
};
HelpText read_help_text(const std::filesystem::path& file);
// Shows `text` from its top in the session's help window, made at the first call.
void show_help_window(forms::Session& s, ustring_view caption, ustring_view text);
// Unloads the help window when it is open.
void close_help_window(forms::Session& s);

}  // namespace qx::winapi
