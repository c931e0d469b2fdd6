// The tests' holds on the threads that read a dictionary aside: a test sets a hold through
// EntryList (hold_fills, hold_after_head, hold_orders) and the thread waits at the matching
// point until it is released or told to stop, so a test can act while a fill, a start's order
// or its readings are pending. Without a hold set each wait returns at once.
//
//   WaitWhileHeld(stop);            // a fill aside, once it has looked at the file
//   WaitAfterHeadWhileHeld(stop);   // a start's read, once it has handed over the head
//   WaitForOrdersWhileHeld(stop);   // a start's read, before it sorts
//   NotifyHeld();                   // a thread told to stop leaves its wait
//
// Only the entry list's own parts include this header.
#pragma once

#include <atomic>

namespace qx::item_dictionary {

void WaitWhileHeld(const std::atomic<bool>& stop);
void WaitAfterHeadWhileHeld(const std::atomic<bool>& stop);
void WaitForOrdersWhileHeld(const std::atomic<bool>& stop);
void NotifyHeld();

}  // namespace qx::item_dictionary
