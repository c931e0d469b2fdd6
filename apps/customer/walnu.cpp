#include "apps/customer/walnu.h"

#include "apps/common/entry_program.h"
#include "apps/customer/form.h"
#include "apps/customer/picklists.h"
#include "apps/customer/screen_def.h"
#include "screen/appform.h"
#include "screen/cursor.h"
#include "screen/handlers.h"

namespace qx::customer {

namespace fm = qx::forms;
namespace sc = qx::screen;

namespace {

// The A and B buttons run their command hooks, the help button the current item's help; the
// cursor then goes back to its item.
void WireExtraButtons(Walnu& w) {
  sc::Screen& s = *w.screen;
  const auto command = [&s](std::u16string_view name) {
    return [&s, name] {
      s.pp.BtnClicked = true;
      if (!s.pp.Ready) return;
      s.pp.CmdPressed = true;
      if (const sc::FormHook* hook = s.hooks.find_command(name)) {
        sc::FormCall call{s, s.pp};
        (*hook)(call);
      }
      s.pp.CmdPressed = false;
      sc::QX_CursorReturn(s);
    };
  };
  w.form.get<fm::CommandButton>(u"CM_FirstS").on_click = command(u"FirstS");
  w.form.get<fm::CommandButton>(u"Cm_PrevS").on_click = command(u"PrevS");
  w.form.get<fm::CommandButton>(u"CM_Help").on_click = [&s] {
    s.pp.BtnClicked = true;
    if (!s.pp.Ready) return;
    sc::QX_ItemHelp(s);
    s.pp.CmdPressed = false;
    sc::QX_CursorReturn(s);
  };
}

}  // namespace

Walnu::Walnu(fm::Session& s, std::filesystem::path f)
    : session(s),
      folder(std::move(f)),
      window_(std::make_unique<fm::Form>(s, std::u16string(kFormName))),
      form(*window_) {
  BuildForm(form);
  // What the file module cannot say in a result code (a damaged record, a file that cannot be
  // opened or written) is shown to the clerk.
  customers.on_report = [this](const std::u16string& m) { Warn(m); };
  qx::apps::KeepDrawnWhileLocked(session, customers);
  line_ends =
      std::make_unique<qx::apps::LineEndChecks>(form, std::vector{qx::apps::LineEndsOf(customers)});
  AddFormHooks(*this);
  AddItemRules(*this);
  screen = std::make_unique<sc::Screen>(CustomerDef(), hooks,
                                        sc::BindAppForm(form, kHeadControls, {}, {}));
  sc::WireForm(*screen);
  sc::WireAppForm(*screen);
  WireExtraButtons(*this);
}

Walnu::~Walnu() = default;

void Walnu::Show() { form.Show(); }

qx::apps::PickList& Walnu::List() {
  if (!list) list = MakeCustomerList(session, screen->pp, form, customers);
  return *list;
}

void Walnu::Warn(std::u16string_view message) const {
  qx::apps::ReportBox(message, screen->def.title);
}

std::u16string Walnu::PathOf(std::u16string_view file) const {
  return qx::apps::PathIn(folder, file);
}

}  // namespace qx::customer
