// Private to platform/winapi: the help engine's window, shown from a text file.
#pragma once

#include <filesystem>
#include <optional>

#include "platform/winapi/winapi.h"

namespace qx::winapi {

// The file's text (UTF-8, a byte-order mark dropped); nothing when it cannot be read or is far
// larger than a help text (it is then not read).
std::optional<ustring> read_help_text(const std::filesystem::path& file);
// Shows `text` from its top in the session's help window, made at the first call.
void show_help_window(forms::Session& s, ustring_view caption, ustring_view text);
// Unloads the help window when it is open.
void close_help_window(forms::Session& s);

}  // namespace qx::winapi
