// kobix [FOLDER]: the rental-slip program in a real window. Its data files lie in the program's
// own folder, or in FOLDER when one is named.
#include <QCoreApplication>
#include <QStringList>
#include <filesystem>
#include <memory>
#include <system_error>

#include "apps/video-rental/kobix.h"
#include "platform/qt/qt.h"
#include "platform/text/text.h"

namespace {

std::filesystem::path ProgramFolder(const qx::forms::AppInfo& app) {
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return exe.parent_path();
  return qx::text::to_utf8(app.Path);
}

}  // namespace

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    // The arguments as left once Qt has taken its own options.
    const QStringList args = QCoreApplication::arguments();
    std::filesystem::path folder =
        args.size() > 1 ? std::filesystem::path(args[1].toStdString()) : ProgramFolder(s.app());
    std::error_code ec;
    if (const auto full = std::filesystem::absolute(folder, ec); !ec) folder = full;
    s.app().Path = qx::text::from_utf8(folder.string());
    auto kobix = std::make_shared<qx::video_rental::Kobix>(s, folder);
    kobix->Show();
    return kobix;
  });
}
