// The items' rules as the screen asks them on the program's own file: the telephone and fax
// forms, the postal code, the customer code against the file in append and select mode, the
// required items and the name's reading.
#include <ostream>
#include <stdexcept>
#include <string>

#include "apps/customer/tests/program_fixture.h"
#include "platform/basic/variant.h"

namespace qx::customer::test {
namespace {

namespace sc = qx::screen;
using qx::basic::Variant;
using rt::ItemValue;

// Asks an item's hook directly, without typing into its box, so that a test sees the rule's own
// answer and not only what the screen makes of it.
class ItemRules : public WalnuOnFiles {
 protected:
  // The item's hook of `event` asked with `value` (Null when absent), as the screen asks it.
  ItemValue Ask(std::u16string_view item, sc::ItemEvent event, ItemValue value,
                std::u16string_view piece = {}) {
    const sc::ItemHook* hook = walnu->hooks.find(item, event);
    // Thrown rather than asserted because ASSERT macros work only in functions that return
    // nothing. The exception fails the test and names the item.
    if (!hook) throw std::runtime_error("no hook for " + u8(item));
    sc::ItemCall call{sc::FormCall{s(), pp()}, sc::ItemOf(s(), item), value};
    // Only the Furigana tests pass a piece; for a check it stays empty. The parameter is a view,
    // so the text behind it must last until the hook has answered, which a temporary in the call
    // does.
    call.piece = piece;
    return (*hook)(call);
  }
  int Check(std::u16string_view item, const std::string& value) {
    // An empty text is handed over as Null, as the screen does it; the rules for missing items are
    // tested on that value.
    const ItemValue v = value.empty() ? ItemValue::null() : ItemValue(Variant(u16(value)));
    // The hook's answer as a number: 0 accepts the value, and any other number is the code of the
    // refusal.
    return sc::HookInt(Ask(item, sc::ItemEvent::Check, v));
  }
};

struct RuleCase {
  const char* name;
  const char16_t* item;
  std::string value;  // as the runtime hands it over: trailing blanks gone, empty as Null
  // 0 when the value is accepted. Each item has its own refusals: 700 for the postal code, 800 and
  // 801 for the telephone, 900 for the fax, 1000 for the reading, 1100 for the name, 1200 for the
  // address and 1300 for the person in charge.
  int code;
};
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class Rules : public ItemRules, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(Rules, GiveTheirCode) {
  Start();
  EXPECT_EQ(Check(GetParam().item, GetParam().value), GetParam().code);
}

// Spelled as in ItemStatements(). The boxes on the form are written HD_WalnuTel and so on, which
// works because names are matched regardless of case.
constexpr const char16_t* kTel = u"HD_WALNUTEL";
constexpr const char16_t* kFax = u"HD_WALNUFAX";
constexpr const char16_t* kPostal = u"HD_WALNUUB";

// A leading 0 means an area code and calls for three groups, so "03-12345678" gets 800. Without it
// there must be two, so "12-3456" passes and "12-34-5678" does not. The last group always has four
// digits. The fax follows the same form with its own code 900 and, unlike the telephone, may be
// empty.
INSTANTIATE_TEST_SUITE_P(
    ItemRules, Rules,
    ::testing::Values(RuleCase{"ATokyoNumberIsATelephone", kTel, "03-1234-5678", 0},
                      RuleCase{"AMobileNumberIsATelephone", kTel, "090-1234-5678", 0},
                      RuleCase{"AFreeDialNumberIsATelephone", kTel, "0120-12-3456", 0},
                      RuleCase{"TwoGroupsWithoutAreaCodeAreATelephone", kTel, "1234-5678", 0},
                      RuleCase{"AShortFirstGroupWithoutAreaCodeIsATelephone", kTel, "12-3456", 0},
                      RuleCase{"AnAreaCodeOfOneCharacterIsNot", kTel, "0-1234-5678", 800},
                      RuleCase{"TenDigitsWithoutDashIsNot", kTel, "0312345678", 800},
                      RuleCase{"AnAreaCodeWithoutThirdGroupIsNot", kTel, "03-12345678", 800},
                      RuleCase{"ALastGroupOfThreeIsNot", kTel, "03-1234-567", 800},
                      RuleCase{"ALastGroupOfFiveIsNot", kTel, "03-1234-56789", 800},
                      RuleCase{"ALastGroupOfThreeWithoutAreaCodeIsNot", kTel, "12-345", 800},
                      RuleCase{"ALastGroupOfFiveWithoutAreaCodeIsNot", kTel, "1234-56789", 800},
                      RuleCase{"AFourthGroupIsNot", kTel, "03-1234-5678-9", 800},
                      RuleCase{"ThreeGroupsWithoutAreaCodeAreNot", kTel, "12-34-5678", 800},
                      RuleCase{"AnEmptyTelephoneIsMissing", kTel, "", 801},
                      RuleCase{"AnEmptyFaxIsAccepted", kFax, "", 0},
                      RuleCase{"AFaxOfPhoneFormIsAccepted", kFax, "03-1234-5678", 0},
                      RuleCase{"AFaxNotOfPhoneFormIsRefused", kFax, "03-12345678", 900},
                      RuleCase{"AFaxWhoseLastGroupHasFiveIsRefused", kFax, "03-1234-56789", 900},
                      RuleCase{"AFullPostalCodeIsAccepted", kPostal, "123-4567", 0},
                      RuleCase{"ThePostalMaskLeftAsItIsIsRefused", kPostal, "   -", 700},
                      RuleCase{"AShortPostalCodeIsRefused", kPostal, "123-45", 700},
                      RuleCase{"SevenDigitsWithoutDashAreRefused", kPostal, "1234567", 700},
                      RuleCase{"APostalCodeWithABlankIsRefused", kPostal, "123-45 7", 700},
                      RuleCase{"AnEmptyNameIsMissing", u"HD_WalnuNm", "", 1100},
                      RuleCase{"AnEmptyReadingIsMissing", u"HD_WALNUKN", "", 1000},
                      RuleCase{"AnEmptyAddressIsMissing", u"HD_WALNUJU1", "", 1200},
                      RuleCase{"AnEmptyPersonInChargeIsMissing", u"HD_TANTOU", "", 1300}),
    [](const auto& info) { return std::string(info.param.name); });

struct CodeCase {
  const char* name;
  // Put into the program's OperationMode before the code is checked.
  int mode;
  std::string code;
  int answer;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.name; }

class CodeRules : public ItemRules, public ::testing::WithParamInterface<CodeCase> {};

// 0100 is live, 0200 only deleted.
TEST_P(CodeRules, CheckTheCodeAgainstTheFile) {
  // The flags go with the customers by position and mark the deleted ones, here the second. The
  // file is written before the program starts on it.
  WriteCustomers({kAoki, kKato}, {false, true});
  Start();
  // Set directly, without the keys that change the mode, so that only the code's rule is tested.
  // It has to come after Start(), because the screen starts in append mode.
  pp().OperationMode = GetParam().mode;
  EXPECT_EQ(Check(u"HD_WalnuCd", GetParam().code), GetParam().answer);
}

// A deleted customer counts as absent in both modes: 0200 may be appended again, answer 0, and is
// not found when selected, answer 601. Update mode accepts even 0999, which the file does not
// hold.
INSTANTIATE_TEST_SUITE_P(
    ItemRules, CodeRules,
    ::testing::Values(CodeCase{"NoCodeIsMissingInAppendMode", rt::kAppend, "", 602},
                      CodeCase{"NoCodeIsMissingInSelectMode", rt::kSelect, "", 602},
                      CodeCase{"ALiveCodeCannotBeAppended", rt::kAppend, "0100", 600},
                      CodeCase{"ACodeOfADeletedCustomerMayBeAppended", rt::kAppend, "0200", 0},
                      CodeCase{"ANewCodeMayBeAppended", rt::kAppend, "0999", 0},
                      CodeCase{"AnUnknownCodeIsNotFoundInSelectMode", rt::kSelect, "0999", 601},
                      CodeCase{"ADeletedCodeIsNotFoundInSelectMode", rt::kSelect, "0200", 601},
                      CodeCase{"ALiveCodeIsFoundInSelectMode", rt::kSelect, "0100", 0},
                      CodeCase{"AnyCodeIsAcceptedInUpdateMode", rt::kUpdate, "0999", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemRules, ACodeFoundInSelectModeBecomesTheChosenOne) {
  WriteCustomers({kAoki});
  Start();
  pp().OperationMode = rt::kSelect;
  // This check also has an effect: when the code is found in select mode, it is kept in
  // chosen_code.
  ASSERT_EQ(Check(u"HD_WalnuCd", "0100"), 0);
  EXPECT_EQ(u8(qx::basic::CStr(walnu->chosen_code)), "0100");
}

TEST_F(ItemRules, ARefusedEntryShowsItsMessageAndKeepsTheCursor) {
  Start();
  // Three accepted entries, the code, the name and the reading, bring the cursor to the postal
  // code.
  EnterHere(u"0400");
  EnterHere(u"ABC");
  EnterHere(u"ｴｰﾋﾞｰｼｰ");
  ASSERT_EQ(focus_name(), "HD_WalnuUb");
  // The driver counts beeps from its start, so only a rise over this number belongs to the refused
  // entry.
  const int beeps = driver.beeps();
  driver.key(fm::VK_RETURN);  // the mask as it is
  EXPECT_EQ(message(), "郵便番号の形をしていません。");
  EXPECT_GT(driver.beeps(), beeps);
  EXPECT_EQ(focus_name(), "HD_WalnuUb");
}

// The reading item's answer depends on two boxes: its own value so far and the text that stands in
// the name box.
struct ReadingCase {
  const char* name;
  std::string shown_name;  // the name box's text
  std::string reading;     // the reading item's value (empty: Null)
  std::string piece;
  std::string answer;  // "(Null)" for Null
};
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.name; }

class Reading : public ItemRules, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(Reading, GrowsByEachPieceWhileTheNameStands) {
  Start();
  const ReadingCase& c = GetParam();
  // Put there as the program puts text: the name's own handlers stay out of it.
  pp().WriteGuard = true;
  box(u"HD_WalnuNm").Text(u16(c.shown_name));
  // Lifted again before the hook is asked, so that the guard covers the filling of the name box
  // only.
  pp().WriteGuard = false;
  const ItemValue value =
      c.reading.empty() ? ItemValue::null() : ItemValue(Variant(u16(c.reading)));
  // The event is asked of the reading item, yet the hook looks at the name box as well; that is
  // why the name had to be put there first.
  const ItemValue answer = Ask(u"HD_WALNUKN", sc::ItemEvent::Furigana, value, u16(c.piece));
  // Null is written out as a word so that a cleared reading cannot be mistaken for an empty text.
  EXPECT_EQ(answer.is_null() ? "(Null)" : u8(qx::basic::CStr(answer)), c.answer);
}

// With "A" so far and the piece "B" the answer is "AB". When the name is empty or only blanks, the
// reading so far is dropped, and so is a piece that arrives with it: "ABC" and "D" give Null.
INSTANTIATE_TEST_SUITE_P(
    ItemRules, Reading,
    ::testing::Values(ReadingCase{"TheFirstPieceStartsIt", "A", "", "A", "A"},
                      ReadingCase{"APieceIsAppended", "AB", "A", "B", "AB"},
                      ReadingCase{"AConversionAddsItsReading", "山田", "", "ﾔﾏﾀﾞ", "ﾔﾏﾀﾞ"},
                      ReadingCase{"ABlankNameClearsIt", "   ", "ABC", "", "(Null)"},
                      ReadingCase{"AnEmptyNameClearsIt", "", "ABC", "D", "(Null)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qx::customer::test
