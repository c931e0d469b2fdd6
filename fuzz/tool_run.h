// The tool's readers as a run without a person meets them: a fresh tool over one scratch folder
// (in memory where there is one) that it sees as drive C:, every box answered as a batch run
// answers it, and the input written to the file the reader is given. A reader may report, stop
// the run or throw; it must never crash or read out of bounds.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/temp_file.h"
#include "generator/analysis/run/batch_host.h"
#include "generator/analysis/testing/recording_screen.h"
#include "generator/analysis/tool/tool.h"
#include "platform/forms/forms.h"

namespace qx::fuzz {

inline const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    std::string templ = ScratchBase() + "/qx_tool_fuzz_XXXXXX";
    FUZZ_CHECK(::mkdtemp(templ.data()) != nullptr);
    std::atexit([] { std::filesystem::remove_all(ScratchFolder()); });
    return std::filesystem::path(templ);
  }();
  return folder;
}

// The folder is emptied for each input, so one input never sees another's.
struct ToolRun {
  analysis::testing::RecordingScreen screen;
  forms::Session session;
  analysis::Tool tool;
  analysis::BatchHost host{session, tool};

  ToolRun() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(ScratchFolder(), ec))
      std::filesystem::remove_all(e.path(), ec);
    tool.Paths.start_folder = ScratchFolder();
    tool.Paths.drives[u'C'] = ScratchFolder();
    tool.LogFolder = u"C:\\";
    tool.OmitInfo = true;
    tool.BatchMode = true;
    tool.Screen = &screen;
  }
  // Writes `bytes` as C:\<name>.
  static void Write(const std::string& name, std::string_view bytes) {
    std::ofstream(ScratchFolder() / name, std::ios::binary) << bytes;
  }
  // Runs a reader; whatever it throws (a stopped run) ends this input.
  template <class F>
  static void Run(F&& reader) {
    try {
      reader();
    } catch (...) {
    }
  }
};

}  // namespace qx::fuzz
