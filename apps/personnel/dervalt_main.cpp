// dervalt [FOLDER]: the personnel-change program in a real window. Its data files lie in the
// program's own folder, or in FOLDER when one is named.
#include <memory>

#include "apps/common/program_folder.h"
#include "apps/personnel/dervalt.h"
#include "platform/qt/qt.h"

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    auto dervalt =
        std::make_shared<qx::personnel::Dervalt>(s, qx::apps::UseProgramFolderArgument(s.app()));
    dervalt->Show();
    return dervalt;
  });
}
