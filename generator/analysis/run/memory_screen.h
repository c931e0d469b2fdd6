// The main screen of a run without a window: it keeps the rows, the head values and the flags the
// analysis sets, shows nothing and chooses no file. Its execute step is whatever the run hands it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "generator/analysis/tool/port.h"

namespace qx::analysis {

class MemoryScreen : public MainScreenPort {
 public:
  // The screen module's execute step; unset answers 0 (nothing done).
  std::function<int()> on_execute;

  MemoryScreen();

  bool Ready() const override { return ready_; }
  void Ready(bool on) override { ready_ = on; }
  void Pointer(int) override {}
  void ShowMessage(ustring_view) override {}
  void ClearMessage() override {}
  bool HelpBoxVisible() const override { return help_box_visible_; }
  void HelpBoxShow() override { help_box_visible_ = true; }
  void HelpBoxHide() override { help_box_visible_ = false; }
  void HelpBoxLook(forms::Color, ustring_view) override {}
  void HelpBoxMove(int, int) override {}
  void HelpBoxText(ustring_view, int, int) override {}
  void WorkTimer(int) override {}
  // Nobody watches: a wait takes no time.
  void Pause(int) override {}
  int FormLeft() const override { return 0; }
  int FormTop() const override { return 0; }
  bool StartPanelVisible() const override { return start_panel_visible_; }
  void StartMsgShow() override { start_panel_visible_ = true; }
  void StartPanelHide() override { start_panel_visible_ = false; }
  void ShowLabels() override {}
  void Lamp(bool) override {}
  void ProjectLabel(ustring_view) override {}
  void HelpBoxLoad() override {}
  int DragLimit() const override { return 0; }
  void DimToolButtons() override {}
  void ReleaseToolButtons() override {}
  void HideSelectCommand() override {}
  void CursorRest() override {}
  void StartTimer() override {}
  void DetailNameCaption(ustring_view) override {}
  void EnableDetailNameMenu() override {}
  bool GrowLines1() const override { return grow_lines_; }
  void GrowLines1(bool on) override { grow_lines_ = on; }
  bool SelectionFlag() const override { return selection_flag_; }
  void SelectionFlag(bool on) override { selection_flag_ = on; }
  std::vector<Row> Rows() const override { return rows_; }
  void Rows(std::vector<Row> rows) override { rows_ = std::move(rows); }
  ItemValue Head(HeadItem item) const override { return head_[item]; }
  void Head(HeadItem item, ItemValue value) override { head_[item] = std::move(value); }
  int CleanMode() const override { return clean_mode_; }
  void CleanMode(int mode) override { clean_mode_ = mode; }
  void RefuseCell(int, Column) override {}
  int Execute() override { return on_execute ? on_execute() : 0; }
  // No dialog can be answered: cancelled.
  std::optional<ustring> ChooseFile(const forms::FileDialogRequest&) override {
    return std::nullopt;
  }
  void MenuReplEnabled(bool) override {}
  long FormHwnd() const override { return 0; }

 private:
  bool ready_ = false, help_box_visible_ = false, start_panel_visible_ = false;
  bool grow_lines_ = false, selection_flag_ = false;
  int clean_mode_ = 0;
  std::vector<Row> rows_;
  std::array<ItemValue, kHeadItems> head_;
};

}  // namespace qx::analysis
