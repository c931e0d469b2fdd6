// mefra [FOLDER]: the order-slip program in a real window. Its data files lie in the program's
// own folder, or in FOLDER when one is named.
#include <memory>

#include "apps/common/program_folder.h"
#include "apps/order-entry/mefra.h"
#include "platform/qt/qt.h"

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    auto mefra =
        std::make_shared<qx::order_entry::Mefra>(s, qx::apps::UseProgramFolderArgument(s.app()));
    mefra->Show();
    return mefra;
  });
}
