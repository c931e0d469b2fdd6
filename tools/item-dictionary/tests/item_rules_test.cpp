// The items' rules on a running dictionary: every key given and unique among the live entries,
// the code name starting with a letter and no reserved word, the entry being edited not taken
// for a duplicate of itself, and the prompts of the items.
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/basic/variant.h"
#include "tools/item-dictionary/tests/hovak_fixture.h"

namespace qx::item_dictionary::test {
namespace {

namespace sc = qx::screen;
using qx::basic::Variant;
using rt::ItemValue;

// Check passes these capitalised names to hooks.find and sc::ItemOf; the box lookups and
// focus_name use the mixed-case spelling, such as HD_Yomikata.
constexpr const char16_t* kReading = u"HD_YOMIKATA";
constexpr const char16_t* kName = u"HD_NIHONGO";
constexpr const char16_t* kCode = u"HD_EISUUJI";

// Line 0 is the entry shown at the start. "Select" is also a reserved word; the last entry is
// deleted.
const std::vector<Entry> kEntries = {{"item00", "項目00", "ｺｳﾓｸ00"},
                                     {"item01", "項目AB", "ﾃﾞｰﾀAB"},
                                     {"Select", "選択", "ｾﾝﾀｸ"},
                                     {"gone", "削除済", "ｻｸｼﾞｮ"}};
// Matched to kEntries by index, so the two lists must be changed together. WriteEntries stores
// status "0" for a true here and takes an entry beyond the end of this list as live.
const std::vector<bool> kDeleted = {false, false, false, true};

// There is no SetUp: each test writes its entries and reserved words and then calls Start, because
// some of them need the reserved words left out. A rule can be asked directly through Check, or
// met by typing as a clerk does.
class ItemRules : public HovakOnFiles {
 protected:
  // The item's CHECK hook asked with `value` (Null when empty) as the screen asks it: "Empty"
  // for the found answer of select and display mode, else the code.
  std::string Check(std::u16string_view item, const std::string& value) {
    const sc::ItemHook* hook = hovak->hooks.find(item, sc::ItemEvent::Check);
    // Check returns a string, and gtest's fatal assertions work only in functions that return
    // void, so a missing hook is thrown instead.
    if (!hook) throw std::runtime_error("no check for " + u8(item));
    ItemValue v = value.empty() ? ItemValue::null() : ItemValue(Variant(u16(value)));
    sc::ItemCall call{sc::FormCall{s(), pp()}, sc::ItemOf(s(), item), v};
    const ItemValue answer = (*hook)(call);
    // Empty is looked for before the answer is read as a number, so that a found entry stays
    // distinct from "0", the answer for an accepted value.
    return answer.is_empty() ? "Empty" : std::to_string(sc::HookInt(answer));
  }
  // F2: the list shows the readings, the entry shown still selected.
  void ShowReadings() {
    driver.key(fm::VK_F2);
    ASSERT_EQ(hovak->view, kReadingView);
    ASSERT_EQ(u8(hovak->SelectedLine()), "ｺｳﾓｸ00");
  }
  // Goes on to the code name with the reading and the item name as they are.
  void ToTheCodeName() {
    // The focus is checked before each Enter, so an item that refuses its unchanged value fails
    // here under its own name and not later in the test.
    for (const char* item : {"HD_Yomikata", "HD_Nihongo"}) {
      ASSERT_EQ(focus_name(), item);
      driver.key(fm::VK_RETURN);
    }
    ASSERT_EQ(focus_name(), "HD_Eisuuji");
  }
};

// One question to a CHECK hook and the answer expected. In the table the hundreds of a code tell
// the item: 4 the reading, 5 the item name, 6 the code name. The last digit tells the reason: 0
// nothing given, 1 a wrong first character, 2 a duplicate, 3 a reserved word. "0" alone means
// accepted.
struct CheckCase {
  const char* name;
  int mode;
  ListView view;
  const char16_t* item;
  std::string value;  // empty: Null
  std::string answer;
};
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class Checks : public ItemRules, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(Checks, AnswerForTheModeAndTheEntryEdited) {
  const CheckCase& c = GetParam();
  WriteEntries(kEntries, kDeleted);
  WriteKeywords({"Name", "Select"});
  Start();
  // The own-value cases count on item00 being the entry under edit; with another entry shown,
  // "ｺｳﾓｸ00" in update mode would be a duplicate.
  ASSERT_EQ(shown().code, "item00");
  if (c.view == kReadingView) {
    // A fatal assertion inside a helper only leaves the helper; this wrapper ends the test as
    // well, so no hook is asked in the wrong view.
    ASSERT_NO_FATAL_FAILURE(ShowReadings());
  }
  // The mode is set straight in the screen block and not by its key, so item00 stays the current
  // entry in all four modes. It comes after F2, which is therefore pressed in the mode the start
  // left.
  pp().OperationMode = c.mode;
  EXPECT_EQ(Check(c.item, c.value), c.answer);
  // A find only looks: the entry on the screen stays the one update and delete act on.
  EXPECT_EQ(hovak->dictionary.current(), 1);
}

constexpr int kAppend = rt::kAppend, kUpdate = rt::kUpdate, kSelect = rt::kSelect,
              kDisplay = rt::kDisplay;

// Many rows differ in one thing only. "ｺｳﾓｸ00" gives 402 in append mode but 0 in update mode,
// where it belongs to the edited item00. "SELECT" matches both a live entry and a reserved word,
// and 603 shows that the reserved word is reported ahead of the duplicate. '[' lies between 'Z'
// and 'a' in ASCII, so a single range check from 'A' to 'z' would wrongly let "[abc" through.
INSTANTIATE_TEST_SUITE_P(
    ItemRules, Checks,
    ::testing::Values(
        // the reading
        CheckCase{"NoReadingIsMissing", kAppend, kCodeView, kReading, "", "400"},
        CheckCase{"ANewReadingIsAccepted", kAppend, kCodeView, kReading, "ｼﾝｷ", "0"},
        CheckCase{"ATakenReadingCannotBeAppended", kAppend, kCodeView, kReading, "ｺｳﾓｸ00", "402"},
        CheckCase{"ATakenReadingInOtherCaseWithBlanksCannotBeAppended", kAppend, kCodeView,
                  kReading, "ﾃﾞｰﾀab   ", "402"},
        CheckCase{"TheReadingOfADeletedEntryMayBeAppended", kAppend, kCodeView, kReading, "ｻｸｼﾞｮ",
                  "0"},
        CheckCase{"TheEditedEntrysOwnReadingPasses", kUpdate, kCodeView, kReading, "ｺｳﾓｸ00", "0"},
        CheckCase{"AnotherEntrysReadingIsADuplicateInUpdateMode", kUpdate, kCodeView, kReading,
                  "ﾃﾞｰﾀAB", "402"},
        CheckCase{"TheOwnReadingPassesInTheReadingView", kUpdate, kReadingView, kReading, "ｺｳﾓｸ00",
                  "0"},
        CheckCase{"AnotherReadingIsADuplicateInTheReadingView", kUpdate, kReadingView, kReading,
                  "ｾﾝﾀｸ", "402"},
        CheckCase{"AFoundReadingIsEmptyInSelectMode", kSelect, kCodeView, kReading, "ﾃﾞｰﾀAB",
                  "Empty"},
        CheckCase{"AFoundReadingIsEmptyInDisplayMode", kDisplay, kCodeView, kReading, "ｾﾝﾀｸ",
                  "Empty"},
        // the item name
        CheckCase{"NoItemNameIsMissing", kAppend, kCodeView, kName, "", "500"},
        CheckCase{"ANewItemNameIsAccepted", kUpdate, kCodeView, kName, "新規", "0"},
        CheckCase{"ATakenItemNameInOtherCaseCannotBeAppended", kAppend, kCodeView, kName, "項目ab",
                  "502"},
        CheckCase{"TheEditedEntrysOwnItemNamePasses", kUpdate, kCodeView, kName, "項目00", "0"},
        CheckCase{"AnotherEntrysItemNameIsADuplicateInUpdateMode", kUpdate, kCodeView, kName,
                  "選択", "502"},
        CheckCase{"TheOwnItemNamePassesInTheReadingView", kUpdate, kReadingView, kName, "項目00",
                  "0"},
        CheckCase{"AnotherItemNameIsADuplicateInTheReadingView", kUpdate, kReadingView, kName,
                  "項目AB", "502"},
        CheckCase{"AFoundItemNameIsEmptyInSelectMode", kSelect, kCodeView, kName, "項目00",
                  "Empty"},
        // the code name
        CheckCase{"NoCodeNameIsMissing", kAppend, kCodeView, kCode, "", "600"},
        CheckCase{"ACodeNameStartingWithADigitIsRefused", kAppend, kCodeView, kCode, "1abc", "601"},
        CheckCase{"ACodeNameStartingWithAnUnderscoreIsRefused", kAppend, kCodeView, kCode, "_abc",
                  "601"},
        CheckCase{"ACodeNameStartingWithAFullWidthLetterIsRefused", kAppend, kCodeView, kCode,
                  "ａbc", "601"},
        CheckCase{"ACodeNameStartingWithASignBetweenTheCasesIsRefused", kAppend, kCodeView, kCode,
                  "[abc", "601"},
        CheckCase{"ACodeNameStartingWithASignAfterZIsRefused", kAppend, kCodeView, kCode, "{abc",
                  "601"},
        CheckCase{"ACodeNameStartingWithACapitalPasses", kAppend, kCodeView, kCode, "Zeta", "0"},
        CheckCase{"AReservedWordIsRefused", kAppend, kCodeView, kCode, "name", "603"},
        CheckCase{"AReservedWordInTheDictionaryIsReportedAsReserved", kAppend, kCodeView, kCode,
                  "SELECT", "603"},
        CheckCase{"AReservedWordIsRefusedInUpdateModeToo", kUpdate, kCodeView, kCode, "Name",
                  "603"},
        CheckCase{"ATakenCodeNameInOtherCaseCannotBeAppended", kAppend, kCodeView, kCode, "ITEM01",
                  "602"},
        CheckCase{"TheCodeNameOfADeletedEntryMayBeAppended", kAppend, kCodeView, kCode, "gone",
                  "0"},
        CheckCase{"TheEditedEntrysOwnCodeNamePasses", kUpdate, kCodeView, kCode, "Item00", "0"},
        CheckCase{"AnotherEntrysCodeNameIsADuplicateInUpdateMode", kUpdate, kCodeView, kCode,
                  "item01", "602"},
        CheckCase{"TheOwnCodeNamePassesInTheReadingView", kUpdate, kReadingView, kCode, "item00",
                  "0"},
        CheckCase{"AnotherCodeNameIsADuplicateInTheReadingView", kUpdate, kReadingView, kCode,
                  "item01", "602"},
        CheckCase{"AFoundCodeNameIsEmptyInSelectMode", kSelect, kCodeView, kCode, "item01",
                  "Empty"},
        CheckCase{"AnUnknownCodeNameIsAcceptedInSelectMode", kSelect, kCodeView, kCode, "other",
                  "0"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ItemRules, WithoutReservedWordsEveryNewCodeNameStartingWithALetterPasses) {
  WriteEntries(kEntries, kDeleted);
  driver.answer_box(fm::vbOK);  // the missing reserved words are told
  Start();
  pp().OperationMode = rt::kAppend;
  // "Name" gives 603 in the table above, where the word list exists. "A_1" shows that a digit and
  // an underscore are fine after the first letter.
  for (const char* code : {"Name", "select2", "zz", "A_1"})
    EXPECT_EQ(Check(kCode, code), "0") << code;
  // The first-letter rule needs no word list, so it still holds here.
  EXPECT_EQ(Check(kCode, "9z"), "601");
}

TEST_F(ItemRules, EachItemShowsItsPromptInBlueWhenItGetsTheFocus) {
  WriteEntries(kEntries, kDeleted);
  WriteKeywords({"Name"});
  Start();
  std::vector<std::string> seen;
  // Three items need only two Enters; a further one on the code name would end the entry instead
  // of moving to another item.
  for (int i = 0; i < 3; ++i) {
    // Colours hold blue in the high byte and red in the low one, so 0xFF0000 is blue and the 255
    // of an error message is red.
    EXPECT_EQ(box(u"TX_Message").ForeColor(), 0xFF0000) << focus_name();
    seen.push_back(focus_name() + " " + message());
    if (i < 2) driver.key(fm::VK_RETURN);
  }
  EXPECT_EQ(seen,
            (Lines{"HD_Yomikata 日本語の項目名のフリガナを片仮名でインプットしてください。",
                   "HD_Nihongo 日本語の項目名をインプトしてください。",
                   "HD_Eisuuji "
                   "英数字のコード名をインプットしてください。ただし、先頭の文字は英字にしてくだ"
                   "さい。"}));
}

TEST_F(ItemRules, AClearedCodeNameShowsItsMessageAndTheCursorReturns) {
  WriteEntries(kEntries, kDeleted);
  WriteKeywords({"Name"});
  Start();
  ToTheCodeName();
  driver.type(u"x");
  fm::TextBox& code = box(u"HD_Eisuuji");
  code.SelStart(0);
  code.SelLength(static_cast<int>(code.Text().size()));
  driver.key(fm::VK_DELETE);
  ASSERT_EQ(text(u"HD_Eisuuji"), "");
  driver.key(fm::VK_RETURN);
  EXPECT_EQ(message(), "英数字の「コード」が指定されていません。");
  EXPECT_EQ(box(u"TX_Message").ForeColor(), 255);
  EXPECT_EQ(focus_name(), "HD_Eisuuji");
  // The refusal appears in the message line alone, with no box to answer, and the record on disk
  // is unchanged.
  EXPECT_TRUE(Prompts().empty());
  EXPECT_EQ(EntryRecords()[0], Stored(kEntries[0]));
}

// The duplicate search finds item01 in the second record. Had it left that record current, the
// corrected code would overwrite the wrong entry.
TEST_F(ItemRules, AfterARefusedDuplicateTheCorrectedUpdateRewritesTheEditedEntry) {
  WriteEntries(kEntries, kDeleted);
  WriteKeywords({"Name"});
  Start();
  ToTheCodeName();
  EnterHere(u"item01");
  EXPECT_EQ(message(), "英数字の「コード」が重複しています。");
  ASSERT_EQ(focus_name(), "HD_Eisuuji");
  // The OK is queued only after the refusal, as only the accepted code brings up a box; the single
  // prompt below confirms it.
  driver.answer_box(fm::vbOK);
  EnterHere(u"renamed");
  EXPECT_EQ(Prompts(), Lines{"辞書を更新します。"});
  // The first record is rewritten in place: the count stays at four, and the deleted entry keeps
  // its status and its position.
  EXPECT_EQ(EntryRecords(), (Lines{Stored({"renamed", "項目00", "ｺｳﾓｸ00"}), Stored(kEntries[1]),
                                   Stored(kEntries[2]), Stored(kEntries[3], true)}));
}

// The Hovak object still exists at the last check, so it is the end command that closed the file
// and not the destructor.
TEST_F(ItemRules, TheReservedWordsAreOpenWhileTheProgramRunsAndClosedAtItsEnd) {
  WriteEntries(kEntries, kDeleted);
  WriteKeywords({"Name"});
  Start();
  EXPECT_TRUE(hovak->keywords.is_open());
  driver.answer_box(fm::vbOK);  // 終了します。
  driver.menu(menu(u"MN_EndCm"));
  EXPECT_TRUE(driver.ended());
  EXPECT_FALSE(hovak->keywords.is_open());
}

}  // namespace
}  // namespace qx::item_dictionary::test
