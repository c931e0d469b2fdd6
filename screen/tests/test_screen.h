// The shared test screen of the screen library: an order-like slip on the forms layer, its
// description, recording hooks with scripted answers over an in-memory record list, and a
// head-only twin.
//
//   head   HD_Code  numeric, required          (CHECK, INITVAL, OPEN, CLOSE)
//          HD_Name  text                        (PROMPT, SKIP, HELP)
//          HD_Flag  check box
//          HV_Memo  virtual
//   lines  6 lines, 4 rows of controls of which the window shows 3
//          BD_Qty    quantity, required
//          BD_Price  price with a pick list     (SLIST, OPEN, CLOSE)
//          BD_Amount derived, output label      (DERIVED: quantity x price)
//          BV_Note   virtual
//   tail   TL_Total  derived total, output      (DERIVED: sum of the amounts)
//   relation "Qty_Price" over BD_Qty, BD_Price  (a price needs a quantity)
//   edit menu 項目初期化, 項目復元                (the item clear and restore)
//
// Positions: head 0-3, line n column c at 4 + 4n + c, tail 28, save row 30-33. Controls: head
// 0-2, row r column c at 3 + 3r + c (rows 0-2 shown, row 3 hidden), tail 15.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "platform/testing/driver.h"
#include "platform/text/text.h"
#include "platform/winapi/winapi.h"
#include "runtime/runtime.h"
#include "runtime/controls.h"
#include "runtime/tests/fixture.h"
#include "runtime/values.h"
#include "screen/checks.h"
#include "screen/init.h"
#include "screen/modes.h"
#include "screen/screen.h"

namespace qx::screen::test {

namespace fm = qx::forms;
using qx::basic::Variant;

using qx::runtime::test::u8;
inline std::u16string u16(std::string_view s) { return qx::text::from_utf8(s); }

// The mode's name in a case name.
inline std::string ModeName(int mode) {
  static const char* const kNames[] = {"None", "Append", "Select", "Display", "Update"};
  return mode >= 0 && mode <= 4 ? kNames[mode] : "Mode" + std::to_string(mode);
}

// Names a parameterised case after its row's `name`, words run together ("clear the last
// line" -> ClearTheLastLine), so a failing case reads as what it is.
struct CaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    std::string out;
    bool upper = true;
    for (const char ch : std::string_view(info.param.name)) {
      const bool word = std::isalnum(static_cast<unsigned char>(ch)) != 0;
      if (word) out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch;
      upper = !word;
    }
    return out;
  }
};

// ---- the forms ----------------------------------------------------------------------------------

// Row 0 of the lines at Top 1500 (one control 60 twips low, which the load snaps back), 300
// high: rows 285 apart. The tail at 2600 leaves room for three rows.
struct TestForm {
  TestForm(fm::Session& session, bool lines)
      : form(session.create_form(lines ? u"FR_TEST" : u"FR_TESTHEAD")) {
    form.Width(6000);
    form.Height(4000);
    code = &Box(u"HD_Code", 120, 120);
    name = &Box(u"HD_Name", 1500, 120);
    flag = &form.add<fm::CheckBox>(u"HD_Flag");
    flag->Move(120, 500, 300, 240);
    if (lines) {
      qty = &Box(u"BD_Qty", 120, 1500, 0);
      price = &Box(u"BD_Price", 1000, 1560, 0);
      amount = &form.add<fm::Label>(u"BD_Amount", 0);
      amount->Move(2000, 1500, 1200, 300);
      total = &Box(u"TL_Total", 2000, 2600);
      scroll = &form.add<fm::VScrollBar>(u"VS_Scrl");
      scroll->Move(3300, 0, 240, 600);
    }
    rest = &Box(u"TX_CursorRest", -3000, 0);
    mode = &form.add<fm::Label>(u"TX_Mode");
    mode->Move(4000, 120, 800, 300);
    message = &form.add<fm::Label>(u"TX_Message");
    message->Move(120, 3300, 5000, 300);
    execute = &form.add<fm::CommandButton>(u"CM_Execute");
    execute->Caption(u"実行(&X)");
    cancel = &form.add<fm::CommandButton>(u"CM_Cancel");
    cancel->Caption(u"取消(&C)");
    timer = &form.add<fm::Timer>(u"TM_StartUp");
    timer->Enabled(false);
    edit_menu = &form.add_menu(u"MN_EditMn", u"編集(&E)");
    clear_item = &form.add_menu(u"MN_ClearItm", u"項目初期化(&I&ｺ)", edit_menu);
    undo_item = &form.add_menu(u"MN_UnDoItem", u"項目復元(&F&ﾌ)", edit_menu);
  }

  FormBinding binding() const {
    FormBinding b;
    b.form = &form;
    b.TM_StartUp = timer;
    b.TX_CursorRest = rest;
    b.TX_Mode = mode;
    b.TX_Message = message;
    b.VS_Scrl = scroll;
    b.head = {code, name, flag};
    if (qty) b.body = {u"BD_Qty", u"BD_Price", u"BD_Amount"};
    if (total) b.tail = {total};
    return b;
  }

  // The control of row `r` of a line column (rows 1-3 exist once the form is loaded).
  template <class T = fm::TextBox>
  T& row(std::u16string_view column, int r) const {
    return form.get<T>(column, r);
  }

  fm::Form& form;
  fm::TextBox *code = nullptr, *name = nullptr, *qty = nullptr, *price = nullptr, *total = nullptr,
              *rest = nullptr;
  fm::CheckBox* flag = nullptr;
  fm::Label *amount = nullptr, *mode = nullptr, *message = nullptr;
  fm::CommandButton *execute = nullptr, *cancel = nullptr;
  fm::Timer* timer = nullptr;
  fm::VScrollBar* scroll = nullptr;
  fm::MenuItem *edit_menu = nullptr, *clear_item = nullptr, *undo_item = nullptr;

 private:
  fm::TextBox& Box(std::u16string name, int left, int top, int index = -1) {
    fm::TextBox& b = form.add<fm::TextBox>(std::move(name), index);
    b.Move(left, top, 800, 300);
    return b;
  }
};

// ---- the descriptions ---------------------------------------------------------------------------

inline std::vector<std::u16string> HeadStatements() {
  return {u"HD_Code 3233 numb 6 6 - R - 0 - - 1 -", u"HD_Name 2222 name 20 20 - L - N - - 1 -",
          u"HD_Flag 2222 code 1 1 - L - 0 - - 1 K", u"HV_Memo 0000 name 10 10 - L - N - - 1 -"};
}

inline ScreenDef LinesDef() {
  using K = DeriveStep::Kind;
  ScreenDef d;
  d.title = u"テスト伝票";
  d.form_file = u"TEST.FRM";
  d.form_name = u"FR_TEST";
  d.screen_name = u"TEST";
  d.LastLine1 = 5;
  d.LastRow1 = 3;
  d.statements = HeadStatements();
  for (const char16_t* s :
       {u"BD_Qty 3333 numb 4 4 - R - 0 - - 1 -", u"BD_Price 2222 numb 7 7 - R - 0 - - 1 -",
        u"BD_Amount 0000 numb 9 9 - R - 0 - - 1 o", u"BV_Note 0000 name 8 8 - L - N - - 1 -",
        u"TL_Total 0000 numb 10 10 - R - 0 - - 1 o"})
    d.statements.push_back(s);
  d.FocusBackColor = 0xFFFF;
  d.timer_ms = 1;
  d.snap = RowSnap{360, 345, 180};
  d.alt_key_buttons = {u"CM_Cancel", u"CM_Execute"};
  d.line_derive = {{K::Derive, u"BD_Amount"}};
  const Sequence amounts = {{K::Derive, u"BD_Amount"}, {K::Derive, u"TL_Total"}};
  d.items[u"BD_Qty"].changed = amounts;
  d.items[u"BD_Price"].changed = amounts;
  d.relations = {{u"Qty_Price", {u"BD_Qty", u"BD_Price"}}};
  d.policy.start = StartCommand::Append;
  return d;
}

inline ScreenDef HeadOnlyDef() {
  ScreenDef d;
  d.title = u"テスト台帳";
  d.form_file = u"TESTHEAD.FRM";
  d.form_name = u"FR_TESTHEAD";
  d.screen_name = u"TESTHEAD";
  d.statements = HeadStatements();
  d.timer_ms = 5;
  d.RightCaretEnd = false;
  d.alt_key_buttons = {u"CM_Execute"};
  d.policy.start = StartCommand::Select;
  d.policy.recolour = Recolour::TextAndList;
  return d;
}

// ---- the application --------------------------------------------------------------------------

struct TestLine {
  int qty = 0;
  int price = 0;
};
struct TestRecord {
  int code = 0;
  std::u16string name;
  bool flag = false;
  std::vector<TestLine> lines;
};

// Hooks that note every call ("Open", "HD_Name.Prompt") and answer from a script first, by call
// name, else as a small record-keeping application would. Only the hooks registered here are
// present; a test removes or adds hooks to change what the screen calls.
class TestApp {
 public:
  explicit TestApp(bool lines) : lines_(lines) {
    using E = FormEvent;
    Form(E::BeginPrg, "BeginPrg");
    Form(E::Open, "Open");
    Form(E::Init, "Init");
    Form(E::Close, "Close", Variant(std::int16_t{1}));
    Form(E::AppendC, "AppendC", Variant(true));
    Form(E::UpdateC, "UpdateC", Variant(true));
    hooks.on(E::Select, [this](FormCall&) {
      calls.push_back("Select");
      if (current < 0 && !records.empty()) current = 0;
      return Answer("Select", Variant(std::int16_t{4}));
    });
    hooks.on(E::Current, [this](FormCall& c) { return Navigate(c, "Current", current); });
    hooks.on(E::First, [this](FormCall& c) { return Navigate(c, "First", 0); });
    hooks.on(E::Last, [this](FormCall& c) {
      return Navigate(c, "Last", static_cast<int>(records.size()) - 1);
    });
    hooks.on(E::Next, [this](FormCall& c) { return Navigate(c, "Next", current + 1); });
    hooks.on(E::Prev, [this](FormCall& c) { return Navigate(c, "Prev", current - 1); });
    hooks.on(E::Append, [this](FormCall& c) {
      calls.push_back("Append");
      records.push_back(Read(c.screen));
      current = static_cast<int>(records.size()) - 1;
      return Answer("Append", Variant(std::int16_t{9}));
    });
    hooks.on(E::Update, [this](FormCall& c) {
      calls.push_back("Update");
      if (current >= 0 && current < static_cast<int>(records.size()))
        records[static_cast<size_t>(current)] = Read(c.screen);
      return Answer("Update", Variant(std::int16_t{4}));
    });
    hooks.on(E::Delete, [this](FormCall&) {
      calls.push_back("Delete");
      if (current >= 0 && current < static_cast<int>(records.size()))
        records.erase(records.begin() + current);
      return Answer("Delete", Variant(std::int16_t{2}));
    });
    hooks.on(E::ErrorMsg, [this](FormCall& c) {
      calls.push_back("ErrorMsg " + u8(qx::basic::CStr(c.code)));
      return Answer("ErrorMsg", Variant(u"エラー" + qx::basic::CStr(c.code)));
    });

    using I = ItemEvent;
    Item(u"HD_Code", I::Open);
    Item(u"HD_Code", I::Close);
    hooks.on(u"HD_Code", I::Check, [this](ItemCall& c) {
      calls.push_back("HD_Code.Check");
      const bool bad = c.value.is_null() || qx::basic::CDbl(c.value) <= 0;
      return Answer("HD_Code.Check", Variant(std::int16_t(bad ? 1 : 0)));
    });
    hooks.on(u"HD_Code", I::InitVal, [this](ItemCall&) {
      calls.push_back("HD_Code.InitVal");
      int next = 1;
      for (const auto& r : records) next = std::max(next, r.code + 1);
      return Answer("HD_Code.InitVal", Variant(std::int32_t{next}));
    });
    Item(u"HD_Name", I::Prompt, Variant(u"氏名を入力してください。"));
    Item(u"HD_Name", I::Skip, Variant(false));
    Item(u"HD_Name", I::Help);
    if (!lines) return;
    Item(u"BD_Price", I::Open);
    Item(u"BD_Price", I::Close);
    Item(u"BD_Price", I::Slist, ItemValue::null());
    hooks.on(u"BD_Amount", I::Derived, [this](ItemCall& c) {
      calls.push_back("BD_Amount.Derived " + std::to_string(c.line));
      const ItemValue qty = c.get(u"BD_Qty"), price = c.get(u"BD_Price");
      if (qty.is_null() || price.is_null()) return Answer("BD_Amount.Derived", ItemValue::null());
      return Answer("BD_Amount.Derived", qx::basic::Mul(qty, price));
    });
    hooks.on(u"TL_Total", I::Derived, [this](ItemCall& c) {
      calls.push_back("TL_Total.Derived");
      ItemValue sum, all_null;
      qx::runtime::QX_SumInit(sum, all_null);
      for (int line = 0; line <= c.pp.LastLine1; ++line)
        qx::runtime::QX_SumAdd(sum, Get_(c.screen, u"BD_Amount", line), all_null);
      return Answer("TL_Total.Derived", qx::runtime::QX_SumValue(sum, all_null));
    });
    hooks.on_relation(u"Qty_Price", [this](FormCall& c) {
      calls.push_back("Qty_Price.RelCheck " + std::to_string(c.line));
      const bool bad = c.get(u"BD_Qty").is_null() && !c.get(u"BD_Price").is_null();
      return Answer("Qty_Price", Variant(std::int16_t(bad ? 2 : 0)));
    });
  }

  // The next answers of a call, used before its own.
  void Script(const std::string& call, std::vector<ItemValue> answers) {
    for (auto& a : answers) script_[call].push_back(std::move(a));
  }

  // What the hooks were called with, in order.
  std::vector<std::string> calls;
  std::vector<TestRecord> records;
  int current = -1;
  Hooks hooks;

  ItemValue Answer(const std::string& call, ItemValue otherwise) {
    auto it = script_.find(call);
    if (it == script_.end() || it->second.empty()) return otherwise;
    ItemValue a = std::move(it->second.front());
    it->second.pop_front();
    return a;
  }

  // Puts a record on the screen; the lines it filled (1 for a record without lines on a screen
  // without lines).
  int Show(Screen& s, const TestRecord& r) const {
    Set_(s, u"HD_Code", qx::text::from_utf8(std::to_string(r.code)));
    Set_(s, u"HD_Name", r.name);
    Set_(s, u"HD_Flag", r.flag ? u"1" : u"0");
    if (!lines_) return 1;
    for (size_t i = 0; i < r.lines.size(); ++i) {
      const int line = static_cast<int>(i);
      Set_(s, u"BD_Qty", line, u16(std::to_string(r.lines[i].qty)));
      Set_(s, u"BD_Price", line, u16(std::to_string(r.lines[i].price)));
    }
    return static_cast<int>(r.lines.size());
  }

  TestRecord Read(Screen& s) const {
    TestRecord r;
    const ItemValue code = s.items[0].Value;
    r.code = code.is_null() || code.is_empty() ? 0 : qx::basic::CLng(code);
    std::u16string name(20, u' ');
    GetText_(s, u"HD_Name", name);
    r.name = qx::text::RTrim(name);
    r.flag = qx::text::Trim(s.items[2].Text) == u"1";
    if (!lines_) return r;
    for (int line = 0; line < s.pp.UsedLines1; ++line) {
      const ItemValue qty = Get_(s, u"BD_Qty", line), price = Get_(s, u"BD_Price", line);
      r.lines.push_back(
          {qty.is_null() ? 0 : qx::basic::CLng(qty), price.is_null() ? 0 : qx::basic::CLng(price)});
    }
    return r;
  }

 private:
  void Form(FormEvent event, std::string name, ItemValue otherwise = {}) {
    hooks.on(event, [this, name, otherwise](FormCall&) {
      calls.push_back(name);
      return Answer(name, otherwise);
    });
  }
  void Item(std::u16string_view item, ItemEvent event, ItemValue otherwise = {}) {
    static const char* const kNames[] = {"Open",   "Close",    "Init",  "InitVal", "Skip",
                                         "Prompt", "Unprompt", "Check", "Derived", "Furigana",
                                         "Help",   "Slist",    "Term",  "NextCtrl"};
    const std::string name = u8(item) + "." + kNames[static_cast<int>(event)];
    hooks.on(item, event, [this, name, otherwise](ItemCall&) {
      calls.push_back(name);
      return Answer(name, otherwise);
    });
  }
  ItemValue Navigate(FormCall& c, const std::string& name, int to) {
    calls.push_back(name);
    int lines = 0;
    if (to >= 0 && to < static_cast<int>(records.size())) {
      current = to;
      lines = Show(c.screen, records[static_cast<size_t>(to)]);
    }
    return Answer(name, Variant(std::int16_t(lines)));
  }

  bool lines_;
  std::map<std::string, std::deque<ItemValue>> script_;
};

// ---- the fixture --------------------------------------------------------------------------------

// A test on the test screen (or its head-only twin) driven through the headless driver, with
// the Windows services recorded.
class ScreenTest : public qx::runtime::test::RuntimeTest {
 protected:
  explicit ScreenTest(bool lines = true)
      : app(lines), def(lines ? LinesDef() : HeadOnlyDef()), form(session, lines) {}

  // Makes the screen from the description (a test may change it first) and shows the form.
  void Load() {
    if (!screen) {
      screen = std::make_unique<Screen>(def, app.hooks, form.binding());
      WireForm(*screen);
      form.clear_item->on_click = [this] { OnClearItm(*screen); };
      form.undo_item->on_click = [this] { OnUndoItem(*screen); };
    }
    driver.run([&] { form.form.Show(); });
  }
  // Loads and lets the start-up timer tick once.
  void Start() {
    Load();
    driver.tick(def.timer_ms);
  }

  // The user clicks control `ctl` (unless the cursor is there already); the form's own focus
  // handlers note where the cursor is, and a refusing control keeps the test from going on.
  void Arrive(int ctl) {
    fm::Control* c = qx::runtime::ControlAt(pp(), ctl);
    ASSERT_NE(c, nullptr) << "no control " << ctl;
    if (driver.focus() != c) driver.click(*c);
    ASSERT_EQ(driver.focus(), c) << "control " << ctl << " did not take the cursor";
  }
  // The user types `text` over the whole of the focused text box.
  void TypeOver(std::u16string_view text) {
    fm::Control* focus = driver.focus();
    ASSERT_TRUE(focus && focus->kind() == fm::Kind::TextBox) << "no text box has the focus";
    auto* box = static_cast<fm::TextBox*>(focus);
    driver.run([&] {
      box->SelStart(0);
      box->SelLength(static_cast<int>(box->Text().size()));
    });
    driver.type(text);
  }
  // The user goes to control `ctl`, types `text` over it and presses Enter.
  void EndEntry(int ctl, std::u16string_view text) {
    Arrive(ctl);
    TypeOver(text);
    driver.key(fm::VK_RETURN);
  }

  Screen& s() { return *screen; }
  ScreenBlock& pp() { return screen->pp; }
  ItemDef& item(int pos) { return screen->items.at(static_cast<size_t>(pos)); }

  qx::winapi::RecordingApi api;
  qx::winapi::ScopedApi scoped{api};
  TestApp app;
  ScreenDef def;
  TestForm form;
  std::unique_ptr<Screen> screen;
};

class HeadOnlyTest : public ScreenTest {
 protected:
  HeadOnlyTest() : ScreenTest(false) {}
};

}  // namespace qx::screen::test
