// walnu [FOLDER]: the customer-master program in a real window. Its customer file lies in the
// program's own folder, or in FOLDER when one is named.
#include <memory>

#include "apps/common/program_folder.h"
#include "apps/customer/walnu.h"
#include "platform/qt/qt.h"

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    auto walnu =
        std::make_shared<qx::customer::Walnu>(s, qx::apps::UseProgramFolderArgument(s.app()));
    walnu->Show();
    return walnu;
  });
}
