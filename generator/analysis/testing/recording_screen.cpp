/*
 * Stands in for the main screen by turning calls into text lines that tests compare or search.
 * Setters with a matching getter also store the new value in a public field, so the analysis reads
 * back what it set and a test can preset or inspect it. Where the analysis expects an answer, from
 * Execute or ChooseFile, it comes from fields the test filled beforehand.
 */
#include "generator/analysis/testing/recording_screen.h"

#include <cstdio>

namespace qx::analysis::testing {

using text::to_utf8;

namespace {

std::string Flag(bool on) { return on ? "1" : "0"; }

// Null and Empty are named before the conversion to text, so setting head item 3 to Null is noted
// as "Head 3 Null".
std::string Value(const ItemValue& v) {
  if (v.is_null()) return "Null";
  if (v.kind() == ItemValue::Kind::Empty) return "Empty";
  return to_utf8(basic::CStr(v));
}

}  // namespace

RecordingScreen::RecordingScreen() { head.fill(ItemValue::null()); }

// An empty text still uses up its column: "a", "", "b" give a, Null, b, and the columns after them
// stay Null. Texts beyond the width of a row are dropped.
Row RecordingScreen::MakeRow(std::initializer_list<ustring_view> texts) {
  Row row;
  row.fill(ItemValue::null());
  size_t i = 0;
  for (ustring_view t : texts) {
    if (i == row.size()) break;
    if (!t.empty()) row[i] = ItemValue(t);
    ++i;
  }
  return row;
}

void RecordingScreen::Ready(bool on) {
  ready = on;
  Note("Ready " + Flag(on));
}
void RecordingScreen::Pointer(int pointer) { Note("Pointer " + std::to_string(pointer)); }
// AnalysisDriverTest::Messages finds these lines by the prefix "Message " and cuts off its eight
// characters, so a change of wording here must be made there too.
void RecordingScreen::ShowMessage(ustring_view text) { Note("Message " + to_utf8(text)); }
void RecordingScreen::ClearMessage() { Note("Message cleared"); }
void RecordingScreen::HelpBoxShow() {
  help_box_visible = true;
  Note("HelpBox show");
}
void RecordingScreen::HelpBoxHide() {
  help_box_visible = false;
  Note("HelpBox hide");
}
void RecordingScreen::HelpBoxLook(forms::Color back, ustring_view caption) {
  char colour[16];
  // Padded to six digits, so 255 is noted as 0000FF; the buffer also holds the eight digits of a
  // full 32-bit value.
  std::snprintf(colour, sizeof colour, "%06X", static_cast<unsigned>(back));
  Note("HelpBox look " + std::string(colour) + " " + to_utf8(caption));
}
void RecordingScreen::HelpBoxMove(int left, int top) {
  Note("HelpBox move " + std::to_string(left) + " " + std::to_string(top));
}
void RecordingScreen::HelpBoxText(ustring_view text, int box_height, int label_height) {
  Note("HelpBox text " + std::to_string(box_height) + " " + std::to_string(label_height) + " " +
       to_utf8(text));
}
void RecordingScreen::WorkTimer(int interval_ms) {
  Note("WorkTimer " + std::to_string(interval_ms));
}
void RecordingScreen::Pause(int ms) {
  Note("Pause " + std::to_string(ms));
  // Nothing waits here. The pause is noted first, so lines the callback causes come after it in
  // calls.
  if (on_pause) on_pause(ms);
}
void RecordingScreen::StartMsgShow() {
  start_panel_visible = true;
  Note("StartMsgShow");
}
void RecordingScreen::StartPanelHide() {
  start_panel_visible = false;
  Note("StartPanel hide");
}
void RecordingScreen::ShowLabels() { Note("ShowLabels"); }
void RecordingScreen::Lamp(bool error) { Note("Lamp " + Flag(error)); }
void RecordingScreen::ProjectLabel(ustring_view text) {
  Note("ProjectLabel " + text::to_utf8(text));
}
void RecordingScreen::HelpBoxLoad() { Note("HelpBox load"); }
void RecordingScreen::DimToolButtons() { Note("DimToolButtons"); }
void RecordingScreen::ReleaseToolButtons() { Note("ReleaseToolButtons"); }
void RecordingScreen::RefuseCell(int line, Column column) {
  Note("RefuseCell " + std::to_string(line) + " " + std::to_string(column));
}
void RecordingScreen::HideSelectCommand() { Note("HideSelectCommand"); }
void RecordingScreen::CursorRest() { Note("CursorRest"); }
void RecordingScreen::StartTimer() { Note("StartTimer"); }
void RecordingScreen::DetailNameCaption(ustring_view caption) {
  Note("DetailF caption " + to_utf8(caption));
}
void RecordingScreen::EnableDetailNameMenu() { Note("DetailF menu enabled"); }
void RecordingScreen::GrowLines1(bool on) {
  grow_lines = on;
  Note("GrowLines1 " + Flag(on));
}
void RecordingScreen::SelectionFlag(bool on) {
  selection_flag = on;
  Note("SelectionFlag " + Flag(on));
}
void RecordingScreen::Rows(std::vector<Row> r) {
  // Moved before the note, which therefore counts the member and not the emptied parameter.
  rows = std::move(r);
  Note("Rows " + std::to_string(rows.size()));
}
void RecordingScreen::Head(HeadItem item, ItemValue value) {
  // Noted before the move below, which would leave no dependable value to print. The item must be
  // less than kHeadItems, the size of head.
  Note("Head " + std::to_string(item) + " " + Value(value));
  head[item] = std::move(value);
}
void RecordingScreen::CleanMode(int mode) {
  clean_mode = mode;
  Note("CleanMode " + std::to_string(mode));
}
int RecordingScreen::Execute() {
  Note("Execute");
  return execute_result;
}
std::optional<ustring> RecordingScreen::ChooseFile(const forms::FileDialogRequest& request) {
  Note("ChooseFile " + to_utf8(request.title) + " | " + to_utf8(request.filter) + " | " +
       to_utf8(request.default_ext) + " | " + to_utf8(request.file_name) + " | " +
       std::to_string(request.flags));
  // The request is already noted at this point, so cancelled dialogs are counted as well. A queued
  // nullopt also cancels, which lets a test cancel the first dialog and choose a file in the
  // second.
  if (files.empty()) return std::nullopt;
  auto answer = std::move(files.front());
  files.pop_front();
  return answer;
}
void RecordingScreen::MenuReplEnabled(bool on) { Note("MenuRepl enabled " + Flag(on)); }

}  // namespace qx::analysis::testing
