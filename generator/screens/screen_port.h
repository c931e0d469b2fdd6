// The main screen as the analysis sees it: the port over the real window FR_QXVB, its screen and
// the help-message box. The screens call the analysis directly; the analysis reaches them only
// through this.
#pragma once

#include <optional>
#include <vector>

#include "generator/analysis/tool/port.h"
#include "generator/analysis/tool/tool.h"
#include "generator/screens/help_box.h"
#include "generator/screens/main_form.h"
#include "screen/screen.h"

namespace qx::tool_screens {

// Owns nothing: the tool, the window, the help box and the screen must all outlive the port. Plain
// forwards are written inline here, and whatever checks the screen or takes several steps is in
// the source file. Getters and setters share a name, as Basic properties do, and are told apart by
// their arguments.
class ScreenPort : public analysis::MainScreenPort {
 public:
  // `screen` may be set later (SetScreen); until then the screen's state reads as not ready and
  // empty.
  ScreenPort(analysis::Tool& tool, MainForm& main, HelpBox& box, screen::Screen* screen = nullptr);
  // Only the pointer is stored. Passing null takes the port back to the state without a screen.
  void SetScreen(screen::Screen* screen) { screen_ = screen; }

  // False until a screen is set, whatever was passed to the setter before: that value is dropped,
  // not remembered.
  bool Ready() const override;
  void Ready(bool on) override;
  void Pointer(int pointer) override;
  void ShowMessage(text::ustring_view text) override;
  void ClearMessage() override;

  // The help box calls need no screen, so they work before SetScreen.
  bool HelpBoxVisible() const override { return box_.Visible(); }
  void HelpBoxShow() override { box_.Show(); }
  void HelpBoxHide() override { box_.Hide(); }
  void HelpBoxLook(forms::Color back, text::ustring_view caption) override;
  void HelpBoxMove(int left, int top) override { box_.Move(left, top); }
  void HelpBoxText(text::ustring_view text, int box_height, int label_height) override;
  void WorkTimer(int interval_ms) override { box_.WorkTimer(interval_ms); }
  void Pause(int ms) override { box_.Pause(ms); }
  int FormLeft() const override;
  int FormTop() const override;

  bool StartPanelVisible() const override;
  void StartMsgShow() override;
  void StartPanelHide() override;
  void ShowLabels() override;
  void Lamp(bool error) override;
  void ProjectLabel(text::ustring_view text) override;
  void HelpBoxLoad() override { box_.Load(); }
  int DragLimit() const override;
  void DimToolButtons() override;
  void ReleaseToolButtons() override;
  void HideSelectCommand() override;
  void CursorRest() override;
  void StartTimer() override;

  void DetailNameCaption(text::ustring_view caption) override;
  void EnableDetailNameMenu() override;

  bool GrowLines1() const override;
  void GrowLines1(bool on) override;
  // This flag lives in the tool and not in the screen state, so it keeps its value even while no
  // screen is set.
  bool SelectionFlag() const override { return tool_.SelectionFlag; }
  void SelectionFlag(bool on) override { tool_.SelectionFlag = on; }
  // The rows are a copy; changing them has no effect on the screen until they are passed back.
  std::vector<analysis::Row> Rows() const override;
  // Replaces the whole table: an empty vector clears the lines in use.
  void Rows(std::vector<analysis::Row> rows) override;
  basic::ItemValue Head(analysis::HeadItem item) const override;
  void Head(analysis::HeadItem item, basic::ItemValue value) override;
  int CleanMode() const override;
  void CleanMode(int mode) override;
  void RefuseCell(int line, analysis::Column column) override;
  int Execute() override;
  // An empty optional means that the user cancelled.
  std::optional<text::ustring> ChooseFile(const forms::FileDialogRequest& request) override;
  void MenuReplEnabled(bool on) override;
  long FormHwnd() const override;

 private:
  analysis::Tool& tool_;
  MainForm& main_;
  HelpBox& box_;
  // Not owned, and null until a screen is given.
  screen::Screen* screen_;
};

}  // namespace qx::tool_screens
