// The cursor-rest box: where a parked cursor goes on a key, and scrolling in display mode.
#include <gtest/gtest.h>

#include <string>

#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/focus.h"
#include "screen/modes.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

namespace rt = qx::runtime;

using RestBox = CursorTest;

TEST_F(RestBox, TheBoxSendsTheCursorOnAndTypedCharactersAreNotTyped) {
  StartWith(2);
  // FocusIndex() answers -1 while the cursor is parked, so the assert that follows makes sure the
  // typed character really meets the rest box.
  driver.run([&] { QX_ParkCursor(s(), kStayParked); });
  ASSERT_EQ(FocusIndex(), -1);
  EXPECT_EQ(pp().CurCtl, -1);
  driver.type(u"x");
  EXPECT_GE(FocusIndex(), 0) << "a character brings the cursor to an input item";
  EXPECT_EQ(form.rest->Text(), u"");
  driver.run([&] { QX_ParkCursor(s(), kStayParked); });
  // Right leads from the box to a definite item, kCode, while for a typed character the test
  // accepts an index of 0 or more.
  driver.key(fm::VK_RIGHT);
  EXPECT_EQ(FocusIndex(), kCode);
}

TEST_F(RestBox, InDisplayModeTheBoxKeysScroll) {
  StartWith(6);
  driver.run([&] { QX_ModeChange(s(), rt::kDisplay); });
  driver.run([&] { QX_ParkCursor(s(), kStayParked); });
  ASSERT_EQ(FocusIndex(), -1);
  struct Case {
    int key;
    int top;
  };
  // The cases share one screen, so their order matters: Right takes the top line from 0 to 1 and
  // Left brings it back to 0. For End, -1 is a marker for a top line somewhere past 0, which gives
  // Home something to undo.
  const Case cases[] = {{fm::VK_RIGHT, 1}, {fm::VK_LEFT, 0}, {fm::VK_END, -1}, {fm::VK_HOME, 0}};
  for (const Case& c : cases) {
    driver.key(c.key);
    if (c.top >= 0) {
      EXPECT_EQ(pp().TopLine1, c.top) << c.key;
    } else
      EXPECT_GT(pp().TopLine1, 0) << c.key;
    EXPECT_EQ(FocusIndex(), -1) << c.key;
  }
}

}  // namespace
}  // namespace qx::screen::test
