// The input checks of the main screen's head and line items: the screen's CHECK hooks answer with
// them, and the headless run re-checks the head and every row through them before it generates,
// as the screen re-checks what it was filled with, so that the window and the batch run refuse the
// same values.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <optional>
#include <vector>

#include "generator/analysis/tool/helpers.h"
#include "generator/analysis/tool/run_log.h"

namespace qx::analysis {

// The columns' values as the checks read them: Null, Empty and "" are all no value.
namespace column_values {
bool IsNull(const ItemValue& v);
ustring Text(const ItemValue& v);
ustring Trimmed(const ItemValue& v);
double Number(const ItemValue& v);
// A type name without its variant digits: "日付01" and "数値1" follow the rules of their type.
ustring BaseType(const ItemValue& v);
// A check's answer: 0 accepts, any other code refuses.
ItemValue Code(int code);
using analysis::OneOf;

// A length in bytes as a table holds it: decimal digits and nothing else, the most an Integer
// holds. A statement reader takes no sign, point, separator or exponent, so any such text would
// be read as another number; a number typed on the screen counts when it is whole. None for
// anything else.
std::optional<long> ByteCount(const ItemValue& v);

// Why a text cannot stand as one column of a statement the runtime reads back as written: 530
// for a blank or a control character (the statement or the module's line would be split there),
// 531 for a character without a CP932 form (a byte of the table that is no character, too: the
// module would hold another one); 0 when it can.
int UnreadableCode(ustring_view text);

// The value of a line's column taken from a summary table's text: a length in its own digits
// (leading zeros dropped), every other column and every length that is none as it stands, for
// the column's check to judge. The window and a batch run fill their lines through it alike.
ItemValue TableValue(Column column, ustring_view text);
}  // namespace column_values

// The text the screen shows for a check code; a code without one gives the system-error text
// naming it.
ustring CheckMessage(int code);

// The largest size of the generated screen (items times data rows, see ScreenSizeFits).
inline constexpr double kScreenSizeLimit = 32765;

// Whether a generated screen of this shape stays within its size: 2 × rows in use + extended items
// × (extended data rows − 1) + body items × (data rows − 1), at most kScreenSizeLimit. Row counts
// are counts, not indexes.
bool ScreenSizeFits(int rows_in_use, int body_items, double data_rows, int extended_items,
                    double extended_data_rows);

// The head as the checks read it.
struct HeadView {
  std::function<ItemValue(HeadItem item)> at;  // another head item's value
  int lines = 0;                               // the main screen's lines in use
};

// The head items the screen checks, in position order.
inline constexpr HeadItem kCheckedHeadItems[] = {kAppTypeN, kDataC, kDenbunC, kBodyC, kBodyB};

// Checks `value` for the head item: 0 (accepted, `value` possibly rewritten) or the refusal's
// code. An accepted count becomes the form's detail-line count (`form.Details`); with the
// option UniScrl "1" the extended body's count follows and `project_changed` is set.
ItemValue CheckHead(FormInHand& form, bool& project_changed, HeadItem item, ItemValue& value,
                    const HeadView& view);

// The line being checked among the lines in use.
struct LineView {
  std::function<ItemValue(int line, Column column)> at;  // a column of any line in use
  int lines = 0;                                         // lines in use
  int line = 0;                                          // the checked line
  bool rechecking = false;                               // a re-check, not an entry
};

// The columns the screen checks, in line order.
inline constexpr Column kCheckedColumns[] = {kObjAbbr, kInOutM,   kTypeNm,  kLength1, kLength2,
                                             kAutoEnt, kAlign,    kFixed,   kClass,   kPreCheck,
                                             kBlockNo, kFormatCh, kSlistPrm};

// Checks `value` for `column` of the line: 0 (accepted, `value` possibly rewritten to the
// column's form), Empty (accepted as it stands) or the refusal's code. Columns without a rule of
// their own accept anything the runtime reads back as written (UnreadableCode).
ItemValue CheckColumn(const StartSettings& settings, const FormInHand& form, Column column,
                      ItemValue& value, const LineView& view);

// The relations between the columns of a line that can refuse a value, each the screen's check of
// that name (the advice that goes with some of them is the screen's own).
enum class Relation {
  kClassLength1,    // a double-byte class with an odd display length
  kTypeNmLength2,   // a date or a time with a stored length
  kAlignFixed,      // right alignment with a fixed column
  kTypeNmFixed,     // a number with a fixed column
  kTypeNmClass,     // a date or a time without format (under the Kadeon ID: of another class)
  kLength1Length2,  // under the Kadeon ID, a signed number one byte wide
};
inline constexpr Relation kLineRelations[] = {Relation::kClassLength1, Relation::kTypeNmLength2,
                                              Relation::kTypeNmClass,  Relation::kAlignFixed,
                                              Relation::kTypeNmFixed,  Relation::kLength1Length2};

// The code a relation of a line answers, its columns read through `at`: 0 when it holds.
int RelationCode(const FormInHand& form, Relation relation,
                 const std::function<ItemValue(Column)>& at);
// The head's relation: detail rows times detail columns beyond the data rows give 170; 0 else.
int HeadRelationCode(const std::function<ItemValue(HeadItem)>& at);

// A value the re-check refused: a head item (line -1) or a column of a row; or a number of the
// table the reader had to replace, named by its place (`where`) with the reader's report.
struct Refusal {
  int line = -1;
  int field = 0;  // the HeadItem, or the Column of the line
  ItemValue value;
  int code = 0;
  ustring where, report;
};

// The extended body's data rows, which no head item of the main screen shows (the options
// dialog does): 10000 or more, or more than the screen holds with one body data row, refused
// naming them by their place in the table, so that the body's data rows are never blamed.
std::optional<Refusal> ExtendedRowsRefusal(const FormInHand& form, int rows_in_use);

// The relations between columns that do not hold over the rows, in screen order: the screen checks
// them only as a value is typed, so a table edited by hand is held to them here, before F12 or a
// batch run writes anything. Each names the value its text asks to change.
std::vector<Refusal> RelationRefusals(const FormInHand& form, const std::vector<Row>& rows);

// Re-checks the head and every row as the screen re-checks them once it was filled (every item
// that takes input, empty ones too, the abbreviation of a control's line excepted), rewriting
// accepted values to their form; answers the refusals in screen order, after those of the numbers
// the reader of the table had to replace (form.ReplacedValues: nobody is there to set the right
// one), then those of the relations over the values taken (RelationRefusals). A head item
// showing a replaced number is named once, as the table holds it.
std::vector<Refusal> RecheckScreen(const StartSettings& settings, FormInHand& form,
                                   bool& project_changed, std::array<ItemValue, kHeadItems>& head,
                                   std::vector<Row>& rows);

// What the log says of a refusal: the item or head field, the column and the value, in the words
// of the screen's re-check report, then the check's own text.
ustring RefusalText(const Refusal& refusal, const std::vector<Row>& rows);

// The completion check's end of a batch run: nobody is there to answer a box, so each refusal is
// logged, then the fault (style 16) and the abort line; the run is finished and the program ended.
[[noreturn]] void EndBatchRun(RunLog& log, const std::vector<Refusal>& refusals = {},
                              const std::vector<Row>& rows = {});

}  // namespace qx::analysis
