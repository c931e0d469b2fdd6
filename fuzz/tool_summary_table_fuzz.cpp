// A summary table (FR_T.SMR) as found on disk: options, line counts, the function-key table and
// the item statements.
#include "fuzz/tool_run.h"
#include "generator/analysis/read/summary_table.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qx::fuzz::ToolRun run;
  run.Write("FR_T.SMR", qx::fuzz::Input(data, size));
  run.tool.ProjectPath = u"C:\\P.VBP";
  run.tool.ProjectFolder = u"C:\\";
  run.tool.SummaryTablePath = u"C:\\FR_T.SMR";
  run.Run([&] {
    qx::analysis::SmrDefaults(run.tool, run.tool);
    int code = 0;
    qx::analysis::MakeErDi(run.tool, run.tool, run.tool, run.tool, 40, code);
  });
  return 0;
}
