// The standard function-key file (FuncKey.TXT) as found on disk: every record in use read and
// its event name decoded; the reader stops at its end and never reads past the file.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/temp_file.h"
#include "generator/screens/func_def_db.h"

namespace ts = qx::tool_screens;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const qx::fuzz::TempFile tmp("qx_funckey_fuzz");
  tmp.Write(qx::fuzz::Input(data, size));
  ts::FuncDefDB db;
  const int opened = db.FuncKeyOpen(qx::text::to_utf8(tmp.Path()));
  FUZZ_CHECK(opened == 0 || opened == ts::kFuncKeyNotOpened);
  if (opened != 0) return 0;
  FUZZ_CHECK(db.count() == static_cast<std::int64_t>(tmp.Size() / ts::kFuncKeyRecordLength));
  int r;
  std::int64_t read = 0;
  while ((r = db.FuncKeyRead()) == 0) {
    FUZZ_CHECK(++read <= db.count());
    FUZZ_CHECK(db.current() >= 1 && db.current() <= db.count());
    db.EventName();
  }
  FUZZ_CHECK(r == ts::kFuncKeyNoMore);
  db.FuncKeyClose();
  db.FuncKeyClose();
  return 0;
}
