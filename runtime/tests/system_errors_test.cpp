// Every way a screen's program provokes a system error: the box it shows, the end actions, the
// program's end, and nothing of the provoking code running after it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "runtime/modes.h"
#include "runtime/tests/entry_form.h"
#include "runtime/tests/fixture.h"
#include "runtime/tests/typing_test.h"

namespace qx::runtime::test {
namespace {

namespace fm = qx::forms;

class Provoked;

struct Provocation {
  const char* name;
  ScreenLayout (*layout)();  // nullptr: no screen
  bool typing;               // the controls carry the typing handlers of typing_form.h
  void (*provoke)(Provoked&);
  const char* prompt;
};
void PrintTo(const Provocation& p, std::ostream* os) { *os << p.name; }

class Provoked : public RuntimeTest, public ::testing::WithParamInterface<Provocation> {
 public:
  using RuntimeTest::driver;

  Provoked() {
    if (GetParam().layout) e.emplace(driver, GetParam().layout());
    if (GetParam().typing) f.emplace(*e);
    session.at_end([this] { files_closed = true; });
    driver.answer_box(fm::vbOK);
  }

  // Runs program code; `went_on` tells whether it got past the error.
  void Code(const std::function<void()>& fn) {
    driver.run([&] {
      fn();
      went_on = true;
    });
  }
  // A menu entry whose Click runs `fn`, noting when it gets past it.
  fm::MenuItem& Command(const std::u16string& name, std::function<void()> fn) {
    fm::MenuItem& title = e->form.add_menu(u"MN_Test", u"テスト");
    fm::MenuItem& entry = e->form.add_menu(u"MN_" + name, name, &title);
    entry.on_click = [this, fn = std::move(fn)] {
      fn();
      went_on = true;
    };
    return entry;
  }
  ScreenBlock& s() { return e->screen; }
  // The typing screen with items B and C defined and the cursor in B.
  void InB() {
    f->Define(1, u"HD_B 3333 code 4 - M L N A - - 1 -");
    f->Define(2, u"HD_C 3333 code 4 - M L N A - - 1 -");
    driver.click(e->ctl(1));
  }

  std::optional<EntryForm> e;
  std::optional<TypingForm> f;
  bool went_on = false, files_closed = false;
};

TEST_P(Provoked, ShowsItsBoxRunsTheEndActionsAndEndsTheProgram) {
  GetParam().provoke(*this);
  ASSERT_EQ(driver.boxes().size(), 1u);
  EXPECT_EQ(u8(driver.boxes()[0].box.prompt), GetParam().prompt);
  EXPECT_EQ(driver.boxes()[0].box.style, 48);
  EXPECT_EQ(u8(driver.boxes()[0].box.title), "レンタルビデオ");
  EXPECT_FALSE(went_on);
  EXPECT_TRUE(files_closed);
  EXPECT_TRUE(driver.ended());
}

// The in/out digits of one text box at the head of the kinds screen.
ItemDef& TextItem(Provoked& t) {
  ItemDef& item = t.e->item(kText);
  item.ObjType = kTextBox;
  return item;
}

constexpr const char* kInOut2 =
    "QX_InOutMode2 のパラメタ Pm_Mode$ にエラーがあります (System "
    "Error151)。ご連絡をお願いいたします。";

const Provocation kProvocations[] = {
    // The message itself.
    {"SysErrorOfAChange", nullptr, false,
     [](Provoked& t) { t.Code([] { QX_SysError(u"QX_Change に", 104); }); },
     "QX_Change にエラーがあります (System Error104)。ご連絡をお願いいたします。"},
    {"SysErrorOfAParameter", nullptr, false,
     [](Provoked& t) { t.Code([] { QX_SysError(u"QX_InOutMode2 のパラメタ Pm_Mode$ に", 151); }); },
     kInOut2},
    // Byte widths.
    {"LenWidOfNull", nullptr, false, [](Provoked& t) { t.Code([] { LenWid(ItemValue::null()); }); },
     "LenWid のパラメタにエラーがあります (System Error190)。ご連絡をお願いいたします。"},
    // Statements.
    {"ARestThatBeginsWithABlank", nullptr, false,
     [](Provoked& t) {
       t.Code([] {
         std::u16string token, rest = u" abc";
         SmrGetPrm(token, rest);
       });
     },
     "SmrGetPrm にエラーがあります (System Error181)。ご連絡をお願いいたします。"},
    // Controls.
    {"PxOfAControlPastTheScreen", VideoRentalLayout, false,
     [](Provoked& t) { t.Code([&] { QX_Px(t.s(), 106); }); },
     "QX_Px のパラメタにエラーがあります (System Error170)。ご連絡をお願いいたします。"},
    {"CtSetOfANegativePosition", VideoRentalLayout, false,
     [](Provoked& t) { t.Code([&] { QX_CtSet(t.s(), -1, u"x", kTextBox, false); }); },
     "QX_CtSet にエラーがあります (System Error121)。ご連絡をお願いいたします。"},
    {"CountingALinePastTheFirstFreeOne", VideoRentalLayout, false,
     [](Provoked& t) {
       t.s().UsedLines1 = 2;
       t.Code([&] { QX_CtSet(t.s(), 6 + 13 * 3, u"x", kTextBox, true); });
     },
     "QX_CtSet にエラーがあります (System Error122)。ご連絡をお願いいたします。"},
    // Modes.
    {"InOutMode2WithThreeDigits", KindsLayout, false,
     [](Provoked& t) { t.Code([&] { QX_InOutMode2(t.s(), TextItem(t), u"321"); }); }, kInOut2},
    // A 4 would run into the neighbouring digit and the digits as defined.
    {"InOutMode2WithADigitAbove3", KindsLayout, false,
     [](Provoked& t) { t.Code([&] { QX_InOutMode2(t.s(), TextItem(t), u"3240"); }); }, kInOut2},
    {"InOutModeOlderNameWithThreeDigits", KindsLayout, false,
     [](Provoked& t) { t.Code([&] { QX_InOutMode(t.s(), TextItem(t), nullptr, u"321"); }); },
     "QX_InOutMode のパラメタ Pm_Mode$ にエラーがあります (System "
     "Error150)。ご連絡をお願いいたします。"},
    {"InOutModeScreenWideWithTwoDigits", KindsLayout, false,
     [](Provoked& t) { t.Code([&] { QX_InOutModeM(t.s(), TextItem(t), u"33"); }); },
     "QX_InOutModeM のパラメタ Pm_Mode$ にエラーがあります (System "
     "Error152)。ご連絡をお願いいたします。"},
    {"ChOprtLaterOfAnUnknownMode", nullptr, false,
     [](Provoked& t) {
       ScreenBlock s;
       s.OperationMode = kAppend;
       t.Code([&] { QX_ChOprtLater(s, 5); });
     },
     "QX_ChOprtLater にエラーがあります (System Error110)。ご連絡をお願いいたします。"},
    // Changes, as the user makes them.
    {"AChangeInAControlThatIsNotTheCurrentOne", TypingLayout, true,
     [](Provoked& t) {
       t.InB();
       t.driver.menu(t.Command(u"Write", [&] { t.f->box(2).Text(u"x"); }));
     },
     "QX_Change にエラーがあります (System Error104)。ご連絡をお願いいたします。"},
    {"ATypedChangeInAControlWithoutATabStop", TypingLayout, true,
     [](Provoked& t) {
       t.InB();
       t.driver.menu(t.Command(u"NoStop", [&] { t.f->box(1).TabStop(false); }));
       t.went_on = false;  // the command itself ends normally; the typing must not
       t.driver.type(u"a");
     },
     "QX_Change にエラーがあります (System Error101)。ご連絡をお願いいたします。"},
};

INSTANTIATE_TEST_SUITE_P(SystemError, Provoked, ::testing::ValuesIn(kProvocations),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::runtime::test
