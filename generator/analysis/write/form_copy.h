// The copy of a form module for the documentation projects, keeping only the procedures marked as
// written by hand; the checked file opening it uses, and the file routines the menu replacement
// shares.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/analysis/read/read_text.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

// ---- file routines ----
// Both paths name one file, links followed.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Opens the file `path` (a Windows text) for `mode` ("Input", "Output" or "Random") on a free
// number of `files`, put in `number`. Answers 0, or the Basic error number after reporting the
// failure under the file's role `kind`; -1 when the developer cancels in the offer to silence
// further notices, made when `record_length` is given.
int FileOpenMode(RunLog& log, ProjectInHand& project, OpenFiles& files, const ustring& path,
                 ustring_view mode, int& number, ustring_view kind,
                 std::optional<int> record_length = std::nullopt);
// Reports that the file of role `kind` at `path` could not be opened, for `reason`, as
// FileOpenMode does (with `offer`: the offer to silence further notices). -1 when cancelled there.
int OpenFailureReport(RunLog& log, ProjectInHand& project, const ustring& path, ustring_view kind,
                      ustring_view reason, bool offer);

// Copies `source` to `target` (Windows texts) and, when that worked, gives the target the
// source's permission bits. The outcome stays in FileCopyError and FileCopyErrorText.
void FileCopyKeepAttr(const StartSettings& settings, ProjectInHand& project, const ustring& source,
                      const ustring& target);

// ---- the copy ----
// The kind of a procedure header ("SUB", "FUNCTION", "PROPERTY"), "" for any other line; a
// header is shortened to what follows its kind words.
ustring ProcKindGet(ustring& header);
// Writes the form module `path` (a Windows text) to the DocVbpPath folder under its own name:
// its first line, its description block, its attribute lines and its hand-made procedures, each
// followed by an empty line. Failures are reported.
void FormCopyHandMade(RunLog& log, ProjectInHand& project, OpenFiles& files, const ustring& path);

}  // namespace qx::analysis
