// A form's binary companion read at offsets a form file names: the first four bytes of the input
// give the offset, the rest is the file.
#include "fuzz/tool_run.h"
#include "generator/analysis/read/form_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = qx::fuzz::Input(data, size);
  long offset = 0;
  for (size_t i = 0; i < 4 && i < input.size(); ++i)
    offset = offset << 8 | static_cast<unsigned char>(input[i]);
  qx::fuzz::ToolRun run;
  run.Write("FR_T.frx", input.size() > 4 ? input.substr(4) : std::string_view());
  for (bool dollar : {false, true}) {
    run.Run([&] { qx::analysis::FrxRead(run.tool, u"C:\\FR_T.frx", offset, dollar); });
    run.Run([&] { qx::analysis::FrxRead(run.tool, u"C:\\FR_T.frx", offset & 0xFF, dollar); });
  }
  return 0;
}
