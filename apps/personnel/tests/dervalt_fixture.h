// Dervalt's screen driven headless as a clerk would drive it, over hook doubles that keep the
// change records in memory: the program's own hooks give way to them, so what is tested is the
// screen and its wiring. The record hooks answer what a test scripts.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/common/picklist.h"
#include "apps/personnel/dervalt.h"
#include "apps/personnel/form.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::personnel::test {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using rt::ItemValue;
inline std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }
inline std::u16string u16(std::string_view s) { return qx::text::from_utf8(s); }

// A change record: the 28 items' texts by position.
using Change = std::array<std::u16string, 28>;

// Item positions the tests name.
enum Pos {
  kOprname = 0,
  kSysday = 1,
  kSyokuban = 3,
  kSimei = 4,
  kButencA = 5,
  kIdoucB = 13,
  kButencB = 15,
  kButennB = 16,
  kSikakucB = 17,
  kSyokucB = 19,
  kYakucB = 21,
  kSyokunou = 23,
  kMongonA = 26,
  kMongonB = 27
};

// The 28 values stand in the order of kHeadControls, so their places must agree with Pos: the
// number lands at 3 (kSyokuban), the name at 4 (kSimei), and the tenth value from the end, 250000
// aside, follows the same count, as with "001" at 15 (kButencB) and "250000" at 23 (kSyokunou). A
// value added or dropped in the middle shifts all that follow it.
inline Change MakeChange(std::u16string_view number, std::u16string_view name) {
  return {u"佐藤",
          u"2026/04/01",
          u"2026/04/01",
          std::u16string(number),
          std::u16string(name),
          u"001",
          u"本店",
          u"10",
          u"主事",
          u"10",
          u"総合",
          u"100",
          u"主任",
          u"01",
          u"昇格",
          u"001",
          u"本店",
          u"20",
          u"参事",
          u"20",
          u"専門",
          u"300",
          u"課長",
          u"250000",
          u"200000",
          u"150000",
          u"課長を命ずる",
          u"以上"};
}

class DervaltTest : public ::testing::Test {
 protected:
  // The message module is set to an empty value before the test and again after it, so that what
  // one test leaves there does not reach the next.
  DervaltTest() { rt::QX_SetMessageModule({}); }
  ~DervaltTest() override {
    // The list was built over the screen block and form that belong to dervalt, so it has to go
    // first.
    branch_list.reset();
    dervalt.reset();
    rt::QX_SetMessageModule({});
  }

  // Makes the program with the doubles; the first timer tick opens and shows the first record.
  void Start() {
    // Records, scripted answers and box answers must be in place before Start, because the tick
    // already runs the Open, Select and Current hooks.
    Load();
    driver.tick(5);
  }
  // The window loaded, the screen not yet ready.
  void Load() {
    dervalt = std::make_unique<Dervalt>(session, temp.path());
    sc::Hooks& h = dervalt->hooks;
    // The whole hook table is replaced before Show, so no hook of the program stays behind where
    // AddDoubles sets none.
    h = sc::Hooks{};
    AddDoubles(h);
    driver.run([&] { dervalt->Show(); });
  }

  // The accessors from here on reach through dervalt and may be used only once Load has made it.
  sc::Screen& s() { return *dervalt->screen; }
  rt::ScreenBlock& pp() { return dervalt->screen->pp; }
  fm::Form& form() { return dervalt->form; }
  fm::TextBox& box(std::u16string_view name) { return form().get<fm::TextBox>(name); }
  // The checked at() throws for a position outside the items, and for -1 or -2 from focus() too,
  // since the cast turns a negative into a huge index.
  fm::TextBox& box(int pos) { return box(kHeadControls.at(static_cast<size_t>(pos))); }
  // Trimmed, so tests compare the content without the blanks that pad a box.
  std::string text(std::u16string_view name) { return u8(qx::text::Trim(box(name).Text())); }
  std::string text(int pos) { return u8(qx::text::Trim(box(pos).Text())); }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  rt::ItemDef& item(int pos) { return s().items.at(static_cast<size_t>(pos)); }
  // The item position of the focused entry control; -1 the cursor-rest box, -2 anything else.
  int focus() {
    // The control is matched by address against each of the 28 boxes. With nothing focused the
    // pointer is null, matches none and gives -2.
    fm::Control* f = driver.focus();
    if (f == &form().get<fm::TextBox>(u"TX_CursorRest")) return -1;
    for (int i = 0; i < 28; ++i)
      if (f == &box(i)) return i;
    return -2;
  }
  // Types into the focused box and ends the entry with Enter.
  void Enter(std::u16string_view typed) {
    driver.type(typed);
    driver.key(fm::VK_RETURN);
  }
  // Replaces the focused box's text with `typed`, as a clerk selecting it and typing over it.
  void TypeOver(std::u16string_view typed) {
    auto* t = static_cast<fm::TextBox*>(driver.focus());
    // A failed assertion leaves only this method; the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_TRUE(t && t->kind() == fm::Kind::TextBox);
    t->SelStart(0);
    t->SelLength(static_cast<int>(t->Text().size()));
    driver.type(typed);
  }
  // The record and mode hooks asked, in order.
  std::vector<std::string> Records() const {
    // Filters the log by the form of its entries: "HD_ButencA_Open", "HD_MongonA_Skip" and "Check
    // 001" are dropped, while "RelCheck 20" stays, because it does not start with "Check", and so
    // does "Slist".
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (!c.ends_with("_Open") && !c.ends_with("_Skip") && !c.starts_with("Check"))
        out.push_back(c);
    return out;
  }

  // The event is logged even when a scripted answer is given, and the same text serves as log
  // entry and script key.
  ItemValue Answer(const std::string& event, ItemValue otherwise) {
    calls.push_back(event);
    return Scripted(event, otherwise);
  }
  // Takes one scripted answer per call, first in first out, and falls back to `otherwise` when
  // none is left. With a single false queued under "UpdateC", the first call gets false and the
  // next the usual true.
  ItemValue Scripted(const std::string& event, ItemValue otherwise) {
    auto& q = answers[event];
    if (q.empty()) return otherwise;
    ItemValue v = q.front();
    q.pop_front();
    return v;
  }
  // A position outside the records answers false and leaves `shown` alone: with two records and
  // the second shown, Next asks for 2, gets false, and `shown` stays 1. Last on no records asks
  // for -1 and fails the same way.
  ItemValue Show(sc::FormCall& c, int i) {
    if (i < 0 || i >= static_cast<int>(records.size())) return ItemValue(false);
    shown = i;
    for (size_t p = 0; p < 28; ++p)
      sc::Set_(c.screen, kHeadControls[p], records[static_cast<size_t>(i)][p]);
    return ItemValue(true);
  }
  // Reads the items' values, not the box texts. Null and empty both become an empty string, so a
  // stored record cannot tell them apart.
  Change Typed() {
    Change r;
    for (size_t p = 0; p < 28; ++p) {
      const ItemValue v = s().items[p].Value;
      r[p] = v.is_null() || v.is_empty() ? std::u16string() : qx::basic::CStr(v);
    }
    return r;
  }

  void AddDoubles(sc::Hooks& h) {
    using E = sc::FormEvent;
    using I = sc::ItemEvent;
    h.on(E::Open, [this](sc::FormCall&) {
      calls.push_back("Dervalt_Open");
      return ItemValue();
    });
    // The lambda keeps a copy of the pointer, which stays valid after the loop because it points
    // to a string literal.
    for (const char16_t* code : {u"HD_ButencA", u"HD_SikakucA", u"HD_SyokucA", u"HD_YakucA",
                                 u"HD_ButencB", u"HD_SikakucB", u"HD_SyokucB", u"HD_YakucB"})
      h.on(code, I::Open, [this, code](sc::ItemCall&) {
        calls.push_back(u8(code) + "_Open");
        return ItemValue();
      });
    // As the program's: the select moves to the first record and answers update mode.
    h.on(E::Select, [this](sc::FormCall&) {
      // Set to 0 even when there are no records; the Current that follows then answers false,
      // which is how a test gets the empty file.
      shown = 0;
      return Answer("Select", ItemValue(std::int16_t{4}));
    });
    h.on(E::Current, [this](sc::FormCall& c) {
      calls.push_back("Current");
      return Show(c, shown);
    });
    h.on(E::First, [this](sc::FormCall& c) {
      calls.push_back("First");
      return Show(c, 0);
    });
    h.on(E::Last, [this](sc::FormCall& c) {
      calls.push_back("Last");
      return Show(c, static_cast<int>(records.size()) - 1);
    });
    h.on(E::Next, [this](sc::FormCall& c) {
      calls.push_back("Next");
      return Show(c, shown + 1);
    });
    h.on(E::Prev, [this](sc::FormCall& c) {
      calls.push_back("Prev");
      return Show(c, shown - 1);
    });
    h.on(E::UpdateC, [this](sc::FormCall&) { return Answer("UpdateC", ItemValue(true)); });
    h.on(E::Append, [this](sc::FormCall&) {
      // The record is stored before the answer is drawn, so a scripted answer decides what the
      // screen is told, not whether the record is kept.
      records.push_back(Typed());
      shown = static_cast<int>(records.size()) - 1;
      return Answer("Append", ItemValue(true));
    });
    h.on(E::Update, [this](sc::FormCall&) {
      // After a select over no records `shown` is 0 with nothing behind it, so the upper bound
      // matters as much as the -1 before any select.
      if (shown >= 0 && shown < static_cast<int>(records.size()))
        records[static_cast<size_t>(shown)] = Typed();
      return Answer("Update", ItemValue(std::int16_t{4}));
    });
    // The records stay as they are: what follows a delete is the screen's doing.
    h.on(E::Delete, [this](sc::FormCall&) { return Answer("Delete", ItemValue(true)); });
    h.on_relation(u"Dervalt", [this](sc::FormCall& c) {
      // The log entry carries the code, as in "RelCheck 20", but the script key is plain
      // "RelCheck"; that is why this hook logs for itself and calls Scripted instead of Answer.
      const ItemValue q = c.get(u"HD_SikakucB");
      calls.push_back("RelCheck " + (q.is_null() ? std::string("Null") : u8(qx::basic::CStr(q))));
      return Scripted("RelCheck", ItemValue(std::int16_t{0}));
    });
    h.on(u"HD_ButencB", I::Check, [this](sc::ItemCall& c) {
      calls.push_back("Check " + u8(qx::basic::CStr(c.value)));
      return ItemValue(std::int16_t{0});
    });
    // The branch list: a modal list of two branches.
    h.on(u"HD_ButencB", I::Slist, [this](sc::ItemCall& c) {
      calls.push_back("Slist");
      // ShowModal returns only when the list has closed, so the result is read from the screen
      // block after it.
      BranchList().ShowModal();
      return c.pp.SlistResult;
    });
    // Each name is "名" and its code; the dates of a new record are today's.
    const std::pair<const char16_t*, const char16_t*> names[] = {
        {u"HD_ButennA", u"HD_ButencA"}, {u"HD_SikakunA", u"HD_SikakucA"},
        {u"HD_SyokunA", u"HD_SyokucA"}, {u"HD_YakunA", u"HD_YakucA"},
        {u"HD_ButennB", u"HD_ButencB"}, {u"HD_SikakunB", u"HD_SikakucB"},
        {u"HD_SyokunB", u"HD_SyokucB"}, {u"HD_YakunB", u"HD_YakucB"}};
    // The hooks run after `names` has gone out of scope, so each captures the code's pointer by
    // value. Code 101 gives the name 名101, and a Null code a Null name.
    for (const auto& [name, code] : names)
      h.on(name, I::Derived, [code](sc::ItemCall& c) {
        const ItemValue v = c.get(code);
        return v.is_null() ? ItemValue::null() : ItemValue(u"名" + qx::basic::CStr(v));
      });
    // A fixed date, so that expected texts do not depend on the day the tests run.
    for (const char16_t* date : {u"HD_Sysday", u"HD_Idouday"})
      h.on(date, I::InitVal,
           [](sc::ItemCall&) { return ItemValue(std::u16string(u"2026/12/14")); });
    // skip_lines is read at each call, so a test can change it while the screen is running.
    for (const char16_t* line : {u"HD_MongonA", u"HD_MongonB"})
      h.on(line, I::Skip, [this, line](sc::ItemCall&) {
        calls.push_back(u8(line) + "_Skip");
        return ItemValue(skip_lines);
      });
  }

  // Made on first use, since the block and form it needs exist only after Load, and then kept for
  // later openings.
  qx::apps::PickList& BranchList() {
    if (!branch_list) {
      qx::apps::PickListLayout layout{.name = u"frmButencB",
                                      .caption = u"部店一覧",
                                      .area = {435, 2040, 7800, 4035},
                                      .list = {240, 480, 1812, 2664},
                                      .sorted = true,
                                      .select = {2280, 240, 855, 375},
                                      .cancel = {3480, 240, 855, 375},
                                      .headings = {},
                                      .code_start = 1,
                                      .code_bytes = 3};
      qx::apps::PickListRules rules{.write_count = [] { return 0; },
                                    .lines =
                                        [] {
                                          // Each line begins with its three-digit code, the part
                                          // that code_start and code_bytes describe.
                                          qx::text::Lines lines;
                                          lines.push_back(u"101   岡山  ");
                                          lines.push_back(u"205   新宿  ");
                                          return lines;
                                        },
                                    .valid = qx::apps::CursorOn(kButencB)};
      branch_list = std::make_unique<qx::apps::PickList>(session, pp(), form(), layout, rules);
    }
    return *branch_list;
  }

  // Hook calls in the order they came. The derived names and initial dates are not logged.
  std::vector<std::string> calls;
  // Keyed by event: Select, UpdateC, Append, Update, Delete or RelCheck.
  std::map<std::string, std::deque<ItemValue>> answers;
  std::vector<Change> records;
  // Index into records of the one on the screen; -1 until a select or a successful move.
  int shown = -1;
  bool skip_lines = false;

  // The order of these members matters: api points to model, scoped takes api, and driver takes
  // session. Members are destroyed in reverse, so each outlives what was built on it.
  qx::testing::TempFolder temp{"dervalt"};
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Dervalt> dervalt;
  std::unique_ptr<qx::apps::PickList> branch_list;
};

}  // namespace qx::personnel::test
