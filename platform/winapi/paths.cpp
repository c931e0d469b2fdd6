/*
 * Translates path texts between their Windows form and host paths under one set of drive rules.
 * ParseDrives turns a setting into normalized drive folders. HostPath picks a base folder from the
 * start of the text and walks down from it, listing folders on disk when a name is not there as
 * written; WindowsPath goes back by comparing path components as text. Both take their rules as an
 * argument, and the set shared by the process is a separate static object that UsePathRules
 * replaces.
 */
#include "platform/winapi/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace qx::winapi {

namespace fs = std::filesystem;
using text::ustring;
using text::ustring_view;

namespace {

bool is_separator(char16_t c) { return c == u'\\' || c == u'/'; }

bool is_letter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c; }

// Runs of separators yield no empty parts, so "a\\b/" gives "a" and "b", and a text of separators
// alone gives an empty list.
std::vector<ustring> split(ustring_view s) {
  std::vector<ustring> parts;
  ustring part;
  for (char16_t c : s) {
    if (is_separator(c)) {
      if (!part.empty()) parts.push_back(std::move(part));
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(std::move(part));
  return parts;
}

fs::path start_of(const PathRules& rules) {
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  if (ec) here = "/";
  if (rules.start_folder.empty()) return here;
  return rules.start_folder.is_absolute() ? rules.start_folder : here / rules.start_folder;
}

// Without a trailing separator, so that it compares equal to the folder reached by "..".
fs::path folder_form(fs::path p) {
  // Normalizing "/srv/vb/" keeps the final slash as an empty filename, which parent_path removes.
  // The root has no relative part and stays "/".
  p = p.lexically_normal();
  if (p.has_relative_path() && p.filename().empty()) p = p.parent_path();
  return p;
}

bool exists_here(const fs::path& p) {
  struct stat st;
  // lstat does not follow links, so a symbolic link whose target is gone still counts as present
  // under its own name.
  return ::lstat(p.c_str(), &st) == 0;
}

std::vector<ustring> split_entries(ustring_view setting) {
  std::vector<ustring> out;
  size_t from = 0;
  for (;;) {
    const size_t semi = setting.find(u';', from);
    out.emplace_back(
        setting.substr(from, semi == ustring_view::npos ? ustring_view::npos : semi - from));
    if (semi == ustring_view::npos) return out;
    from = semi + 1;
  }
}

void set_reason(ustring* reason, ustring text) {
  if (reason) *reason = std::move(text);
}

}  // namespace

PathRules ParseDrives(ustring_view setting, fs::path start_folder) {
  PathRules rules;
  // Set before the loop, because start_of reads it when an entry's folder is relative.
  rules.start_folder = std::move(start_folder);
  for (const ustring& entry : split_entries(setting)) {
    const ustring e = text::Trim(entry);
    if (e.size() < 3 || !is_letter(e[0]) || e[1] != u'=') continue;
    const char16_t letter = upper(e[0]);
    // Z: is always the host's root: no setting moves it.
    if (letter == u'Z') continue;
    const ustring folder = text::Trim(ustring_view(e).substr(2));
    if (folder.empty()) continue;
    fs::path host(text::to_host(folder));
    if (host.is_relative()) host = start_of(rules) / host;
    // When a letter is given twice, the later entry wins.
    rules.drives[letter] = folder_form(host);
  }
  return rules;
}

std::optional<fs::path> HostPath(ustring_view windows, const PathRules& rules, ustring* reason) {
  if (windows.empty()) {
    set_reason(reason, u"パスが空です。");
    return std::nullopt;
  }
  fs::path base;  // ".." never climbs above it: a drive's folder, or the host's root
  ustring_view rest = windows;
  // Declared out here because `rest` is only a view: the joined text must outlive the branch that
  // builds it.
  ustring relative;
  // Tested before the single-separator case, which would otherwise take "\\server\x" for the host
  // path "/server/x".
  if (windows.size() >= 2 && windows[0] == u'\\' && windows[1] == u'\\') {
    set_reason(reason, ustring(u"ネットワーク上のパス ") + ustring(windows) + u" は使えません。");
    return std::nullopt;
  }
  if (windows.size() >= 2 && is_letter(windows[0]) && windows[1] == u':') {
    const char16_t letter = upper(windows[0]);
    if (letter == u'Z') {
      base = "/";
    } else if (auto it = rules.drives.find(letter); it != rules.drives.end()) {
      base = it->second;
    } else {
      set_reason(reason, ustring(u"ドライブ ") + letter + u": が割り当てられていません (" +
                             (rules.unread_setting.empty() ? ustring(u"設定 Drives")
                                                           : rules.unread_setting) +
                             u")。");
      return std::nullopt;
    }
    // No drive keeps a folder of its own: "C:name" is read from the drive's root.
    rest = windows.substr(2);
  } else if (is_separator(windows[0])) {
    base = "/";
  } else {
    base = "/";
    // The start folder becomes part of the walked text while the base is "/", so ".." in a
    // relative text can climb out of the start folder.
    relative = text::from_host(start_of(rules).native()) + u"/" + ustring(windows);
    rest = relative;
  }

  // Walk down from the base, each component as written when it is there, else the one entry
  // that matches it without case.
  base = folder_form(base);
  fs::path at = base;
  for (const ustring& part : split(rest)) {
    if (part == u".") continue;
    if (part == u"..") {
      // Works on the path's text: after a symbolic link it returns to the folder holding the link,
      // not to the parent of the link's target.
      if (at != base) at = at.parent_path();
      continue;
    }
    const std::string name = text::to_host(part);
    if (exists_here(at / name)) {
      at /= name;
      continue;
    }
    const ustring wanted = text::UCase(part);
    std::vector<std::string> matches;
    std::error_code ec;
    // If `at` is missing or cannot be listed, `ec` ends the loop without an exception.
    for (fs::directory_iterator it(at, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string entry = it->path().filename().native();
      if (text::UCase(text::from_host(entry)) == wanted) matches.push_back(entry);
    }
    if (matches.size() > 1) {
      // Directory order is arbitrary; sorting makes the message name the same two entries each
      // time.
      std::sort(matches.begin(), matches.end());
      set_reason(reason, ustring(u"フォルダ ") + text::from_host(at.native()) + u" に " +
                             text::from_host(matches[0]) + u" と " + text::from_host(matches[1]) +
                             u" があり、" + part + u" がどちらか決まりません。");
      return std::nullopt;
    }
    // Nothing of that name: it stays as written (a new file, or a path that is not there).
    at /= matches.empty() ? name : matches[0];
  }
  return at;
}

ustring WindowsPath(const fs::path& host, const PathRules& rules) {
  fs::path p = host.is_absolute() ? host : start_of(rules) / host;
  p = p.lexically_normal();
  // The mapped drive with the longest folder holding the path names it; else Z:.
  char16_t letter = u'Z';
  fs::path root = "/";
  size_t best = 0;
  for (const auto& [drive, folder] : rules.drives) {
    const fs::path f = folder_form(folder);
    const fs::path rel = p.lexically_relative(f);
    if (rel.empty() || *rel.begin() == "..") continue;
    const size_t depth = static_cast<size_t>(std::distance(f.begin(), f.end()));
    // With C at /srv and D at /srv/vb, "/srv/vb/a.txt" meets depths 2 and 3 and becomes
    // "D:\a.txt". On equal depth the lower letter stays, as the map is ordered.
    if (depth > best) {
      best = depth;
      letter = drive;
      root = f;
    }
  }
  ustring out{letter, u':'};
  const fs::path rel = p.lexically_relative(root);
  for (const fs::path& part : rel) {
    if (part == "." || part.empty()) continue;
    out += u'\\';
    out += text::from_host(part.native());
  }
  // A path equal to the drive's folder adds no component, so "D:" is completed to "D:\".
  if (out.size() == 2) out += u'\\';
  return out;
}

namespace {
PathRules& rules_in_use() {
  static PathRules rules;
  return rules;
}
}  // namespace

const PathRules& PathRulesInUse() { return rules_in_use(); }
// Assigns into the same object, so a reference obtained earlier from PathRulesInUse sees the new
// rules.
void UsePathRules(PathRules rules) { rules_in_use() = std::move(rules); }

}  // namespace qx::winapi
