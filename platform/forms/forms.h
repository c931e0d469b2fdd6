// The window-toolkit model: forms, controls, menus, timers, message boxes, the clipboard, focus and
// event delivery, the event loop. The model owns every control's state and the order of events; a
// front end (Qt for people, the headless driver for tests) only draws it and feeds raw input in.
//
// Event contract (every rule is pinned by a test through the headless driver):
//  1. Change is synchronous and fires inside every write of Text (the program's own writes too), of
//     SelText and of a scroll bar's Value. A program's write that leaves the text identical fires
//     none; a user's edit (typing, Backspace, Delete, cut, paste) always fires one, even when it
//     gives the same text (a character typed or pasted over itself). A typed character that
//     replaces a non-empty selection in a multi-line box raises two Changes (selection removed,
//     then character inserted); every other edit raises one.
//  2. A key is KeyDown (key code by reference; 0 swallows the control's own handling of it), then
//     KeyPress (character by reference; 0 swallows it, any other character is what gets inserted,
//     over the selection as it stands after the handler), then the control's own insertion and
//     its Change, then KeyUp. The character goes to the control that got the KeyDown even when
//     that handler set the key code to 0 or moved the focus: KeyPress comes before the focus
//     change is delivered. Tab and Shift+Tab move along TabIndex over visible, enabled, tab-stop
//     controls and raise no KeyDown or KeyPress; their KeyUp reaches the control they moved to.
//     A control that was disabled or hidden while it held the focus takes no keys: they go to its
//     form as to a form without an active control. Menu shortcuts take their key before KeyDown
//     (no KeyPress then): the entry's menu opens as the user would open it (each title's Click,
//     rule 12), then an enabled, visible entry runs its Click. An entry those Clicks disabled is
//     refused with a beep; an entry the program disabled or hid, and those Clicks left alone,
//     lets the key go on as an ordinary key (so F5 reaches the key step while its entry is
//     disabled).
//  3. SetFocus changes the active control at once and reports failure to its caller when the
//     control is hidden or disabled, or its form is not shown or lies behind a modal form (then
//     nothing changes). TabStop off does not stop SetFocus or a click. Focus events are never
//     delivered inside SetFocus, inside a Text write or before a sent click.
//  4. What is delivered is the net change: at a delivery point, if the control that last got
//     GotFocus is not the active control, it gets LostFocus and then the control active at that
//     moment gets GotFocus; repeat while handlers move the focus again. A control that was active
//     only between two delivery points gets no events.
//  5. Delivery points: the return of the outermost handler (for a key: after its KeyPress), before
//     the next queued input event (key, mouse, synthetic keys) or timer tick; DoEvents; the loop
//     of a modal form. The innermost modal loop whose form was just hidden ends without
//     delivering: what it owes comes when the handler that showed the form returns. A message box
//     is not a delivery point: while it is open no focus events and no timer ticks are delivered.
//  6. A message box raises no LostFocus when it opens. When it closes, the control that was active
//     owes a GotFocus, delivered at the next delivery point after MsgBox returned, and dropped if
//     the focus has moved by then.
//  7. Each form keeps its own active control; the program's focus is the active control of the
//     active form. Showing another form and focusing its control is an ordinary focus change (the
//     main form's control gets LostFocus inside the new form's modal loop); hiding it makes the
//     form behind active again, and its control gets its GotFocus. A modal form shown from a
//     modal form goes on top of it; a hidden modal form takes no input and blocks no other form.
//     The user activating another form's window is the same change: that form becomes the active
//     form and its active control takes the focus, or the next one in tab order when it can no
//     longer hold it (a form behind a modal form cannot be activated). Menus raise no focus events.
//  8. A mouse click on a control that can take the focus runs MouseDown to its end, then the focus
//     change is delivered, then MouseUp, then Click (a list box raises its Click before MouseUp).
//     The click's release waits while MouseDown and the focus change it causes run: a DoEvents or
//     a modal form inside them takes the input queued behind it, never that release. A click on
//     the scroll bar, a label, an image or the control that already has the focus moves no focus
//     (in another form's window such a click activates that form, with the focus change). A left
//     click in a text box puts the caret, after MouseDown, at the character boundary the front end
//     drew nearest the pointer. A click on the bare area of a form activates its window, delivers,
//     then raises the form's Click.
//  9. SendMessage with BM_CLICK runs only the button's Click, synchronously: no mouse events and no
//     focus delivery before it.
// 10. Timers tick only at delivery points of the event loop, one event at a time, never inside a
//     message box.
// 11. Ending the program from inside a handler (End) throws ProgramEnd, which the layer catches at
//     its outermost event boundary; the end actions (files flushed and closed) run on the way out.
//     Any other exception escaping a handler ends the program the same way, then a critical box
//     names the event and what failed. Neither crosses into the front end.
// 12. A menu title's Click runs when its menu opens, before its entries show (the program enables
//     and disables entries there); choosing an entry from the open menu runs only the entry's
//     Click, so a title's Click runs once for each opening.
// 13. Closing a window from the desktop (its close button, the window manager's close request) is
//     the system menu's close, QueryUnload with vbFormControlMenu, on a form with a control box.
//     A form without one has no such close: the desktop's close runs the program's own way out
//     instead, the form's end command (`on_close_command`), else its cancel button as Esc presses
//     it, and only a form with neither gets the system menu's close.
// 14. The pointer: a press on a control with DragMode 1 (automatic) raises nothing yet. Once the
//     pointer, still held, has moved beyond the host's drag distance from the press (or into
//     another window), the control is dragged: the control or form under the pointer gets
//     DragOver(source, x, y, state) in its own twips, vbEnter when the pointer comes over it
//     (after vbLeave on the one it left, at the same point in that one's twips, or at the last
//     point seen over it when that lies in another window), vbOver on each further move over it;
//     the release raises DragDrop(source, x, y) on what is under the pointer, and nothing outside
//     every window. A drag raises no MouseMove, MouseDown, MouseUp or Click and moves no focus; a
//     dragged control unloaded on the way ends it silently. A press and release without such a
//     move is a click as in rule 8, raised at the release with the press's point. Outside a drag
//     a move raises MouseMove(buttons, shift, x, y) on the control or form under the pointer,
//     or, while a button that went down on a control (with MouseDown) is held, on that control
//     (its MouseUp follows wherever the button is let go, its Click only over it). A control
//     that is disabled or hidden leaves the pointer to its container, then its form; combo boxes
//     and scroll bars raise no MouseMove. Moves, presses and releases are queued input (delivery
//     points come before each), so none of these events is raised inside another handler.
//
// Further fixed points: setting ListIndex raises Click when the index changes (a user's pick of an
// entry always does), and so does setting a list box's Selected when it changes the entry;
// setting a check box's or option button's Value raises Click when it changes; a single-line text
// box beeps on a carriage return that reaches it; MaxLength counts CP932 bytes
// and limits typing and the control's own paste, not the program's writes; a text box's selection
// runs from an anchor to the caret, and Shift with an arrow, Home or End moves the caret alone;
// unloading a form drops the array elements loaded at run time and keeps the other controls'
// properties; the user's minimise, maximise and restore set WindowState and raise Resize as the
// program's own write does.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "platform/text/lines.h"
#include "platform/text/text.h"

namespace qx::forms {

using text::ustring;
using text::ustring_view;
using Color = long;  // as the programs write it: BGR 0x00BBGGRR (system colours 0x800000xx)

// ---- key codes and masks ----------------------------------------------------------------------

inline constexpr int VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
                     VK_MENU = 18, VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34,
                     VK_END = 35, VK_HOME = 36, VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39,
                     VK_DOWN = 40, VK_SELECT = 41, VK_EXECUTE = 43, VK_INSERT = 45, VK_DELETE = 46,
                     VK_F1 = 112, VK_F2 = 113, VK_F3 = 114, VK_F4 = 115, VK_F5 = 116, VK_F6 = 117,
                     VK_F7 = 118, VK_F8 = 119, VK_F9 = 120, VK_F10 = 121, VK_F11 = 122,
                     VK_F12 = 123, VK_PROCESSKEY = 229;
inline constexpr int VK_PAGEUP = VK_PRIOR, VK_PAGEDOWN = VK_NEXT;
// Letters and digits use their upper-case ASCII codes ('A' = 65, '0' = 48).

inline constexpr int ShiftMask = 1, CtrlMask = 2, AltMask = 4;
// The character a key gives on its own: letters (Shift: capitals; Ctrl: codes 1 to 26), digits,
// space, Enter 13, Esc 27, Backspace 8; none with Alt or for other keys.
char16_t key_char(int key, int shift);
inline constexpr int LeftButton = 1, RightButton = 2, MiddleButton = 4;

// ---- message boxes ----------------------------------------------------------------------------

inline constexpr int vbOKOnly = 0, vbOKCancel = 1, vbAbortRetryIgnore = 2, vbYesNoCancel = 3,
                     vbYesNo = 4, vbRetryCancel = 5, vbCritical = 16, vbQuestion = 32,
                     vbExclamation = 48, vbInformation = 64, vbDefaultButton2 = 256,
                     vbDefaultButton3 = 512;
inline constexpr int vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6,
                     vbNo = 7;

// Buttons a style offers, in order (vbOK ... vbNo), and the answer Esc or closing gives.
std::vector<int> box_buttons(int style);
int box_cancel_answer(int style);

struct MsgBoxRequest {
  ustring prompt;  // lines broken by CR LF (or LF)
  int style = 0;
  ustring title;
};

// Unload modes of QueryUnload.
inline constexpr int vbFormControlMenu = 0, vbFormCode = 1, vbAppWindows = 2, vbAppTaskManager = 3;
inline constexpr int vbModeless = 0, vbModal = 1;
inline constexpr int vbNormal = 0, vbMinimized = 1, vbMaximized = 2;  // WindowState
inline constexpr int vbDefault = 0, vbArrow = 1, vbHourglass = 11;    // MousePointer
inline constexpr int vbCFText = 1;                                    // clipboard format

// ---- event hooks ------------------------------------------------------------------------------

// An event handler. Assign a callable taking the event's arguments, or one taking the control's
// Index first (control arrays: every element runs the handler of the array with its own Index; an
// element loaded at run time takes the handlers of the element it was loaded from).
template <class... A>
class Hook {
 public:
  Hook() = default;
  Hook(const Hook&) = default;
  Hook& operator=(const Hook&) = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Hook>>>
  Hook& operator=(F f) {
    if constexpr (std::is_same_v<std::decay_t<F>, std::nullptr_t>) {
      fn_ = nullptr;
    } else if constexpr (std::is_invocable_v<F&, A...>) {
      fn_ = [f = std::move(f)](int, A... a) mutable { f(static_cast<A>(a)...); };
    } else {
      static_assert(std::is_invocable_v<F&, int, A...>,
                    "handler must take the event's arguments, optionally after the Index");
      fn_ = std::move(f);
    }
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  void operator()(int index, A... a) const {
    if (fn_) fn_(index, static_cast<A>(a)...);
  }

 private:
  std::function<void(int, A...)> fn_;
};

// ---- controls ---------------------------------------------------------------------------------

class Form;
class Session;

enum class Kind {
  TextBox,
  Label,
  CommandButton,
  CheckBox,
  OptionButton,
  ListBox,
  ComboBox,
  VScrollBar,
  Timer,
  Image,
  PictureBox,
  Frame,
  Line,
  Menu,
  CommonDialog
};
const char* kind_name(Kind k);

inline constexpr int vbLeftJustify = 0, vbRightJustify = 1, vbCenter = 2;  // Alignment
inline constexpr int vbStartUpManual = 0, vbStartUpOwner = 1,
                     vbStartUpScreen = 2;                   // StartUpPosition
inline constexpr int vbManual = 0, vbAutomatic = 1;         // DragMode
inline constexpr int vbEnter = 0, vbLeave = 1, vbOver = 2;  // DragOver state

struct Font {
  ustring name = u"ＭＳ ゴシック";
  double size = 12;
  bool bold = false, italic = false, underline = false;
};

class Control {
 public:
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Kind kind() const { return kind_; }
  const ustring& Name() const { return name_; }
  int Index() const { return index_; }  // -1 when the control is not an element of an array
  bool is_array_element() const { return index_ >= 0; }
  Form& form() const { return *form_; }
  Session& session() const;
  long hwnd() const { return hwnd_; }
  // Name, with "(index)" for array elements: how the logs name a control.
  std::string label() const;

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Left(int v) { place(left_, v); }
  void Top(int v) { place(top_, v); }
  void Width(int v) { place(width_, v); }
  void Height(int v) { place(height_, v); }
  void Move(int left, int top, int width = -1, int height = -1);

  bool Visible() const { return visible_; }
  void Visible(bool v);
  bool Enabled() const { return enabled_; }
  void Enabled(bool v);
  bool TabStop() const { return tab_stop_; }
  void TabStop(bool v) { tab_stop_ = v; }
  // Position in the form's tab order. Setting it moves the control there and renumbers the
  // others, so the order stays 0 .. n - 1 without gaps.
  int TabIndex() const;
  void TabIndex(int v);

  Color ForeColor() const { return fore_; }
  void ForeColor(Color c) {
    fore_ = c;
    changed();
  }
  Color BackColor() const { return back_; }
  void BackColor(Color c) {
    back_ = c;
    changed();
  }
  const Font& font() const { return font_; }
  // The font to write: taken as changed now, as the write follows before anything is drawn.
  Font& font() {
    changed();
    return font_;
  }
  const ustring& Tag() const { return tag_; }
  void Tag(ustring_view v) { tag_ = ustring(v); }
  // The frame or picture box holding the control (null: the form). Option buttons form one group
  // per container.
  Control* Container() const { return container_; }
  void Container(Control* c);

  // Caption of labels, buttons, check boxes, option buttons, frames and menu entries.
  const ustring& Caption() const { return caption_; }
  void Caption(ustring_view v) {
    caption_ = ustring(v);
    changed();
  }
  // The text the front end shows while the pointer rests on the control (empty: none).
  const ustring& ToolTipText() const { return tool_tip_; }
  void ToolTipText(ustring_view v) { tool_tip_ = ustring(v); }
  // Moves the control to the front (0) or the back (1) of its layer: graphical controls (labels,
  // lines, images) always lie under the others. A later control
  // starts in front of the earlier ones. Form::z_order tells the order.
  void ZOrder(int position = 0);

  // Whether this kind of control can ever hold the focus.
  bool focusable_kind() const;
  // Visible and enabled on a shown form: SetFocus would succeed.
  bool can_focus() const;
  // Makes this the active control of its form (and its form the active form) at once; false, and
  // nothing changes, when the control cannot take the focus now (rule 3).
  bool SetFocus();
  void Refresh() {}
  // vbAutomatic: pressing the control and moving the pointer drags it (rule 14).
  int DragMode() const { return drag_mode_; }
  void DragMode(int v) { drag_mode_ = v; }

  Hook<> on_click, on_dbl_click, on_got_focus, on_lost_focus, on_change;
  Hook<int&, int> on_key_down, on_key_up;               // key code (by reference), shift
  Hook<char16_t&> on_key_press;                         // character (by reference)
  Hook<int, int, int, int> on_mouse_down, on_mouse_up;  // button, shift, x, y (twips)
  Hook<int, int, int, int> on_mouse_move;               // buttons held, shift, x, y (twips)
  Hook<Control&, int, int, int> on_drag_over;           // source, x, y (twips), state (vbEnter ...)
  Hook<Control&, int, int> on_drag_drop;                // source, x, y (twips)

  // Where the control last changed what it shows: its form's count of changes then (see
  // Form::changes). A front end draws again only the controls whose count passed the one it drew.
  unsigned long changes() const { return changes_; }

 protected:
  Control(Form& form, Kind kind, ustring name, int index);
  // Copies the properties and handlers an element loaded at run time takes from its model.
  virtual void copy_from(const Control& model);
  // Every write of what the control shows tells it here; `layout`: where it lies, whether it
  // shows, what holds it, or its place in the stacking.
  void changed(bool layout = false);
  void place(int& field, int v) {
    if (field == v) return;
    field = v;
    changed(true);
  }

 private:
  friend class Form;
  friend class Session;
  Form* form_;
  Kind kind_;
  ustring name_;
  int index_;
  long hwnd_ = 0;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true, enabled_ = true, tab_stop_ = true;
  Color fore_ = 0x000000, back_ = 0xFFFFFF;
  Font font_;
  ustring tag_, caption_, tool_tip_;
  Control* container_ = nullptr;
  int drag_mode_ = vbManual;
  bool loaded_at_run_time_ = false;
  long z_ = 0;  // place in the form's stacking order: higher lies in front
  unsigned long changes_ = 0;
};

// The common head of each kind of control: its Kind and the constructor Form::add uses.
template <Kind K, class Base = Control>
class ControlOf : public Base {
 public:
  static constexpr Kind kKind = K;
  ControlOf(Form& f, ustring name, int index) : Base(f, K, std::move(name), index) {}
};

class TextBox : public ControlOf<Kind::TextBox> {
 public:
  using ControlOf::ControlOf;

  const ustring& Text() const { return text_; }
  // Replaces the text (caret to 0, nothing selected) and raises Change when it differs.
  void Text(ustring_view v);
  // The selection runs between the caret and its anchor, whichever comes first.
  int SelStart() const { return std::min(caret_, anchor_); }
  void SelStart(int v);  // clamps to the text; clears the selection
  int SelLength() const { return caret_ > anchor_ ? caret_ - anchor_ : anchor_ - caret_; }
  void SelLength(int v);  // clamps to the text after SelStart; the caret goes to the far end
  ustring SelText() const;
  void SelText(ustring_view v);  // replaces the selection, caret after it; one Change
  // Where the caret is drawn: one end of the selection (a Shift+arrow moves this end).
  int caret() const { return caret_; }
  int MaxLength() const { return max_length_; }  // CP932 bytes, 0 = no limit
  void MaxLength(int v) { max_length_ = v; }
  int Alignment() const { return alignment_; }
  void Alignment(int v) {
    alignment_ = v;
    changed();
  }
  bool MultiLine() const { return multi_line_; }
  void MultiLine(bool v) {
    multi_line_ = v;
    changed();
  }
  bool Locked() const { return locked_; }
  void Locked(bool v) { locked_ = v; }
  int IMEMode() const { return ime_mode_; }  // 3 off, 4 hiragana, 6 half-width katakana ...
  void IMEMode(int v) { ime_mode_ = v; }
  int BorderStyle() const { return border_style_; }  // 0 none, 1 fixed single
  void BorderStyle(int v) {
    border_style_ = v;
    changed();
  }

 protected:
  void copy_from(const Control& model) override;

 private:
  friend class TextEditor;  // the one writer of text, caret and anchor
  ustring text_;
  int caret_ = 0, anchor_ = 0, max_length_ = 0, alignment_ = 0, ime_mode_ = 0, border_style_ = 1;
  bool multi_line_ = false, locked_ = false;
};

class Label : public ControlOf<Kind::Label> {
 public:
  using ControlOf::ControlOf;
  int Alignment() const { return alignment_; }
  void Alignment(int v) {
    alignment_ = v;
    changed();
  }
  bool transparent() const { return transparent_; }  // BackStyle 0
  void transparent(bool v) {
    transparent_ = v;
    changed();
  }
  bool border() const { return border_; }
  void border(bool v) {
    border_ = v;
    changed();
  }

 protected:
  void copy_from(const Control& model) override;

 private:
  int alignment_ = 0;
  bool transparent_ = false, border_ = false;
};

inline constexpr int vbButtonStandard = 0, vbButtonGraphical = 1;  // CommandButton Style

class CommandButton : public ControlOf<Kind::CommandButton> {
 public:
  // BackColor starts as the button face: a graphical button shows it round its picture.
  CommandButton(Form& f, ustring name, int index);
  // Enter on the form clicks the default button (unless a button has the focus, which Enter then
  // clicks); Esc clicks the cancel button. Neither raises key events on the focused control.
  bool Default() const { return default_; }
  void Default(bool v);
  bool Cancel() const { return cancel_; }
  void Cancel(bool v);
  // 0 standard (the caption on a plain face), 1 graphical: Picture on the face, DownPicture while
  // it is held down and DisabledPicture while it is disabled (each empty: Picture is used; a
  // disabled button without a DisabledPicture shows Picture greyed). Names of the picture store.
  int Style() const { return style_; }
  void Style(int v) {
    style_ = v;
    changed();
  }
  const ustring& Picture() const { return picture_; }
  void Picture(ustring_view v) {
    picture_ = ustring(v);
    changed();
  }
  const ustring& DownPicture() const { return down_picture_; }
  void DownPicture(ustring_view v) {
    down_picture_ = ustring(v);
    changed();
  }
  const ustring& DisabledPicture() const { return disabled_picture_; }
  void DisabledPicture(ustring_view v) {
    disabled_picture_ = ustring(v);
    changed();
  }

 protected:
  void copy_from(const Control& model) override;

 private:
  bool default_ = false, cancel_ = false;
  int style_ = vbButtonStandard;
  ustring picture_, down_picture_, disabled_picture_;
};

class CheckBox : public ControlOf<Kind::CheckBox> {
 public:
  using ControlOf::ControlOf;
  int Value() const { return value_; }  // 0 unchecked, 1 checked, 2 grayed
  void Value(int v);                    // raises Click when it changes
  // vbLeftJustify: the box on the left of its caption; vbRightJustify: the caption first.
  int Alignment() const { return alignment_; }
  void Alignment(int v) {
    alignment_ = v;
    changed();
  }

 protected:
  void copy_from(const Control& model) override;

 private:
  int value_ = 0, alignment_ = vbLeftJustify;
};

class OptionButton : public ControlOf<Kind::OptionButton> {
 public:
  using ControlOf::ControlOf;
  bool Value() const { return value_; }
  // True clears the other option buttons of the same container and raises Click when it changes.
  void Value(bool v);

 private:
  bool value_ = false;
};

// A sorted list's order: the code page's bytes of each item, ASCII letters without case (every
// byte folds, trail bytes too; bytes compare unsigned). Appends the key of `item` to `key`.
void AppendListKey(std::string& key, ustring_view item);

// Lines a list box shows without holding them: a program with a long list (a million entries)
// keeps its own lines and answers them by index, so the box draws and steps over only the lines
// it needs. A line's view stays valid until the source changes or its next `line` call.
class ListSource {
 public:
  virtual ~ListSource() = default;
  virtual int count() const = 0;
  virtual ustring_view line(int index) const = 0;  // 0 <= index < count()
};

// The list of a list box or combo box.
class ListControl : public Control {
 public:
  void AddItem(ustring_view item, int index = -1);  // a sorted list puts it in text order
  // As AddItem of each in turn (NewIndex: where the last one landed), sorting once. `order`, when
  // given, is set to the items' indexes in the order they stand in the list.
  void AddItems(const text::Lines& items, std::vector<size_t>* order = nullptr);
  void AddItems(const std::vector<ustring>& items);
  // The items as AddItems lays them out in an empty list, sorted or not, with `order` as AddItems
  // sets it: work that needs no list, so a program may do it on a thread of its own meanwhile.
  static text::Lines InListOrder(text::Lines items, bool sorted, std::vector<size_t>& order);
  // Into an empty list, items InListOrder laid out for a list sorted as this one: as AddItems of
  // the items given to it, without a second sort.
  void TakeInListOrder(text::Lines&& laid_out, const std::vector<size_t>& order);
  void RemoveItem(int index);
  void Clear();
  int ListCount() const { return source_ ? source_->count() : static_cast<int>(items_.size()); }
  // The entry's text (empty outside the list), valid until the list next changes.
  ustring_view List(int index) const;
  int ListIndex() const { return list_index_; }
  void ListIndex(int v);  // -1 .. ListCount-1; raises Click when it changes
  int NewIndex() const { return new_index_; }
  bool Sorted() const { return sorted_; }
  void Sorted(bool v);
  // The selected entry's text (combo box: its edit text).
  virtual ustring Text() const;

 protected:
  ListControl(Form& f, Kind k, ustring name, int index) : Control(f, k, std::move(name), index) {}
  void copy_from(const Control& model) override;
  // The selection's bookkeeping after a line came in at `at` or went from `index`.
  void inserted(int at);
  void removed(int index);

 private:
  friend class Session;
  friend class ListBox;
  text::Lines items_;  // in one buffer: a list of a million lines is two allocations
  const ListSource* source_ = nullptr;  // when set, the lines are its own and items_ stays empty
  std::vector<bool> selected_;          // a multi-select list box's flag of each item, beside it
  int list_index_ = -1, new_index_ = -1;
  int anchor_ = -1;  // where a Shift extension of a multi-select list box starts
  bool sorted_ = false;
};

inline constexpr int vbMultiSelectNone = 0, vbMultiSelectSimple = 1, vbMultiSelectExtended = 2;

// A list box. With MultiSelect 0 the selected entry is ListIndex. With 1 (simple) a click or Space
// toggles the entry under it and the arrows move only the focus entry; with 2 (extended) a click,
// Space or an arrow selects just that entry, Shift with either extends from the anchor to it
// (Ctrl+Shift adds that run to the selection), Ctrl+click and Ctrl+Space toggle one entry and
// move the anchor there, Ctrl with an arrow moves only the focus entry. Ctrl+A is left to the
// program. In both, ListIndex is the focus entry; a user's click or Space raises Click, an arrow
// raises it when it moves the focus entry or changes the selection, a program's ListIndex write
// moves only the focus entry (Click when it changes). PageUp and PageDown move by the rows the
// box shows, less one.
class ListBox : public ControlOf<Kind::ListBox, ListControl> {
 public:
  using ControlOf::ControlOf;
  int MultiSelect() const { return multi_select_; }
  // 0, 1 or 2 (else out_of_range); the selection starts again from ListIndex alone.
  void MultiSelect(int v);
  // Whether entry i is selected (false outside the list). MultiSelect 0: i is ListIndex.
  bool Selected(int i) const;
  // Selects or deselects entry i (out_of_range outside the list) and raises Click when that
  // changes it. MultiSelect 0: true makes i the ListIndex, false on ListIndex leaves none selected.
  // With 1 or 2 ListIndex stays where it is.
  void Selected(int i, bool v);
  int SelCount() const;  // selected entries (MultiSelect 0: 1 when ListIndex is set, else 0)

  // The box shows the lines of `source` (null: its own again, none), with no entry selected; the
  // source outlives its use here. AddItem, AddItems, RemoveItem and Clear are for a box without
  // a source; with one the program changes its source and tells the box, which then moves
  // ListIndex and NewIndex as AddItem and RemoveItem would: a line came in at `index`, or the
  // line at `index` went. No Click is raised.
  void Source(const ListSource* source);
  const ListSource* Source() const { return source_; }
  void SourceInserted(int index);
  void SourceRemoved(int index);
  // The source's lines changed where they stand (a line drawn empty has its text now): the box
  // draws them again.
  void SourceChanged();

 protected:
  void copy_from(const Control& model) override;

 private:
  friend class Session;
  int multi_select_ = vbMultiSelectNone;
};

inline constexpr int vbComboDropdown = 0, vbComboDropdownList = 2;

class ComboBox : public ControlOf<Kind::ComboBox, ListControl> {
 public:
  using ControlOf::ControlOf;
  int Style() const { return style_; }
  void Style(int v) {
    style_ = v;
    changed();
  }
  // Drop-down list: the selected entry. Editable combo: the edit text (Change on edits).
  ustring Text() const override;
  void Text(ustring_view v);
  bool dropped() const { return dropped_; }  // the list is open
  void dropped(bool v) {
    dropped_ = v;
    changed();
  }

 protected:
  void copy_from(const Control& model) override;

 private:
  friend class Session;
  int style_ = vbComboDropdownList;
  bool dropped_ = false;
  ustring edit_;
};

class VScrollBar : public ControlOf<Kind::VScrollBar> {
 public:
  using ControlOf::ControlOf;
  // Max may lie below Min; Value then runs from Max to Min. Value is kept within the range.
  int Min() const { return min_; }
  void Min(int v);
  int Max() const { return max_; }
  void Max(int v);
  int Value() const { return value_; }
  void Value(int v);  // clamps into the range; raises Change when it changes
  int SmallChange() const { return small_; }
  void SmallChange(int v) { small_ = v; }
  int LargeChange() const { return large_; }
  void LargeChange(int v) { large_ = v; }

 protected:
  void copy_from(const Control& model) override;

 private:
  int min_ = 0, max_ = 32767, value_ = 0, small_ = 1, large_ = 1;
};

class Timer : public ControlOf<Kind::Timer> {
 public:
  Timer(Form& f, ustring name, int index);
  int Interval() const { return interval_; }  // ms; 0 stops the timer
  void Interval(int ms);                      // restarts the count
  bool Enabled() const { return Control::Enabled(); }
  void Enabled(bool v);                      // enabling restarts the count
  std::int64_t due() const { return due_; }  // virtual time of the next tick, -1 none
  Hook<> on_timer;

 protected:
  void copy_from(const Control& model) override;

 private:
  friend class Session;
  void rearm();
  int interval_ = 0;
  std::int64_t due_ = -1;
};

// Static controls: they never take the focus.
// A control that shows a picture: a name of the picture store (empty: none), drawn at the
// control's top-left corner at its own size.
class PictureControl : public Control {
 public:
  const ustring& Picture() const { return picture_; }
  void Picture(ustring_view v) {
    picture_ = ustring(v);
    changed();
  }

 protected:
  PictureControl(Form& f, Kind k, ustring name, int index)
      : Control(f, k, std::move(name), index) {}
  void copy_from(const Control& model) override;

 private:
  ustring picture_;
};

class Image : public ControlOf<Kind::Image, PictureControl> {
 public:
  using ControlOf::ControlOf;
};

// A progress bar a program draws over a picture box.
struct ProgressBar {
  double filled = 0;  // the part of the box's width the bar covers, 0 to 1
  ustring text;       // shown centred
};

class PictureBox : public ControlOf<Kind::PictureBox, PictureControl> {
 public:
  using ControlOf::ControlOf;
  // The bar is drawn in the fore colour over white, its text in the fore colour and inverted where
  // the bar covers it. None: the plain picture box.
  const std::optional<ProgressBar>& Progress() const { return progress_; }
  void Progress(std::optional<ProgressBar> bar) {
    progress_ = std::move(bar);
    changed();
  }

 private:
  std::optional<ProgressBar> progress_;
};

class Frame : public ControlOf<Kind::Frame> {
 public:
  using ControlOf::ControlOf;
};

// Its ends and colour are plain fields, which tell no change: a front end compares them itself.
class Line : public ControlOf<Kind::Line> {
 public:
  using ControlOf::ControlOf;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  Color BorderColor = 0;
};

// What a file dialog is asked to show.
struct FileDialogRequest {
  ustring title, filter, default_ext, file_name;  // filter as "desc|*.EXT|..."
  long flags = 0;
  ustring InitDir;  // the folder it opens in (empty: where the front end opens it by itself)
};

// What became of a hard copy of a form.
struct PrintResult {
  ustring error;     // why nothing was printed (empty: it was printed or saved)
  ustring saved_to;  // the file the copy went to when no printer exists (empty: on paper)
  bool printed() const { return error.empty(); }
};

// Thrown by CommonDialog::ShowOpen when the user cancels and CancelError is set (the Basic error
// 32755).
struct DialogCancelled {};

// The common file dialog: never visible on the form, shown by ShowOpen.
class CommonDialog : public ControlOf<Kind::CommonDialog> {
 public:
  using ControlOf::ControlOf;
  ustring DialogTitle, Filter, DefaultExt, FileName, InitDir;
  long Flags = 0;
  bool CancelError = false;
  // Shows the dialog for opening a file; a choice sets FileName. Like a message box it is no
  // delivery point, and the active control owes its GotFocus afterwards.
  void ShowOpen();
};

struct Shortcut {
  int key = 0;    // 0: none
  int shift = 0;  // ShiftMask / CtrlMask / AltMask
  bool operator==(const Shortcut&) const = default;
};

// A menu title or entry. A title's Click runs when the menu opens, before its entries show.
class MenuItem : public ControlOf<Kind::Menu> {
 public:
  using ControlOf::ControlOf;
  MenuItem* parent() const { return parent_; }
  const std::vector<MenuItem*>& items() const { return items_; }
  bool Checked() const { return checked_; }
  void Checked(bool v) { checked_ = v; }
  Shortcut shortcut() const { return shortcut_; }
  void shortcut(Shortcut s) { shortcut_ = s; }
  bool separator() const { return Caption() == u"-"; }

 private:
  friend class Form;
  friend class Control;
  friend class Session;
  MenuItem* parent_ = nullptr;
  std::vector<MenuItem*> items_;
  bool checked_ = false;
  int opening_ = 0;  // the menu opening that last wrote Enabled (0: none)
  Shortcut shortcut_;
};

// Access keys of a caption: the characters after each single "&" ("&&" is a literal "&").
ustring access_keys(ustring_view caption);
// The caption without its access-key marks.
ustring strip_access_keys(ustring_view caption);

// ---- forms ------------------------------------------------------------------------------------

class Form {
 public:
  Form(Session& s, ustring name);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  const ustring& Name() const { return name_; }
  Session& session() const { return *session_; }
  long hwnd() const { return hwnd_; }

  // ---- building ----
  // Adds a control made at design time; index >= 0 makes it element `index` of the array `name`.
  template <class T>
  T& add(ustring name, int index = -1) {
    auto c = std::make_unique<T>(*this, std::move(name), index);
    T& r = *c;
    adopt(std::move(c));
    return r;
  }
  // The Basic `Load arr(index)`: a new element made from `model` (an element of the same array),
  // hidden, last in the tab order, with the model's properties and handlers.
  template <class T>
  T& Load(T& model, int index) {
    return static_cast<T&>(load_element(model, index));
  }
  // The Basic `Unload arr(index)` for an element loaded at run time.
  void Unload(Control& element);
  MenuItem& add_menu(ustring name, ustring caption, MenuItem* parent = nullptr,
                     Shortcut shortcut = {});

  // ---- lookup ----
  Control* control(ustring_view name, int index = -1) const;
  template <class T>
  T& get(ustring_view name, int index = -1) const {
    Control* c = control(name, index);
    check_kind(c, T::kKind, name, index);
    return static_cast<T&>(*c);
  }
  std::vector<Control*> controls() const;                // in creation order
  std::vector<Control*> array(ustring_view name) const;  // elements by Index
  std::vector<Control*> tab_order() const;
  // The visible stacking, back to front: graphical controls (labels, lines, images) first, then
  // the others, each layer in its ZOrder. Front ends draw in this order and hit-test in reverse.
  // Kept until a control is added or removed or changes its place, visibility or container.
  const std::vector<Control*>& z_order() const;
  // Counts that grow with what the form shows: every change of a control or of the form itself
  // (`changes`), and every change of where controls lie, which of them show, what holds them and
  // in what order, and of the form's own ground, size and menu bar (`layout_changes`).
  unsigned long changes() const { return changes_; }
  unsigned long layout_changes() const { return layout_changes_; }
  const std::vector<MenuItem*>& menus() const { return menus_; }  // titles

  // ---- properties ----
  const ustring& Caption() const { return caption_; }
  void Caption(ustring_view v) { caption_ = ustring(v); }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void Left(int v) { left_ = v; }
  void Top(int v) { top_ = v; }
  void Width(int v);   // raises Resize when it changes on a loaded form
  void Height(int v);  // raises Resize when it changes on a loaded form
  void Move(int left, int top, int width = -1, int height = -1);
  int WindowState() const { return window_state_; }
  void WindowState(int v);  // raises Resize when it changes
  int MousePointer() const { return mouse_pointer_; }
  void MousePointer(int v) { mouse_pointer_ = v; }
  bool KeyPreview() const { return key_preview_; }
  void KeyPreview(bool v) { key_preview_ = v; }
  Color BackColor() const { return back_; }
  void BackColor(Color c) {
    back_ = c;
    changed(true);
  }
  Color ForeColor() const { return fore_; }
  void ForeColor(Color c) { fore_ = c; }
  const Font& font() const { return font_; }
  Font& font() { return font_; }
  bool Enabled() const { return enabled_; }
  void Enabled(bool v) { enabled_ = v; }
  // The window's icon: a name of the picture store (empty: the front end's own).
  const ustring& Icon() const { return icon_; }
  void Icon(ustring_view v) { icon_ = ustring(v); }
  // The window stands for another program's (a help engine's): taking the focus there raises no
  // focus or activation events in this program, whose control keeps the focus it had.
  bool foreign = false;
  // Window decorations the front end draws.
  bool control_box = true, min_button = true, max_button = true, sizable = true;
  // Where the form's first show after its load puts it: where Left and Top say (vbStartUpManual),
  // centred over the form active then (vbStartUpOwner; the screen without one), or centred on the
  // screen (vbStartUpScreen), kept on the screen.
  int StartUpPosition() const { return start_up_position_; }
  void StartUpPosition(int v) { start_up_position_ = v; }
  // Whether the desktop's task bar lists the window.
  bool ShowInTaskbar() const { return show_in_taskbar_; }
  void ShowInTaskbar(bool v) { show_in_taskbar_ = v; }

  // ---- life ----
  bool loaded() const { return loaded_; }
  bool Visible() const { return visible_; }
  bool modal() const { return modal_; }
  // Runs Load once until the next Unload (the Basic `Load form`).
  void Load();
  // Loads, shows and activates the form. The first show raises Resize; Activate comes at the next
  // delivery point. Modal: returns when the form is hidden or unloaded, running the event loop
  // meanwhile; forms behind it take no input.
  void Show(int modal = vbModeless);
  void Hide();
  // QueryUnload (vbFormCode), then Unload; either may cancel. True when the form was unloaded.
  bool Unload();
  // Makes the form the active form (its active control keeps the focus it had).
  bool SetFocus();
  // Prints the form as drawn through the front end (the hard copy). A failure is answered, not
  // thrown: the result's error text says why; without a front end nothing can print.
  PrintResult PrintForm();
  // The form's own active control (null: none); the program's focus is the active form's.
  Control* ActiveControl() const { return active_; }

  Hook<> on_load, on_activate, on_deactivate, on_resize, on_click;
  Hook<int&, int> on_query_unload;  // Cancel (by reference), unload mode
  Hook<int&> on_unload;             // Cancel (by reference)
  // The program's end command, which the desktop's close of a form without a control box runs
  // (with its questions and checks) instead of unloading the form (rule 13).
  Hook<> on_close_command;
  Hook<int&, int> on_key_down, on_key_up;  // seen first when KeyPreview is on
  Hook<char16_t&> on_key_press;
  // The pointer over the bare area of the form (client twips), as for a control (rule 14).
  Hook<int, int, int, int> on_mouse_move;
  Hook<Control&, int, int, int> on_drag_over;
  Hook<Control&, int, int> on_drag_drop;

 private:
  friend class Control;
  friend class Session;
  void adopt(std::unique_ptr<Control> c);
  Control& load_element(Control& model, int index);
  void remove(Control* c);
  static void check_kind(const Control* c, Kind k, ustring_view name, int index);
  bool unload_with(int mode);   // QueryUnload and Unload with the given mode
  bool query_unload(int mode);  // QueryUnload alone; true when the form let itself be unloaded
  bool finish_unload();         // Unload and the rest; true when the form was unloaded
  void place_at_start_up();     // StartUpPosition, at the first show after a load
  void changed(bool layout) {
    ++changes_;
    if (layout) {
      ++layout_changes_;
      z_order_.clear();
    }
  }

  Session* session_;
  ustring name_;
  long hwnd_ = 0;
  std::vector<std::unique_ptr<Control>> controls_;
  std::vector<Control*> tab_order_;
  std::vector<MenuItem*> menus_;
  Control* active_ = nullptr;
  ustring caption_, icon_;
  int left_ = 0, top_ = 0, width_ = 9000, height_ = 6000;
  int window_state_ = vbNormal, mouse_pointer_ = vbDefault, start_up_position_ = vbStartUpManual;
  bool key_preview_ = false, enabled_ = true;
  Color back_ = 0x8000000F, fore_ = 0x80000012;
  Font font_;
  bool loaded_ = false, visible_ = false, modal_ = false, shown_once_ = false;
  bool show_in_taskbar_ = true;
  long z_front_ = 0, z_back_ = 0;  // the stacking places last given at the front and the back
  unsigned long changes_ = 0, layout_changes_ = 0;
  mutable std::vector<Control*> z_order_;  // empty: to be sorted again
};

// ---- the front end's side ---------------------------------------------------------------------

inline constexpr int TwipsPerPixel = 15;  // at 96 dpi

struct ScreenSize {
  int width = 1024 * TwipsPerPixel, height = 768 * TwipsPerPixel;  // twips
  bool operator==(const ScreenSize&) const = default;
};

// The program's pictures, by name: what Image, PictureBox, graphical CommandButton and Form::Icon
// name. The front end looks a name up here first, then among its own resources and files.
class PictureStore {
 public:
  struct Entry {
    std::string data;  // the image itself: XPM text, PNG or BMP bytes (empty when `path` is set)
    std::string path;  // else an image file, or a front end's resource (":/...")
  };
  // Adds or replaces the picture `name` (compared without case) from image data.
  void Add(ustring_view name, std::string data);
  // Adds or replaces the picture `name` as the image in a file or resource.
  void AddFile(ustring_view name, std::string path);
  void Remove(ustring_view name);
  const Entry* Find(ustring_view name) const;  // null: no such picture
  bool Has(ustring_view name) const { return Find(name) != nullptr; }
  PictureStore();
  PictureStore(const PictureStore& other);
  PictureStore& operator=(const PictureStore& other);
  // Grows with every change, so a front end knows when a drawn picture may have changed. Taken
  // from one count for all stores: a version and an entry's address name the same picture for as
  // long as the store lives, so a front end may keep the decoded image under them.
  unsigned version() const { return version_; }

 private:
  std::map<ustring, Entry> entries_;  // by the name in upper case
  unsigned version_;
};

// What the model asks of whoever shows it: the Qt front end, or the headless driver in tests.
class UiHost {
 public:
  virtual ~UiHost() = default;
  // Shows a message box and answers the button chosen (vbOK ...). Must not pump the session.
  virtual int message_box(const MsgBoxRequest& box) = 0;
  virtual void beep() {}
  // A modal loop or Session::run found nothing to do: block until input is posted (or timers may
  // be due). False: no input will come (the waiting loop then gives up with an error).
  virtual bool wait_for_input(Form* modal) = 0;
  // DoEvents found nothing to do (a program waiting in a DoEvents loop for a timer). The driver
  // may move its virtual clock on here.
  virtual void idle_in_do_events() {}
  // A handler's long step lets the windows repaint and take input, which is queued for after
  // the handler. Runs no handler and never waits.
  virtual void keep_drawn() {}
  // The help engine: open `context` of the help file (the file exists).
  virtual void show_help(const ustring& /*file*/, long /*context*/) {}
  // The common file dialog: the path chosen, or nothing when cancelled. Must not pump the session.
  virtual std::optional<ustring> file_dialog(const FileDialogRequest& /*request*/) { return {}; }
  // Prints the form as it is drawn (the hard copy) on the default printer; with none, the host
  // may save the copy to a file instead and name it. A host that cannot print answers an error.
  virtual PrintResult print_form(Form&) { return {ustring(kNoPrinter), {}}; }
  // The error of a print that found no printer.
  static constexpr ustring_view kNoPrinter = u"印刷できるプリンタがありません。";
  // Names of the installed screen fonts.
  virtual std::vector<ustring> screen_fonts() { return {}; }
  // The screen's size in twips (Screen.Width, Screen.Height): the primary screen's in the front
  // end; a host that shows nothing answers the default of 1024 x 768 pixels.
  virtual ScreenSize screen_size() { return {}; }
  // How far (twips, across and down together) a held pointer moves before a drag begins; a host
  // that shows nothing answers 4 pixels.
  virtual int drag_distance() { return 4 * TwipsPerPixel; }
  // Notifications for drawing; the model needs no answer.
  virtual void form_shown(Form&) {}
  virtual void form_hidden(Form&) {}
  virtual void program_ended() {}
};

// The program end (the Basic `End`): thrown by End(), caught at the outermost event boundary.
struct ProgramEnd {};

// Where the clipboard's text is kept: the desktop's clipboard, which a front end puts in, so that
// text copied in one program is pasted in any other.
class ClipboardStore {
 public:
  virtual ~ClipboardStore() = default;
  virtual std::optional<ustring> text() const = 0;  // none: the clipboard holds no text
  virtual void text(std::optional<ustring> t) = 0;
};

// The Basic `Clipboard`. Without a store of the desktop's (the headless driver, a program
// without windows) it keeps its text itself, for this session alone.
class Clipboard {
 public:
  void Clear() { put(std::nullopt); }
  void SetText(ustring_view t) { put(ustring(t)); }
  ustring GetText() const { return get().value_or(ustring()); }
  bool GetFormat(int format) const { return format == vbCFText && get().has_value(); }
  // The desktop's clipboard from now on (null: the session's own again).
  void store(std::shared_ptr<ClipboardStore> desktop) { desktop_ = std::move(desktop); }

 private:
  std::optional<ustring> get() const { return desktop_ ? desktop_->text() : own_; }
  void put(std::optional<ustring> t) {
    if (desktop_)
      desktop_->text(std::move(t));
    else
      own_ = std::move(t);
  }
  std::optional<ustring> own_;
  std::shared_ptr<ClipboardStore> desktop_;
};

struct AppInfo {
  ustring Path;   // the program folder, without a trailing "\"
  ustring Title;  // default title of message boxes
  ustring EXEName;
  ustring Command;  // the Basic `Command`: the arguments after the program (JoinCommand)
  // The arguments after the program one by one, each as the host gave its bytes (text::from_host:
  // a folder "d\xFF" stays itself, never "d\uFFFD"); Command is made of them.
  std::vector<ustring> Arguments;
};

// The arguments argv[1] ... argv[argc - 1] as texts that keep their bytes (text::from_host).
std::vector<ustring> HostArguments(int argc, const char* const* argv);

// The arguments after the program as one command line, as the programs read their `Command`:
// joined by one blank, an argument holding a blank put in double quotes.
ustring JoinCommand(const std::vector<ustring>& args);

// ---- the session: one program's toolkit --------------------------------------------------------

class Session {
 public:
  // The newest living session is the current one; the free functions below act on it.
  explicit Session(UiHost* host = nullptr);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  static Session& current();
  static bool has_current();
  struct Impl;  // the queue and delivery machinery, private to the layer

  UiHost* host() const { return host_; }
  void host(UiHost* h) { host_ = h; }

  // ---- forms ----
  Form& create_form(ustring name);
  Form* form(ustring_view name) const;
  std::vector<Form*> forms() const;
  Form* ActiveForm() const { return active_form_; }
  // The program's focus: the active control of the active form.
  Control* ActiveControl() const;
  // The control that last got GotFocus and has not had its LostFocus.
  Control* focus_holder() const { return holder_; }
  Control* from_hwnd(long hwnd) const;
  Form* form_from_hwnd(long hwnd) const;

  // ---- raw input, as a front end delivers it ----
  // A key pressed; `ch` is the character it produces (0 none), as the keyboard layout gives it.
  void post_key_down(int key, int shift, char16_t ch = 0);
  void post_key_up(int key, int shift);
  // Text committed by the input method, with its reading where the front end knows it, for the
  // control it was composed in (`target`, a hwnd; 0: the one with the focus), even when the focus
  // has left it since.
  void post_ime_commit(ustring_view text, ustring_view reading = {}, long target = 0);
  // A click (press and release) on a control; `dbl` makes it the second click of a double click.
  // `caret`: in a text box, the character boundary drawn nearest the pointer (-1: the model counts
  // it from x in half-width cells of the box's font).
  void post_click(Control& c, int button = LeftButton, int shift = 0, int x = -1, int y = -1,
                  bool dbl = false, int caret = -1);
  // A click on the bare area of a form, where no control lies.
  void post_form_click(Form& f, int button = LeftButton, int shift = 0, int x = -1, int y = -1);
  // A user's pick of an entry of a list box or an open combo box list; `shift` (ShiftMask,
  // CtrlMask) is held during a list box's click.
  void post_pick(ListControl& list, int entry, int shift = 0);
  // The user moves the scroll bar's thumb or clicks its arrows or track.
  void post_scroll(VScrollBar& bar, int value);
  // The user opens a menu title (its Click), or opens the menu and chooses an entry in one go
  // (each title above it opens first; a disabled or hidden entry then does nothing).
  void post_menu_open(MenuItem& title);
  void post_menu(MenuItem& entry);
  // The user chooses an entry from the menu opened by post_menu_open: the top title's Click ran
  // when it opened, so only the Clicks of the submenu titles between and of the entry run.
  void post_menu_choose(MenuItem& entry);
  // The pointer's own steps (rule 14), for presses that may begin a drag: a button pressed over
  // a control and held (`dbl`: the second press of a double click); the pointer moving over a
  // control, over the bare area of a form or outside every window, with `buttons` held
  // (LeftButton ...); the button let go there. Coordinates are twips of what is under the
  // pointer (a form's: its client area); `caret` as for post_click.
  void post_mouse_press(Control& c, int button = LeftButton, int shift = 0, int x = 0, int y = 0,
                        bool dbl = false, int caret = -1);
  void post_mouse_move(Control& c, int buttons, int shift, int x, int y);
  void post_mouse_move(Form& f, int buttons, int shift, int x, int y);
  void post_mouse_move_outside(int buttons, int shift);
  void post_mouse_release(Control& c, int button, int shift, int x, int y);
  void post_mouse_release(Form& f, int button, int shift, int x, int y);
  void post_mouse_release_outside(int button, int shift);
  // The control being dragged (null: no drag), for the front end's pointer.
  Control* drag_source() const;
  // The user closes a form's window (QueryUnload with `mode`).
  void post_close(Form& f, int mode = vbFormControlMenu);
  void post_resize(Form& f, int width, int height);
  // The user activates a form's window (clicking its caption, switching windows).
  void post_activate(Form& f);
  // The user minimises, maximises or restores a form's window (vbNormal ...).
  void post_window_state(Form& f, int state);
  // The Basic `SendKeys`: keys in its notation ("abc", "{ENTER}", "{DEL}", "{TAB}", "+{TAB}",
  // "^c", "%f", "{F4}", "~") queued behind the pending input, for whoever has the focus then.
  void SendKeys(ustring_view keys);

  // ---- the loop ----
  // Delivers pending focus changes and dispatches one queued event or due timer tick. False when
  // there was nothing to do.
  bool pump_one();
  // Pumps until nothing is left (no input queued, no timer due).
  void pump();
  // DoEvents: lets pending window events run (a delivery point).
  void DoEvents();
  // Within a long step of a handler: the windows repaint and their input is queued for after
  // the handler, as behind any handler; runs no handler. True when an Esc came for whoever has
  // the focus (the user's cancel of the step): it is taken out of the queue. Without
  // `take_escape` an Esc stays queued for after the step, which cannot be cancelled.
  bool KeepDrawn(bool take_escape = true);
  // Runs the loop until the program ends or no form is loaded, waiting on the host for input.
  void run();
  // Runs `fn` as an outermost handler: ProgramEnd is caught, focus is delivered after it.
  void call(const std::function<void()>& fn);
  // The desktop ends the session (log-out or shut-down: vbAppWindows; a termination signal:
  // vbAppTaskManager): QueryUnload with `mode` on every loaded form, then, when none cancelled,
  // their Unload. Runs as a handler (outermost when no handler runs). True when the session may
  // end: every form unloaded, or the program ended on the way.
  bool end_session(int mode);
  bool ended() const { return ended_; }
  bool in_message_box() const { return box_depth_ > 0; }
  // Actions run once when the program ends (files flushed and closed).
  void at_end(std::function<void()> action);

  // ---- virtual clock ----
  std::int64_t now() const { return now_; }
  // Moves the clock on; ticks that fall due are dispatched by the loop as it pumps.
  void set_time(std::int64_t ms);
  std::int64_t next_timer_due() const;  // -1: no timer running

  // ---- services ----
  int MsgBox(ustring_view prompt, int style = vbOKOnly, ustring_view title = {});
  void Beep();
  Clipboard& clipboard() { return clipboard_; }
  AppInfo& app() { return app_; }
  std::vector<ustring> screen_fonts() const;  // Screen.Fonts
  // Screen.Width and Screen.Height in twips, from the host (the default size without one).
  int ScreenWidth() const;
  int ScreenHeight() const;
  PictureStore& pictures() { return pictures_; }
  int MousePointer() const { return mouse_pointer_; }  // Screen.MousePointer
  void MousePointer(int v) { mouse_pointer_ = v; }
  // Reading of the input method's last committed text (empty when the front end gave none).
  const ustring& ime_reading() const { return ime_reading_; }
  // A filter that sees every key before menus and controls; answering true consumes it.
  using KeyFilter = std::function<bool(Form& form, int key, int shift)>;
  int add_key_filter(KeyFilter f);
  void remove_key_filter(int id);
  // Runs the button's Click synchronously, as a sent BM_CLICK does (rule 9). False when it is
  // not a button or is disabled.
  bool send_click(Control& c);

  // ---- log ----
  // With logging on, every key arriving, event raised, box shown and beep is noted in order, e.g.
  // "Key 13 0" (a key before menus and controls see it), "KeyDown HD_A 13 0", "KeyPress HD_A 'x'",
  // "GotFocus BD_B(2)", "Click MN_Execute", "Timer TM_StartUp", "MsgBox 33 title: text = 1",
  // "Beep", "End".
  void logging(bool on) { logging_ = on; }
  bool logging() const { return logging_; }
  const std::vector<std::string>& log() const { return log_; }
  void clear_log() { log_.clear(); }
  void note(std::string text);  // adds a line when logging is on

  // Per-session state of a service layer built on this one (the Windows stand-ins keep their
  // registrations here): one default-constructed T per session.
  template <class T>
  T& extension() {
    auto& p = extensions_[std::type_index(typeid(T))];
    if (!p) p = std::make_shared<T>();
    return *static_cast<T*>(p.get());
  }

 private:
  friend class Control;
  friend class Form;
  friend class TextBox;
  friend class ListControl;
  friend class ListBox;
  friend class ComboBox;
  friend class CheckBox;
  friend class OptionButton;
  friend class VScrollBar;
  friend class Timer;
  friend class CommonDialog;
  friend class TextEditor;
  std::unique_ptr<Impl> impl_;

  UiHost* host_;
  Session* previous_;
  Form* active_form_ = nullptr;
  Control* holder_ = nullptr;
  Clipboard clipboard_;
  PictureStore pictures_;
  AppInfo app_;
  ustring ime_reading_;
  std::int64_t now_ = 0;
  int mouse_pointer_ = vbDefault;
  int box_depth_ = 0;
  bool ended_ = false, logging_ = false;
  std::vector<std::string> log_;
  std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

// ---- the Basic globals, acting on the current session ------------------------------------------

int MsgBox(ustring_view prompt, int style = vbOKOnly, ustring_view title = {});
void Beep();
void DoEvents();
[[noreturn]] void End();
Clipboard& clipboard();
AppInfo& App();
// Screen.Width and Screen.Height (twips) of the current session's host, for centring forms.
int ScreenWidthTwips();
int ScreenHeightTwips();
// The current session's picture store: Pictures().Add(u"Lamp", xpm_text).
PictureStore& Pictures();
void SendKeys(ustring_view keys);

}  // namespace qx::forms
