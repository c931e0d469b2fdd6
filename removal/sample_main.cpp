// gorvina_sample FOLDER: lays out an installed copy for Gorvina to remove: FOLDER with the marker
// ZORNIKA.ini, every listed file of the install folder in its Linux form, one file of the user's,
// and the menu group with its twelve entries under $XDG_DATA_HOME/applications beside one entry
// of another program. XDG_DATA_HOME must be named, so a person's own menu is never written to.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "removal/removal.h"

namespace fs = std::filesystem;
using namespace qx::removal;

namespace {

bool Write(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string DesktopEntry(const std::string& name, const std::string& exec) {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::cerr << "usage: gorvina_sample FOLDER  (with XDG_DATA_HOME set)\n";
    return 2;
  }
  const char* data_home = std::getenv("XDG_DATA_HOME");
  if (!data_home || data_home[0] != '/') {
    std::cerr << "gorvina_sample: XDG_DATA_HOME must name an absolute folder made for the sample\n";
    return 2;
  }
  const fs::path install = fs::absolute(argv[1]);
  const fs::path apps = *ApplicationsFolder();
  const fs::path group = apps / StartMenuFolderName(Product::Zornika);
  std::error_code ec;
  fs::create_directories(install, ec);
  fs::create_directories(group, ec);
  if (ec) {
    std::cerr << "gorvina_sample: cannot make the folders: " << ec.message() << "\n";
    return 1;
  }

  bool ok = Write(install / "ZORNIKA.ini", "[Zornika]\nVersion=5\n");
  for (const ListedFile& f : RemoveFileListEntries(Product::Zornika)) {
    if (f.folder != ListFolder::Install || SameNameNoCase(f.name, "ZORNIKA.ini")) continue;
    ok = Write(install / f.name, "sample " + f.name + "\n") && ok;
  }
  ok = Write(install / "Appoprth.gid", "help index\n") && ok;
  ok = Write(install / "my-notes.txt", "the user's own file: it stays, and keeps the folder\n") &&
       ok;

  const std::string folder = install.string();
  for (const MenuEntry& e : StartMenuEntries(Product::Zornika))
    ok = Write(group / e.file_name,
               DesktopEntry(qx::text::to_utf8(e.title), folder + "/zornikas")) &&
         ok;
  ok = Write(apps / "another-program.desktop", DesktopEntry("Another program", "true")) && ok;
  if (!ok) {
    std::cerr << "gorvina_sample: a sample file could not be written\n";
    return 1;
  }
  std::cout << install.string() << "\n";
  return 0;
}
