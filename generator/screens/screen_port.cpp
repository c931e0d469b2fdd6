/*
 * Carries out the analysis's requests on the main window by forwarding them to the form's
 * controls, the help box or the state in screen_->pp. The screen pointer may be null: each method
 * that uses it checks it first, then does nothing or answers a neutral value. The Rows pair moves
 * whole tables between analysis and screen; writing goes cell by cell through Set_, puts back
 * texts that the item would alter, and only then fixes the line count and scrolls to the top.
 * RefuseCell relies on that line count to decide whether a line exists.
 */
#include "generator/screens/screen_port.h"

#include <algorithm>

#include "generator/screens/startup.h"
#include "runtime/controls.h"
#include "runtime/modes.h"
#include "runtime/values.h"
#include "screen/execute.h"
#include "screen/init.h"
#include "screen/lines.h"

namespace qx::tool_screens {

namespace fm = qx::forms;
using analysis::Row;
using basic::ItemValue;
using text::ustring;
using text::ustring_view;

ScreenPort::ScreenPort(analysis::Tool& tool, MainForm& main, HelpBox& box, screen::Screen* s)
    : tool_(tool), main_(main), box_(box), screen_(s) {}

bool ScreenPort::Ready() const { return screen_ && screen_->pp.Ready; }

void ScreenPort::Ready(bool on) {
  if (screen_) screen_->pp.Ready = on;
}

void ScreenPort::Pointer(int pointer) { main_.form.session().MousePointer(pointer); }

void ScreenPort::ShowMessage(ustring_view text) {
  if (screen_) runtime::QX_ShowMsg(screen_->pp, text, 0x000000);
}

void ScreenPort::ClearMessage() {
  if (screen_) runtime::QX_ClearMsg(screen_->pp, -1);
}

void ScreenPort::HelpBoxLook(fm::Color back, ustring_view caption) { box_.Look(back, caption); }

void ScreenPort::HelpBoxText(ustring_view text, int box_height, int label_height) {
  box_.Text(text, box_height, label_height);
}

int ScreenPort::FormLeft() const { return main_.form.Left(); }
int ScreenPort::FormTop() const { return main_.form.Top(); }

bool ScreenPort::StartPanelVisible() const { return main_.TX_StartMsg->Visible(); }
void ScreenPort::StartMsgShow() { tool_screens::StartMsgShow(tool_, main_); }
void ScreenPort::StartPanelHide() { main_.TX_StartMsg->Visible(false); }

// Touches labels only. ZOrder(0) is Visual Basic's bring-to-front, so the labels also come out
// from behind whatever covered them.
void ScreenPort::ShowLabels() {
  for (fm::Control* c : main_.form.controls()) {
    if (c->kind() != fm::Kind::Label) continue;
    c->Visible(true);
    c->ZOrder(0);
  }
}

// Picture 1 is the error lamp and picture 0 the normal one.
void ScreenPort::Lamp(bool error) { main_.Lamp->Picture(main_.IM_Lamp[error ? 1 : 0]->Picture()); }

void ScreenPort::ProjectLabel(text::ustring_view text) {
  main_.FM_ProjectLabel->Caption(text);
  main_.FM_ProjectLabel->ZOrder(0);
}

// The lower edge of the shown rows. LastShown1 counts from 0, hence the + 1: with Body1Top 1000,
// RowHeight 300 and LastShown1 9 the limit is 1000 + 300 * 10 = 4000. The cast cuts off any
// fraction.
int ScreenPort::DragLimit() const {
  if (!screen_) return 0;
  const auto& pp = screen_->pp;
  return static_cast<int>(pp.Body1Top + pp.RowHeight * static_cast<float>(pp.LastShown1 + 1));
}

// In these picture arrays index 2 is the dimmed look and index 0 the normal one that
// ReleaseToolButtons gives back.
void ScreenPort::DimToolButtons() {
  const std::pair<fm::Image*, fm::Image*> buttons[] = {{main_.CM_SelectCm, main_.IM_SelectCm[2]},
                                                       {main_.CM_MenuRepl, main_.IM_MenuRepl[2]},
                                                       {main_.CM_Execute, main_.IM_Execute[2]},
                                                       {main_.CM_OptForm, main_.IM_OptForm[2]}};
  for (const auto& [button, dimmed] : buttons) button->Picture(dimmed->Picture());
}

void ScreenPort::ReleaseToolButtons() {
  // In this edition CM_SelectCm itself is not touched, so it keeps the picture DimToolButtons gave
  // it.
  if (tool_.Edition == u"hhh") {
    // The select command stays dimmed in this edition: its pressed picture is the dimmed one too.
    main_.IM_SelectCm[0]->Picture(main_.IM_SelectCm[2]->Picture());
    // Both source pictures are overwritten, and no copy of the former ones is kept here.
    main_.IM_SelectCm[1]->Picture(main_.IM_SelectCm[2]->Picture());
  } else {
    main_.CM_SelectCm->Picture(main_.IM_SelectCm[0]->Picture());
  }
  main_.CM_MenuRepl->Picture(main_.IM_MenuRepl[0]->Picture());
  main_.CM_Execute->Picture(main_.IM_Execute[0]->Picture());
  main_.CM_OptForm->Picture(main_.IM_OptForm[0]->Picture());
}

// The button, its menu entry and Bar33 go together; QXVB_BeginPrg hides the same three in edition
// hhh.
void ScreenPort::HideSelectCommand() {
  main_.CM_SelectCm->Visible(false);
  main_.Bar33->Visible(false);
  main_.MN_SelectCm->Visible(false);
}

void ScreenPort::CursorRest() {
  if (screen_) runtime::QX_CursorRest(screen_->pp);
}

void ScreenPort::StartTimer() {
  if (screen_) runtime::QX_StartTimer(screen_->pp);
}

void ScreenPort::DetailNameCaption(ustring_view caption) { main_.CM_DetailF->Caption(caption); }
void ScreenPort::EnableDetailNameMenu() { main_.MN_DetailF->Enabled(true); }

bool ScreenPort::GrowLines1() const { return screen_ && screen_->pp.GrowLines1; }

void ScreenPort::GrowLines1(bool on) {
  if (screen_) screen_->pp.GrowLines1 = on;
}

namespace {

// Null and empty both become an empty text, and neither reaches CStr, which in Visual Basic raises
// an error for Null.
std::u16string AsText(const ItemValue& value) {
  return value.is_null() || value.is_empty() ? std::u16string() : basic::CStr(value);
}

// A text the item would read as another value ("12abc" in a number item read as 12) is kept as
// it was given, for the column's check to judge what the table holds, as a batch run does.
void KeepAsGiven(screen::Screen& s, std::u16string_view name, int line,
                 const std::u16string& text) {
  // A reference into the screen, so the assignments below change the screen's own item.
  runtime::ItemDef& item = screen::ItemOf(s, name, line);
  // If a number item reads "007" as 7, its text "7" differs from the one given and "007" is put
  // back; "12" read as 12 matches and is left alone.
  if (text.empty() || AsText(item.Value) == text) return;
  item.Value = ItemValue(text);
  // The shown text is derived again from the new value; otherwise it would still be that of the
  // converted one.
  item.Text = runtime::QX_ValueToText(item, item.Value, 0, runtime::kFinalForm);
  // Without a control index for this position only Value and Text change, and no control is
  // written.
  if (const auto ctl = runtime::QX_CtIndex(s.pp, item.Pos))
    runtime::QX_CtSet(s.pp, item.Pos, item.Text, item.ObjType, false);
}

}  // namespace

// Takes the lines in use, whether or not they are scrolled into view. Empty values are turned into
// null so that the analysis meets a single kind of blank.
std::vector<Row> ScreenPort::Rows() const {
  std::vector<Row> rows;
  if (!screen_) return rows;
  for (int line = 0; line < screen_->pp.UsedLines1; ++line) {
    Row row;
    for (int c = 0; c < analysis::kColumns; ++c) {
      const ItemValue& v = screen::ItemOf(*screen_, kMainBodyColumns[c], line).Value;
      row[c] = v.is_empty() ? ItemValue::null() : v;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

void ScreenPort::Rows(std::vector<Row> rows) {
  if (!screen_) return;
  screen::Screen& s = *screen_;
  const int lines = s.pp.LastLine1 + 1;
  // Rows beyond the screen's last line are not taken.
  const int count = std::min(static_cast<int>(rows.size()), lines);
  // Read before the writes below, because it tells how many lines the former table filled.
  const int old_used = s.pp.UsedLines1;
  for (int line = 0; line < std::max(count, old_used) && line < lines; ++line) {
    for (int c = 0; c < analysis::kColumns; ++c) {
      // Through Set_ as settled values: lines the program put are lines in use, never blank
      // lines that a write would drop.
      const ItemValue value = line < count ? rows[line][c] : ItemValue::null();
      const std::u16string text = AsText(value);
      screen::Set_(s, kMainBodyColumns[c], line, text);
      KeepAsGiven(s, kMainBodyColumns[c], line, text);
    }
  }
  // Assigned after the writes, so it ends as the number of rows taken, whatever the blanked lines
  // did to it.
  s.pp.UsedLines1 = count;
  // Lines count from 0, so -1 names none of them.
  s.pp.BlankLine1 = -1;
  screen::QX_VScroll(s, 0, false);
}

ItemValue ScreenPort::Head(analysis::HeadItem item) const {
  if (!screen_) return ItemValue::null();
  const ItemValue& v = screen::ItemOf(*screen_, kMainHeadControls[item]).Value;
  return v.is_empty() ? ItemValue::null() : v;
}

// Null and empty clear the item. Unlike in Rows, the given text is not put back afterwards: what
// the item makes of it stands.
void ScreenPort::Head(analysis::HeadItem item, ItemValue value) {
  if (!screen_) return;
  screen::Set_(*screen_, kMainHeadControls[item], AsText(value));
}

// Without a screen the answer is 1, not 0.
int ScreenPort::CleanMode() const { return screen_ ? screen_->pp.CleanMode : 1; }

void ScreenPort::CleanMode(int mode) {
  if (screen_) screen_->pp.CleanMode = mode;
}

void ScreenPort::RefuseCell(int line, analysis::Column column) {
  if (!screen_) return;
  screen::Screen& s = *screen_;
  // Only a line in use can be refused, and only when the body has row controls at all.
  if (line < 0 || line >= s.pp.UsedLines1 || s.pp.RowCtls1 <= 0) return;
  // The line is scrolled to before its item is coloured, so that the refused cell can be seen.
  screen::QX_VScroll(s, line, false);
  runtime::ItemDef& item = screen::ItemOf(s, kMainBodyColumns[column], line);
  // 0 and 1 mark display items in the current mode, 2 and 3 enterable ones, as the help on
  // BD_InOutM says; a display cell is not marked.
  if (runtime::QX_InOutOf(item.InOut, s.pp.OperationMode) <= 1) return;
  item.Status = 2;
  // Comes after the status, since the item is handed over as it then stands. at() throws for a
  // position that has no colour entry.
  runtime::QX_SetColor(s.pp, item, s.ColorCodes.at(static_cast<size_t>(item.Pos)));
}

int ScreenPort::Execute() { return screen_ ? screen::QX_Execute(*screen_) : 0; }

// The dialog control is shared and keeps its settings, so every field of the request is written
// before it opens.
std::optional<ustring> ScreenPort::ChooseFile(const fm::FileDialogRequest& request) {
  fm::CommonDialog& dialog = *main_.FileName;
  dialog.DialogTitle = request.title;
  dialog.Filter = request.filter;
  dialog.DefaultExt = request.default_ext;
  dialog.FileName = request.file_name;
  dialog.Flags = request.flags;
  dialog.InitDir = request.InitDir;
  // Makes a cancelled dialog raise an error. The catch below turns just that into an empty
  // optional; other exceptions pass through.
  dialog.CancelError = true;
  try {
    dialog.ShowOpen();
  } catch (const fm::DialogCancelled&) {
    return std::nullopt;
  }
  return dialog.FileName;
}

void ScreenPort::MenuReplEnabled(bool on) { main_.CM_MenuRepl->Enabled(on); }

long ScreenPort::FormHwnd() const { return main_.form.hwnd(); }

}  // namespace qx::tool_screens
