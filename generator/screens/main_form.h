// The tool's main window FR_QXVB as designed: its controls, labels, menus, tool buttons and picture
// stores. Handlers are wired by the screen module and main_handlers; the body's text-box arrays
// hold element 0 only, and the load adds rows 1 to 9.
//
//   MainForm main(session);          // builds the window, not yet loaded
//   main.HD_AppTypeN->AddItem(...);  // every designed control by its name
#pragma once

#include <array>
#include <string_view>

#include "platform/forms/forms.h"

namespace qx::tool_screens {

inline constexpr std::u16string_view kMainFormName = u"FR_QXVB";
// The multi-line box that carries the version line while the first project is read.
inline constexpr std::u16string_view kStartPanelName = u"TX_StartMsg";

// Entry controls in control-index order: head 0-6, one array per body column (row r, column c is
// control 7 + 15r + c), the tail 157.
inline constexpr std::array<std::u16string_view, 7> kMainHeadControls = {
    u"HD_Project", u"HD_ProjExt", u"HD_AppTypeN", u"HD_DataC",
    u"HD_DenbunC", u"HD_BodyC",   u"HD_BodyB"};
inline constexpr std::array<std::u16string_view, 15> kMainBodyColumns = {
    u"BD_Prefix",  u"BD_ObjAbbr",  u"BD_ObjExt",  u"BD_InOutM",   u"BD_TypeNm",
    u"BD_Length1", u"BD_Length2",  u"BD_AutoEnt", u"BD_Align",    u"BD_Fixed",
    u"BD_Class",   u"BD_PreCheck", u"BD_BlockNo", u"BD_FormatCh", u"BD_SlistPrm"};
inline constexpr int kTypeColumn = 4;  // BD_TypeNm
inline constexpr std::array<std::u16string_view, 1> kMainTailControls = {u"TL_RecordL"};
// The column headings, hidden until the first project is chosen.
inline constexpr std::array<std::u16string_view, 11> kColumnHeadings = {
    u"Prefix", u"InOutM",   u"Length", u"AutoEnt",  u"Align",   u"Fixed",
    u"Class",  u"DefCheck", u"Block",  u"FormatCh", u"SlistPrm"};

// The window and its designed controls. The form is built in the constructor, not loaded; the
// object owns it, so it must outlive every handler wired on it.
struct MainForm {
  explicit MainForm(qx::forms::Session& session);
  MainForm(const MainForm&) = delete;
  MainForm& operator=(const MainForm&) = delete;

  qx::forms::Form form;

  // ---- tool bar ----
  qx::forms::PictureBox* FM_ToolBar = nullptr;
  qx::forms::Image* CM_SelectCm = nullptr;
  qx::forms::Image* CM_MenuRepl = nullptr;
  qx::forms::Image* CM_Execute = nullptr;
  qx::forms::Image* CM_OptForm = nullptr;
  qx::forms::PictureBox* FM_PictureProject = nullptr;
  qx::forms::Label* FM_ProjectLabel = nullptr;

  // ---- head ----
  qx::forms::TextBox* HD_Project = nullptr;
  qx::forms::TextBox* HD_ProjExt = nullptr;
  qx::forms::Label* AppTypeN = nullptr;
  qx::forms::ComboBox* HD_AppTypeN = nullptr;
  qx::forms::Label* DataC = nullptr;
  qx::forms::TextBox* HD_DataC = nullptr;
  qx::forms::TextBox* HD_DenbunC = nullptr;
  qx::forms::Label* BodyC = nullptr;
  qx::forms::TextBox* HD_BodyC = nullptr;
  qx::forms::TextBox* HD_BodyB = nullptr;

  // ---- column headings ----
  qx::forms::CommandButton* CM_DetailF = nullptr;
  qx::forms::CommandButton* CS_TypeNm = nullptr;
  qx::forms::Label* Prefix = nullptr;
  qx::forms::Label* InOutM = nullptr;
  qx::forms::Label* Length = nullptr;
  qx::forms::Label* AutoEnt = nullptr;
  qx::forms::Label* Align = nullptr;
  qx::forms::Label* Fixed = nullptr;
  qx::forms::Label* Class = nullptr;
  qx::forms::Label* DefCheck = nullptr;
  qx::forms::Label* Block = nullptr;
  qx::forms::Label* FormatCh = nullptr;
  qx::forms::Label* SlistPrm = nullptr;

  // ---- body, row 0 (element 0 of each array) ----
  qx::forms::TextBox* BD_Prefix = nullptr;
  qx::forms::TextBox* BD_ObjAbbr = nullptr;
  qx::forms::TextBox* BD_ObjExt = nullptr;
  qx::forms::TextBox* BD_InOutM = nullptr;
  qx::forms::TextBox* BD_TypeNm = nullptr;
  qx::forms::TextBox* BD_Length1 = nullptr;
  qx::forms::TextBox* BD_Length2 = nullptr;
  qx::forms::TextBox* BD_AutoEnt = nullptr;
  qx::forms::TextBox* BD_Align = nullptr;
  qx::forms::TextBox* BD_Fixed = nullptr;
  qx::forms::TextBox* BD_Class = nullptr;
  qx::forms::TextBox* BD_PreCheck = nullptr;
  qx::forms::TextBox* BD_BlockNo = nullptr;
  qx::forms::TextBox* BD_FormatCh = nullptr;
  qx::forms::TextBox* BD_SlistPrm = nullptr;
  qx::forms::VScrollBar* VS_Scrl = nullptr;

  // ---- section jumps and tail ----
  qx::forms::CommandButton* CM_ToHead = nullptr;
  qx::forms::CommandButton* CM_ToBody = nullptr;
  qx::forms::CommandButton* CM_ToEBody = nullptr;
  qx::forms::CommandButton* CM_ToTail = nullptr;
  qx::forms::Label* RecordL = nullptr;
  qx::forms::TextBox* TL_RecordL = nullptr;

  // ---- status bar ----
  qx::forms::PictureBox* FM_Panel3D1 = nullptr;
  qx::forms::Image* Lamp = nullptr;
  qx::forms::PictureBox* FM_PictureStatus = nullptr;
  qx::forms::Label* TX_Message = nullptr;

  // ---- start-up panel ----
  qx::forms::TextBox* TX_StartMsg = nullptr;

  // ---- picture stores (below the visible area) ----
  std::array<qx::forms::Image*, 2> IM_Lamp{};      // 0 normal, 1 error
  std::array<qx::forms::Image*, 3> IM_SelectCm{};  // 0 released, 1 pressed, 2 disabled
  std::array<qx::forms::Image*, 3> IM_MenuRepl{};
  std::array<qx::forms::Image*, 3> IM_Execute{};
  std::array<qx::forms::Image*, 3> IM_OptForm{};

  // ---- off the visible area ----
  qx::forms::TextBox* TX_CursorRest = nullptr;
  qx::forms::TextBox* TX_Mode = nullptr;
  qx::forms::Timer* TM_StartUp = nullptr;
  qx::forms::CommonDialog* FileName = nullptr;

  // ---- menus ----
  qx::forms::MenuItem* MN_Ctrl = nullptr;
  qx::forms::MenuItem* MN_EndCm = nullptr;
  qx::forms::MenuItem* MN_EditMn = nullptr;
  qx::forms::MenuItem* MN_ClearItm = nullptr;
  qx::forms::MenuItem* MN_UnDoItem = nullptr;
  qx::forms::MenuItem* MN_ClearDe = nullptr;
  qx::forms::MenuItem* MN_DeleteDe = nullptr;
  qx::forms::MenuItem* MN_InsertDe = nullptr;
  qx::forms::MenuItem* MN_Cancel = nullptr;
  qx::forms::MenuItem* MN_DetailF = nullptr;
  qx::forms::MenuItem* MN_Cut = nullptr;
  qx::forms::MenuItem* MN_Copy = nullptr;
  qx::forms::MenuItem* MN_Paste = nullptr;
  qx::forms::MenuItem* MN_Oprt = nullptr;
  qx::forms::MenuItem* MN_Slist = nullptr;
  qx::forms::MenuItem* MN_Execute = nullptr;
  qx::forms::MenuItem* MN_MenuRepl = nullptr;
  qx::forms::MenuItem* Bar33 = nullptr;
  qx::forms::MenuItem* MN_SelectCm = nullptr;
  qx::forms::MenuItem* MnOption = nullptr;
  qx::forms::MenuItem* MN_OptForm = nullptr;
  qx::forms::MenuItem* MN_FuncDef = nullptr;
  qx::forms::MenuItem* MnHelpTitle = nullptr;
  qx::forms::MenuItem* MN_Help = nullptr;
  qx::forms::MenuItem* MN_VerInf = nullptr;
};

}  // namespace qx::tool_screens
