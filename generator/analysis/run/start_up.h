// The start of a run: the tool's neighbours connected and its start-up settings read.
#pragma once

#include <filesystem>

#include "generator/analysis/tool/tool.h"

namespace qx::analysis {

class OpenFiles;

// Connects the neighbours to the real stand-ins: the log shown by the program of the settings key
// "LogViewer" in the program folder (xdg-open when empty), the Windows folder of
// GetWindowsDirectoryA, `files` closed at the end of the run, the hand-back written to the
// development environment's transcript beside the log, and `screen` as the main screen.
// The program's start-up calls it before ReadToolSettings.
void ConnectStandIns(Tool& tool, OpenFiles& files, MainScreenPort* screen);

// The program folder: ZORNIKAS_HOME when set, else the executable's folder.
std::filesystem::path ProgramFolderHost();
// Fixes the start-up settings from the settings file in the program folder: path rules
// ("Drives"), edition ("Spec"), titles, library variant ("Lib"), version line, log folder and
// analysis mode. The start folder becomes the current drive and folder.
void ReadToolSettings(Tool& tool, const std::filesystem::path& program_folder);

}  // namespace qx::analysis
