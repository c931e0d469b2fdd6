// hovak2 [DICTIONARY]: the item-name dictionary editor in a real window. The reserved words and
// the help lie in the program's own folder. DICTIONARY, the first argument taken whole, names the
// dictionary: a file ending in ".dct" (any case), or a folder holding Hovak.Dct; without it the
// program folder's Hovak.Dct is edited.
#include <memory>
#include <optional>
#include <string>

#include "apps/common/program_folder.h"
#include "platform/qt/qt.h"
#include "tools/item-dictionary/hovak.h"

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    const auto folder = qx::apps::UseProgramFolder(s.app(), std::nullopt);
    // As left once Qt has taken its own options, with its bytes: a folder "d\xFF" is not "d\uFFFD".
    const auto& args = s.app().Arguments;
    std::u16string command_line = args.empty() ? std::u16string() : args.front();
    auto hovak = std::make_shared<qx::item_dictionary::Hovak>(s, folder, std::move(command_line));
    hovak->Show();
    return hovak;
  });
}
