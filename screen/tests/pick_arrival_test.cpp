// The pick list on arrival: a pick-list button sends the cursor to an item whose arrival opens its
// list; a modal answer is taken as typed, a modeless pick arrives later with the focus. And the
// shared handlers of a small pick-list form.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/handlers.h"
#include "screen/picklist.h"
#include "screen/tests/cursor_fixture.h"

namespace qx::screen::test {
namespace {

using qx::testing::Driver;

// A pick list of prices: a double click, or the select button, chooses the selected price; the
// shared handlers do the rest.
struct PriceList {
  PriceList(fm::Session& session, ScreenBlock& pp)
      : form(session.create_form(u"frmPrice")),
        list(form.add<fm::ListBox>(u"SL_List")),
        select(form.add<fm::CommandButton>(u"CM_Select")),
        no_select(form.add<fm::CommandButton>(u"CM_NoSelect")) {
    form.Move(4000, 3000, 810, 1700);
    list.Move(0, 0, 810, 1005);
    select.Move(0, 1005, 810, 315);
    no_select.Move(0, 1320, 810, 315);
    select.Caption(u"選択");
    select.Default(true);
    no_select.Caption(u"ｷｬﾝｾﾙ");
    no_select.Cancel(true);
    list.AddItems({u"120", u"250", u"300"});
    list.ListIndex(0);
    const auto choose = [this, &pp] {
      pp.SlistResult = ItemValue(list.Text());
      chosen = true;
    };
    form.on_activate = [this] {
      chosen = false;
      list.SetFocus();
    };
    list.on_dbl_click = choose;
    select.on_click = [this, choose] {
      choose();
      form.Hide();
    };
    wired = WirePickList(pp, form, chosen);
  }

  fm::Form& form;
  fm::ListBox& list;
  fm::CommandButton &select, &no_select;
  bool chosen = false;
  bool wired = false;
};

// What the user does in the open list.
using UserStep = std::function<void(Driver&, PriceList&)>;

class PickArrival : public CursorTest {
 protected:
  PickArrival() { def.slist_on_arrival = {u"bd_price"}; }

  // An update screen of two lines (quantities 1 and 2, prices 100) with the price list ready.
  void Open() {
    StartWith(2);
    prices = std::make_unique<PriceList>(session, pp());
    ASSERT_TRUE(prices->wired);
  }
  // The price's SLIST hook shows the list modally (or not) and answers what it leaves.
  void ListShown(int modal) {
    app.hooks.on(u"BD_Price", ItemEvent::Slist, [this, modal](ItemCall& c) {
      ++lists_opened;
      prices->form.Show(modal);
      return c.pp.SlistResult;
    });
  }
  // The price's SLIST hook answers `answer` without a list.
  void Answers(ItemValue answer, std::function<void()> meanwhile = {}) {
    app.hooks.on(u"BD_Price", ItemEvent::Slist, [this, answer, meanwhile](ItemCall&) {
      ++lists_opened;
      if (meanwhile) meanwhile();
      return answer;
    });
  }
  // The user presses the price column's pick-list button.
  void PressButton() {
    driver.run([&] { OnSlistButton(s(), SlistRowControl(s(), 1)); });
  }
  int PriceOf(int line) { return qx::basic::CLng(Get_(s(), u"BD_Price", line)); }
  ItemDef& PriceItem(int line) { return item(4 + 4 * line + 1); }

  std::unique_ptr<PriceList> prices;
  int lists_opened = 0;
};

// ---- a modal list -------------------------------------------------------------------------------

struct ModalCase {
  const char* name;
  UserStep user;
  int price;  // 100: nothing taken
};
void PrintTo(const ModalCase& c, std::ostream* os) { *os << c.name; }

class ModalPick : public PickArrival, public ::testing::WithParamInterface<ModalCase> {};

// The pick is taken once: checked as typed, derived from, and the cursor moves on; nothing picked
// leaves the item as it was with the cursor on it. A later arrival opens no list.
TEST_P(ModalPick, TheButtonOpensTheListOnArrivalAndTakesItsAnswerOnce) {
  Open();
  ListShown(fm::vbModal);
  FocusOn(Qty(0));
  driver.in_modal([&](Driver& u) { GetParam().user(u, *prices); });
  PressButton();
  EXPECT_EQ(lists_opened, 1);
  EXPECT_FALSE(prices->form.Visible());
  EXPECT_FALSE(pp().SlistBack);
  EXPECT_TRUE(pp().SlistResult.is_null());
  EXPECT_EQ(PriceOf(0), GetParam().price);
  EXPECT_EQ(PriceItem(0).Status, 6);
  EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Amount", 0)), GetParam().price) << "quantity 1";
  const bool picked = GetParam().price != 100;
  EXPECT_EQ(FocusIndex(), picked ? Qty(1) : Price(0));
  EXPECT_EQ(pp().SlistPos, picked ? -1 : 4 + 1) << "a cancelled list keeps its owner";
  // Coming back by hand: no list, no second entry.
  driver.click(Ctl(Qty(0)));
  driver.click(Ctl(Price(0)));
  EXPECT_EQ(lists_opened, 1);
  EXPECT_EQ(PriceOf(0), GetParam().price);
}

INSTANTIATE_TEST_SUITE_P(
    Screen, ModalPick,
    ::testing::Values(
        ModalCase{"double click", [](Driver& u, PriceList& l) { u.dbl_pick(l.list, 1); }, 250},
        ModalCase{"select button",
                  [](Driver& u, PriceList& l) {
                    u.pick(l.list, 2);
                    u.click(l.select);
                  },
                  300},
        ModalCase{"Enter",
                  [](Driver& u, PriceList& l) {
                    u.pick(l.list, 2);
                    u.key(fm::VK_RETURN);
                  },
                  300},
        ModalCase{"cancel button", [](Driver& u, PriceList& l) { u.click(l.no_select); }, 100},
        ModalCase{"Esc", [](Driver& u, PriceList&) { u.key(fm::VK_ESCAPE); }, 100}),
    CaseName());

// ---- answers without a list ---------------------------------------------------------------------

TEST_F(PickArrival, AnEmptyAnswerIsNoPick) {
  Open();
  Answers(ItemValue());
  FocusOn(Qty(0));
  PressButton();
  EXPECT_EQ(lists_opened, 1);
  EXPECT_EQ(PriceOf(0), 100);
  EXPECT_EQ(FocusIndex(), Price(0));
}

TEST_F(PickArrival, AnAnswerAfterTheCursorMovedOnChangesNothing) {
  Open();
  // The list lets the user go to the next line's quantity before it answers.
  Answers(ItemValue(u"250"), [this] {
    QX_FocusControl(s(), Qty(1));
    fm::DoEvents();
  });
  FocusOn(Qty(0));
  PressButton();
  EXPECT_EQ(lists_opened, 1);
  EXPECT_EQ(PriceOf(0), 100);
  EXPECT_EQ(PriceItem(0).Status, 6);
  EXPECT_EQ(FocusIndex(), Qty(1));
}

TEST_F(PickArrival, APickLeftWaitingForAnotherItemIsNotTheNewListsAnswer) {
  Open();
  // A list that closes without a choice answers what it finds.
  app.hooks.on(u"BD_Price", ItemEvent::Slist, [this](ItemCall& c) {
    ++lists_opened;
    return c.pp.SlistResult;
  });
  pp().SlistResult = ItemValue(u"999");
  pp().SlistPos = 4 + 4 + 1;  // line 1's price
  FocusOn(Qty(0));
  PressButton();
  EXPECT_EQ(lists_opened, 1);
  EXPECT_EQ(PriceOf(0), 100);
  EXPECT_EQ(FocusIndex(), Price(0));
}

TEST_F(PickArrival, ThePickGoesToTheCurrentLinesItem) {
  Open();
  Answers(ItemValue(u"250"));
  FocusOn(Qty(1));
  PressButton();
  EXPECT_EQ(PriceOf(0), 100);
  EXPECT_EQ(PriceOf(1), 250);
  EXPECT_EQ(qx::basic::CLng(Get_(s(), u"BD_Amount", 1)), 500) << "quantity 2";
}

TEST_F(PickArrival, FromTheHeadTheButtonOpensTheTopShownLinesList) {
  Open();
  Answers(ItemValue(u"250"));
  FocusOn(kName);
  PressButton();
  EXPECT_EQ(lists_opened, 1);
  EXPECT_EQ(PriceOf(0), 250);
  EXPECT_EQ(PriceOf(1), 100);
}

TEST_F(PickArrival, OnItsOwnItemTheButtonOpensTheListAgain) {
  Open();
  Answers(ItemValue(u"250"));
  FocusOn(Price(0));
  PressButton();
  EXPECT_EQ(lists_opened, 1);
  EXPECT_EQ(PriceOf(0), 250);
}

TEST_F(PickArrival, AnItemWhoseListDoesNotOpenOnArrivalOnlyTakesTheCursor) {
  def.slist_on_arrival.clear();
  Open();
  Answers(ItemValue(u"250"));
  FocusOn(Qty(0));
  PressButton();
  EXPECT_EQ(lists_opened, 0);
  EXPECT_EQ(PriceOf(0), 100);
  EXPECT_EQ(FocusIndex(), Price(0));
}

TEST_F(PickArrival, AButtonWhoseItemCannotTakeTheCursorBeepsAndTheCursorReturns) {
  Open();
  Answers(ItemValue(u"250"));
  FocusOn(Qty(0));
  // The price of row 3, which the window does not show.
  const int beeps = driver.beeps();
  driver.run([&] { OnSlistButton(s(), Price(3)); });
  EXPECT_EQ(driver.beeps(), beeps + 1);
  EXPECT_EQ(lists_opened, 0);
  EXPECT_FALSE(pp().SlistBack);
  EXPECT_EQ(FocusIndex(), Qty(0));
  EXPECT_EQ(pp().MoveDir, 0);
}

TEST_F(PickArrival, BeforeTheScreenIsReadyTheButtonOnlyNotesTheClick) {
  Answers(ItemValue(u"250"));
  Load();
  pp().BtnClicked = false;
  driver.run([&] { OnSlistButton(s(), Price(0)); });
  EXPECT_TRUE(pp().BtnClicked);
  EXPECT_FALSE(pp().SlistBack);
  EXPECT_EQ(lists_opened, 0);
}

// ---- a modeless list ----------------------------------------------------------------------------

TEST_F(PickArrival, AModelessPickArrivesWithTheFocusAtItsItem) {
  Open();
  ListShown(fm::vbModeless);
  FocusOn(Qty(0));
  PressButton();
  ASSERT_TRUE(prices->form.Visible());
  EXPECT_EQ(driver.focus(), &prices->list);
  EXPECT_EQ(PriceOf(0), 100);
  driver.dbl_pick(prices->list, 1);
  EXPECT_FALSE(prices->form.Visible()) << "the release after the choice";
  EXPECT_EQ(PriceOf(0), 250);
  EXPECT_EQ(PriceItem(0).Status, 6);
  EXPECT_TRUE(pp().SlistResult.is_null());
  EXPECT_EQ(FocusIndex(), Qty(1));
  EXPECT_EQ(lists_opened, 1);
}

TEST_F(PickArrival, AModelessPickMadeWhileTheCursorIsElsewhereWaitsForItsItem) {
  Open();
  ListShown(fm::vbModeless);
  FocusOn(Qty(0));
  PressButton();
  driver.click(Ctl(Price(1)));
  ASSERT_EQ(FocusIndex(), Price(1));
  driver.dbl_pick(prices->list, 1);
  EXPECT_EQ(FocusIndex(), Price(1));
  EXPECT_EQ(PriceOf(0), 100);
  EXPECT_EQ(PriceOf(1), 100);
  driver.click(Ctl(Price(0)));
  EXPECT_EQ(PriceOf(0), 250);
  EXPECT_EQ(lists_opened, 1);
}

// ---- the shared handlers of a pick-list form ----------------------------------------------------

class PickListHandlers : public PickArrival {
 protected:
  // Shows the list modally as an SLIST hook would; `user` acts while it is open.
  void ShowModal(UserStep user) {
    driver.in_modal([this, user](Driver& u) { user(u, *prices); });
    driver.run([&] { prices->form.Show(fm::vbModal); });
    EXPECT_FALSE(prices->form.Visible());
  }
};

TEST_F(PickListHandlers, CancelAnswersNullAndHidesTheList) {
  Open();
  for (const bool by_key : {false, true}) {
    SCOPED_TRACE(by_key ? "Esc" : "cancel button");
    pp().SlistResult = ItemValue(u"999");
    ShowModal([](Driver& u, PriceList& l) {
      u.dbl_pick(l.list, 1);  // chosen, and hidden by the release
    });
    ASSERT_EQ(pp().SlistResult, ItemValue(u"250"));
    ShowModal([by_key](Driver& u, PriceList& l) {
      if (by_key)
        u.key(fm::VK_ESCAPE);
      else
        u.click(l.no_select);
    });
    EXPECT_TRUE(pp().SlistResult.is_null());
  }
}

TEST_F(PickListHandlers, OnlyTheReleaseAfterAChoiceHidesTheList) {
  Open();
  pp().SlistResult = ItemValue::null();
  ShowModal([](Driver& u, PriceList& l) {
    u.pick(l.list, 1);
    EXPECT_TRUE(l.form.Visible()) << "a single click chooses nothing";
    u.dbl_pick(l.list, 2);
  });
  EXPECT_EQ(pp().SlistResult, ItemValue(u"300"));
}

TEST_F(PickListHandlers, AButtonsReleaseGivesTheListTheFocus) {
  Open();
  ShowModal([](Driver& u, PriceList& l) {
    for (fm::CommandButton* b : {&l.no_select, &l.select}) {
      // A right click presses and releases the button without clicking it.
      u.click(*b, -1, -1, fm::RightButton);
      EXPECT_TRUE(l.form.Visible());
      EXPECT_EQ(u.focus(), &l.list) << u8(b->Name());
    }
    u.key(fm::VK_ESCAPE);
  });
}

TEST_F(PickListHandlers, AFormWithoutTheListOrTheCancelButtonIsNotWired) {
  Open();
  fm::Form& bare = session.create_form(u"frmBare");
  bare.add<fm::ListBox>(u"SL_List");
  bool chosen = false;
  EXPECT_FALSE(WirePickList(pp(), bare, chosen));
}

}  // namespace
}  // namespace qx::screen::test
