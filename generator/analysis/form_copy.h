// The copy of a form module for the documentation projects, keeping only the procedures marked as
// written by hand; the checked file opening it uses, and the file routines the menu replacement
// shares. Also the block grammar of form texts, read on a line's bytes as they stand in the file
// (CP932): every keyword is ASCII, and no CP932 trail byte can fake a blank or a ".".
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/files.h"
#include "generator/analysis/tool.h"

namespace qx::analysis {

// ---- form text ----
// The lines of a file as their bytes, without their line ends (CR LF or LF; a last line without
// one counts). None when it cannot be read, with `reason`.
std::optional<std::vector<std::string>> ReadRawLines(const std::filesystem::path& file,
                                                     ustring* reason = nullptr);
std::optional<std::vector<std::string>> ReadRawLines(int fd, ustring* reason = nullptr);
// The line without its leading blanks.
std::string_view LeadTrim(std::string_view line);
// ASCII comparison without case.
bool StartsNoCase(std::string_view text, std::string_view head);
bool EqualsNoCase(std::string_view a, std::string_view b);
// A block start: "BEGIN " and more (property groups run the word on, "BeginProperty", and are
// none). A block end: "END" alone. Both on a line without its leading blanks.
bool IsBlockStart(std::string_view trimmed);
bool IsBlockEnd(std::string_view trimmed);

// ---- file routines ----
// Deletes the file (a link itself, never what it points to); every error is ignored.
void FileDelete(const std::filesystem::path& file);
// Both paths name one file, links followed.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Opens the file `path` (a Windows text) for `mode` ("Input", "Output" or "Random") on a free
// number of `files`, put in `number`. Answers 0, or the Basic error number after reporting the
// failure under the file's role `kind`; -1 when the developer cancels in the offer to silence
// further notices, made when `record_length` is given.
int FileOpenMode(Tool& tool, OpenFiles& files, const ustring& path, ustring_view mode, int& number,
                 ustring_view kind, std::optional<int> record_length = std::nullopt);
// Reports that the file of role `kind` at `path` could not be opened, for `reason`, as
// FileOpenMode does (with `offer`: the offer to silence further notices). -1 when cancelled there.
int OpenFailureReport(Tool& tool, const ustring& path, ustring_view kind, ustring_view reason, bool offer);

// Copies `source` to `target` (Windows texts) and, when that worked, gives the target the
// source's permission bits. The outcome stays in FileCopyError and FileCopyErrorText.
void FileCopyKeepAttr(Tool& tool, const ustring& source, const ustring& target);

// ---- the copy ----
// The kind of a procedure header ("SUB", "FUNCTION", "PROPERTY"), "" for any other line; a
// header is shortened to what follows its kind words.
ustring ProcKindGet(ustring& header);
// Writes the form module `path` (a Windows text) to the DocVbpPath folder under its own name:
// its first line, its description block, its attribute lines and its hand-made procedures, each
// followed by an empty line. Failures are reported.
void FormCopyHandMade(Tool& tool, OpenFiles& files, const ustring& path);

}  // namespace qx::analysis
