// The clerk's shortcut keys against the menus' rules: a key acts where its entry would be enabled
// if its menu were opened now, whatever state an earlier opening left the entry in.
#include "apps/video-rental/tests/kobix_fixture.h"

namespace qx::video_rental::test {
namespace {

// The stored slips and slip 42 of one line: a new slip is number 43.
Lines Slips() {
  Lines slips = kStoredSlips;
  slips.push_back(kSlip42);
  return slips;
}

// Where the clerk takes the screen, each step from where the one before left it.
enum class Step {
  OnDate,      // the cursor on the rental date
  OnCustomer,  // the cursor on the customer code
  Customer,    // customer 100001 typed, the cursor back on it
  Videos,      // customer 100004 and two videos typed, the cursor on line 0's period
  Slip40,      // slip 40 typed into the slip number: update mode
  Slip42,
  Display,     // F8
  Append,      // F7
  DeleteLine,  // Ctrl+M
};

struct ShortcutCase {
  const char* name;
  std::vector<Step> before;  // from the start: append mode, slip 43 empty
  const char16_t* menu;      // opened there and closed again
  const char16_t* entry;     // the key's entry
  bool enabled;              // as that opening left it
  std::vector<Step> after;   // then the screen moves on
  int key, shift;
  Lines prompts;       // the boxes the key brings, each answered OK
  const char* shown;   // mode/slip/customer/lines/line 0's video after; null: a beep only
  bool picks = false;  // the key opens the customer list, where the third line is chosen
};
void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

class Shortcut : public KobixTest, public ::testing::WithParamInterface<ShortcutCase> {
 protected:
  std::string Shown() {
    return text(u"TX_Mode") + "/" + text(u"HD_ビデオ貸出コード") + "/" + text(u"HD_顧客コード") +
           "/" + std::to_string(pp().UsedLines1) + "/" + text(u"BD_ビデオコード", 0);
  }

  void Go(Step step) {
    switch (step) {
      case Step::OnDate: driver.click(box(u"HD_貸出日付")); break;
      case Step::OnCustomer: driver.click(box(u"HD_顧客コード")); break;
      case Step::Customer:
        driver.type(u"100001");
        driver.click(box(u"HD_顧客コード"));
        break;
      case Step::Videos:
        driver.type(u"100004");
        driver.key(fm::VK_RETURN);
        Enter(u"AC-00001");
        Enter(u"DR-00003");
        driver.click(box(u"BD_予定期間", 0));
        break;
      case Step::Slip40:
      case Step::Slip42:
        OpenSlip(step == Step::Slip40 ? u"40" : u"42");
        ASSERT_EQ(pp().OperationMode, qx::runtime::kUpdate);
        break;
      case Step::Display: driver.key(fm::VK_F8); break;
      case Step::Append: driver.key(fm::VK_F7); break;
      case Step::DeleteLine: driver.key('M', fm::CtrlMask); break;
    }
  }

  void PickThirdCustomer() {
    driver.in_modal([this](qx::testing::Driver& d) {
      for (fm::Form* f : session.forms())
        if (f->Name() == u"frm顧客コード") d.dbl_pick(f->get<fm::ListBox>(u"SL_List"), 2);
    });
  }
};

TEST_P(Shortcut, ActsWhereItsEntryWouldBeEnabledNow) {
  const ShortcutCase& c = GetParam();
  WriteRaw(folder / "KobixCd.Fil", Slips());
  Start();
  for (Step step : c.before) Go(step);
  driver.open_menu(menu(c.menu));
  EXPECT_EQ(menu(c.entry).Enabled(), c.enabled);
  for (Step step : c.after) Go(step);

  const std::string before = Shown();
  const size_t boxes = driver.boxes().size();
  const int beeps = driver.beeps();
  for (size_t i = 0; i < c.prompts.size(); ++i) driver.answer_box(fm::vbOK);
  if (c.picks) PickThirdCustomer();
  driver.key(c.key, c.shift);

  const Lines prompts = Prompts();
  EXPECT_EQ(Lines(prompts.begin() + static_cast<std::ptrdiff_t>(boxes), prompts.end()), c.prompts);
  EXPECT_EQ(driver.boxes_pending(), 0u);
  EXPECT_EQ(driver.modals_pending(), 0u);
  if (c.shown) {
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(driver.beeps(), beeps);
  } else {
    EXPECT_EQ(Shown(), before);
    EXPECT_EQ(driver.beeps(), beeps + 1);
  }
}

constexpr int kCtrl = fm::CtrlMask;
using S = Step;
const char16_t *const kData = u"MN_DataMn", *const kOprt = u"MN_Oprt", *const kEdit = u"MN_EditMn";
const char* const kNoReturnYet =
    "未返却があるか、または今返却されたばかりなので、削除はできません。";

INSTANTIATE_TEST_SUITE_P(
    Kobix, Shortcut,
    ::testing::Values(
        // The data menu's keys beep in append mode, and move through the slips once a slip is
        // shown, wherever the menu was last opened. (Kobix never shows select mode: its SELECT
        // hook answers 0 or 4.)
        ShortcutCase{
            "F1InAppendMode", {}, kData, u"MN_First", false, {}, fm::VK_F1, 0, {}, nullptr},
        ShortcutCase{"F2InAppendMode", {}, kData, u"MN_Prev", false, {}, fm::VK_F2, 0, {}, nullptr},
        ShortcutCase{
            "F3InAppendMode", {}, kData, u"MN_NextCm", false, {}, fm::VK_F3, 0, {}, nullptr},
        ShortcutCase{"F4InAppendMode", {}, kData, u"MN_Last", false, {}, fm::VK_F4, 0, {}, nullptr},
        ShortcutCase{"F1InUpdateModeAfterTheDataMenuInAppendMode",
                     {},
                     kData,
                     u"MN_First",
                     false,
                     {S::Slip42},
                     fm::VK_F1,
                     0,
                     {"先頭のレコードに移ります。"},
                     "更新/40/100001/2/AC-00001"},
        ShortcutCase{"F2InUpdateModeAfterTheDataMenuInAppendMode",
                     {},
                     kData,
                     u"MN_Prev",
                     false,
                     {S::Slip42},
                     fm::VK_F2,
                     0,
                     {"一つ前のレコードに移ります。"},
                     "更新/40/100001/2/AC-00001"},
        ShortcutCase{"F3InDisplayModeAfterTheDataMenuInAppendMode",
                     {},
                     kData,
                     u"MN_NextCm",
                     false,
                     {S::Slip40, S::Display},
                     fm::VK_F3,
                     0,
                     {"次のレコードに移ります。"},
                     "表示/42/100004/1/AN-00002"},
        ShortcutCase{"F4InDisplayModeAfterTheDataMenuInAppendMode",
                     {},
                     kData,
                     u"MN_Last",
                     false,
                     {S::Slip40, S::Display},
                     fm::VK_F4,
                     0,
                     {"最終のレコードに移ります。"},
                     "表示/42/100004/1/AN-00002"},
        // The operation menu's.
        ShortcutCase{"F6OnTheCustomerAfterTheOperationMenuOnTheDate",
                     {S::OnDate},
                     kOprt,
                     u"MN_Slist",
                     false,
                     {S::OnCustomer},
                     fm::VK_F6,
                     0,
                     {},
                     "追加/43/100001/0/",
                     true},
        ShortcutCase{"F7OnAStoredSlipAfterTheOperationMenuInAppendMode",
                     {},
                     kOprt,
                     u"MN_AppendC",
                     false,
                     {S::Slip40},
                     fm::VK_F7,
                     0,
                     {},
                     "追加/43//0/"},
        ShortcutCase{"F8OnAStoredSlipAfterTheOperationMenuInAppendMode",
                     {},
                     kOprt,
                     u"MN_Indicate",
                     false,
                     {S::Slip40},
                     fm::VK_F8,
                     0,
                     {},
                     "表示/40/100001/2/AC-00001"},
        ShortcutCase{"CtrlDOnAStoredSlipAfterTheOperationMenuInAppendMode",
                     {},
                     kOprt,
                     u"MN_DeleteCm",
                     false,
                     {S::Slip40},
                     'D',
                     kCtrl,
                     {"伝票を削除します。", kNoReturnYet},
                     "更新/40/100001/2/AC-00001"},
        // The edit menu's.
        ShortcutCase{"F11WithACustomerTypedAfterTheEditMenuOnAnEmptySlip",
                     {},
                     kEdit,
                     u"MN_Cancel",
                     false,
                     {S::Customer},
                     fm::VK_F11,
                     0,
                     {"開始画面の復元をすると、インプット途中のデータが捨てられます。"},
                     "追加/43//0/"},
        ShortcutCase{"CtrlMOnATypedLineAfterTheEditMenuOnTheCustomer",
                     {},
                     kEdit,
                     u"MN_DeleteDE",
                     false,
                     {S::Videos},
                     'M',
                     kCtrl,
                     {},
                     "追加/43/100004/1/DR-00003"},
        ShortcutCase{"CtrlNOnATypedLineAfterTheEditMenuOnTheCustomer",
                     {},
                     kEdit,
                     u"MN_InsertDe",
                     false,
                     {S::Videos},
                     'N',
                     kCtrl,
                     {},
                     "追加/43/100004/3/"},
        ShortcutCase{"CtrlRAfterALineDeleteAfterTheEditMenuBeforeIt",
                     {S::Videos},
                     kEdit,
                     u"MN_UnDoDE",
                     false,
                     {S::DeleteLine},
                     'R',
                     kCtrl,
                     {},
                     "追加/43/100004/2/AC-00001"},
        ShortcutCase{"CtrlIOnATypedCustomerAfterTheEditMenuInDisplayMode",
                     {S::Slip40, S::Display},
                     kEdit,
                     u"MN_ClearItm",
                     false,
                     {S::Append, S::Customer},
                     'I',
                     kCtrl,
                     {},
                     "追加/43//0/"},
        ShortcutCase{"CtrlZOnATypedCustomerAfterTheEditMenuInDisplayMode",
                     {S::Slip40, S::Display},
                     kEdit,
                     u"MN_UnDoItem",
                     false,
                     {S::Append, S::Customer},
                     'Z',
                     kCtrl,
                     {},
                     "追加/43//0/"},
        // A stored slip's lines are neither deleted nor inserted, though the menu was last opened
        // on a typed line, where both were offered.
        ShortcutCase{"CtrlMOnAStoredSlipAfterTheEditMenuOnATypedLine",
                     {S::Videos},
                     kEdit,
                     u"MN_DeleteDE",
                     true,
                     {S::Slip40},
                     'M',
                     kCtrl,
                     {},
                     nullptr},
        ShortcutCase{"CtrlNOnAStoredSlipAfterTheEditMenuOnATypedLine",
                     {S::Videos},
                     kEdit,
                     u"MN_InsertDe",
                     true,
                     {S::Slip40},
                     'N',
                     kCtrl,
                     {},
                     nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::video_rental::test
