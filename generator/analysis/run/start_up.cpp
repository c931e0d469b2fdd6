/*
 * Prepares a Tool for a run: its hooks are connected, then its start-up settings are read from the
 * program folder. The hooks come first because the "hhh" edition asks the WindowsDirectory hook
 * for its log folder. They keep references to the tool and the open files, so both must outlive
 * them.
 */
#include "generator/analysis/run/start_up.h"

#include <cstdlib>
#include <iostream>
#include <system_error>

#include "generator/analysis/read/settings.h"
#include "generator/analysis/tool/files.h"
#include "generator/analysis/tool/hand_back.h"
#include "generator/analysis/tool/run_log.h"
#include "generator/analysis/tool/tool.h"
#include "platform/winapi/shell.h"
#include "platform/winapi/system.h"

namespace qx::analysis {

using text::LCase;
using text::Left;

void ConnectStandIns(Tool& tool, OpenFiles& files, MainScreenPort* screen) {
  tool.Screen = screen;
  tool.WindowsDirectory = [] { return winapi::GetWindowsDirectoryA(); };
  tool.CloseFiles = [&files] { files.CloseAll(); };
  tool.HandBack = [&tool] {
    // The development environment is its transcript beside the log, named once the log folder
    // is known.
    winapi::ModelShell ide;
    if (const auto transcript = IdeTranscriptFile(tool)) ide.ide_transcript = *transcript;
    // Has to be in place before the hand-back starts; being declared after the model, it is also
    // destroyed before it.
    winapi::ScopedShell use(ide);
    HandBackProject(tool);
  };
  tool.ShowLog = [&tool](const std::filesystem::path& log) {
    // Read when needed, so a viewer named while the tool ran is used.
    const ustring viewer = IniGet(tool, u"LogViewer", u"", tool.ProgramFolder);
    ustring reason;
    // The program ends right after; standard error is the one place left to say why.
    if (winapi::ShowLogFile(log, viewer, &reason) == 0)
      std::cerr << "log viewer: " << text::to_utf8(text::escaped(reason)) << '\n';
  };
}

std::filesystem::path ProgramFolderHost() {
  // A variable that is set but empty counts as unset.
  if (const char* home = std::getenv("ZORNIKAS_HOME"); home && *home) return home;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  return std::filesystem::current_path(ec);
}

namespace {

ustring WithBackslash(ustring folder) {
  if (folder.empty() || folder.back() != u'\\') folder += u'\\';
  return folder;
}

// Takes off one backslash at most: "C:\" becomes "C:".
ustring WithoutBackslash(ustring folder) {
  if (!folder.empty() && folder.back() == u'\\') folder.pop_back();
  return folder;
}

}  // namespace

void ReadToolSettings(Tool& tool, const std::filesystem::path& program_folder) {
  std::error_code ec;
  std::filesystem::path start = std::filesystem::current_path(ec);
  // Provisional rules with the start folder alone, enough to find the settings file that holds the
  // real drive list.
  tool.Paths = winapi::PathRules{{}, start, {}};
  tool.ProgramHost = std::filesystem::absolute(program_folder, ec);
  if (ec) tool.ProgramHost = program_folder;
  tool.ProgramFolder = WithoutBackslash(winapi::WindowsPath(tool.ProgramHost, tool.Paths));
  // Z: needs no mapping, so the program folder's file can name the other drives.
  const ustring drives = IniGet(tool, u"Drives", u"", tool.ProgramFolder);
  tool.Paths = winapi::ParseDrives(drives, start);
  tool.Paths.unread_setting = tool.SettingsUnread;

  // Only the first three characters count, in lower case: "UKZ2" gives "ukz".
  tool.Edition = LCase(Left(IniGet(tool, u"Spec", u"", tool.ProgramFolder), 3));
  const bool ukz = tool.Edition == u"ukz" || tool.Edition == u"hhh";
  tool.ProductTitle = ukz ? u"ｕｋｚ" : u"ZORNIKA";
  tool.ProductName = tool.ProductTitle;
  tool.WindowCaption = ukz ? u"ｕｋｚ" : u"ＺＯＲＮＩＫＡ";

  const ustring lib = LCase(IniGet(tool, u"Lib", u"", tool.ProgramFolder));
  // Any other value, an empty one included, falls back to "bas".
  tool.LibVariant = lib == u"ios" || lib == u"old" ? lib : u"bas";

  tool.VersionText = u"5.49";
  tool.VersionLine = tool.ProductTitle + u" バージョン " + tool.VersionText;

  tool.LogFolder = WithBackslash(tool.ProgramFolder);
  if (tool.Edition == u"hhh" && tool.WindowsDirectory) {
    ustring windows = tool.WindowsDirectory();
    // Cuts the answer at its first NUL; without one, find gives npos and the whole text stays.
    windows = windows.substr(0, windows.find(u'\0'));
    if (!windows.empty()) tool.LogFolder = WithBackslash(windows);
  }
  tool.AnalysisMode = tool.Edition == u"hhh" ? u"hhh" : u"";

  tool.CurrentFolder = winapi::WindowsPath(start, tool.Paths);
  // The first two characters are the drive: "C:\work" gives "C:".
  tool.CurrentDrive = Left(tool.CurrentFolder, 2);
}

}  // namespace qx::analysis
