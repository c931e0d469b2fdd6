// Windows paths on Linux. The programs hold Windows texts and run their path routines as
// written; these turn such a text into the host file it names and back.
//   Host "/" is drive Z: ("/home/u/p/Order.vbp" is "Z:\home\u\p\Order.vbp"). Other drives map by
//   the "Drives" setting ("C=/srv/vb;D=/mnt/d"). A text beginning with "/" is a host path in
//   which "\" also separates. Each component matches exactly, else without case.
//   Host names keep their bytes both ways (text::from_host / to_host): a folder "d\xFF" is never
//   taken for "d\xEF\xBF\xBD", which a UTF-8 reading with replacement would make of it.
#pragma once

#include <filesystem>
#include <map>
#include <optional>

#include "platform/text/text.h"

namespace qx::winapi {

struct PathRules {
  std::map<char16_t, std::filesystem::path> drives;  // upper-case letter -> host folder
  std::filesystem::path start_folder;                // relative host paths are made absolute here
  // Why the setting that maps the drives could not be read ("" when it was, or is not there): an
  // unmapped drive is then put down to that, not to the setting.
  text::ustring unread_setting;
};

// The "Drives" setting's text as rules: entries "<letter>=<host folder>" between ";" (entries
// that do not read are left out, and so is Z:, which is always the host's root). A relative
// folder is taken against `start_folder`.
PathRules ParseDrives(text::ustring_view setting, std::filesystem::path start_folder);
// The host path a Windows text names. None when it cannot name one (an unmapped drive, a
// "\\server" path, two components matching one name without case); `reason` then says why.
// "\" and "/" both separate; ".." never climbs above the drive's folder. A component missing
// from its folder stays as written, so a new file, or a path that is not there, still gets a
// host path (its open then fails as usual).
std::optional<std::filesystem::path> HostPath(text::ustring_view windows, const PathRules& rules,
                                              text::ustring* reason = nullptr);
// The Windows text of a host path (made absolute against the start folder first).
// The drive is the mapped one whose folder holds the path most closely, else Z:.
text::ustring WindowsPath(const std::filesystem::path& host, const PathRules& rules);

// The rules the stand-ins use for the Windows texts the programs hand them (the help file, the
// transcript of the development environment): none mapped and the process's folder at start;
// a program that reads "Drives" puts its own in place.
const PathRules& PathRulesInUse();
void UsePathRules(PathRules rules);

}  // namespace qx::winapi
