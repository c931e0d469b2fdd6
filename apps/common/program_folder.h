// The folder an entry program's data files lie in: the one named on its command line, else the
// program's own folder. Kept whole in App.Path, from which the programs name their files and help.
//
// Inline, so that a program's main uses it without another library to link.
#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::apps {

// The folder of the running program file; App.Path when the system cannot tell.
inline std::filesystem::path ProgramFolder(const qx::forms::AppInfo& app) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  return qx::text::to_utf8(app.Path);
}

// `named` (the folder argument), else the program's folder; made absolute where it can be, and
// kept as App.Path.
inline std::filesystem::path UseProgramFolder(qx::forms::AppInfo& app,
                                              const std::optional<std::filesystem::path>& named) {
  std::filesystem::path folder = named ? *named : ProgramFolder(app);
  std::error_code ec;
  if (const auto full = std::filesystem::absolute(folder, ec); !ec) folder = full;
  app.Path = qx::text::from_utf8(folder.string());
  return folder;
}

}  // namespace qx::apps
