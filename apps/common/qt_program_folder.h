// The program folder taken from a Qt program's command line: its first argument, as left once Qt
// has taken its own options. For mains built with the Qt front end only.
#pragma once

#include <QCoreApplication>
#include <QStringList>
#include <filesystem>
#include <optional>

#include "apps/common/program_folder.h"

namespace qx::apps {

inline std::filesystem::path UseProgramFolderArgument(qx::forms::AppInfo& app) {
  const QStringList args = QCoreApplication::arguments();
  std::optional<std::filesystem::path> named;
  if (args.size() > 1) named = std::filesystem::path(args[1].toStdString());
  return UseProgramFolder(app, named);
}

}  // namespace qx::apps
