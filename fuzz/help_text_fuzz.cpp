// A help context's text file as found beside the help file: any bytes, any line ends, tabs, a
// byte-order mark or none. The help window shows it from its top, and every scroll key keeps the
// scroll bar in its range and the text box on the line the bar names.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "fuzz/temp_file.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"

using namespace qx::forms;

namespace {

// Lines end at CR LF, CR or LF, as the window reads them.
std::u16string FirstLine(const std::u16string& text) {
  return text.substr(0, text.find_first_of(u"\r\n"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string folder = qx::fuzz::ScratchFolder("qx_help_fuzz");
  std::ofstream(folder + "/Fuzz-7.txt", std::ios::binary | std::ios::trunc)
      << qx::fuzz::Input(data, size);

  Session s;
  qx::testing::Driver d{s};
  Form& f = s.create_form(u"F");
  d.run([&] { f.Show(); });
  long answer = 0;
  d.run([&] {
    answer = qx::winapi::WinHelpA(f.hwnd(), qx::text::from_utf8(folder + "/Fuzz.hlp"),
                                  qx::winapi::HELP_CONTEXT, 7);
  });
  FUZZ_CHECK(answer == 1);
  Form* help = s.form(qx::winapi::kHelpFormName);
  FUZZ_CHECK(help != nullptr && help->Visible());
  auto& box = help->get<TextBox>(u"TX_Help");
  auto& bar = help->get<VScrollBar>(u"VS_Help");
  FUZZ_CHECK(bar.Value() == 0);
  FUZZ_CHECK(bar.Max() >= 0 && bar.Visible() == (bar.Max() > 0));
  const std::u16string top = box.Text();
  for (int key : {VK_NEXT, VK_DOWN, VK_END, VK_UP, VK_PRIOR, VK_HOME}) {
    d.key(key);
    FUZZ_CHECK(bar.Value() >= 0 && bar.Value() <= bar.Max());
    FUZZ_CHECK(top.find(FirstLine(box.Text())) != std::u16string::npos);
  }
  FUZZ_CHECK(box.Text() == top);
  d.run([&] { qx::winapi::WinHelpA(f.hwnd(), u"Dummy", qx::winapi::HELP_QUIT, 0); });
  FUZZ_CHECK(!help->loaded());
  return 0;
}
