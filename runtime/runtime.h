// The data-entry runtime: the control record of an entry screen, its item table, the process-wide
// tables every screen shares, the item-definition statements and what an entry screen says to
// the user (message area, message boxes, the standard messages, system errors).
//
// Integer fields of the records are int and boolean ones bool; colours are BGR values as the
// window toolkit keeps them.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/basic/variant.h"
#include "platform/forms/forms.h"
#include "runtime/bytewidth.h"

namespace qx::runtime {

using qx::basic::ItemValue;
using qx::forms::Color;

// The runtime's version text; every screen compares it with the one it was generated for.
inline constexpr std::u16string_view kVersion = u"V5.49";

// Operation modes.
enum : int { kAppend = 1, kSelect = 2, kDisplay = 3, kUpdate = 4 };
// PendingFocus when no focus is on its way; RestTarget for "the first input item".
inline constexpr int kNoFocus = 10000;
// MoveDir: how the cursor came or is to go; a direct arrival steps on like kMoveForward.
enum : int { kMoveDirect = 0, kMoveForward, kMoveBackward, kMoveLineDown, kMoveLineUp };
// MoveKind: the step QX_CursorMove takes. kStepPlain goes by MoveDir, a failed backward step
// falling back to the first control; kStepNext and kStepKeyed have no fallback.
enum : int {
  kStepPlain = 0,
  kStepFirst = 2,     // the first enterable control
  kStepLast = 3,      // the last enterable control
  kStepLineUp = 4,    // one line up, same column
  kStepLineDown = 5,  // one line down, same column
  kStepNext = 6,      // forward
  kStepKeyed = 9,     // by MoveDir, after a keyed change
};
// TimerStep: the next start-up tick's step: execute, focus RestCtl again, select afresh.
enum : int { kTimerNone = 0, kTimerExecute = 1, kTimerRefocus = 8, kTimerReselect = 9 };

// Control record of one entry screen. Item positions: head 0 .. Body1Pos-1; body-1 line n,
// column c at Body1Pos + n*LineItems1 + c; body 2 likewise from Body2Pos; tail TailPos ..
// ItemCount-1; the save row from ItemCount+1. Control indexes follow TabIndex: head 0 ..
// HeadCtls-1; body-1 row r, column c at Body1Ctl + r*RowCtls1 + c; body 2 from Body2Ctl; tail
// from TailCtl. The default values are the start values of a freshly initialised screen.
struct ScreenBlock {
  std::u16string FormFile;    // e.g. "KOBIX.FRM"
  std::u16string FormName;    // e.g. "FR_FUNCDEF"
  std::u16string ScreenName;  // empty until the first load has registered the screen
  int ScreenSlot = 0;         // index in ScreenObjects
  int CtlBase = 0;            // index in ControlArray of control 0
  int CtlCount = 0;
  bool InEntry = false;         // an entry control has the focus
  int PendingFocus = kNoFocus;  // control index the program is sending the focus to
  int MoveKind = kStepPlain;    // kStep...: the pending cursor step
  int MoveDir = kMoveForward;   // kMove...: direction of the step that brought the focus
  bool FocusMoved = false;      // the program has just moved the focus
  int RestCtl = 0;              // control to return to after the cursor was parked
  int RestTarget = -1;          // -1 stay in the cursor-rest box, kNoFocus first input item
  int FocusBounce = 0;          // 1 focus leaves for a box and comes back, 2 seen back
  int HeadCtls = 0;
  int RowCtls1 = 0;
  int RowCtls2 = 0;  // 0: no body 2
  int LineItems1 = 0;
  int LineItems2 = 0;
  int TailCtls = 0;
  int Body1Ctl = 0;
  int Body2Ctl = 0;
  int ShownEndCtl = 0;  // control index just after the last visible body-1 row
  int TailCtl = 0;
  int Body1Pos = 0;  // = number of head positions
  int Body2Pos = 0;
  int TailPos = 0;
  int ItemCount = 0;  // head, lines and tail; the save row starts one after it
  int CurCtl = 0;     // -1: cursor parked
  int PrevCtl = 0;
  int OpenPos = -1;  // position found incomplete; -1 none
  int CurPos = 0;
  int CurLine = 0;
  int EntryLine = -1;  // detail line being entered; -1 in head and tail
  int TopLine1 = 0;
  int TopLine2 = 0;
  int LastLine1 = -1;  // lines - 1
  int LastLine2 = -1;  // -1: no body 2
  int UsedLines1 = 0;
  int UsedLines2 = 0;
  int LineFloor = 0;
  bool ClearedOnce = false;
  int BlankLine1 = -1;  // line opened by an insert and not yet filled; -1 none
  int BlankLine2 = -1;
  int UndoLine = 0;
  int UndoKind = 0;        // 0 nothing, 1 a cleared line, 2 a deleted line
  bool GrowLines1 = true;  // filling the line after the used ones adds it to them
  bool GrowLines2 = true;
  int PageStep = 0;
  bool SkipLostFocus = false;
  bool LineMoving = false;
  int LastRow1 = -1;  // control rows - 1
  int LastRow2 = -1;
  int LastShown1 = -1;
  int LastShown2 = -1;
  bool WriteGuard = true;  // the program is writing controls: Change handlers ignore it
  int CleanMode = 0;       // mode of the last command's contents; 0 once the user changed
  bool Rechecking = false;
  bool LineRecheck = false;
  int ErrorCount = 0;
  std::u16string ErrorText;
  bool FirstTick = false;
  int TimerStep = kTimerNone;  // kTimer...: the next tick's deferred step
  bool SlistBack = false;
  ItemValue SlistResult = ItemValue::null();
  int SlistPos = -1;
  bool SlistMenu = false;
  int OperationMode = 0;  // kAppend .. kUpdate
  int FocusMode = 0;
  int PendingMode = 0;  // 1-4 or 15
  bool Ready = false;
  bool ExecBusy = false;
  bool NoExecQuery = false;  // execute from its button or menu: no APPEND/UPDATE question
  float Body1Top = 0;        // twips
  float RowHeight = 0;       // twips
  int FormHeight = 0;
  float FormWidth = 0;
  bool BtnClicked = false;
  int SelLen = 1;  // 1 overwrite, 0 insert
  int KeepCode = 0;
  bool ListKeyed = false;
  int ChkStatus = 0;
  ItemValue ChkPrevValue;
  ItemValue ChkValue;
  ItemValue NewValue;
  std::u16string Caption;
  bool SlistArrive = false;
  std::u16string ChangedItem;
  std::u16string DerivingItem;
  std::u16string DateFormat = u"YYYY/MM/DD";
  int ChangeSkip = 0;  // coming Change events to ignore
  Color FocusBackColor = 0xFFFFFF;
  int EndReason = -1;  // -1 none, 0 start refused, 1 end menu entry, 11 unload
  bool CmdPressed = false;
  bool RefocusDue = false;
  int UnloadMode = 0;
  int ActiveBlock = -1;  // -1 all blocks
  int ClickedCtl = -1;
  int KeyFlags = 3;
  bool Activated = false;
  bool RightCaretEnd = true;
  std::intptr_t ImeContext = 0;
  std::intptr_t ImeWindow = 0;
  bool ImeKey = false;  // the last key went to the input method (key code 229)
  bool ScrollToUsed = false;

  friend bool operator==(const ScreenBlock&, const ScreenBlock&) = default;
};

// Object types of ItemDef::ObjType (character codes).
enum : int {
  kTextBox = u'-',
  kLabel = u'O',
  kCheckBox = u'K',
  kOptionGroup = u'R',
  kOptionGroup2 = u'r',
  kComboBox = u'I',
  kListBox = u'L',
};
// Display types of ItemDef::DispType.
enum : int { kDate = 1, kTime, kNumb, kSnum, kCode, kMemo, kName };

// One item position.
struct ItemDef {
  int Pos = 0;
  int InOut = 0;      // low byte: current digits (append*64+select*16+display*4+update);
                      // second byte: the digits as defined
  int DispLen = 0;    // bytes
  int AutoEnter = 0;  // bit value 1
  int Class = 0;      // character code of the class letter or digit
  int Fixed = 0;      // 1: typing overwrites in place
  int Align = 0;      // 1 right, 0 left
  int DispType = 0;
  int Status = 0;  // 0 initial, 1 typed, 2 refused, 3-5 relation error, 6-8 settled
  int SetStatus = 0;
  int PrevStatus = 0;
  int ChangeState = 0;  // 2: the coming Change is a typed one
  int ObjType = kTextBox;
  int DigitState = 0;
  int TabNo = -1;
  ItemValue Value;
  ItemValue PrevValue;
  std::u16string Format;
  std::u16string Text;
  std::u16string ClearText;
  std::u16string RelMarks;
  int Block = 0;  // 1-35; 0 none
  // The final form shows a text value whole, as it stands: neither cut to DispLen nor formatted
  // (a screen whose values come from files a person edits must not show one as another).
  bool WholeText = false;
};

// ---- process-wide tables -------------------------------------------------------------------

// The special controls of each screen, indexed by ScreenSlot. Message2 holds the second message
// control (every screen registers its message line there too).
struct ScreenObjectTables {
  std::vector<qx::forms::Timer*> StartUp;
  std::vector<qx::forms::TextBox*> CursorRest;
  std::vector<qx::forms::Control*> Mode;     // a text box or a label
  std::vector<qx::forms::Control*> Message;  // a text box or a label
  std::vector<qx::forms::Control*> Message2;
  std::vector<qx::forms::VScrollBar*> Scrl1;
  std::vector<qx::forms::VScrollBar*> Scrl2;
};

// Fore colour by item status (entries 1-8); fore and back colour by colour code (a code's tens
// digit indexes Fore, its units digit Back).
struct StatusColorTables {
  std::array<Color, 9> Status{};
  std::array<Color, 10> Fore{};
  std::array<Color, 10> Back{};
};

// Every entry control of every screen: screen s's control i is ControlArray[CtlBase(s) + i].
extern std::vector<qx::forms::Control*> ControlArray;
extern ScreenObjectTables ScreenObjects;
extern StatusColorTables StatusColors;
// The ObjStatement lines a screen's program-summary procedure puts out, and their count.
extern std::vector<std::u16string> QX_PSI;
extern int QX_PSIC;
extern int QX_ScreenCount;        // next free screen slot
extern int QX_CtlCount;           // next free ControlArray index
extern std::u16string QX_Title;   // title of the runtime's message boxes
extern std::u16string QX_AppDir;  // program folder with a trailing "\"

// The first load of a screen: takes its slot and control base from the two counters, grows the
// tables by one slot and `ctl_count` controls, and names the form.
void QX_Register(ScreenBlock& screen, int ctl_count, std::u16string_view form_file,
                 std::u16string_view form_name);

// Completes the control record after the load wrote its layout constants: derives the rest of
// the layout, fills the status colours and starts every run-time field afresh. Returns kVersion.
// The title is not kept (the boxes take QX_Title).
std::u16string QX_Init(ScreenBlock& screen, std::u16string_view title, Color color1, Color color2,
                       Color color3, Color color4);

// ---- item-definition statements ------------------------------------------------------------

// Cuts the first blank-terminated token off `rest`; leading blanks of what remains go too.
void SmrGetPrm(std::u16string& token, std::u16string& rest);
// Fills `item` from one ObjStatement (trimmed, one blank appended; consumed) and hands back the
// item's name. A faulty column is reported in a box and parsing goes on.
void QX_ObjParse(ItemDef& item, int pos, std::u16string& statement, std::u16string& name);

// ---- messages --------------------------------------------------------------------------------

// Box styles and answers are the toolkit's (qx::forms::vbOKCancel, vbExclamation, vbOK ...).

// The program's message module: the runtime reaches these four through QX_Message, QX_MsgBox,
// QX_CharOk and QX_Stop. An empty member stands for the applications' standard routine.
struct MessageModule {
  // True: the caller abandons its step.
  std::function<bool(ScreenBlock& screen, std::u16string_view key)> Message{};
  // Returns the answer (vbOK, vbCancel ...). No title: the program's title.
  std::function<int(std::u16string_view prompt, int style,
                    std::optional<std::u16string_view> title)>
      MsgBox{};
  // True when the character belongs to the class (a character code); may rewrite it.
  std::function<bool(ScreenBlock& screen, std::u16string& ch, int cls)> CharOk{};
  // Ends the program; does not return.
  std::function<void()> Stop{};
};
// Hands the runtime a program's message module (once, at start-up).
void QX_SetMessageModule(MessageModule module);

bool QX_Message(ScreenBlock& screen, std::u16string_view key);
int QX_MsgBox(std::u16string_view prompt, int style = qx::forms::vbOKOnly,
              std::optional<std::u16string_view> title = {});
bool QX_CharOk(ScreenBlock& screen, std::u16string& ch, int cls);
[[noreturn]] void QX_Stop();

// The applications' standard module.
bool QX_StdMessage(ScreenBlock& screen, std::u16string_view key);
int QX_StdMsgBox(std::u16string_view prompt, int style, std::optional<std::u16string_view> title);
bool QX_StdCharOk(ScreenBlock& screen, std::u16string& ch, int cls);
[[noreturn]] void QX_StdStop();
void QX_MsgHook(std::u16string_view text);

// Description of the run-time error the caller is handling; HARDCOPYERROR shows it.
extern std::u16string QX_ErrText;

// Writes the message area: one blank and the text, in the colour; the second value (when given)
// goes to the second message control, which is emptied otherwise.
void QX_ShowMsg(ScreenBlock& screen, std::u16string_view text, Color color,
                std::optional<ItemValue> second = {});
// Clears the message area when it shows that colour, or always for a negative colour.
void QX_ClearMsg(ScreenBlock& screen, Color color);
// An internal consistency failure: the box with the place and number, then the program ends.
[[noreturn]] void QX_SysError(std::u16string_view place, int number);
// The text of that box.
std::u16string SysErrorText(std::u16string_view place, int number);

}  // namespace qx::runtime
