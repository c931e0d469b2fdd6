// Shows the demo form in a real window: every control kind, menus with both access keys, a timer
// and a message box (F5).
#include "platform/qt/demo/demo_form.h"
#include "platform/qt/qt.h"

int main(int argc, char** argv) {
  return qx::qt::run_program(argc, argv, [](qx::forms::Session& s) {
    s.app().Title = u"見本";
    qx::qt::demo::build(s).form->Show();
    return nullptr;
  });
}
