// The clipboard commands and the edit menu's entries as the cursor's place allows them.
#include <gtest/gtest.h>

#include <string>

#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/edit_menu.h"
#include "screen/focus.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

// The edit menu as the form design has it; text boxes take their item's width plus 4.
class EditMenu : public CursorTest {
 protected:
  // The entries are added under the form's own edit menu, so that driver.menu and driver.open_menu
  // reach them as a user would.
  EditMenu() {
    cut = &form.form.add_menu(u"MN_Cut", u"切り取り(&T&ｷ)", form.edit_menu);
    copy = &form.form.add_menu(u"MN_Copy", u"コピー(&C&ｺ)", form.edit_menu);
    paste = &form.form.add_menu(u"MN_Paste", u"貼り付け(&P&ﾊ)", form.edit_menu);
    insert_de = &form.form.add_menu(u"MN_InsertDe", u"明細行挿入(&N&ｿ)", form.edit_menu);
    delete_de = &form.form.add_menu(u"MN_DeleteDe", u"明細行削除(&D&ｻ)", form.edit_menu);
    clear_de = &form.form.add_menu(u"MN_ClearDe", u"明細行初期化(&B&ﾒ)", form.edit_menu);
    form.code->MaxLength(6 + 4);
    form.name->MaxLength(20 + 4);
  }

  // These point to entries that belong to the form; nothing is freed here.
  fm::MenuItem *cut, *copy, *paste, *insert_de, *delete_de, *clear_de;
};

TEST_F(EditMenu, PastedTextMeetsTheItemsClassAndWidth) {
  StartWith(0);
  FocusOn(kCode);
  fm::clipboard().SetText(u"12");
  driver.menu(*paste);
  // The item's width of 6 counts, not the box's MaxLength of 10: four blanks and then the two
  // digits.
  EXPECT_EQ(form.code->Text(), u"    12") << "right-aligned within the width";
  fm::clipboard().SetText(u"1a");
  // Beeps are compared with the count just before, since earlier steps may have beeped too.
  const int beeps = driver.beeps();
  driver.menu(*paste);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(form.code->Text(), u"    12") << "a refused character pastes nothing";
}

TEST_F(EditMenu, PasteIntoABoxThatIsNoEntryItemReplacesItsSelection) {
  StartWith(0);
  form.rest->MaxLength(10);
  // Parking puts the cursor on form.rest, a box without an item. The pasted text is therefore
  // neither padded nor checked for its characters.
  driver.run([&] { QX_ParkCursor(s(), kStayParked); });
  fm::clipboard().SetText(u"abc");
  driver.run([&] { QX_Paste(s()); });
  EXPECT_EQ(form.rest->Text(), u"abc");
}

TEST_F(EditMenu, CuttingAWholeItemClearsIt) {
  StartWith(1);
  FocusOn(kName);
  // The selection covers the padding blanks as well, which is why the clipboard text is trimmed
  // before it is compared.
  Caret(*form.name, 0, static_cast<int>(form.name->Text().size()));
  driver.menu(*cut);
  EXPECT_EQ(qx::text::RTrim(fm::clipboard().GetText()), u"山田");
  EXPECT_EQ(qx::text::Trim(form.name->Text()), u"");
  // Cutting everything ends in the same status as the menu's item clear, not in status 1 of a
  // typed change.
  EXPECT_EQ(item(1).Status, 8) << "cleared as the program's";
}

TEST_F(EditMenu, CopyPutsTheSelectionOnTheClipboard) {
  StartWith(1);
  FocusOn(kName);
  Caret(*form.name, 0, 1);
  driver.menu(*copy);
  EXPECT_EQ(fm::clipboard().GetText(), u"山");
  // Chosen from a menu opened before the cursor was parked: nothing is copied, and the
  // clipboard keeps what it had.
  Caret(*form.name, 0, 2);
  // The entries are enabled when the menu opens. Parking the cursor afterwards leaves Copy
  // enabled, so the command itself has to look at the cursor again.
  driver.open_menu(*form.edit_menu);
  ASSERT_TRUE(copy->Enabled());
  driver.run([&] { QX_ParkCursor(s(), kStayParked); });
  const int beeps = driver.beeps();
  driver.choose_menu(*copy);
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(fm::clipboard().GetText(), u"山");
}

TEST_F(EditMenu, PasteIntoAnUpperCaseItemTurnsTheLettersUp) {
  def.statements[1] = u"HD_Name 2222 name 6 6 - L - U - - 1 -";
  // The constructor set this box up for the width of 20; it must follow the statement changed
  // above.
  form.name->MaxLength(6 + 4);
  StartWith(0);
  FocusOn(kName);
  fm::clipboard().SetText(u"abc");
  driver.menu(*paste);
  // The three letters are raised and then filled up with blanks to the width of 6.
  EXPECT_EQ(form.name->Text(), u"ABC   ");
}

TEST_F(EditMenu, TheEditMenuEnablesWhatTheCursorPositionAllows) {
  StartWith(2);
  FocusOn(kCode);
  driver.run([&] { OnEditMenu(s()); });
  EXPECT_TRUE(form.clear_item->Enabled());
  EXPECT_FALSE(insert_de->Enabled()) << "a head item has no line";
  FocusOn(Qty(1));
  // Copy needs a selection, so one is made before the menu's state is worked out.
  Caret(form.row(u"BD_Qty", 1), 0, 2);
  driver.run([&] { OnEditMenu(s()); });
  EXPECT_TRUE(insert_de->Enabled());
  EXPECT_TRUE(delete_de->Enabled());
  EXPECT_TRUE(clear_de->Enabled());
  EXPECT_TRUE(copy->Enabled());
  FocusOn(Qty(2));  // the first free line: not in use
  driver.run([&] { OnEditMenu(s()); });
  EXPECT_FALSE(insert_de->Enabled());
  EXPECT_FALSE(clear_de->Enabled());
}

}  // namespace
}  // namespace qx::screen::test
