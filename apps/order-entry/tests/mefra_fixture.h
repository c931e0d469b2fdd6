// Mefra driven headless as a clerk would drive it, over hook doubles that keep the slips in
// memory: products and orderers from small tables, the line amount and the slip total worked out
// as the program's rules do, and the record hooks answering what a test scripts.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/order-entry/mefra.h"
#include "platform/basic/date.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/testing/tests/support.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/controls.h"
#include "runtime/runtime.h"
#include "screen/screen.h"

namespace qx::order_entry::test {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using rt::ItemValue;
inline std::u16string u16(std::string_view s) { return qx::text::from_utf8(s); }
inline std::string u8(std::u16string_view s) { return qx::text::to_utf8(s); }

// A stored slip: its head and, per line, product code and quantity.
struct Slip {
  std::u16string code, date, orderer;
  std::vector<std::pair<std::u16string, int>> lines;
};

class MefraTest : public ::testing::Test {
 protected:
  MefraTest() {
    rt::QX_SetMessageModule({});
    qx::basic::SetClockForTest(*qx::basic::make_date(2026, 12, 14, 10, 0, 0));
  }
  ~MefraTest() override {
    mefra.reset();
    qx::basic::SetClockForTest(std::nullopt);
    rt::QX_SetMessageModule({});
  }

  // Makes the program with the hook doubles; `more` adds or replaces hooks before the load.
  void Make(const std::function<void(sc::Hooks&)>& more = {}) {
    mefra = std::make_unique<Mefra>(session, temp.path());
    // The screen alone: the program's own rules give way to the doubles.
    mefra->hooks.form.clear();
    mefra->hooks.item.clear();
    mefra->hooks.command.clear();
    AddDoubles(mefra->hooks);
    if (more) more(mefra->hooks);
  }
  // Loads the window; the first timer tick makes the screen ready.
  void Start(const std::function<void(sc::Hooks&)>& more = {}) {
    if (!mefra) Make(more);
    driver.run([&] { mefra->Show(); });
    driver.tick(1);
  }

  sc::Screen& s() { return *mefra->screen; }
  rt::ScreenBlock& pp() { return mefra->screen->pp; }
  fm::Form& form() { return mefra->form; }
  fm::TextBox& box(std::u16string_view name, int row = -1) {
    return row < 0 ? form().get<fm::TextBox>(name) : form().get<fm::TextBox>(name, row);
  }
  std::string text(std::u16string_view name, int row = -1) {
    return u8(qx::text::Trim(box(name, row).Text()));
  }
  std::string message() {
    return u8(qx::text::Trim(form().get<fm::Label>(u"TX_Message").Caption()));
  }
  std::string mode_box() { return u8(form().get<fm::TextBox>(u"TX_Mode").Text()); }
  std::string focus_name() {
    fm::Control* c = driver.focus();
    return c ? u8(c->Name()) + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "") : "";
  }
  fm::MenuItem& menu(std::u16string_view name) { return form().get<fm::MenuItem>(name); }
  fm::CommandButton& button(std::u16string_view name) {
    return form().get<fm::CommandButton>(name);
  }
  void Enter(std::u16string_view typed) {
    driver.type(typed);
    driver.key(fm::VK_RETURN);
  }
  // The head of a slip typed: number, date, orderer; the cursor then is on line 0's product.
  void TypeHead(std::u16string_view orderer = u"c00001") {
    Enter(u"7");
    Enter(u"");
    driver.type(orderer);
  }
  // A line typed from its product code: product (fills its box), quantity, then Enter over the
  // derived price and amount to the next line's product code.
  void TypeLine(std::u16string_view product, std::u16string_view quantity) {
    driver.type(product);
    Enter(quantity);
    driver.key(fm::VK_RETURN);
    driver.key(fm::VK_RETURN);
  }

  // Products: code -> name, price. Orderers: code -> name.
  std::map<std::u16string, std::pair<std::u16string, int>> products = {
      {u"P0000001", {u"万年筆", 1200}},
      {u"P0000002", {u"ノート", 350}},
      {u"P0000003", {u"定規", 120}}};
  std::map<std::u16string, std::u16string> orderers = {{u"c00001", u"山田商店"},
                                                       {u"c00002", u"川島文具"}};

  // What the record, list and check hooks were asked, in order; the derivations apart.
  std::vector<std::string> calls;
  std::vector<std::string> derived;
  // Record hooks' answers by event ("Select", "Append", "Update", "Delete", "Indicate"); an
  // event without a scripted answer gets its default (0, or True for Indicate).
  std::map<std::string, std::deque<ItemValue>> answers;
  std::vector<Slip> slips;
  int shown = -1;  // index of the slip on the screen

  ItemValue Answer(const std::string& event, ItemValue otherwise) {
    calls.push_back(event);
    auto& q = answers[event];
    if (q.empty()) return otherwise;
    ItemValue v = q.front();
    q.pop_front();
    return v;
  }

  // The slip on the screen.
  static Slip Typed(sc::Screen& screen) {
    const auto text = [&](std::u16string_view item, int line = -1) {
      const ItemValue v = sc::ItemOf(screen, item, line).Value;
      return v.is_null() ? std::u16string() : qx::basic::CStr(v);
    };
    Slip slip{text(u"HD_受注コード"), text(u"HD_受注日付"), text(u"HD_発注元コード"), {}};
    for (int n = 0; n < screen.pp.UsedLines1; ++n) {
      const ItemValue q = sc::Get_(screen, u"BD_受注個数", n);
      slip.lines.emplace_back(text(u"BD_商品コード", n), q.is_null() ? 0 : qx::basic::CLng(q));
    }
    return slip;
  }

  // Shows slip `i` through the screen's Set_ routines; answers its line count.
  ItemValue Show(sc::FormCall& c, int i) {
    if (i < 0 || i >= static_cast<int>(slips.size())) return ItemValue(std::int16_t{0});
    shown = i;
    const Slip& slip = slips[static_cast<size_t>(i)];
    sc::Set_(c.screen, u"HD_受注コード", slip.code);
    sc::Set_(c.screen, u"HD_受注日付", slip.date);
    sc::Set_(c.screen, u"HD_発注元コード", slip.orderer);
    for (size_t n = 0; n < slip.lines.size(); ++n) {
      const int line = static_cast<int>(n);
      const auto& [product, quantity] = slip.lines[n];
      const int price = products.at(product).second;
      sc::Set_(c.screen, u"BD_明細番号", line, qx::text::from_utf8(std::to_string(n + 1)));
      sc::Set_(c.screen, u"BD_商品コード", line, product);
      sc::Set_(c.screen, u"BD_受注個数", line, qx::text::from_utf8(std::to_string(quantity)));
      sc::Set_(c.screen, u"BD_商品単価", line, qx::text::from_utf8(std::to_string(price)));
      sc::Set_(c.screen, u"BD_受注金額", line,
               qx::text::from_utf8(std::to_string(price * quantity)));
    }
    return ItemValue(static_cast<std::int16_t>(slip.lines.size()));
  }

  void AddDoubles(sc::Hooks& h) {
    using E = sc::FormEvent;
    using I = sc::ItemEvent;
    const auto noted = [this](const char* name, sc::ItemCall& c) {
      derived.push_back(std::string(name) + "(" + std::to_string(c.line) + ") " +
                        u8(c.pp.ChangedItem) + " " + u8(c.pp.DerivingItem));
    };
    h.on(u"HD_発注元名称", I::Derived, [this, noted](sc::ItemCall& c) {
      noted("発注元名称", c);
      const ItemValue code = c.get(u"HD_発注元コード");
      if (code.is_null()) return ItemValue::null();
      const auto it = orderers.find(qx::basic::CStr(code));
      return it == orderers.end() ? ItemValue::null() : ItemValue(it->second);
    });
    h.on(u"BD_商品単価", I::Derived, [this, noted](sc::ItemCall& c) {
      noted("商品単価", c);
      const ItemValue code = c.get(u"BD_商品コード");
      const auto it = code.is_null() ? products.end() : products.find(qx::basic::CStr(code));
      return it == products.end() ? ItemValue::null()
                                  : ItemValue(static_cast<std::int32_t>(it->second.second));
    });
    h.on(u"BD_商品名称", I::Derived, [this, noted](sc::ItemCall& c) {
      noted("商品名称", c);
      const ItemValue code = c.get(u"BD_商品コード");
      const auto it = code.is_null() ? products.end() : products.find(qx::basic::CStr(code));
      return it == products.end() ? ItemValue::null() : ItemValue(it->second.first);
    });
    h.on(u"BD_受注金額", I::Derived, [noted](sc::ItemCall& c) {
      noted("受注金額", c);
      const ItemValue q = c.get(u"BD_受注個数"), p = c.get(u"BD_商品単価");
      if (q.is_null() || p.is_null()) return ItemValue::null();
      return ItemValue(static_cast<std::int32_t>(qx::basic::CLng(q) * qx::basic::CLng(p)));
    });
    h.on(u"TL_受注合計金額", I::Derived, [noted](sc::ItemCall& c) {
      noted("受注合計金額", c);
      std::int32_t total = 0;
      for (int n = 0; n < c.pp.UsedLines1; ++n) {
        const ItemValue a = sc::Get_(c.screen, u"BD_受注金額", n);
        if (!a.is_null()) total += qx::basic::CLng(a);
      }
      return ItemValue(total);
    });
    // Today in the item's era form, as the program proposes it.
    h.on(u"HD_受注日付", I::InitVal,
         [](sc::ItemCall&) { return ItemValue(std::u16string(u"R08-12-14")); });
    h.on(u"BD_明細番号", I::InitVal,
         [](sc::ItemCall& c) { return ItemValue(static_cast<std::int16_t>(c.line + 1)); });
    h.on(E::Select, [this](sc::FormCall&) { return Answer("Select", ItemValue(std::int16_t{0})); });
    h.on(E::Indicate,
         [this](sc::FormCall&) { return Answer("Indicate", ItemValue(qx::basic::Variant(true))); });
    // The written slip becomes the current one, as the program's own hooks keep it.
    h.on(E::Append, [this](sc::FormCall& c) {
      slips.push_back(Typed(c.screen));
      shown = static_cast<int>(slips.size()) - 1;
      return Answer("Append", ItemValue(std::int16_t{0}));
    });
    h.on(E::Update, [this](sc::FormCall& c) {
      if (shown >= 0 && shown < static_cast<int>(slips.size()))
        slips[static_cast<size_t>(shown)] = Typed(c.screen);
      return Answer("Update", ItemValue(std::int16_t{0}));
    });
    h.on(E::Delete, [this](sc::FormCall&) { return Answer("Delete", ItemValue(std::int16_t{0})); });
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
      return Show(c, static_cast<int>(slips.size()) - 1);
    });
    h.on(E::Next, [this](sc::FormCall& c) {
      calls.push_back("Next");
      return Show(c, shown + 1);
    });
    h.on(E::Prev, [this](sc::FormCall& c) {
      calls.push_back("Prev");
      return Show(c, shown - 1);
    });
  }

  qx::testing::TempFolder temp{"mefra"};
  qx::winapi::ModelApi model;
  qx::winapi::RecordingApi api{&model};
  qx::winapi::ScopedApi scoped{api};
  fm::Session session;
  qx::testing::Driver driver{session};
  std::unique_ptr<Mefra> mefra;
};

}  // namespace qx::order_entry::test
