// Shows the demo form in a real window: every control kind, menus with both access keys, a timer
// and a message box (F5).
//
// QX_DEMO_DUMP=<file> makes the program write its text boxes' texts there when it ends (a line
// "name<TAB>text" each, UTF-8, line breaks as \r and \n), so that a script driving the window
// with real input can check what the boxes took.
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/qt/demo/demo_form.h"
#include "platform/qt/qt.h"

namespace {

void dump_boxes(const qx::qt::demo::DemoForm& d, const char* path) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const qx::forms::TextBox* b : {d.code, d.amount, d.name, d.memo}) {
    std::string line = qx::text::to_utf8(b->Name()) + '\t';
    for (char c : qx::text::to_utf8(b->Text())) {
      if (c == '\r')
        line += "\\r";
      else if (c == '\n')
        line += "\\n";
      else
        line += c;
    }
    out << line << '\n';
  }
}

}  // namespace

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    s.app().Title = u"見本";
    qx::qt::demo::DemoForm& d = qx::qt::demo::build(s);
    if (const char* path = std::getenv("QX_DEMO_DUMP"))
      s.at_end([&d, path] { dump_boxes(d, path); });
    d.form->Show();
    return nullptr;
  });
}
