// A form file and its binary companion as found on disk: the input up to its first NUL is the
// form (FR_T.FRM), the rest its FR_T.frx, so both the text and the offsets it names are fuzzed.
#include "fuzz/tool_run.h"
#include "generator/analysis/read/form_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qx::fuzz::Input(data, size);
  const size_t nul = input.find('\0');
  qx::fuzz::ToolRun run;
  run.Write("FR_T.FRM", input.substr(0, nul));
  run.Write("FR_T.frx", nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
  run.tool.ProjectPath = u"C:\\P.VBP";
  run.tool.ProjectFolder = u"C:\\";
  run.tool.FormPath = u"C:\\FR_T.FRM";
  run.tool.FormFileName = u"FR_T.FRM";
  run.tool.FormFolder = u"C:\\";
  run.Run([&] { qx::analysis::FrmPeek(run.tool, run.tool, u"C:\\FR_T.FRM"); });
  run.Run([&] { qx::analysis::FrmAnalyze(run.tool, run.tool, run.tool); });
  return 0;
}
