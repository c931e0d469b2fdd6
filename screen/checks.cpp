#include "screen/checks.h"

namespace qx::screen {

// Placeholders until the item checks are in: every item and every record passes as it stands.

void QX_CheckItem(Screen&, const ItemValue&, int, int) {}

int QX_CompleteC(Screen&, bool) { return 0; }

void QX_RecalcAll(Screen& s) { s.pp.ChangedItem.clear(); }

bool QX_FirstError(Screen&) { return false; }

}  // namespace qx::screen
