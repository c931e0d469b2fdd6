/*
 * Runs a small modal list of type names beside the current body row and hands the picked name back
 * in the screen block's SlistResult. The form is built once and hidden between uses, so each
 * activation clears the chosen flag and lays the list out again from the current row, the edition
 * and the cell's text.
 */
#include "generator/screens/type_list.h"

#include <string_view>

#include "platform/text/text.h"
#include "runtime/bytewidth.h"
#include "runtime/runtime.h"
#include "screen/picklist.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
namespace rt = qx::runtime;
namespace sc = qx::screen;
using basic::ItemValue;
using text::ustring;

namespace {

struct Entry {
  std::u16string_view name;
  bool vvv_only;
};
// In the list's order; a signed number and a time are of edition vvv alone.
constexpr Entry kEntries[] = {{u"数値", false}, {u"符数", true}, {u"コード", false},
                              {u"日付", false}, {u"時刻", true}, {u"名称", false},
                              {u"メモ", false}};

constexpr int kWidth = 810;
constexpr fm::Color kCyan = 0x00FFFF00, kYellow = 0x0000FFFF;

}  // namespace

TypeNameList::TypeNameList(fm::Session& s, const analysis::Tool& tool, MainForm& main,
                           sc::Screen& screen)
    : tool_(tool),
      main_(main),
      screen_(screen),
      form_(std::make_unique<fm::Form>(s, u"frmTypeNm")) {
  fm::Form& f = *form_;
  f.Caption(u"");
  f.control_box = false;
  f.min_button = false;
  f.max_button = false;
  f.sizable = false;
  f.Width(kWidth);
  f.Height(1635);

  list_ = &f.add<fm::ListBox>(u"SL_List");
  list_->BackColor(kCyan);
  list_->font() = fm::Font{u"ＭＳ ゴシック", 9.75};
  list_->Move(0, 0, kWidth, 1005);
  select_ = &f.add<fm::CommandButton>(u"CM_Select");
  select_->Caption(u"選択");
  select_->Default(true);
  select_->Move(0, 1005, kWidth, 315);
  no_select_ = &f.add<fm::CommandButton>(u"CM_NoSelect");
  no_select_->Caption(u"ｷｬﾝｾﾙ");
  no_select_->Cancel(true);
  no_select_->Move(0, 1320, kWidth, 315);

  f.on_load = [this] { Place(); };
  // Cleared at each activation because the form is reused: a flag left from the last choice would
  // still be set at the next opening.
  f.on_activate = [this] {
    chosen_ = false;
    Place();
    list_->SetFocus();
  };
  list_->on_dbl_click = [this] { Choose(); };
  // Unlike the double click, the button hides the form itself, even when Choose has refused and
  // left SlistResult alone.
  select_->on_click = [this] {
    Choose();
    form_->Hide();
  };
  // The release after a choice, Esc and the buttons' releases work as in every pick list.
  sc::WirePickList(screen_.pp, f, chosen_);
}

TypeNameList::~TypeNameList() = default;

// Blocks until the form is hidden. SlistResult is not cleared here, so a direct caller sets it to
// Null first to tell a cancel from a choice.
ItemValue TypeNameList::TypeNm_SList() {
  form_->Show(fm::vbModal);
  return screen_.pp.SlistResult;
}

fm::Control* TypeNameList::RowTypeCell() const {
  const rt::ScreenBlock& pp = screen_.pp;
  return main_.form.control(u"BD_TypeNm", pp.CurLine - pp.TopLine1);
}

void TypeNameList::Place() {
  fm::Form& f = *form_;
  const rt::ScreenBlock& pp = screen_.pp;
  const bool vvv = Vvv();
  f.Width(kWidth);
  fm::Control* first = main_.form.control(u"BD_TypeNm", 0);
  if (first) f.Left(main_.form.Left() + first->Left() + 60);
  fm::Control* cell = RowTypeCell();
  if (cell) {
    cell->BackColor(kYellow);
    // Low rows get the list above them, the others below.
    const int row = pp.CurLine - pp.TopLine1;
    // Rows count from 0 at the top of the shown body. Outside edition vvv, row 6 still gets the
    // list 900 below its cell's top, while row 8 gets it 1040 above.
    const bool above = row > (vvv ? 5 : 6);
    f.Top(main_.form.Top() + cell->Top() + (above ? -(vvv ? 1410 : 1040) : 900));
  }

  list_->Move(0, 0, kWidth, vvv ? 1395 : 1005);
  list_->Clear();
  for (const Entry& e : kEntries)
    if (vvv || !e.vvv_only) list_->AddItem(e.name);
  if (vvv) {
    f.Height(2040);
    select_->Top(1395);
    no_select_->Top(1710);
  }

  const ustring typed = cell && cell->kind() == fm::Kind::TextBox
                            ? text::Trim(static_cast<fm::TextBox*>(cell)->Text())
                            : ustring();
  // A text that matches no entry, such as 数値1, leaves the first entry selected.
  int pick = 0;
  for (int k = 0; k < list_->ListCount(); ++k)
    if (list_->List(k) == typed) {
      pick = k;
      break;
    }
  list_->ListIndex(pick);
}

void TypeNameList::Choose() {
  rt::ScreenBlock& pp = screen_.pp;
  // The control index, not the tab order: the main form's labels and buttons count there too.
  const int t = rt::ControlIndexOf(pp, main_.form.ActiveControl());
  // The column is the remainder within a row: with Body1Ctl 40 and RowCtls1 12, control 66 gives
  // 26 % 12 = 2. RowCtls1 is tested before it divides, as zero would be undefined there.
  if (t < pp.Body1Ctl || t >= pp.TailCtl || pp.RowCtls1 <= 0 ||
      (t - pp.Body1Ctl) % pp.RowCtls1 != kTypeColumn || list_->ListIndex() < 0) {
    fm::Beep();
    return;
  }
  pp.SlistResult = ItemValue(rt::MidWid(list_->List(list_->ListIndex()), 1, 8));
  chosen_ = true;
}

}  // namespace qx::tool_screens
