// gorvina FOLDER: removes the installed copy in FOLDER, its menu entries and the folder itself,
// after asking. Without FOLDER it ends at once.
#include <memory>
#include <string>

#include "platform/qt/qt.h"
#include "removal/flow.h"

int main(int argc, char** argv) {
  // The flow lives past the loop: its forms' handlers point at it until the session goes.
  std::shared_ptr<qx::removal::RemovalFlow> flow;
  return qx::qt::run_program(argc, argv, [&flow](qx::forms::Session& s) {
    flow =
        std::make_shared<qx::removal::RemovalFlow>(s, qx::removal::InstallFolderArgument(s.app()));
    flow->Start();
    return std::shared_ptr<void>();
  });
}
