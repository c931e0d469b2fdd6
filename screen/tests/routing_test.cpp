// The steps a program reaches through a control record: found by ScreenName, never by the record
// itself, and left alone for a screen that is unknown or unloaded.
#include "screen/routing.h"

#include <gtest/gtest.h>

#include "screen/lines.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

// A record that only names a screen, as a program's own copy would.
ScreenBlock Named(std::u16string name) {
  ScreenBlock b;
  b.ScreenName = std::move(name);
  return b;
}

class Routing : public CursorTest {
 protected:
  // The quantity saved in the save row (0 when none).
  int SavedQty() {
    const ItemValue v = item(pp().ItemCount + 1).Value;
    return v.is_null() || v.is_empty() ? 0 : qx::basic::CLng(v);
  }
};

TEST_F(Routing, CursorBackReturnsTheCursorToTheCurrentItemOfTheNamedScreen) {
  StartWith(5);
  FocusOn(kName);
  driver.run([&] { form.execute->SetFocus(); });
  ASSERT_EQ(FocusIndex(), -2);

  driver.run([&] { QX_CursorBack(Named(u"TEST")); });
  EXPECT_EQ(FocusIndex(), kName);
}

TEST_F(Routing, ScrollToScrollsTheNamedScreenAndPlacesTheCursorOnlyWhenAsked) {
  for (const int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    if (!screen) StartWith(5);
    driver.run([&] { QX_VScroll(s(), 0, false); });
    FocusOn(Qty(2));
    driver.run([&] { QX_ScrollTo(Named(u"TEST"), 2, flag); });
    EXPECT_EQ(pp().TopLine1, 2);
    // With the flag the cursor follows its line up to row 0; without it stays on its row.
    EXPECT_EQ(FocusIndex(), flag ? Qty(0) : Qty(2));
  }
}

TEST_F(Routing, NextItemAnswersTheForwardStepOfTheNamedScreenAsABoolean) {
  StartWith(5);
  ItemValue found;
  driver.run([&] { found = QX_NextItem(Named(u"TEST"), kCode); });
  EXPECT_EQ(found, ItemValue(true));
  EXPECT_EQ(FocusIndex(), kName);

  driver.run([&] { found = QX_NextItem(Named(u"TEST"), kTotal); });
  EXPECT_EQ(found, ItemValue(false));
}

TEST_F(Routing, SaveRowSavesALineOfTheMainScreenWhicheverRecordItIsGiven) {
  def.screen_name = u"QXVB";
  StartWith(5);
  driver.run([&] { QX_SaveRow(Named(u"FUNCDEF"), 2); });
  EXPECT_EQ(SavedQty(), 3);

  // A line outside the table leaves the save row as it was.
  for (const int line : {-1, 6, 1000}) {
    driver.run([&] { QX_SaveRow(pp(), line); });
    EXPECT_EQ(SavedQty(), 3) << line;
  }
}

TEST_F(Routing, AScreenOfAnotherNameIsLeftAlone) {
  StartWith(5);  // named TEST: not the main screen either
  FocusOn(Qty(2));
  driver.clear_log();
  ItemValue found = ItemValue(true);
  driver.run([&] {
    QX_CursorBack(Named(u"FUNCDEF"));
    QX_ScrollTo(Named(u"FUNCDEF"), 2, 1);
    found = QX_NextItem(Named(u"FUNCDEF"), kCode);
    QX_SaveRow(pp(), 2);
  });
  EXPECT_TRUE(found.is_empty());
  EXPECT_EQ(pp().TopLine1, 0);
  EXPECT_EQ(FocusIndex(), Qty(2));
  EXPECT_EQ(SavedQty(), 0);
  EXPECT_TRUE(driver.log().empty());
}

TEST_F(Routing, AnUnloadedScreenIsLeftAlone) {
  def.screen_name = u"QXVB";
  StartWith(5);
  const ScreenBlock named = Named(u"QXVB");
  driver.close(form.form);
  ASSERT_FALSE(s().loaded);
  const int top = pp().TopLine1;

  ItemValue found = ItemValue(true);
  driver.run([&] {
    QX_CursorBack(named);
    QX_ScrollTo(named, 2, 1);
    found = QX_NextItem(named, kCode);
    QX_SaveRow(named, 2);
  });
  EXPECT_TRUE(found.is_empty());
  EXPECT_EQ(pp().TopLine1, top);
  EXPECT_EQ(SavedQty(), 0);
}

}  // namespace
}  // namespace qx::screen::test
