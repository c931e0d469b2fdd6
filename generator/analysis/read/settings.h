// The settings file <stem>.INI (ZORNIKA, else QUELLOR) in a folder given as a Windows text, and
// its two companions around an update: <stem>.I~I (the new file) and <stem>.I@I (the old one).
#pragma once

#include "generator/analysis/tool/start_settings.h"
#include "platform/text/text.h"

namespace qx::analysis {

using text::ustring_view;

// The key's value in the tool's section (one pair of quotes taken off), or `default_value`.
// Remembers the stem whose file it read; a file left as <stem>.I@I is renamed back first.
ustring IniGet(StartSettings& settings, ustring_view key, ustring_view default_value,
               ustring_view folder);
// Stores the key with the value in quotes: in place where the section has it, else after the
// section's last line (the section appended when missing). Nothing without a readable file of the
// remembered stem, and nothing for a key or value with no CP932 form (it would name something
// else). True when the file was replaced.
bool IniPut(StartSettings& settings, ustring_view key, ustring_view value, ustring_view folder);

}  // namespace qx::analysis
