// Derived items and their propagation: a derived item takes the answer of its DERIVED hook
// whenever one of its sources changed, in the order the description gives; and the
// recalculation of a whole record.
#pragma once

#include <string_view>

#include "screen/screen.h"

namespace qx::screen {

// Recomputes one derived item (a line item in CurLine) from its DERIVED hook.
void Derive(Screen& s, std::u16string_view item);
// The derivation of the description's reading item: its FURIGANA hook answers the reading with
// `piece` added (the reading's name item was typed into).
void DeriveReading(Screen& s, std::u16string_view piece);
// The item changed: ChangedItem takes its name, and with `pos` >= 0 (one item, not a whole
// section) its sequence runs. A negative `pos` runs only the DerivingItem namings.
void Changed(Screen& s, std::u16string_view item, int pos);
// Runs a derivation sequence; without `derive` only its DerivingItem namings.
void RunSequence(Screen& s, const Sequence& sequence, bool derive);
// Whether the item is the source of derived items.
bool IsSource(const Screen& s, std::u16string_view item);
// After an accepted change of `item`: ChangedItem, the undo state of every item the change
// re-derives, then the derivations.
void Propagate(Screen& s, std::u16string_view item);

// The whole-line derivation of CurLine.
void QX_LineDerive(Screen& s);
// Re-checks every line in use; RECALC reports the errors found.
void QX_Recalc(Screen& s);
// Re-checks the tail items.
void QX_TailRecalc(Screen& s);
// Re-checks and re-derives a record the hooks put on the screen.
void QX_RecalcAll(Screen& s);

}  // namespace qx::screen
