// The "/make " run without a window: the project of the command line analysed, its rows filled
// and the summary table and program-summary module written, every question answered by the batch
// front end, the outcome as the process's exit status.
#pragma once

#include <filesystem>
#include <iosfwd>

#include "platform/text/text.h"

namespace qx::analysis {

// The exit statuses of a run.
enum MakeStatus : int {
  kMakeDone = 0,       // both files written
  kMakeAborted = 1,    // the run gave up, or a file was not written
  kMakeNoProject = 2,  // the command line names no project
  kMakeOtherCopy = 3,  // another copy of the tool runs from the same program folder
};

// The name the tool's running copy is locked under in its program folder; the windowed tool and
// the headless run share it, so neither runs beside the other.
inline constexpr const char* kToolLockName = "zornikas";

// Runs "/make <project>" (the command line as the tool reads it) with the settings of
// `program_folder`. Status 2 and 3 are said in one line on `errors` and leave the log alone.
int RunMake(text::ustring_view command, const std::filesystem::path& program_folder,
            std::ostream& errors);

}  // namespace qx::analysis
