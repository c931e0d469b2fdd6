// The tool's settings file as found on disk: keys read and one stored.
#include "fuzz/tool_run.h"
#include "generator/analysis/read/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::fuzz::ToolRun run;
  run.Write("ZORNIKA.INI", qx::fuzz::Input(data, size));
  run.Run([&] {
    for (const char16_t* key : {u"Drives", u"LogViewer", u"Edition", u""})
      qx::analysis::IniGet(run.tool, key, u"-", u"C:\\");
    qx::analysis::IniPut(run.tool, u"LogViewer", u"less", u"C:\\");
    qx::analysis::IniGet(run.tool, u"LogViewer", u"-", u"C:\\");
  });
  return 0;
}
