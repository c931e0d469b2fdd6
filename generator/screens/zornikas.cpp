/*
 * Assembles the tool around one main form: it connects the analysis to its screen port, registers
 * the hooks, builds the screen from them and then wires the parts that need that screen. Callers
 * run Start first and go on to Show only when it returns true.
 */
#include "generator/screens/zornikas.h"

#include "generator/analysis/run/start_up.h"
#include "generator/screens/form_hooks.h"
#include "generator/screens/func_def.h"
#include "generator/screens/item_rules.h"
#include "generator/screens/main_commands.h"
#include "generator/screens/main_handlers.h"
#include "generator/screens/main_pictures.h"
#include "generator/screens/main_screen_def.h"
#include "generator/screens/prompts.h"
#include "generator/screens/startup.h"
#include "runtime/runtime.h"
#include "screen/handlers.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace sc = qx::screen;

// The comma expression adds the pictures before the main form is built. main and help_box are
// references into the owning pointers, so those pointers must be declared ahead of them in the
// class.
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
  AddItemRules(hooks, tool);
  // the main screen's commands (F5, section jumps, line commands, edit menu)
  AddMainCommands(hooks, tool, main);
  // the function-key screen (F8)
  AddFuncDefScreen(hooks, session, tool, notes);
  // the options dialogs (F7)
  option_detail = std::make_unique<OptionDetail>(s);
  // No screen exists yet at this point, so the dialog gets a function that fetches it when called.
  option_form =
      std::make_unique<OptionForm>(s, tool, notes, *option_detail, [this] { return screen.get(); });
  hooks.on_command(u"OptForm", [this](sc::FormCall& call) {
    return OptForm_GetEvent(call.screen, main, *option_form);
  });
  // end of the options dialogs
  hooks.on(sc::FormEvent::BeginPrg, [this](sc::FormCall&) { return QXVB_BeginPrg(tool, main); });
  hooks.on_command(u"VerInf", [this](sc::FormCall&) { return VerInf_GetEvent(tool); });
  // line_drag and type_list are still null when these hooks are registered; each hook looks its
  // pointer up through this only when it runs.
  hooks.on(sc::FormEvent::Timer, [this](sc::FormCall&) { return line_drag->Timer(); });
  hooks.on(u"BD_TypeNm", sc::ItemEvent::Slist,
           [this](sc::ItemCall&) { return type_list->TypeNm_SList(); });

  screen = std::make_unique<sc::Screen>(MainScreenDef(), hooks, MainBinding(main));
  type_list = std::make_unique<TypeNameList>(s, tool, main, *screen);
  line_drag = std::make_unique<LineDrag>(tool, main, *screen);
  sc::WireForm(*screen);
  WireMainHandlers(*screen, main);
  main.MN_Execute->on_click = [this] {
    if (!RelationRefused(*screen, tool)) sc::OnExecuteMenu(*screen);
  };
  // Only the button sets BtnClicked, and does so ahead of the relation check; a refusal there
  // keeps the execution from starting, as for the menu.
  main.CM_Execute->on_click = [this] {
    screen->pp.BtnClicked = true;
    if (!RelationRefused(*screen, tool)) sc::OnExecuteButton(*screen);
  };
  line_drag->Wire();
  // The port was constructed before any screen existed, so it receives the screen here, once
  // everything is wired.
  port.SetScreen(screen.get());
}

Zornikas::~Zornikas() {
  // The runtime keeps the module past this object: give it back the standard one.
  runtime::QX_SetMessageModule({});
}

bool Zornikas::Start() { return TakeToolLock(tool, lock_, folder); }

void Zornikas::Show() { main.form.Show(); }

}  // namespace qx::tool_screens
