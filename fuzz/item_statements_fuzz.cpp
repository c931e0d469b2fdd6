// Item-definition statements as a screen's first load reads them: one statement a line, trimmed,
// one blank appended. A faulty column is reported in a box and parsing goes on.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "fuzz/check.h"
#include "platform/text/text.h"
#include "runtime/runtime.h"

namespace rt = qx::runtime;

namespace {

// QX_Stop never returns: the fuzz run leaves through this instead of ending the process.
struct Stopped {};

void InstallMessages() {
  static const bool installed = [] {
    rt::MessageModule m;
    m.MsgBox = [](std::u16string_view, int, std::optional<std::u16string_view>) {
      return qx::forms::vbOK;
    };
    m.Stop = [] { throw Stopped{}; };
    rt::QX_SetMessageModule(std::move(m));
    return true;
  }();
  (void)installed;
}

void ParseOne(std::u16string_view line, int pos) {
  std::u16string statement = qx::text::Trim(line) + u" ";
  rt::ItemDef item;
  std::u16string name;
  try {
    rt::QX_ObjParse(item, pos, statement, name);
  } catch (const Stopped&) {
    return;
  }
  FUZZ_CHECK(name.find(u' ') == std::u16string::npos);
  FUZZ_CHECK(item.Pos == pos);
  // Four digits 0-3, the same for the current and the defined byte.
  FUZZ_CHECK(item.InOut >= 0 && item.InOut <= 0xFFFF && item.InOut >> 8 == (item.InOut & 0xFF));
  FUZZ_CHECK(item.DispType >= 0 && item.DispType <= 7);
  FUZZ_CHECK(item.AutoEnter == 0 || item.AutoEnter == 1);
  FUZZ_CHECK(item.Align == 0 || item.Align == 1);
  FUZZ_CHECK(item.Fixed == 0 || item.Fixed == 1);
  FUZZ_CHECK(item.Block >= 0 && item.Block <= 35);
  FUZZ_CHECK(item.Status == item.SetStatus && (item.Status == 0 || item.Status == 8));
  FUZZ_CHECK(item.Format.find(u' ') == std::u16string::npos);
  FUZZ_CHECK(item.ObjType >= 0 && item.ObjType <= 0xFFFF);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InstallMessages();
  const std::u16string text =
      qx::text::from_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
  int pos = 0;
  for (size_t from = 0; from <= text.size();) {
    size_t end = text.find(u'\n', from);
    if (end == std::u16string::npos) end = text.size();
    ParseOne(std::u16string_view(text).substr(from, end - from), pos++);
    from = end + 1;
  }

  // The token cutter on the raw text, blanks in front included (a system error there).
  std::u16string rest = text, token;
  for (int k = 0; k < 64 && !rest.empty(); ++k) {
    const std::u16string before = rest;
    try {
      rt::SmrGetPrm(token, rest);
    } catch (const Stopped&) {
      FUZZ_CHECK(before[0] == u' ');
      break;
    }
    if (token.empty()) {
      FUZZ_CHECK(before.find(u' ') == std::u16string::npos && rest == before);
      break;
    }
    FUZZ_CHECK(token.find(u' ') == std::u16string::npos && before.starts_with(token + u' '));
    FUZZ_CHECK(rest.empty() || rest[0] != u' ');
  }
  return 0;
}
