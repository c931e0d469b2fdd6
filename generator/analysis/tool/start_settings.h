// The start flags and the settings fixed at start-up: what the run was asked for and where it
// works.
#pragma once

#include <filesystem>

#include "platform/text/text.h"
#include "platform/winapi/paths.h"

namespace qx::analysis {

using text::ustring;

struct StartSettings {
  // ---- start flags, recomputed at every full project choice ----
  bool BatchMode = false;
  bool ExternalStart = false;
  bool AddInStart = false;
  bool OmitInfo = false;

  // ---- settings fixed at start-up ----
  std::filesystem::path ProgramHost;  // the program folder on the host
  ustring ProgramFolder;              // the same as a Windows text, without a trailing "\"
  winapi::PathRules Paths;            // host "/" is Z:, other drives by "Drives"
  ustring Edition;                    // "ukz", "hhh", "dwf", "vvv" or any other text
  ustring ProductTitle = u"ZORNIKA";
  ustring ProductName = u"ZORNIKA";
  ustring WindowCaption = u"ＺＯＲＮＩＫＡ";
  ustring LibVariant = u"bas";  // "ios", "bas" or "old"
  ustring VersionText = u"5.49";
  ustring VersionLine = u"ZORNIKA バージョン 5.49";
  ustring LogFolder;       // with a trailing "\"
  ustring SettingsStem;    // of the last successful settings read; empty: none
  ustring SettingsUnread;  // why the last read found a settings file it could not read

  ustring AnalysisMode;  // "", "Msg", "MsgLess" or "hhh"

  // The process never changes its own folder: the file dialog starts here.
  ustring CurrentDrive;   // "Z:"
  ustring CurrentFolder;  // "Z:\home\u"
};

}  // namespace qx::analysis
