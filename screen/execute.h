// Command execution, the cursor after a command, the deferred mode change and the end command.
// Command results: 1 done, 0 refused or abandoned, -1 refused display-mode execute, -2 incomplete.
#pragma once

#include <functional>

#include "screen/screen.h"

namespace qx::screen {

int QX_Execute(Screen& s);
// Execute, unless one is running already (then 0).
int QX_ExecuteSafe(Screen& s);
// After a written record: the items' TERM hooks, in position order.
void QX_AfterWrite(Screen& s);
int QX_DeleteCm(Screen& s);
// Places the cursor by a command's result.
void QX_CmdResult(Screen& s, int result);
// The cursor after a successful command.
void QX_AfterCommand(Screen& s);
// Carries out the mode change a hook asked for.
void QX_DoOprtLater(Screen& s);
// The end command.
void QX_EndCm(Screen& s);

// Runs the command a button started (clicked, or pressed by its function key or menu entry) and
// answers its result. The held-button flag (CmdPressed) is cleared once the command has run, on
// every way out, so a later LostFocus takes its value again.
int RunHeldCommand(Screen& s, const std::function<int()>& command);

// The CLOSE hooks of the items, then the form's; the form's answer (1 when it has none).
int CloseHooks(Screen& s);

}  // namespace qx::screen
