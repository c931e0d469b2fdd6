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
  return qx::text::to_host(app.Path);
}

// `named` (the folder argument), else the program's folder; made absolute where it can be, and
// kept as App.Path with its bytes (text::from_host): the files are named from App.Path, so a
// folder "d\xFF" read as "d\uFFFD" would open another folder's files.
inline std::filesystem::path UseProgramFolder(qx::forms::AppInfo& app,
                                              const std::optional<std::filesystem::path>& named) {
  std::filesystem::path folder = named ? *named : ProgramFolder(app);
  std::error_code ec;
  if (const auto full = std::filesystem::absolute(folder, ec); !ec) folder = full;
  app.Path = qx::text::from_host(folder.native());
  return folder;
}

// The folder named by the program's first argument (App.Arguments, bytes kept), else its own.
inline std::filesystem::path UseProgramFolderArgument(qx::forms::AppInfo& app) {
  std::optional<std::filesystem::path> named;
  if (!app.Arguments.empty())
    named = std::filesystem::path(qx::text::to_host(app.Arguments.front()));
  return UseProgramFolder(app, named);
}

}  // namespace qx::apps
