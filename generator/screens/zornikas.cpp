#include "generator/screens/zornikas.h"

#include "generator/screens/form_hooks.h"
#include "generator/screens/main_handlers.h"
#include "generator/screens/main_pictures.h"
#include "generator/screens/main_screen_def.h"
#include "generator/screens/prompts.h"
#include "generator/screens/startup.h"
#include "runtime/runtime.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace sc = qx::screen;

Zornikas::Zornikas(fm::Session& s, std::filesystem::path program_folder)
    : session(s),
      folder(std::move(program_folder)),
      main_((AddPictures(s.pictures()), std::make_unique<MainForm>(s))),
      help_box_(std::make_unique<HelpBox>(s, tool, [this] { return &main_->form; })),
      main(*main_),
      help_box(*help_box_),
      port(tool, main, help_box) {
  analysis::ConnectStandIns(tool, files, &port);
  runtime::QX_SetMessageModule(ToolMessageModule(tool, notes));

  AddAnalysisHooks(hooks, tool);
  AddPromptHooks(hooks, tool);
  AddFormHooks(hooks, tool, main, notes);
  hooks.on(sc::FormEvent::BeginPrg, [this](sc::FormCall&) { return QXVB_BeginPrg(tool, main); });
  hooks.on_command(u"VerInf", [this](sc::FormCall&) { return VerInf_GetEvent(tool); });

  screen = std::make_unique<sc::Screen>(MainScreenDef(), hooks, MainBinding(main));
  sc::WireForm(*screen);
  WireMainHandlers(*screen, main);
  port.SetScreen(screen.get());
}

Zornikas::~Zornikas() {
  // The runtime keeps the module past this object: give it back the standard one.
  runtime::QX_SetMessageModule({});
}

bool Zornikas::Start() { return TakeToolLock(tool, lock_, folder); }

void Zornikas::Show() { main.form.Show(); }

}  // namespace qx::tool_screens
