// Inside of the front end: the window of one form and the state the windows share.
#pragma once

#include <QElapsedTimer>
#include <QHelpEvent>
#include <QMenu>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/qt/qt.h"
#include "platform/qt/view.h"

namespace qx::qt {

class FormWindow;

// What lies under the pointer: a control or the bare area of a form, the point in its twips;
// neither when the pointer is outside every window (or over a menu bar).
struct Spot {
  forms::Form* form = nullptr;
  forms::Control* control = nullptr;
  int x = 0, y = 0;
};

class Host {
 public:
  Host(FrontEnd& fe, forms::Session& s);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  FrontEnd& fe;
  forms::Session& s;
  std::map<long, std::unique_ptr<FormWindow>> windows;  // by the form's hwnd
  QElapsedTimer elapsed;
  std::int64_t base = 0;
  std::function<std::int64_t()> clock;
  long menu_title = 0;  // a menu title the user opened: its list shows once the loop is idle
  bool menu_by_keyboard = false;  // then its first entry is highlighted
  long shown_active = 0;          // the form whose window was last brought forward
  long user_activated =
      0;            // a form whose window the user brought forward: told once the loop is idle
  QString preedit;  // the input method's composition
  int preedit_cursor = 0;
  std::vector<PreeditSpan> preedit_spans;
  long preedit_control = 0;  // the box it is composed in
  long committing = 0;       // a box whose composition was asked to commit and has not yet
  // What the last request to commit brought, and when: the same text again at once, before
  // anything more was composed or typed, is the input method committing twice.
  QString settled;
  std::int64_t settled_at = 0;
  // Asks the input method to commit what it composes (a test puts a fake in its place).
  std::function<void()> commit_input_method;
  // The last composition made only of kana (what was typed before conversion): the reading its
  // commit passes to the program. The input method gives none of its own.
  QString reading;
  // Turns the desktop's input method on or off (a box's IMEMode 4 or 3 takes the focus).
  std::function<void(bool on)> switch_input_method;
  // Whether the desktop has a default printer for the hard copy (else it goes to a PDF file).
  std::function<bool()> has_printer;
  long updated_focus = -1;  // the control the input method last asked about
  long told_focus = -1;     // the box whose mode was last told, its window holding the keyboard
  // What a session end met inside a handler threw (the program's end): thrown again once Qt's
  // loop has returned to the model, never through Qt.
  std::exception_ptr pending;
  bool drag_cursor = false;  // the drag pointer is shown (the model drags a control)

  void tick();
  // The front end's clock (a test sets it).
  std::int64_t now_ms() const { return clock ? clock() : base + elapsed.elapsed(); }
  void rethrow_pending();
  // Asks the input method to commit what is being composed, to its own box, before the model
  // hears of anything that may move the focus. A late commit still finds that box.
  void settle_composition();
  FormWindow* window_of(long form_hwnd) const;
  // Whether the window of control `c` holds the keyboard (the desktop's focus window).
  bool holds_keyboard(const forms::Control* c) const;
  void refresh();
  bool idle();
  // The user opens a menu title: its Click goes through the model, then its list shows.
  void request_menu(forms::MenuItem& title, bool by_keyboard);
  void open_menu(FormWindow& w, forms::MenuItem& title);
  void drop_list(FormWindow& w, forms::ComboBox& c);
  // What is under a point of the screen: `first`'s window is looked at before the others (it has
  // the pointer while a button pressed in it is held).
  Spot spot_at(QPoint global, const FormWindow* first) const;
  // The pointer moves or its held button is let go there: the model hears it.
  void pointer_moved(QPoint global, const FormWindow* first, int buttons, int shift);
  void pointer_released(QPoint global, const FormWindow* first, int button, int shift);
  int message_box(const forms::MsgBoxRequest& box);
};

class FormWindow : public QWidget {
 public:
  FormWindow(Host& host, forms::Form& f);
  long hwnd() const { return hwnd_; }
  forms::Form* form() const;
  // Caption, decorations, modality, size and visibility from the model, and a repaint of what it
  // changed in the picture. True when something is to be drawn again.
  bool sync();
  // Where a control lies in the window (null rect when it is not drawn).
  QRect rect_of(const forms::Control& c) const;

  int hot_title = -1;  // menu title highlighted: keyboard menu mode or an open menu
  // The front end shows the window or brings it forward: the activation that follows (until
  // own_activation, on Host::elapsed) is no choice of the user's.
  void expect_activation();
  qint64 own_activation = -1;
  std::map<long, ListView> lists;
  // The window a modal form was shown over: it stands on top of it and gives the keyboard back to
  // it when it goes (0: none).
  long owner = 0;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void inputMethodEvent(QInputMethodEvent* e) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void changeEvent(QEvent* e) override;

 private:
  void activated();
  // Tells the window manager which decorations and functions the form has, in the hints it honours.
  void window_manager_hints(const forms::Form& f);
  // Shows the tip of the control under the pointer (none: hides any tip shown).
  void tool_tip(QHelpEvent* e);
  // Passes committed text to the box `own` it was composed in, with its reading.
  void take_commit(const forms::ustring& text, long own);
  // A composition of what was typed (no kanji yet) becomes the reading of its commit.
  void note_reading(const forms::ustring& preedit);
  void key_press(QKeyEvent* e);
  void key_release(QKeyEvent* e);
  void menu_mode_key(QKeyEvent* e);
  void press(QMouseEvent* e, bool dbl);
  // One step of the scroll bar's pressed arrow or track part, the pointer at `cp` (form pixels).
  void scroll_step(forms::VScrollBar& v, QPoint cp);
  void repeat_scroll();
  forms::TextBox* focused_box() const;
  // What the model and the user's hand (a button held, a menu title, a composition) show now.
  PaintState paint_state();
  // Queues a repaint of the controls whose look changed since the last one, where they were and
  // where they are; the whole window when the form's own look changed. Only the controls the
  // model marked changed are looked at again, unless the layout or what the window adds (focus,
  // pressed button, composition, default button, pictures, list views) changed.
  bool repaint_changes();
  // The form's stacking, laid out again only when its layout changed.
  const std::vector<Placed>& placed(const forms::Form& f);

  Host& host_;
  long hwnd_;
  // Where the window was last put by the program's Left and Top or by the user (pixels).
  std::optional<QPoint> placed_;
  bool pointer_held_ = false;  // a press the model holds (a drag may follow) until its release
  std::optional<Qt::WindowFlags> flags_;  // as last applied: Qt may report them adjusted
  std::optional<forms::ustring> icon_;    // the form's picture name as last applied
  bool alt_alone_ = false;  // Alt went down with no key after it: its release enters the menu bar
  long pressed_ = 0;        // control held down by the mouse
  bool pressed_dbl_ = false;
  ScrollPart pressed_part_ = ScrollPart::None;
  int drag_offset_ = 0;  // thumb drag: pointer distance from the thumb's top
  int last_drag_value_ = 0;
  static constexpr int kRepeatDelayMs = 350, kRepeatIntervalMs = 50;
  QTimer repeat_;             // steps a held arrow or track part
  QPoint held_at_;            // where the pointer holds it (form pixels)
  std::optional<bool> busy_;  // the hourglass as last applied
  // The looks last queued for drawing, by hwnd; `seen` tells the controls no longer drawn.
  struct Drawn {
    Look look;
    unsigned seen = 0;
  };
  std::map<long, Drawn> looks_;
  std::optional<FormLook> form_look_;
  FormLook form_scratch_;
  Look scratch_;
  unsigned generation_ = 0;
  std::vector<Placed> stacked_;
  std::optional<unsigned long> stacked_layout_;  // the form's layout count stacked_ was laid out at
  // What the looks were last taken at: the form's counts, and what the window adds to the model.
  struct Context {
    const forms::Control* focus = nullptr;
    const forms::Control* defaulted = nullptr;
    long pressed = 0;
    ScrollPart pressed_part = ScrollPart::None;
    int hot_title = -1;
    QString preedit;
    int preedit_cursor = 0;
    std::vector<PreeditSpan> preedit_spans;
    unsigned pictures = 0;
    bool operator==(const Context&) const = default;
  };
  std::optional<unsigned long> looked_changes_, looked_layout_;
  Context looked_context_;
  std::map<long, ListView> looked_lists_;
};

// A menu list that knows both access keys of every entry and steps to the neighbouring title on
// Left and Right, so the keyboard walks the whole menu bar.
class MenuPopup : public QMenu {
 public:
  explicit MenuPopup(QWidget* parent) : QMenu(parent) {}
  std::map<QAction*, forms::ustring> keys;
  int step = 0;  // -1 / +1: the user moved to the neighbouring title

 protected:
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace qx::qt
