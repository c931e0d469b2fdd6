// The order slip's commands as a clerk gives them: the fifteen buttons in the four modes, the
// opening rules of the menus, the record hooks' answers and the list buttons.
#include <algorithm>

#include "apps/order-entry/tests/mefra_fixture.h"

namespace qx::order_entry::test {
namespace {

const Slip kSlip1{u"1", u"2026/12/01", u"c00001", {{u"P0000001", 2}, {u"P0000002", 5}}};
const Slip kSlip2{u"2", u"2026/12/02", u"c00002", {{u"P0000003", 10}}};
const Slip kSlip3{u"3", u"2026/12/03", u"c00001", {{u"P0000002", 1}}};

// The program over two stored slips, with doubles that note the mode commands and the cancel.
class Commands : public MefraTest {
 protected:
  void Start() {
    slips = {kSlip1, kSlip2, kSlip3};
    MefraTest::Start([this](sc::Hooks& h) {
      h.on(sc::FormEvent::AppendC, [this](sc::FormCall&) {
        calls.push_back("AppendC");
        return ItemValue(qx::basic::Variant(true));
      });
      h.on(sc::FormEvent::UpdateC, [this](sc::FormCall&) {
        calls.push_back("UpdateC");
        return ItemValue(qx::basic::Variant(true));
      });
      h.on_command(u"Cancel", [this](sc::FormCall&) {
        calls.push_back("Cancel");
        return ItemValue(qx::basic::Variant(cancel_answer));
      });
      for (const char16_t* item : {u"HD_受注コード", u"HD_発注元コード", u"BD_商品コード"})
        h.on(item, sc::ItemEvent::Slist, [this, item](sc::ItemCall& c) {
          calls.push_back("Slist " + u8(item) + "(" + std::to_string(c.line) + ")");
          return picks.empty() ? ItemValue::null() : Next(picks);
        });
      h.on(u"BD_商品コード", sc::ItemEvent::Check, [this](sc::ItemCall& c) {
        calls.push_back("Check(" + std::to_string(c.line) + ") " + u8(qx::basic::CStr(c.value)));
        return ItemValue(std::int16_t{0});
      });
    });
  }
  static ItemValue Next(std::deque<ItemValue>& q) {
    ItemValue v = q.front();
    q.pop_front();
    return v;
  }
  // Brings the screen into `mode` as a clerk would, with the cursor on line 0's product code
  // where the mode lets it go there; the middle slip is shown in display and update mode.
  void InMode(int mode) {
    Start();
    switch (mode) {
      case rt::kAppend:
        TypeHead();
        TypeLine(u"P0000001", u"2");
        driver.click(box(u"BD_商品コード", 0));
        break;
      case rt::kSelect:
        answers["Select"].push_back(ItemValue(std::int16_t{1}));
        driver.click(button(u"CM_SelectCm"));
        break;
      case rt::kDisplay:
      case rt::kUpdate:
        shown = 1;
        answers["Select"].push_back(ItemValue(std::int16_t{3}));
        driver.click(button(u"CM_SelectCm"));
        if (mode == rt::kUpdate) {
          driver.click(button(u"CM_UpdateC"));
          driver.click(box(u"BD_商品コード", 0));
        }
        break;
    }
    ASSERT_EQ(pp().OperationMode, mode);
    calls.clear();
    driver.clear_log();
  }
  // The hook calls of a pick: the lists and the product check, not the derivations after it.
  std::vector<std::string> Picks() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.starts_with("Slist") || c.starts_with("Check")) out.push_back(c);
    return out;
  }
  // The record and mode hooks asked, without the re-checks of a slip brought up.
  std::vector<std::string> Records() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (!c.starts_with("Check")) out.push_back(c);
    return out;
  }
  bool cancel_answer = false;
  std::deque<ItemValue> picks;
};

// ---- the button strip ---------------------------------------------------------------------------

struct ButtonCase {
  const char* button;
  int mode;
  bool runs;
};
void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.button << " in mode " << c.mode; }

class Buttons : public Commands, public ::testing::WithParamInterface<ButtonCase> {};

// A refused button beeps and calls no hook; one that runs changes the slip, the mode or asks its
// hook, and the cursor goes where the command leaves it.
TEST_P(Buttons, RunInTheModesThatAllowThemAndOnlyBeepElsewhere) {
  const ButtonCase& c = GetParam();
  InMode(c.mode);
  const int used = pp().UsedLines1, top = pp().TopLine1;
  const std::u16string product0 = box(u"BD_商品コード", 0).Text();
  fm::Control* focus = driver.focus();
  driver.answer_box(fm::vbOK);  // the delete or move question
  driver.click(button(qx::text::from_utf8(c.button)));
  const bool changed = !calls.empty() || pp().OperationMode != c.mode || pp().UsedLines1 != used ||
                       pp().TopLine1 != top || box(u"BD_商品コード", 0).Text() != product0;
  if (c.runs) {
    EXPECT_TRUE(changed);
    EXPECT_EQ(driver.beeps(), 0);
  } else {
    EXPECT_FALSE(changed) << ::testing::PrintToString(calls);
    EXPECT_EQ(driver.beeps(), 1);
    // Previous and next place the cursor as after a command even when refused.
    const std::string name = c.button;
    if (name != "CM_Prev" && name != "CM_NextCm") {
      EXPECT_EQ(driver.focus(), focus) << focus_name();
    }
  }
}

constexpr int A = rt::kAppend, S = rt::kSelect, D = rt::kDisplay, U = rt::kUpdate;

std::vector<ButtonCase> AllButtons() {
  // Modes in which each button runs.
  const std::vector<std::pair<const char*, std::vector<int>>> runs = {
      {"CM_ClearDe", {A, U}},
      {"CM_DeleteDe", {A, U}},
      {"CM_InsertDe", {A, U}},
      // Execute in select mode with no slip number typed: its completion check beeps.
      {"CM_UndoDe", {}},
      {"CM_Execute", {A, D, U}},
      {"CM_Cancel", {A, S, U}},
      {"CM_AppendC", {S, D, U}},
      {"CM_SelectCm", {A, D, U}},
      {"CM_Indicate", {U}},
      {"CM_UpdateC", {D}},
      {"CM_DeleteCm", {U}},
      {"CM_First", {D, U}},
      {"CM_Prev", {D, U}},
      {"CM_NextCm", {D, U}},
      {"CM_Last", {D, U}}};
  std::vector<ButtonCase> cases;
  for (const auto& [name, modes] : runs)
    for (const int mode : {A, S, D, U})
      cases.push_back({name, mode, std::count(modes.begin(), modes.end(), mode) > 0});
  return cases;
}

const char* ModeName(int mode) {
  switch (mode) {
    case rt::kAppend: return "Append";
    case rt::kSelect: return "Select";
    case rt::kDisplay: return "Display";
    default: return "Update";
  }
}

INSTANTIATE_TEST_SUITE_P(FifteenButtons, Buttons, ::testing::ValuesIn(AllButtons()),
                         [](const auto& info) {
                           return std::string(info.param.button + 3) + "In" +
                                  ModeName(info.param.mode);
                         });

// A menu entry presses its button, and its shortcut too: the same guard, the same beep.
TEST_F(Commands, MenuEntriesAndTheirShortcutsPressTheirButtons) {
  InMode(rt::kDisplay);
  driver.answer_box(fm::vbOK);
  driver.menu(menu(u"MN_NextCm"));
  EXPECT_EQ(Records(), std::vector<std::string>{"Next"});
  EXPECT_EQ(text(u"HD_受注コード"), "3");
  calls.clear();
  driver.answer_box(fm::vbOK);
  driver.key(fm::VK_F1);
  EXPECT_EQ(Records(), std::vector<std::string>{"First"});
  calls.clear();
  driver.key('D', fm::CtrlMask);  // 伝票の削除, never disabled by an opening yet
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(driver.beeps(), 1);
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
}

TEST_F(Commands, ACancelTheHookRefusesKeepsTheSlip) {
  InMode(rt::kAppend);
  driver.click(button(u"CM_Cancel"));
  EXPECT_EQ(calls, std::vector<std::string>{"Cancel"});
  EXPECT_EQ(text(u"BD_商品コード", 0), "P0000001");
  cancel_answer = true;
  driver.answer_box(fm::vbOK);  // the cancel question
  driver.click(button(u"CM_Cancel"));
  EXPECT_EQ(text(u"BD_商品コード", 0), "");
  EXPECT_EQ(pp().UsedLines1, 0);
}

// ---- the opening rules of the menus -------------------------------------------------------------

struct MenuCase {
  const char* name;
  int mode;
  const char16_t* title;
  std::string enabled;  // the entries enabled, in menu order
};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

class MenuRules : public Commands, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(MenuRules, EnableTheEntriesTheModeAndTheCursorAllow) {
  const MenuCase& c = GetParam();
  InMode(c.mode);
  fm::MenuItem& title = menu(c.title);
  driver.open_menu(title);
  std::string enabled;
  for (fm::MenuItem* entry : title.items())
    if (!entry->separator() && entry->Enabled())
      enabled += (enabled.empty() ? "" : " ") + u8(entry->Name());
  EXPECT_EQ(enabled, c.enabled);
}

INSTANTIATE_TEST_SUITE_P(
    ThreeMenus, MenuRules,
    ::testing::Values(
        MenuCase{"OprtOnAProductInAppend", A, u"MN_Oprt", "MN_Slist MN_Execute MN_SelectCm"},
        MenuCase{"OprtOnTheSlipNumberInSelect", S, u"MN_Oprt",
                 "MN_Slist MN_Execute MN_AppendC MN_Indicate MN_UpdateC"},
        MenuCase{"OprtParkedInDisplay", D, u"MN_Oprt",
                 "MN_Execute MN_AppendC MN_SelectCm MN_UpdateC"},
        MenuCase{"OprtOnAProductInUpdate", U, u"MN_Oprt",
                 "MN_Slist MN_Execute MN_AppendC MN_SelectCm MN_Indicate MN_DeleteCm"},
        MenuCase{"DataInAppend", A, u"MN_DataMn", ""},
        MenuCase{"DataInSelect", S, u"MN_DataMn", ""},
        MenuCase{"DataInDisplay", D, u"MN_DataMn", "MN_First MN_Prev MN_NextCm MN_Last"},
        MenuCase{"DataInUpdate", U, u"MN_DataMn", "MN_First MN_Prev MN_NextCm MN_Last"},
        MenuCase{
            "EditOnAProductInAppend", A, u"MN_EditMn",
            "MN_ClearItm MN_UnDoItem MN_ClearDE MN_DeleteDE MN_InsertDE MN_Cancel MN_Cut MN_Copy"},
        MenuCase{"EditParkedInDisplay", D, u"MN_EditMn", ""},
        MenuCase{"EditOnAProductInUpdate", U, u"MN_EditMn",
                 "MN_ClearItm MN_ClearDE MN_DeleteDE MN_InsertDE MN_Cut MN_Copy"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the record hooks' answers ------------------------------------------------------------------

TEST_F(Commands, AnswerTwoOfSelectAppendUpdateAndDeleteMeansDisplayMode) {
  // SELECT 2: the slip is shown in display mode.
  InMode(rt::kAppend);
  answers["Select"].push_back(ItemValue(std::int16_t{2}));
  shown = 1;
  driver.answer_box(fm::vbOK);  // the slip typed so far is given up for the select
  driver.answer_box(fm::vbOK);  // and for the display
  driver.click(button(u"CM_SelectCm"));
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(mode_box(), "表示");
  EXPECT_EQ(text(u"HD_受注コード"), "2");

  // UPDATE 2: the written slip stays on show in display mode.
  driver.click(button(u"CM_UpdateC"));
  driver.click(box(u"BD_受注個数", 0));
  box(u"BD_受注個数", 0).SelStart(0);
  Enter(u"11");
  calls.clear();
  answers["Update"].push_back(ItemValue(std::int16_t{2}));
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(Records(), (std::vector<std::string>{"Update", "Indicate", "Current"}));
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);

  // DELETE 2: display mode, then the next slip.
  shown = 0;
  driver.click(button(u"CM_UpdateC"));
  calls.clear();
  answers["Delete"].push_back(ItemValue(std::int16_t{2}));
  driver.answer_box(fm::vbOK);
  driver.click(button(u"CM_DeleteCm"));
  EXPECT_EQ(Records(), (std::vector<std::string>{"Delete", "Indicate", "Next"}));
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(text(u"HD_受注コード"), "2");
}

TEST_F(Commands, AnAppendAnsweredTwoShowsTheWrittenSlip) {
  InMode(rt::kAppend);
  answers["Append"].push_back(ItemValue(std::int16_t{2}));
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(Records(), (std::vector<std::string>{"Append", "Indicate", "Current"}));
  EXPECT_EQ(pp().OperationMode, rt::kDisplay);
  EXPECT_EQ(text(u"BD_商品コード", 0), "P0000001");
  // Answered 4 it would go on in update mode.
  driver.click(button(u"CM_AppendC"));
  TypeHead();
  TypeLine(u"P0000002", u"1");
  answers["Append"].push_back(ItemValue(std::int16_t{4}));
  driver.answer_box(fm::vbOK);  // the change to update mode
  driver.click(button(u"CM_Execute"));
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
}

TEST_F(Commands, AnIndicateRefusedKeepsTheModeAndClearsThePendingMode) {
  InMode(rt::kUpdate);
  answers["Indicate"].push_back(ItemValue(qx::basic::Variant(false)));
  driver.click(button(u"CM_Indicate"));
  EXPECT_EQ(calls, std::vector<std::string>{"Indicate"});
  EXPECT_EQ(pp().OperationMode, rt::kUpdate);
  EXPECT_EQ(mode_box(), "更新");
  EXPECT_EQ(pp().PendingMode, 0);
}

// ---- the list buttons ---------------------------------------------------------------------------

TEST_F(Commands, TheProductListButtonFromTheHeadOpensTheTopShownLinesList) {
  InMode(rt::kAppend);
  driver.click(box(u"HD_発注元コード"));
  calls.clear();
  picks.push_back(ItemValue(std::u16string(u"P0000003")));
  driver.click(button(u"CS_商品コード"));
  EXPECT_EQ(Picks(), (std::vector<std::string>{"Slist BD_商品コード(0)", "Check(0) P0000003"}));
  EXPECT_EQ(text(u"BD_商品名称", 0), "定規");
  EXPECT_EQ(text(u"BD_商品単価", 0), "\\120");
}

TEST_F(Commands, TheProductListButtonOpensTheListOfTheLineTheCursorLastRestedIn) {
  Start();
  TypeHead();
  for (int n = 0; n < 9; ++n) TypeLine(u"P0000001", u"1");
  driver.scroll(form().get<fm::VScrollBar>(u"VS_Scrl"), 2);
  ASSERT_EQ(pp().TopLine1, 2);
  driver.click(box(u"BD_受注個数", 3));  // line 5
  ASSERT_EQ(pp().CurLine, 5);
  calls.clear();
  picks.push_back(ItemValue(std::u16string(u"P0000002")));
  driver.click(button(u"CS_商品コード"));
  EXPECT_EQ(Picks(), (std::vector<std::string>{"Slist BD_商品コード(5)", "Check(5) P0000002"}));
  EXPECT_EQ(text(u"BD_商品名称", 3), "ノート");
  EXPECT_EQ(text(u"BD_商品名称", 2), "万年筆");

  // A list closed without a choice leaves the line as it was, the cursor on its product code.
  calls.clear();
  driver.click(button(u"CS_商品コード"));
  EXPECT_EQ(Picks(), (std::vector<std::string>{"Slist BD_商品コード(5)"}));
  EXPECT_EQ(text(u"BD_商品コード", 3), "P0000002");
  EXPECT_EQ(focus_name(), "BD_商品コード(3)");
  EXPECT_EQ(message(), "");
}

TEST_F(Commands, TheOrdererListButtonPicksTheOrderer) {
  InMode(rt::kAppend);
  picks.push_back(ItemValue(std::u16string(u"c00002")));
  driver.click(button(u"CS_発注元コード"));
  EXPECT_EQ(Picks(), std::vector<std::string>{"Slist HD_発注元コード(-1)"});
  EXPECT_EQ(text(u"HD_発注元名称"), "川島文具");
}

}  // namespace
}  // namespace qx::order_entry::test
