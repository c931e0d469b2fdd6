// The pick-list command: a picked value is taken as if typed.
#include <gtest/gtest.h>

#include <string>

#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/slist.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

using PickListStep = CursorTest;

TEST_F(PickListStep, APickedValueIsTakenAsIfTypedAndACancelledListChangesNothing) {
  StartWith(1);
  FocusOn(Price(0));
  // Null is the answer of a cancelled list. The price, position 5, must keep its 100.
  app.Script("BD_Price.Slist", {ItemValue::null()});
  driver.run([&] { QX_Slist(s()); });
  EXPECT_EQ(qx::basic::CLng(item(5).Value), 100);
  app.Script("BD_Price.Slist", {ItemValue(Variant(std::int32_t{250}))});
  driver.run([&] { QX_Slist(s()); });
  // The picked 250 replaces the price and goes through the same steps as typed input, so the
  // amount at position 6 must follow it to 250 too.
  EXPECT_EQ(qx::basic::CLng(item(5).Value), 250);
  EXPECT_EQ(item(5).Status, 6);
  EXPECT_EQ(qx::basic::CLng(item(6).Value), 250) << "the amount is derived again";
}

}  // namespace
}  // namespace qx::screen::test
