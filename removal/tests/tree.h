// A throwaway home for the removal tests: an install folder, a home and a data folder of their
// own, with HOME and XDG_DATA_HOME pointed there so no person's menu is ever touched.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/testing/tests/support.h"

namespace qx::removal::testing {

namespace fs = std::filesystem;

using qx::testing::ScopedEnv;

struct Tree {
  qx::testing::TempFolder root{"gorvina"};
  fs::path install = root / "install";
  fs::path home = root / "home";
  fs::path data = root / "data";
  fs::path apps = data / "applications";
  ScopedEnv home_env{"HOME", home.string()};
  ScopedEnv data_env{"XDG_DATA_HOME", data.string()};

  Tree() {
    fs::create_directories(install);
    fs::create_directories(home);
    fs::create_directories(apps);
  }
  ~Tree() {
    // A test may have taken the write permission away; give it back so the folder can go.
    std::error_code ignored;
    fs::permissions(install, fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  static void Write(const fs::path& p, std::string_view bytes = "x") {
    qx::testing::WriteBytes(p, bytes);
  }
  static bool There(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
  }
};

}  // namespace qx::removal::testing
