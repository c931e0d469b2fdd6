// What the analysis asks of the tool's main screen and its form. The screens implement it; the
// analysis never links them.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "platform/text/text.h"

namespace qx::analysis {

using basic::ItemValue;
using text::ustring;
using text::ustring_view;

// The columns of a main-screen row, in position order.
enum Column : int {
  kPrefix,
  kObjAbbr,
  kObjExt,
  kInOutM,
  kTypeNm,
  kLength1,
  kLength2,
  kAutoEnt,
  kAlign,
  kFixed,
  kClass,
  kPreCheck,
  kBlockNo,
  kFormatCh,
  kSlistPrm,
  kColumns
};
// The head items, in position order.
enum HeadItem : int { kProject, kProjExt, kAppTypeN, kDataC, kDenbunC, kBodyC, kBodyB, kHeadItems };

// One detail row: text columns, Null where empty.
using Row = std::array<ItemValue, kColumns>;

class MainScreenPort {
 public:
  virtual ~MainScreenPort() = default;

  // The screen's event handlers do nothing while it is False.
  virtual bool Ready() const = 0;
  virtual void Ready(bool on) = 0;
  // Screen.MousePointer (vbDefault, vbHourglass).
  virtual void Pointer(int pointer) = 0;
  virtual void ShowMessage(ustring_view text) = 0;
  virtual void ClearMessage() = 0;

  // The help-message box.
  virtual bool HelpBoxVisible() const = 0;
  virtual void HelpBoxShow() = 0;  // modeless
  virtual void HelpBoxHide() = 0;
  virtual void HelpBoxLook(forms::Color back, ustring_view caption) = 0;
  virtual void HelpBoxMove(int left, int top) = 0;
  // The text as Label1 shows it; heights in twips.
  virtual void HelpBoxText(ustring_view text, int box_height, int label_height) = 0;
  // Sets the box's work timer to the interval and enables it; its tick acts on HelpBoxStep.
  virtual void WorkTimer(int interval_ms) = 0;
  // Waits that long on the work timer, serving the event loop meanwhile.
  virtual void Pause(int ms) = 0;
  // The main form's place in twips.
  virtual int FormLeft() const = 0;
  virtual int FormTop() const = 0;

  // The start-up panel.
  virtual bool StartPanelVisible() const = 0;
  virtual void StartMsgShow() = 0;
  virtual void StartPanelHide() = 0;
  // Every label of the form visible and in front.
  virtual void ShowLabels() = 0;
  virtual void Lamp(bool error) = 0;
  // The project's name in the label over the status bar (FM_ProjectLabel), brought to the front.
  virtual void ProjectLabel(ustring_view text) = 0;
  // Loads the help-message box without showing it.
  virtual void HelpBoxLoad() = 0;
  // The lowest point of the shown detail rows in twips: a line dragged below it goes nowhere.
  virtual int DragLimit() const = 0;
  // The four tool buttons with their dimmed pictures, and back with their released ones.
  virtual void DimToolButtons() = 0;
  virtual void ReleaseToolButtons() = 0;
  // The project button, the separator before the project menu entry and that entry.
  virtual void HideSelectCommand() = 0;
  virtual void CursorRest() = 0;
  virtual void StartTimer() = 0;

  // The caption of the name-column button CM_DetailF; the menu entry MN_DetailF enabled.
  virtual void DetailNameCaption(ustring_view caption) = 0;
  virtual void EnableDetailNameMenu() = 0;

  virtual bool GrowLines1() const = 0;
  virtual void GrowLines1(bool on) = 0;
  virtual bool SelectionFlag() const = 0;
  virtual void SelectionFlag(bool on) = 0;
  // The detail rows in use (UsedLines1 of them) and the head items.
  virtual std::vector<Row> Rows() const = 0;
  virtual void Rows(std::vector<Row> rows) = 0;
  virtual ItemValue Head(HeadItem item) const = 0;
  virtual void Head(HeadItem item, ItemValue value) = 0;
  // 0 once an item was changed since the screen was filled.
  virtual int CleanMode() const = 0;
  virtual void CleanMode(int mode) = 0;
  // A column of a row in use that the generation refused: its row scrolled into view and, when it
  // takes input, the cell marked refused, so that the screen's step after the command puts the
  // cursor on it and its completion check holds the next command until it is corrected.
  virtual void RefuseCell(int line, Column column) = 0;
  // The screen module's execute step; answers its result code.
  virtual int Execute() = 0;
  // The form's common dialog for opening: the path chosen, nothing when cancelled.
  virtual std::optional<ustring> ChooseFile(const forms::FileDialogRequest& request) = 0;
  // The menu-replacement command's tool button CM_MenuRepl.
  virtual void MenuReplEnabled(bool on) = 0;
  // The main form's window, for the help engine.
  virtual long FormHwnd() const = 0;
};

}  // namespace qx::analysis
