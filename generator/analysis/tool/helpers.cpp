/*
 * Converts and tests the short texts that the analysis passes around: type names, row flags,
 * statement tokens, paths and counts. The functions keep no state of their own. The file-name
 * functions share two position finders, so they agree on where a name and its extension begin.
 * Paths are turned from host form to Windows form on the way in, and back again for display.
 */
#include "generator/analysis/tool/helpers.h"

#include <algorithm>
#include <string>

#include "platform/forms/forms.h"
#include "runtime/runtime.h"

namespace qx::analysis {

using text::Trim;
using text::UCase;

bool IsOptionClass(ustring_view cls) {
  const ustring c = UCase(cls);
  return c == u"OPTIONBUTTON" || c == u"SSOPTION";
}

namespace {

struct TypeNames {
  ustring_view code;
  ustring_view name;
  std::initializer_list<ustring_view> accepted;
};

// Several accepted names share one code, so a round trip loses the suffix: "数値01" becomes "numb",
// which becomes "数値".
const TypeNames kTypes[] = {
    {u"numb", u"数値", {u"数値", u"数値1", u"数値01", u"数値02"}},
    {u"snum", u"符数", {u"符数"}},
    {u"code", u"コード", {u"コード", u"コード1", u"コード01", u"コード02"}},
    {u"date", u"日付", {u"日付", u"日付1", u"日付01", u"日付02"}},
    {u"time", u"時刻", {u"時刻"}},
    {u"name", u"名称", {u"名称", u"名称1", u"名称01", u"名称02"}},
    {u"memo", u"メモ", {u"メモ", u"メモ1", u"メモ01"}},
};

}  // namespace

ustring TypeCodeToName(const ustring& type) {
  const ustring t = Trim(type);
  for (const TypeNames& e : kTypes)
    if (t == e.code) return ustring(e.name);
  // An unknown type goes back with its blanks, since only the copy used for comparing is trimmed.
  return type;
}

ustring TypeNameToCode(const ustring& type) {
  const ustring t = Trim(type);
  for (const TypeNames& e : kTypes)
    for (ustring_view name : e.accepted)
      if (t == name) return ustring(e.code);
  return type;
}

namespace {

// Null and Empty read as "": the columns are texts.
ustring Text(const ItemValue& v) {
  return v.kind() == ItemValue::Kind::String ? v.as_string() : ustring();
}

}  // namespace

ustring ItemFlagGet(const MainScreenPort& screen, ustring_view control) {
  const ustring wanted = UCase(control);
  for (const Row& row : screen.Rows()) {
    // The first matching row wins. A prefix that is not a string counts as "", so such a row
    // matches "_" plus its abbreviation.
    if (UCase(Text(row[kPrefix]) + u"_" + Text(row[kObjAbbr])) != wanted) continue;
    return row[kPreCheck].is_null() ? ustring(u"N") : Text(row[kPreCheck]);
  }
  return u"";
}

void SmrGetPrm(ustring& token, ustring& rest) {
  // The runtime's cutter, with the tool's own number for its one impossible case.
  if (!rest.empty() && rest.front() == u' ') runtime::QX_SysError(u"SmrGetPrm に", 311);
  runtime::SmrGetPrm(token, rest);
}

// Only `s` is upper-cased, so a key holding lower-case letters would not match.
bool StartsBlind(ustring_view s, ustring_view upper_key) {
  return s.size() >= upper_key.size() && UCase(s.substr(0, upper_key.size())) == upper_key;
}

// Takes off a single comma: "a,," becomes "a,".
ustring TrailCommaCut(const ustring& text) {
  if (!text.empty() && text.back() == u',') return text.substr(0, text.size() - 1);
  return text;
}

namespace {

// Where the file name begins: after the last "\".
size_t NameStart(ustring_view path) {
  const size_t slash = path.rfind(u'\\');
  return slash == ustring_view::npos ? 0 : slash + 1;
}

// The last "." of the file name, npos when it has none.
size_t ExtDot(ustring_view path) {
  // A dot inside a folder name does not count: in "C:\a.b\file" the dot is at 4 but the name
  // starts at 7.
  const size_t dot = path.rfind(u'.');
  return dot != ustring_view::npos && dot >= NameStart(path) ? dot : ustring_view::npos;
}

}  // namespace

ustring FileNameGet(ustring_view path) { return ustring(path.substr(NameStart(path))); }

// With no extension the position is npos, and substr then keeps the whole path.
ustring PathNoExt(ustring_view path) { return ustring(path.substr(0, ExtDot(path))); }

ustring FileExtGet(ustring_view path) {
  const size_t dot = ExtDot(path);
  return dot == ustring_view::npos ? ustring() : ustring(path.substr(dot + 1));
}

bool IsWindowsText(ustring_view path) {
  if (path.size() >= 2 && path[0] == u'\\' && path[1] == u'\\') return true;
  return path.size() >= 2 && path[1] == u':' &&
         ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

ustring IncomingPath(const winapi::PathRules& rules, ustring_view path) {
  if (path.empty() || IsWindowsText(path)) return ustring(path);
  const ustring host = text::Replace(path, u"\\", u"/");
  return winapi::WindowsPath(std::filesystem::path(text::to_host(host)), rules);
}

ustring ShownPath(const StartSettings& settings, ustring_view path) {
  const bool root_drive = path.size() >= 2 && (path[0] == u'Z' || path[0] == u'z') &&
                          path[1] == u':' &&
                          (path.size() == 2 || path[2] == u'\\' || path[2] == u'/');
  if (!root_drive) return ustring(path);
  // The path rules are asked first; the plain text conversion below serves when they give no host
  // path, turning "Z:\work\a.frm" into "/work/a.frm" and "Z:" into "/".
  if (const auto host = winapi::HostPath(path, settings.Paths))
    return text::from_host(host->native());
  const ustring rest = text::Replace(path.substr(2), u"\\", u"/");
  return rest.empty() ? ustring(u"/") : rest;
}

std::optional<long> DecimalCount(ustring_view text, long most) {
  if (text.empty()) return std::nullopt;
  long n = 0;
  for (const char16_t c : text) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + (c - u'0');
    // Checking after each digit stops a long text early: with the default limit `n` never passes
    // 327679, so it cannot overflow. Leading zeros are accepted, so "007" gives 7.
    if (n > most) return std::nullopt;
  }
  return n;
}

ustring DecimalText(int n) { return text::from_utf8(std::to_string(n)); }

// Event handlers may run inside this call, so a caller should not assume that screen state is
// unchanged afterwards.
void LetEventsRun() {
  if (forms::Session::has_current()) forms::DoEvents();
}

bool OneOf(ustring_view s, std::initializer_list<ustring_view> set) {
  return std::find(set.begin(), set.end(), s) != set.end();
}

}  // namespace qx::analysis
