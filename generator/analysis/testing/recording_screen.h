// A main screen that notes every call the analysis makes of it as a line ("Ready 0",
// "Message ...", "HelpBox text 1440 495 ...") and holds the rows and head items, so that tests
// of the analysis need no screen.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generator/analysis/tool/port.h"

namespace qx::analysis::testing {

class RecordingScreen : public MainScreenPort {
 public:
  std::vector<std::string> calls;
  // What the state getters answer; the setters change these too.
  bool ready = false, help_box_visible = false, start_panel_visible = false;
  bool grow_lines = false, selection_flag = false;
  int clean_mode = 1, form_left = 0, form_top = 0;
  int execute_result = 1;
  long form_hwnd = 0;  // the main form's window as FormHwnd answers it
  std::vector<Row> rows;
  std::array<ItemValue, kHeadItems> head;
  // Answers of the file dialog, first queued first used; none left: cancelled.
  std::deque<std::optional<ustring>> files;
  // Run at each pause, as the work timer's tick would run meanwhile.
  std::function<void(int ms)> on_pause;

  RecordingScreen();
  // A row of texts, "" giving Null.
  static Row MakeRow(std::initializer_list<ustring_view> texts);

  bool Ready() const override { return ready; }
  void Ready(bool on) override;
  void Pointer(int pointer) override;
  void ShowMessage(ustring_view text) override;
  void ClearMessage() override;
  bool HelpBoxVisible() const override { return help_box_visible; }
  void HelpBoxShow() override;
  void HelpBoxHide() override;
  void HelpBoxLook(forms::Color back, ustring_view caption) override;
  void HelpBoxMove(int left, int top) override;
  void HelpBoxText(ustring_view text, int box_height, int label_height) override;
  void WorkTimer(int interval_ms) override;
  void Pause(int ms) override;
  int FormLeft() const override { return form_left; }
  int FormTop() const override { return form_top; }
  bool StartPanelVisible() const override { return start_panel_visible; }
  void StartMsgShow() override;
  void StartPanelHide() override;
  void ShowLabels() override;
  void Lamp(bool error) override;
  void ProjectLabel(ustring_view text) override;
  void HelpBoxLoad() override;
  int DragLimit() const override { return drag_limit; }
  int drag_limit = 0;
  void DimToolButtons() override;
  void ReleaseToolButtons() override;
  void HideSelectCommand() override;
  void CursorRest() override;
  void StartTimer() override;
  void DetailNameCaption(ustring_view caption) override;
  void EnableDetailNameMenu() override;
  bool GrowLines1() const override { return grow_lines; }
  void GrowLines1(bool on) override;
  bool SelectionFlag() const override { return selection_flag; }
  void SelectionFlag(bool on) override;
  std::vector<Row> Rows() const override { return rows; }
  void Rows(std::vector<Row> rows) override;
  ItemValue Head(HeadItem item) const override { return head[item]; }
  void Head(HeadItem item, ItemValue value) override;
  int CleanMode() const override { return clean_mode; }
  void CleanMode(int mode) override;
  void RefuseCell(int line, Column column) override;
  int Execute() override;
  std::optional<ustring> ChooseFile(const forms::FileDialogRequest& request) override;
  void MenuReplEnabled(bool on) override;
  long FormHwnd() const override { return form_hwnd; }

 private:
  void Note(std::string line) { calls.push_back(std::move(line)); }
};

}  // namespace qx::analysis::testing
