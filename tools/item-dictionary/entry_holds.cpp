#include "tools/item-dictionary/entry_holds.h"

#include <condition_variable>
#include <mutex>

#include "tools/item-dictionary/entry_list.h"

namespace qx::item_dictionary {

namespace {

// The tests' hold on fills aside.
std::mutex held_mutex;
std::condition_variable held_changed;
int holds = 0, waiting = 0;

// The tests' hold of a start's read once its head is handed over.
int head_holds = 0;

// The tests' hold of a start's read before it sorts.
int order_holds = 0;

void ChangeHolds(int& count, int by) {
  const std::lock_guard lock(held_mutex);
  count += by;
  held_changed.notify_all();
}

}  // namespace

void WaitWhileHeld(const std::atomic<bool>& stop) {
  std::unique_lock lock(held_mutex);
  ++waiting;
  held_changed.wait(lock, [&] { return holds == 0 || stop.load(); });
  --waiting;
}

void WaitAfterHeadWhileHeld(const std::atomic<bool>& stop) {
  std::unique_lock lock(held_mutex);
  held_changed.wait(lock, [&] { return head_holds == 0 || stop.load(); });
}

void WaitForOrdersWhileHeld(const std::atomic<bool>& stop) {
  std::unique_lock lock(held_mutex);
  held_changed.wait(lock, [&] { return order_holds == 0 || stop.load(); });
}

void NotifyHeld() {
  const std::lock_guard lock(held_mutex);
  held_changed.notify_all();
}

void EntryList::hold_fills() { ChangeHolds(holds, 1); }
void EntryList::release_fills() { ChangeHolds(holds, -1); }
void EntryList::hold_after_head() { ChangeHolds(head_holds, 1); }
void EntryList::release_after_head() { ChangeHolds(head_holds, -1); }
void EntryList::hold_orders() { ChangeHolds(order_holds, 1); }
void EntryList::release_orders() { ChangeHolds(order_holds, -1); }

int EntryList::fills_held() {
  const std::lock_guard lock(held_mutex);
  return waiting;
}

}  // namespace qx::item_dictionary
