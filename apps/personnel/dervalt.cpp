#include "apps/personnel/dervalt.h"

#include "apps/personnel/form.h"
#include "apps/personnel/screen_def.h"
#include "screen/appform.h"

namespace qx::personnel {

namespace fm = qx::forms;
namespace sc = qx::screen;

Dervalt::Dervalt(fm::Session& s, std::filesystem::path f)
    : session(s),
      folder(std::move(f)),
      window_(std::make_unique<fm::Form>(s, std::u16string(kFormName))),
      form(*window_) {
  BuildForm(form);
  screen = std::make_unique<sc::Screen>(PersonnelDef(), hooks,
                                        sc::BindAppForm(form, kHeadControls, {}, {}));
  sc::WireForm(*screen);
  sc::WireAppForm(*screen);
}

Dervalt::~Dervalt() = default;

void Dervalt::Show() { form.Show(); }

}  // namespace qx::personnel
