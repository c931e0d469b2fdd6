// Small routines the analysis and the tool's screens share, and the file-name parts of a
// Windows path ("\" separates).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "generator/analysis/tool/port.h"
#include "generator/analysis/tool/start_settings.h"
#include "platform/text/text.h"
#include "platform/winapi/paths.h"
#include "platform/winapi/system.h"

namespace qx::analysis {

// True for "OPTIONBUTTON" and "SSOPTION", in any case.
bool IsOptionClass(ustring_view cls);
// Between the type codes of statements ("numb") and their Japanese names ("数値"); the argument
// unchanged when it names none.
ustring TypeCodeToName(const ustring& type);
ustring TypeNameToCode(const ustring& type);
// The pre-check column of the main-screen row whose prefix "_" abbreviation is `control` (case-
// blind): "N" when the column is Null, "" when no row in use matches.
ustring ItemFlagGet(const MainScreenPort& screen, ustring_view control);
// Cuts the first blank-terminated token off `rest` (leading blanks of what remains go too); no
// blank: an empty token and `rest` unchanged.
void SmrGetPrm(ustring& token, ustring& rest);
ustring TrailCommaCut(const ustring& text);
// Whether `s` begins with `upper_key` (upper case), case-blind.
bool StartsBlind(ustring_view s, ustring_view upper_key);
// The note behind a report whose fault can make the generated program fail to compile.
inline constexpr ustring_view kMayNotCompileNote =
    u"\r\n★このために、文法エラーが含まれたプログラムを生成する場合があります。";
// The last line of a box that asks the developer to correct the rows before F12 writes them.
inline constexpr ustring_view kCorrectTheRowsNote =
    u"総括表とプログラム総括情報を書き出せませんので、修正してください。";
// Whether `s` is one of `set`, exactly.
bool OneOf(ustring_view s, std::initializer_list<ustring_view> set);
// The platform test that picks the keys of the development environment's open dialog.
using winapi::IsWin95;

ustring FileNameGet(ustring_view path);
ustring PathNoExt(ustring_view path);
ustring FileExtGet(ustring_view path);

// Whether `path` is a Windows path of its own: a drive letter and ":", or "\\server".
bool IsWindowsText(ustring_view path);
// A path coming in from the host (a command-line argument, a dialog answer): a Windows text
// ("C:\...", "\\server\...") stays; anything else is a host path, in which "\" also separates,
// made absolute against the start folder and given as its Windows text.
ustring IncomingPath(const winapi::PathRules& rules, ustring_view path);
// A path as a person reads it or a later run reads it back (log, boxes, captions, settings): a
// text on the drive that stands for the host's root (Z:) as the host path it names, spelled as
// the host spells it; any other text as given.
ustring ShownPath(const StartSettings& settings, ustring_view path);

// A count as a file holds it: decimal digits and nothing else, at most `most`. A sign, point,
// separator, exponent or full-width digit would make a reader take another number; none then.
std::optional<long> DecimalCount(ustring_view text, long most = 32767);

// The decimal digits of `n`, "-" before a negative one.
ustring DecimalText(int n);

// Lets pending window events run; outside a session there are none.
void LetEventsRun();

}  // namespace qx::analysis
