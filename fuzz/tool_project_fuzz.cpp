// A developer's project file as found on disk: its entries, title and forms.
#include "fuzz/tool_run.h"
#include "generator/analysis/read/project_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::fuzz::ToolRun run;
  run.Write("P.VBP", qx::fuzz::Input(data, size));
  run.tool.ProjectPath = u"C:\\P.VBP";
  run.tool.ProjectFolder = u"C:\\";
  run.Run([&] { qx::analysis::VbpRead(run.tool, run.tool, run.tool); });
  return 0;
}
