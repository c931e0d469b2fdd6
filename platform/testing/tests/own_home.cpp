// Linked into every test program: before any test runs, the process gets a home folder and XDG
// base folders of its own, made fresh in the temporary folder and removed at its end. However the
// program was started (ctest, by hand, from a debugger), no test reads or writes the account's own
// state (the tool's log in edition hhh), cache, data or settings, and the programs the tests start
// inherit the same folders.
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct OwnHome {
  std::filesystem::path root;
  pid_t owner = ::getpid();

  OwnHome() {
    std::error_code ec;
    std::string tmpl = (std::filesystem::temp_directory_path(ec) / "qx-home-XXXXXX").string();
    if (ec) tmpl = "/tmp/qx-home-XXXXXX";
    if (!::mkdtemp(tmpl.data())) {
      std::perror("test home folder");
      std::abort();
    }
    root = tmpl;
    const std::filesystem::path home = root / "home";
    std::filesystem::create_directories(home, ec);
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_STATE_HOME", (home / ".local" / "state").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  }
  ~OwnHome() {
    // A forked child that ends through exit() leaves the folders to the test program.
    if (::getpid() != owner) return;
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
  }
};

const OwnHome own_home;

}  // namespace
