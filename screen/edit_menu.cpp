/*
 * Runs copy, cut and paste on the focused text box and works out which edit menu entries are on
 * offer. EditRules computes the answers afresh from the cursor, the mode and the current item; the
 * menu opening applies them, and the three clipboard commands ask again before they act. Until
 * pp.Ready is set, both the opening and these commands return without effect. QX_Paste tests
 * neither Ready nor the rules, so its caller has to do so first.
 */
#include "screen/edit_menu.h"

#include <string>

#include "platform/text/text.h"
#include "runtime/bytewidth.h"
#include "runtime/controls.h"
#include "runtime/values.h"
#include "screen/appform.h"
#include "screen/detail.h"
#include "screen/focus.h"
#include "screen/init.h"
#include "screen/lines.h"
#include "screen/linecmds.h"

namespace qx::screen {

namespace fm = qx::forms;
namespace rt = qx::runtime;
using std::u16string;

namespace {

// The entry-control index of a control of the form; -1 for any other control.
int EntryIndex(Screen& s, const fm::Control* c) {
  for (int i = 0; i < s.pp.CtlCount; ++i)
    if (rt::ControlAt(s.pp, i) == c) return i;
  return -1;
}

// The text box holding the focus on the screen's form; null for any other control.
fm::TextBox* ActiveTextBox(Screen& s) {
  fm::Control* c = s.form.form->ActiveControl();
  if (!c || c->kind() != fm::Kind::TextBox) return nullptr;
  return static_cast<fm::TextBox*>(c);
}

bool InItem(const ScreenBlock& pp) {
  return pp.InEntry && pp.CurCtl >= 0 && pp.CurCtl < pp.CtlCount;
}

// What a paste brings in: the clipboard's text as the code page holds it, its first line only for
// a box of one line (a cell copied from a spreadsheet ends in a line break).
u16string PastedText(const fm::TextBox& box) {
  // Without a line break find_first_of gives npos and substr keeps the whole text; "12" followed
  // by CR LF becomes "12".
  u16string t = qx::text::normalize_input(fm::clipboard().GetText());
  if (!box.MultiLine()) t = t.substr(0, t.find_first_of(u"\r\n"));
  return t;
}

}  // namespace

void QX_Paste(Screen& s) {
  ScreenBlock& pp = s.pp;
  fm::TextBox* box = ActiveTextBox(s);
  if (!box) return;
  const u16string pasted = PastedText(*box);
  const int w0 = box->MaxLength();
  if (w0 == 0) return;
  // A character the code page has no form for cannot be stored: refused as a class refuses one.
  if (!qx::text::is_cp932(pasted)) {
    fm::Beep();
    return;
  }
  const int ctl = EntryIndex(s, box);
  // A text box outside the entry controls has no item whose class or width could apply, so the
  // text simply replaces its selection.
  if (ctl < 0 || box->TabIndex() >= pp.CtlCount) {
    box->SelText(pasted);
    return;
  }
  const int pos = rt::QX_Px(pp, ctl);
  ItemDef& item = s.items.at(At(pos));
  u16string built;
  // One refused character abandons the whole paste: the text gathers in `built`, so box and item
  // are still untouched at that point.
  for (char16_t ch : pasted) {
    u16string one(1, ch);
    if (!rt::QX_CharOk(pp, one, item.Class)) {
      fm::Beep();
      return;
    }
    built += one;
  }
  // The paste replaces the item's whole text, cut or padded with blanks to this width: with
  // MaxLength 14 the width is 10, and "ABC" gets seven blanks behind it, or in front in a
  // right-aligned box, which also keeps the right end of a text that is too long.
  const long w = w0 - 4;
  if (box->Alignment() != 1) {
    u16string t = rt::LeftWid(built, w);
    t += qx::text::Space(static_cast<int>(w - rt::LenWid(ItemValue(t))));
    // Set ahead of the text, so that anything the write sets off already finds the new state.
    item.ChangeState = 2;
    box->Text(t);
  } else {
    u16string t = rt::RightWid(built, w);
    t = qx::text::Space(static_cast<int>(w - rt::LenWid(ItemValue(t)))) + t;
    item.ChangeState = 2;
    box->Text(t);
    box->SelStart(static_cast<int>(box->Text().size()));
    box->SelLength(pp.SelLen);
  }
}

void OnCopy(Screen& s) {
  if (!s.pp.Ready || Refused(EditRules(s).copy)) return;
  fm::clipboard().Clear();
  if (fm::TextBox* box = ActiveTextBox(s)) fm::clipboard().SetText(box->SelText());
}

void OnCut(Screen& s) {
  if (!s.pp.Ready || Refused(EditRules(s).cut)) return;
  fm::TextBox* box = ActiveTextBox(s);
  // Tested again because the rule looked at the current item's control, while the cut works on the
  // box that has the focus.
  if (!box || box->SelLength() <= 0) return;
  fm::clipboard().SetText(box->SelText());
  const u16string text = box->Text();
  // Start and length are read before the text is rewritten, which may move the selection: "ABCDE"
  // with start 1 and length 2 leaves "ADE".
  const auto start = static_cast<size_t>(box->SelStart());
  const auto length = static_cast<size_t>(box->SelLength());
  box->Text(text.substr(0, start) + text.substr(start + length));
  // When only blanks remain, the item is cleared as a whole.
  if (qx::text::Trim(box->Text()).empty()) QX_ClearItm(s, 0);
}

void OnPaste(Screen& s) {
  if (s.pp.Ready && !Refused(EditRules(s).paste)) QX_Paste(s);
}

EditEntries EditRules(Screen& s) {
  ScreenBlock& pp = s.pp;
  const bool in_item = InItem(pp);
  const bool open = in_item && InputItem(s, pp.CurPos);
  const ItemDef* item =
      in_item && pp.CurPos >= 0 && pp.CurPos < pp.ItemCount ? &s.items.at(At(pp.CurPos)) : nullptr;
  const bool display = pp.OperationMode == rt::kDisplay;
  const bool body = in_item && pp.CurCtl > pp.HeadCtls - 1 && pp.CurCtl < pp.TailCtl;
  const bool line_in_use = body && pp.RowCtls1 > 0 &&
                           (pp.CurCtl - pp.Body1Ctl) / pp.RowCtls1 + pp.TopLine1 < pp.UsedLines1;
  fm::Control* c = in_item ? rt::ControlAt(pp, pp.CurCtl) : nullptr;
  fm::TextBox* box = c && c->kind() == fm::Kind::TextBox ? static_cast<fm::TextBox*>(c) : nullptr;
  const bool copyable = item && item->ObjType == rt::kTextBox && box && box->SelLength() > 0 &&
                        !rt::QX_TextValueOnly(*item, box->Text()).is_null();
  const bool fixed = item && item->Fixed != 0;
  const auto differ = [](const ItemValue& a, const ItemValue& b) {
    return !qx::basic::same_value(a, b);
  };
  EditEntries e;
  e.cancel = pp.CleanMode != pp.OperationMode;
  e.clear_item = open && item->Status < 8;
  e.clear_de = body && !display && line_in_use && !QX_LineEmpty(s, pp.CurLine);
  e.undo_de = UndoDeAllowed(s);
  e.delete_de = e.insert_de = body && !display && line_in_use;
  e.copy = copyable;
  e.cut = copyable && open && !fixed;
  e.paste =
      in_item && ActiveTextBox(s) && fm::clipboard().GetFormat(fm::vbCFText) && open && !fixed;
  // Status 2 or lower is enough by itself; above that an earlier state must exist (PrevStatus not
  // 0) and differ from the present one in value or status.
  e.undo_item = open && (item->Status <= 2 ||
                         (item->PrevStatus != 0 && (differ(item->Value, item->PrevValue) ||
                                                    item->PrevStatus != item->SetStatus)));
  return e;
}

void OnEditMenu(Screen& s) {
  ScreenBlock& pp = s.pp;
  if (!pp.Ready) return;
  const EditEntries e = EditRules(s);
  EnableEntry(s, u"MN_Cancel", e.cancel);
  EnableEntry(s, u"MN_ClearItm", e.clear_item);
  EnableEntry(s, u"MN_ClearDe", e.clear_de);
  EnableEntry(s, u"MN_UnDoDe", e.undo_de);
  EnableEntry(s, u"MN_DeleteDe", e.delete_de);
  EnableEntry(s, u"MN_InsertDe", e.insert_de);
  EnableEntry(s, u"MN_Copy", e.copy);
  EnableEntry(s, u"MN_Cut", e.cut);
  EnableEntry(s, u"MN_Paste", e.paste);
  EnableEntry(s, u"MN_UnDoItem", e.undo_item);
  // The screen's hooks may take entries back; they see where the call comes from.
  if (s.hooks.find_command(u"EditMn") || s.hooks.find(FormEvent::EachItem))
    pp.ChangedItem = u"MN_EDITMN";
  // The hooks run after the entries are set, since the calls above would otherwise overwrite what
  // they disable.
  QX_EditMenuHook(s, ItemValue(std::int16_t{0}));
  QX_FormEachItem(s, 0, -1, -1);
}

}  // namespace qx::screen
