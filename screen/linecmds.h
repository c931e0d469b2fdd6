// The detail-line commands of the edit menu (insert, delete, clear a line) and the primitives
// beside QX_CopyLine and QX_DeUp: open a place, save a line into the save row, restore it.
#pragma once

#include <string_view>

#include "screen/screen.h"

namespace qx::screen {

// Opens a place at line `n`: the lines from n down move one line down and one more line is in
// use; line n keeps its contents. Every line in use already is a system error.
void QX_DeDown(Screen& s, int n);
// Line `n` into the save row, and back.
void QX_SaveLine(Screen& s, int n);
void QX_RestoreLine(Screen& s, int n);

// The commands on line CurLine. At most one blank line stands inside the lines in use.
void QX_InsertDe(Screen& s);
void QX_DeleteDe(Screen& s);
void QX_ClearDe(Screen& s);

// The edit-menu entries: the command hook ("InsertDe", "DeleteDe", "ClearDe") may refuse, and
// only a body control on a line in use runs the command.
void OnInsertDe(Screen& s);
void OnDeleteDe(Screen& s);
void OnClearDe(Screen& s);

enum class LineCommand { InsertDe, DeleteDe, ClearDe };
// The command's name: its command hook's, and its button's after "CM_".
std::u16string_view LineCommandName(LineCommand command);
// The command's button: the click is noted (BtnClicked); once the screen is ready, display
// mode and a cursor off the lines beep, a line past the lines in use (for a clear, an empty
// line) is left alone, and only then the command hook is asked. The held-button flag is
// cleared and the cursor goes back to its item.
void OnLineButton(Screen& s, LineCommand command);

}  // namespace qx::screen
