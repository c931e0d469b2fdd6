// A Basic module of a developer's project as found on disk: its routines, equates and the
// library version line.
#include "fuzz/tool_run.h"
#include "generator/analysis/analyse/module_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::fuzz::ToolRun run;
  run.Write("M.BAS", qx::fuzz::Input(data, size));
  run.tool.ProjectPath = u"C:\\P.VBP";
  run.tool.ProjectFolder = u"C:\\";
  run.Run([&] {
    qx::analysis::BasAnalyze(run.tool, run.tool, run.tool, run.tool, u"C:\\M.BAS", u"M.BAS");
  });
  run.Run(
      [&] { qx::analysis::LibVersionCheck(run.tool, run.tool, run.tool, u"C:\\M.BAS", u"M.BAS"); });
  return 0;
}
