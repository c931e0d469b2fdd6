// kobix [FOLDER]: the rental-slip program in a real window. Its data files lie in the program's
// own folder, or in FOLDER when one is named.
#include <memory>

#include "apps/common/program_folder.h"
#include "apps/video-rental/kobix.h"
#include "platform/qt/qt.h"

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    auto kobix =
        std::make_shared<qx::video_rental::Kobix>(s, qx::apps::UseProgramFolderArgument(s.app()));
    kobix->Show();
    return kobix;
  });
}
