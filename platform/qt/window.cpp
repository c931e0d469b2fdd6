#include "platform/qt/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QInputMethodEvent>
#include <QTextCharFormat>
#include <QKeyEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QToolTip>
#include <QWheelEvent>

#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "platform/qt/convert.h"
#include "platform/text/kana.h"

#ifdef QX_HAVE_XCB
#include <QGuiApplication>
#include <xcb/xcb.h>
#endif

namespace qx::qt {

using namespace forms;

namespace {

// An input method that commits twice on one request (ibus) sends the second within this (ms).
constexpr std::int64_t kCommitEchoMs = 300;

// Text may arrive decomposed (a kana and a combining voicing mark): one character each.
QString composed(const QString& t) { return t.normalized(QString::NormalizationForm_C); }

bool same_key(char16_t a, char16_t b) {
  auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; };
  return up(a) == up(b);
}

bool has_key(const ustring& keys, char16_t c) {
  for (char16_t k : keys)
    if (same_key(k, c)) return true;
  return false;
}

// The characters an Alt combination may name an access key by: the key's letter or digit, and the
// character the layout gives (a half-width kana on a kana keyboard).
ustring access_chars(const QKeyEvent& e, int key) {
  ustring out;
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) out += static_cast<char16_t>(key);
  const QString t = e.text();
  if (t.size() == 1 && t.at(0).isPrint()) out += t.at(0).unicode();
  return out;
}

MenuItem* title_for(const Form& f, const ustring& chars) {
  for (MenuItem* t : f.menus()) {
    if (!t->Visible()) continue;
    const ustring keys = access_keys(t->Caption());
    for (char16_t c : chars)
      if (has_key(keys, c)) return t;
  }
  return nullptr;
}

// A key that only modifies others (or locks them): while a composition is open the input method
// lets it through (a Shift for a capital or a symbol, a Shift or Ctrl held for an arrow that
// re-cuts a segment), and it is still part of what is being composed.
bool modifier_alone(int qt_key) {
  switch (qt_key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock: return true;
    default: return false;
  }
}

bool holds_kana(ustring_view s) {
  return std::any_of(s.begin(), s.end(),
                     [](char16_t c) { return text::is_kana(ustring_view(&c, 1)); });
}

int mouse_button(Qt::MouseButton b) {
  switch (b) {
    case Qt::RightButton: return RightButton;
    case Qt::MiddleButton: return MiddleButton;
    default: return LeftButton;
  }
}

int mouse_buttons(Qt::MouseButtons b) {
  return (b & Qt::LeftButton ? LeftButton : 0) | (b & Qt::RightButton ? RightButton : 0) |
         (b & Qt::MiddleButton ? MiddleButton : 0);
}

}  // namespace

FormWindow::FormWindow(Host& host, Form& f) : QWidget(nullptr), host_(host), hwnd_(f.hwnd()) {
  setAttribute(Qt::WA_InputMethodEnabled);
  setAttribute(Qt::WA_KeyCompression, false);
  setFocusPolicy(Qt::StrongFocus);
  setContextMenuPolicy(Qt::PreventContextMenu);
  setAcceptDrops(false);
  setMouseTracking(true);  // the program hears the pointer move with no button held too
  repeat_.setSingleShot(true);
  connect(&repeat_, &QTimer::timeout, this, [this] { repeat_scroll(); });
}

Form* FormWindow::form() const { return host_.s.form_from_hwnd(hwnd_); }

bool FormWindow::sync() {
  Form* f = form();
  if (!f) return false;
  setWindowTitle(qstr(f->Caption()));
  if (icon_ != f->Icon()) {
    icon_ = f->Icon();
    const QImage image = picture(&host_.s.pictures(), f->Icon());
    const QIcon icon = image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image));
    setWindowIcon(icon);  // none: the program's
    // The first picture a form brings is the program's own, which the desktop shows for it.
    if (QGuiApplication::windowIcon().isNull()) QGuiApplication::setWindowIcon(icon);
  }
  // A form without a control box has no system menu and no buttons on its caption.
  // A tool window is what desktops leave out of their task bars.
  Qt::WindowFlags flags =
      (f->ShowInTaskbar() ? Qt::Window : Qt::Tool) | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  // Nor any caption when its caption is empty as well: only the border stands, as a pick list
  // wants it. Shown modally it is a popup of the window it opened over: it takes the mouse and
  // the keyboard, and no window manager frames or moves it.
  const bool bare = !f->control_box && f->Caption().empty();
  if (bare) flags |= Qt::FramelessWindowHint;
  if (bare && f->modal()) flags = Qt::Popup | Qt::FramelessWindowHint;
  if (f->control_box) {
    flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (f->min_button) flags |= Qt::WindowMinimizeButtonHint;
    if (f->max_button && f->sizable) flags |= Qt::WindowMaximizeButtonHint;
  }
  const Qt::WindowModality modality = f->modal() ? Qt::ApplicationModal : Qt::NonModal;
  bool visible = isVisible();
  if (flags_ != flags || windowModality() != modality) {
    if (visible) hide();  // decorations and modality change on a hidden window only
    setWindowFlags(flags);
    setWindowModality(modality);
    flags_ = flags;
    visible = false;
  }
  const QSize size(px(f->Width()), px(f->Height()) + menu_bar_height(*f));
  if (f->sizable) {
    setMinimumSize(1, 1);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (f->WindowState() == vbNormal && this->size() != size) resize(size);
  } else {
    setFixedSize(size);
  }
  const bool busy = f->MousePointer() == vbHourglass || host_.s.MousePointer() == vbHourglass;
  if (busy_ != busy) {
    // Only on a change: a window system may answer a cursor set with events that wake the loop.
    busy_ = busy;
    if (busy)
      setCursor(Qt::WaitCursor);
    else
      unsetCursor();
  }
  // The program placed the window: before its first show, or anew since it was last put.
  const QPoint place(px(f->Left()), px(f->Top()));
  if (placed_ != place && f->WindowState() == vbNormal) {
    placed_ = place;
    move(place);
  }
  if (!visible) {
    // A modal form stands over the window that was in front when it was shown, for as long as it
    // is shown; a window manager keeps it there and gives that window the keyboard back after it.
    owner = f->modal() && host_.shown_active != hwnd_ ? host_.shown_active : 0;
    FormWindow* over = owner ? host_.window_of(owner) : nullptr;
    winId();
    if (QWindow* handle = windowHandle())
      handle->setTransientParent(over && over->isVisible() ? over->windowHandle() : nullptr);
    window_manager_hints(*f);
    expect_activation();  // showing activates the window: that is no choice of the user's
    switch (f->WindowState()) {
      case vbMinimized: showMinimized(); break;
      case vbMaximized: showMaximized(); break;
      default: show();
    }
  } else if (f->WindowState() == vbMinimized && !isMinimized()) {
    showMinimized();
  } else if (f->WindowState() == vbMaximized && !isMaximized()) {
    showMaximized();
  } else if (f->WindowState() == vbNormal && (isMinimized() || isMaximized())) {
    showNormal();
  }
  return repaint_changes();
}

const std::vector<Placed>& FormWindow::placed(const Form& f) {
  if (stacked_layout_ != f.layout_changes()) {
    stacked_ = stacking(f);
    stacked_layout_ = f.layout_changes();
  }
  return stacked_;
}

bool FormWindow::repaint_changes() {
  Form* f = form();
  if (!f) return false;
  const PaintState st = paint_state();
  bool laid_out = stacked_layout_ == f->layout_changes();
  // A line's ends and colour are plain fields that tell the model nothing: compared here.
  for (const Placed& pl : stacked_) {
    if (!laid_out) break;
    if (pl.control->kind() != Kind::Line) continue;
    const auto& l = static_cast<const Line&>(*pl.control);
    auto it = looks_.find(l.hwnd());
    const std::array<int, 5> ends{l.X1, l.Y1, l.X2, l.Y2, static_cast<int>(l.BorderColor)};
    laid_out = it != looks_.end() &&
               std::equal(ends.begin(), ends.end(), it->second.look.state.begin() + 4);
  }
  if (!laid_out) stacked_layout_.reset();
  const auto& placed = this->placed(*f);
  const Context now{st.focus,
                    default_button(placed, st),
                    st.pressed,
                    st.pressed_part,
                    st.hot_title,
                    st.preedit,
                    st.preedit_cursor,
                    st.preedit_spans,
                    host_.s.pictures().version()};
  const bool all = !laid_out || looked_layout_ != f->layout_changes() || now != looked_context_ ||
                   lists != looked_lists_;
  if (!all && looked_changes_ == f->changes()) return false;
  bool whole = false;
  if (all) {
    look_of(*f, hot_title, form_scratch_);
    whole = form_look_ != form_scratch_;
    if (whole) form_look_ = form_scratch_;
  }
  const int bar = menu_bar_height(*f);
  QRegion dirty;
  ++generation_;
  for (const Placed& pl : placed) {
    // Else only what changed since the looks were last taken.
    if (!all && pl.control->changes() <= *looked_changes_) continue;
    look_of(pl, st, now.defaulted, scratch_);
    auto [it, fresh] = looks_.try_emplace(pl.control->hwnd());
    Drawn& d = it->second;
    d.seen = generation_;
    if (!fresh && d.look == scratch_) continue;
    if (!fresh) dirty += drawn_rect(d.look).translated(0, bar);
    dirty += drawn_rect(scratch_).translated(0, bar);
    std::swap(d.look, scratch_);
  }
  for (auto it = looks_.begin(); all && it != looks_.end();) {
    if (it->second.seen == generation_) {
      ++it;
      continue;
    }
    dirty += drawn_rect(it->second.look).translated(0, bar);  // hidden or gone: its ground shows
    it = looks_.erase(it);
  }
  looked_changes_ = f->changes();
  looked_layout_ = f->layout_changes();
  if (all) looked_context_ = now;
  if (lists != looked_lists_) looked_lists_ = lists;  // taking a list's look brings its view along
  if (whole) {
    update();
    return true;
  }
  if (dirty.isEmpty()) return false;
  update(dirty);
  return true;
}

PaintState FormWindow::paint_state() {
  PaintState st;
  Control* focus = host_.s.ActiveControl();
  if (focus && focus->form().hwnd() == hwnd_) st.focus = focus;
  if (st.focus && st.focus->hwnd() == host_.preedit_control) {
    st.preedit = host_.preedit;
    st.preedit_cursor = host_.preedit_cursor;
    st.preedit_spans = host_.preedit_spans;
  }
  st.pressed = pressed_;
  st.pressed_part = pressed_part_;
  st.hot_title = hot_title;
  st.lists = &lists;
  return st;
}

QRect FormWindow::rect_of(const Control& c) const {
  const Form* f = form();
  if (!f) return {};
  for (const auto& pl : stacking(*f))
    if (pl.control == &c) return pl.rect.translated(0, menu_bar_height(*f));
  return {};
}

TextBox* FormWindow::focused_box() const {
  Control* c = host_.s.ActiveControl();
  if (!c || c->kind() != Kind::TextBox || c->form().hwnd() != hwnd_) return nullptr;
  return static_cast<TextBox*>(c);
}

// ---- keys ---------------------------------------------------------------------------------------

bool FormWindow::event(QEvent* e) {
  switch (e->type()) {
    case QEvent::ShortcutOverride:  // every key is the model's: menu shortcuts included
      e->accept();
      return true;
    case QEvent::KeyPress: key_press(static_cast<QKeyEvent*>(e)); return true;
    case QEvent::KeyRelease: key_release(static_cast<QKeyEvent*>(e)); return true;
    case QEvent::WindowActivate:
      activated();
      // The input method keeps a state per window: the focused box's mode is told again to this
      // one, which now has the keyboard (a list or dialog closed over it had it).
      host_.told_focus = -1;
      break;
    case QEvent::FocusIn:  // back from a popup list, which takes the keyboard but not the
                           // activation
      host_.told_focus = -1;
      break;
    case QEvent::WindowDeactivate: alt_alone_ = false; break;
    case QEvent::ToolTip: tool_tip(static_cast<QHelpEvent*>(e)); return true;
    default: break;
  }
  return QWidget::event(e);
}

void FormWindow::tool_tip(QHelpEvent* e) {
  const Form* f = form();
  const int bar = f ? menu_bar_height(*f) : 0;
  const auto placed = f ? stacking(*f) : std::vector<Placed>{};
  const Placed* hit = e->pos().y() >= bar ? control_at(placed, e->pos() - QPoint(0, bar)) : nullptr;
  // A disabled control takes no pointer, so it shows no tip.
  if (!hit || !hit->control->Enabled() || hit->control->ToolTipText().empty()) {
    QToolTip::hideText();
    e->ignore();
    return;
  }
  QToolTip::showText(e->globalPos(), qstr(hit->control->ToolTipText()), this,
                     (hit->rect & hit->clip).translated(0, bar));
}

void FormWindow::window_manager_hints(const Form& f) {
#ifdef QX_HAVE_XCB
  auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  if (!c || (windowFlags() & Qt::WindowType_Mask) == Qt::Popup) return;
  // Motif's hints, both fields: for a caption without buttons Qt writes the functions alone, which
  // window managers such as openbox ignore, and they then offer maximise and resize anyway.
  enum : std::uint32_t { kFunctions = 1, kDecorations = 2 };
  enum : std::uint32_t {
    kFuncResize = 2,
    kFuncMove = 4,
    kFuncMinimize = 8,
    kFuncMaximize = 16,
    kFuncClose = 32
  };
  enum : std::uint32_t {
    kBorder = 2,
    kResizeHandle = 4,
    kTitle = 8,
    kMenu = 16,
    kMinimize = 32,
    kMaximize = 64
  };
  std::uint32_t functions = kFuncMove, decorations = 0;
  if (!(windowFlags() & Qt::FramelessWindowHint)) decorations = kBorder | kTitle;
  if (f.sizable) {
    functions |= kFuncResize;
    if (decorations) decorations |= kResizeHandle;
  }
  if (f.control_box) {
    functions |= kFuncClose;
    decorations |= kMenu;
    if (f.min_button) {
      functions |= kFuncMinimize;
      decorations |= kMinimize;
    }
    if (f.max_button && f.sizable) {
      functions |= kFuncMaximize;
      decorations |= kMaximize;
    }
  }
  const std::uint32_t hints[5] = {kFunctions | kDecorations, functions, decorations, 0, 0};
  static constexpr char kName[] = "_MOTIF_WM_HINTS";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr);
  if (!atom) return;
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()), atom->atom,
                      atom->atom, 32, 5, hints);
  std::free(atom);
  xcb_flush(c);
#else
  (void)f;
#endif
}

void FormWindow::expect_activation() { own_activation = host_.elapsed.elapsed() + 1000; }

void FormWindow::activated() {
  // A window system may activate late, or not at all: an old request is no longer ours.
  const bool own = own_activation >= 0 && host_.elapsed.elapsed() <= own_activation;
  own_activation = -1;
  Form* f = form();
  Session& s = host_.s;
  if (!f || s.ended()) return;
  if (f == s.ActiveForm()) {
    host_.user_activated = 0;
  } else if (own) {
    host_.shown_active = 0;  // the model's active form keeps the front: bring it back there
  } else {
    // A click into the window also arrives as input and may activate the form itself; whichever
    // comes, the activation is told to the model once the loop has taken both.
    host_.user_activated = hwnd_;
  }
}

void FormWindow::key_press(QKeyEvent* e) {
  Form* f = form();
  if (!f || host_.s.ended()) return;
  // A key the input method lets through may move the focus: what was composed goes in first.
  // A modifier alone moves nothing and belongs to the composition.
  if (!modifier_alone(e->key())) {
    host_.settled.clear();
    host_.settle_composition();
  }
  if (hot_title >= 0) {
    menu_mode_key(e);
    return;
  }
  const int key = key_code(*e);
  int shift = shift_state(e->modifiers());
  if (e->key() == Qt::Key_Backtab) shift |= ShiftMask;
  if (key != VK_MENU)
    alt_alone_ = false;
  else if (!e->isAutoRepeat())
    alt_alone_ = true;
  // A popup holds the keyboard, so no window manager sees Alt+F4 to close it: it is the
  // desktop's close all the same.
  if (key == VK_F4 && shift == AltMask && windowType() == Qt::Popup) {
    host_.s.post_close(*f, vbFormControlMenu);
    return;
  }
  // Alt with an access key of a menu title opens that menu.
  if ((shift & AltMask) && !(shift & CtrlMask) && key != VK_MENU) {
    Form* input = host_.s.ActiveForm();
    if (MenuItem* t = input ? title_for(*input, access_chars(*e, key)) : nullptr) {
      host_.request_menu(*t, true);
      return;
    }
  }
  if (key == 0) {
    // A character no key code stands for reaches the model as typed text (a voicing mark sent
    // as a key of its own as well: the model composes it with its kana).
    const QString t = composed(e->text());
    if (!t.isEmpty() && t.at(0).isPrint()) host_.s.post_ime_commit(ustr(t));
    return;
  }
  host_.s.post_key_down(key, shift, typed_char(*e, key, shift));
}

void FormWindow::key_release(QKeyEvent* e) {
  Form* f = form();
  if (!f || host_.s.ended() || e->isAutoRepeat() || hot_title >= 0) return;
  const int key = key_code(*e);
  if (key == 0) return;
  host_.s.post_key_up(key, shift_state(e->modifiers()));
  if (key == VK_MENU && alt_alone_) {
    // Alt pressed and let go on its own: the menu bar takes the keyboard.
    alt_alone_ = false;
    if (menu_bar_height(*f) > 0 && host_.s.ActiveForm() == f) {
      hot_title = 0;
      update();
    }
  }
}

void FormWindow::menu_mode_key(QKeyEvent* e) {
  Form* f = form();
  const auto titles = menu_titles(*f, width());
  const int n = static_cast<int>(titles.size());
  if (n == 0) {
    hot_title = -1;
    return;
  }
  hot_title = std::clamp(hot_title, 0, n - 1);
  switch (e->key()) {
    case Qt::Key_Left: hot_title = (hot_title + n - 1) % n; break;
    case Qt::Key_Right: hot_title = (hot_title + 1) % n; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_Space: host_.request_menu(*titles[hot_title].title, true); break;
    case Qt::Key_Escape:
    case Qt::Key_Alt:
    case Qt::Key_F10: hot_title = -1; break;
    default:
      if (MenuItem* t = title_for(*f, access_chars(*e, key_code(*e))))
        host_.request_menu(*t, true);
      else
        QApplication::beep();
  }
  update();
}

// ---- mouse --------------------------------------------------------------------------------------

void FormWindow::mousePressEvent(QMouseEvent* e) { press(e, false); }
void FormWindow::mouseDoubleClickEvent(QMouseEvent* e) { press(e, true); }

void FormWindow::press(QMouseEvent* e, bool dbl) {
  Form* f = form();
  if (!f || host_.s.ended()) return;
  host_.settle_composition();
  pointer_held_ = false;  // a release lost to another window's grab holds nothing any more
  Session& s = host_.s;
  const QPoint pos = e->position().toPoint();
  if (!rect().contains(pos)) {
    // A popup list has the pointer: a press elsewhere is one beside the modal list.
    QApplication::beep();
    return;
  }
  const int bar = menu_bar_height(*f);
  const int button = mouse_button(e->button());
  const int shift = shift_state(e->modifiers());
  if (hot_title >= 0) {
    hot_title = -1;
    update();
  }
  if (pos.y() < bar) {
    if (button != LeftButton) return;
    for (const auto& t : menu_titles(*f, width()))
      if (t.rect.contains(pos)) host_.request_menu(*t.title, false);
    return;
  }
  const QPoint cp = pos - QPoint(0, bar);
  const auto placed = stacking(*f);
  const Placed* hit = control_at(placed, cp);
  if (!hit) {
    if (!dbl) s.post_form_click(*f, button, shift, twips(cp.x()), twips(cp.y()));
    return;
  }
  Control& c = *hit->control;
  const QPoint in = cp - hit->rect.topLeft();
  const int x = twips(in.x());
  const int y = twips(in.y());
  if (c.DragMode() == vbAutomatic && button == LeftButton) {
    // A click or the start of a drag: the model tells them apart as the pointer moves on.
    int caret = -1;
    if (c.kind() == Kind::TextBox) {
      const BoxText bt = box_text(static_cast<TextBox&>(c), hit->rect, false, QString(), 0);
      caret = bt.layout.index_at(cp);
    }
    pointer_held_ = true;
    s.post_mouse_press(c, button, shift, x, y, dbl, caret);
    return;
  }
  switch (c.kind()) {
    case Kind::VScrollBar: {
      if (button != LeftButton) return;
      auto& v = static_cast<VScrollBar&>(c);
      const ScrollGeometry g = scroll_geometry(hit->rect, v.Min(), v.Max(), v.Value());
      pressed_ = c.hwnd();
      pressed_part_ = g.part_at(cp);
      if (pressed_part_ == ScrollPart::Thumb) {
        drag_offset_ = cp.y() - g.thumb.top();
        last_drag_value_ = v.Value();
      } else if (pressed_part_ != ScrollPart::None) {
        held_at_ = cp;
        scroll_step(v, cp);
        // Held, the arrow or the track steps on: after a pause, then quickly.
        repeat_.start(kRepeatDelayMs);
      }
      update();
      return;
    }
    case Kind::ListBox: {
      auto& l = static_cast<ListBox&>(c);
      const bool with_bar = list_needs_bar(l, hit->rect);
      const QRect area = list_area(l, hit->rect, with_bar);
      ListView& view = lists[l.hwnd()];
      const int top = list_top(l, hit->rect, view);
      if (with_bar && cp.x() > area.right()) {
        // The list's own scroll bar moves only the view.
        const int rows = list_rows(l, hit->rect);
        const QRect br(area.right() + 1, area.top(), hit->rect.right() - 1 - area.right(),
                       area.height());
        switch (scroll_geometry(br, 0, l.ListCount() - rows, top).part_at(cp)) {
          case ScrollPart::UpArrow: view.top = top - 1; break;
          case ScrollPart::DownArrow: view.top = top + 1; break;
          case ScrollPart::PageUp: view.top = top - rows; break;
          case ScrollPart::PageDown: view.top = top + rows; break;
          default: break;
        }
        view.top = std::clamp(view.top, 0, std::max(0, l.ListCount() - rows));
        update();
        return;
      }
      const int entry = top + std::max(0, cp.y() - area.top()) / std::max(1, list_row_height(l));
      if (dbl)
        s.post_click(l, button, shift, x, y, true);
      else if (button == LeftButton && entry < l.ListCount())
        s.post_pick(l, entry, shift);
      else
        s.post_click(l, button, shift, x, y);
      return;
    }
    case Kind::CommandButton:
    case Kind::CheckBox:
    case Kind::OptionButton:
      // Pushed while held; the click goes in when the button is let go over it.
      pressed_ = c.hwnd();
      pressed_dbl_ = dbl;
      update();
      return;
    case Kind::TextBox: {
      // The caret goes to the character boundary drawn nearest the pointer.
      const BoxText bt = box_text(static_cast<TextBox&>(c), hit->rect, false, QString(), 0);
      s.post_click(c, button, shift, x, y, dbl, bt.layout.index_at(cp));
      return;
    }
    default: s.post_click(c, button, shift, x, y, dbl); return;
  }
}

void FormWindow::scroll_step(VScrollBar& v, QPoint cp) {
  const Form* f = form();
  QRect r = rect_of(v);
  if (!f || r.isNull()) return;
  r.translate(0, -menu_bar_height(*f));
  // Only while the pointer stays on the part pressed: the track stops once the thumb reaches it.
  if (scroll_geometry(r, v.Min(), v.Max(), v.Value()).part_at(cp) != pressed_part_) return;
  const int dir = v.Max() >= v.Min() ? 1 : -1;
  int to = v.Value();
  switch (pressed_part_) {
    case ScrollPart::UpArrow: to -= dir * v.SmallChange(); break;
    case ScrollPart::DownArrow: to += dir * v.SmallChange(); break;
    case ScrollPart::PageUp: to -= dir * v.LargeChange(); break;
    case ScrollPart::PageDown: to += dir * v.LargeChange(); break;
    default: return;
  }
  to = std::clamp(to, std::min(v.Min(), v.Max()), std::max(v.Min(), v.Max()));
  if (to != v.Value()) host_.s.post_scroll(v, to);
}

void FormWindow::repeat_scroll() {
  Form* f = form();
  Control* c = pressed_ ? host_.s.from_hwnd(pressed_) : nullptr;
  if (!f || !c || c->kind() != Kind::VScrollBar || host_.s.ended()) {
    repeat_.stop();
    return;
  }
  repeat_.start(kRepeatIntervalMs);
  scroll_step(static_cast<VScrollBar&>(*c), held_at_);
}

void FormWindow::mouseMoveEvent(QMouseEvent* e) {
  if (Form* f = form(); f && repeat_.isActive())
    held_at_ = e->position().toPoint() - QPoint(0, menu_bar_height(*f));
  if (!pressed_ || pressed_part_ != ScrollPart::Thumb) {
    if (!host_.s.ended())
      host_.pointer_moved(e->globalPosition().toPoint(), this, mouse_buttons(e->buttons()),
                          shift_state(e->modifiers()));
    return;
  }
  Control* c = host_.s.from_hwnd(pressed_);
  if (!c || c->kind() != Kind::VScrollBar) return;
  auto& v = static_cast<VScrollBar&>(*c);
  const QRect r = rect_of(v);
  if (r.isNull()) return;
  const ScrollGeometry g = scroll_geometry(r, v.Min(), v.Max(), v.Value());
  const int to = scroll_value_at(g, v.Min(), v.Max(), e->position().toPoint().y() - drag_offset_);
  if (to != last_drag_value_) {
    last_drag_value_ = to;
    host_.s.post_scroll(v, to);
  }
}

void FormWindow::mouseReleaseEvent(QMouseEvent* e) {
  if (std::exchange(pointer_held_, false)) {
    if (!host_.s.ended())
      host_.pointer_released(e->globalPosition().toPoint(), this, mouse_button(e->button()),
                             shift_state(e->modifiers()));
    return;
  }
  const long held = std::exchange(pressed_, 0);
  pressed_part_ = ScrollPart::None;
  repeat_.stop();
  update();
  Form* f = form();
  if (!held || !f || host_.s.ended()) return;
  Control* c = host_.s.from_hwnd(held);
  if (!c) return;
  const Kind k = c->kind();
  if (k != Kind::CommandButton && k != Kind::CheckBox && k != Kind::OptionButton) return;
  const QPoint cp = e->position().toPoint() - QPoint(0, menu_bar_height(*f));
  const auto placed = stacking(*f);
  const Placed* hit = control_at(placed, cp);
  if (!hit || hit->control != c) return;  // let go elsewhere: no click
  const QPoint in = cp - hit->rect.topLeft();
  host_.s.post_click(*c, mouse_button(e->button()), shift_state(e->modifiers()), twips(in.x()),
                     twips(in.y()), pressed_dbl_);
}

void FormWindow::wheelEvent(QWheelEvent* e) {
  Form* f = form();
  if (!f) return;
  const QPoint cp = e->position().toPoint() - QPoint(0, menu_bar_height(*f));
  const auto placed = stacking(*f);
  const Placed* hit = control_at(placed, cp);
  if (!hit || hit->control->kind() != Kind::ListBox) return;
  auto& l = static_cast<ListBox&>(*hit->control);
  ListView& view = lists[l.hwnd()];
  list_top(l, hit->rect, view);
  const int rows = list_rows(l, hit->rect);
  view.top = std::clamp(view.top - e->angleDelta().y() / 40, 0, std::max(0, l.ListCount() - rows));
  update();
}

// ---- the input method ---------------------------------------------------------------------------

void FormWindow::inputMethodEvent(QInputMethodEvent* e) {
  Session& s = host_.s;
  Control* c = s.ActiveControl();
  const long active = c ? c->hwnd() : 0;
  QString commit = composed(e->commitString());
  const QString preedit = e->preeditString();
  // The text goes to the box it was composed in, even when the focus has left it since.
  const bool was_composing = !host_.preedit.isEmpty();
  const long own = host_.committing ? host_.committing
                   : was_composing  ? host_.preedit_control
                                    : active;
  // An input method asked to commit may commit twice: ibus's module commits the composition it
  // holds and resets the engine, which commits it again. The same text once more, with nothing
  // composed or typed in between, is that echo.
  // Keys the input method takes and commits at once never reach the window, so only the
  // echo's haste tells it from the clerk typing the same text again.
  const std::int64_t now = host_.now_ms();
  if (!commit.isEmpty() && !was_composing && !host_.committing && commit == host_.settled &&
      now - host_.settled_at <= kCommitEchoMs)
    commit.clear();
  else if (!commit.isEmpty() && host_.committing) {
    host_.settled = commit;
    host_.settled_at = now;
  }
  if (!preedit.isEmpty()) host_.settled.clear();
  if (!commit.isEmpty()) take_commit(ustr(commit), own);
  // A commit uses the reading up, a composition given up leaves none; a composition of what was
  // typed (kana, digits, letters: no kanji yet) is the reading of what it will be converted to.
  if (!e->commitString().isEmpty() || preedit.isEmpty()) host_.reading.clear();
  note_reading(ustr(preedit));
  host_.committing = 0;
  host_.preedit = preedit;
  host_.preedit_cursor = static_cast<int>(host_.preedit.size());
  host_.preedit_spans.clear();
  for (const auto& a : e->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) host_.preedit_cursor = a.start;
    if (a.type == QInputMethodEvent::TextFormat) {
      const QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
      PreeditSpan span{a.start, a.length, {}, {}, false};
      if (f.background().style() != Qt::NoBrush) span.back = f.background().color();
      if (f.foreground().style() != Qt::NoBrush) span.fore = f.foreground().color();
      span.underline = f.fontUnderline() || f.underlineStyle() != QTextCharFormat::NoUnderline;
      host_.preedit_spans.push_back(span);
    }
  }
  if (host_.preedit.isEmpty())
    host_.preedit_control = 0;
  else if (!was_composing || host_.preedit_control != active)
    host_.preedit_control = active;
  e->accept();
  update();
}

void FormWindow::take_commit(const ustring& text, long own) {
  Session& s = host_.s;
  if (s.ended()) return;
  Control* owner = s.from_hwnd(own);
  const int mode =
      owner && owner->kind() == Kind::TextBox ? static_cast<TextBox*>(owner)->IMEMode() : 0;
  // A box whose input method is off (IMEMode 3) takes none of its text, however it arrives.
  if (mode == 3) return;
  const ustring normal = text::normalize_input(text);
  ustring reading = text::to_reading(ustr(host_.reading));
  // Text committed as it was typed (kana, letters, digits) is its own reading.
  if (reading.empty() && text::is_typed_reading(normal)) reading = text::to_reading(normal);
  // The text goes as it came: the model composes a voicing mark with its kana. A half-width
  // katakana box (IMEMode 6) takes what the input method gives in that mode: the kana as typed,
  // half-width, whatever the input method was left converting to.
  ustring committed = text;
  if (mode == 6) committed = text::is_typed_reading(normal) ? text::to_reading(normal) : reading;
  if (!committed.empty()) s.post_ime_commit(committed, reading, own);
}

void FormWindow::note_reading(const ustring& preedit) {
  if (!text::is_typed_reading(preedit)) return;
  // Kana turned into Latin letters as a whole (F9, F10) keep the kana's reading.
  if (!holds_kana(preedit) && holds_kana(ustr(host_.reading))) return;
  host_.reading = qstr(preedit);
  // An n typed after kana waits for its vowel; a conversion or commit makes it ん.
  const qsizetype n = host_.reading.size();
  if (n >= 2 && (host_.reading[n - 1] == u'n' || host_.reading[n - 1] == u'ｎ') &&
      text::is_kana(ustr(host_.reading.mid(n - 2, 1))))
    host_.reading[n - 1] = u'ん';
}

QVariant FormWindow::inputMethodQuery(Qt::InputMethodQuery q) const {
  TextBox* b = focused_box();
  switch (q) {
    case Qt::ImEnabled: return b && !b->Locked() && b->IMEMode() != 3;
    case Qt::ImHints:
      return b && (b->IMEMode() == 2 || b->IMEMode() == 8) ? int(Qt::ImhPreferLatin)
                                                           : int(Qt::ImhNone);
    default: break;
  }
  if (!b) return QWidget::inputMethodQuery(q);
  switch (q) {
    case Qt::ImCursorRectangle: {
      const QRect r = rect_of(*b);
      if (r.isNull()) return QRect();
      const BoxText bt = box_text(*b, r, true, host_.preedit, host_.preedit_cursor);
      return bt.layout.caret(bt.caret);
    }
    case Qt::ImFont: return qt::font(b->font());
    case Qt::ImCursorPosition: return b->caret();
    case Qt::ImAnchorPosition:
      return b->caret() == b->SelStart() ? b->SelStart() + b->SelLength() : b->SelStart();
    case Qt::ImSurroundingText: return qstr(b->Text());
    case Qt::ImCurrentSelection: return qstr(b->SelText());
    default: return QWidget::inputMethodQuery(q);
  }
}

// ---- painting and the window ------------------------------------------------------------------

void FormWindow::paintEvent(QPaintEvent* e) {
  QPainter p(this);
  Form* f = form();
  if (!f) {
    p.fillRect(rect(), palette().window());
    return;
  }
  p.fillRect(rect(), color(f->BackColor()));
  PaintState st = paint_state();
  st.area = &e->region();
  st.placed = &placed(*f);
  paint_form(p, *f, width(), st);
  if (flags_ && (*flags_ & Qt::FramelessWindowHint)) {
    // No window manager frames it: the single border is the window's own.
    p.setClipping(false);
    p.setPen(color(0x80000006));  // the window-frame colour
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void FormWindow::closeEvent(QCloseEvent* e) {
  // The model decides: the window goes when the form is hidden or unloaded.
  e->ignore();
  Form* f = form();
  if (!f || host_.s.ended()) return;
  // The desktop's close (its close button, Alt+F4, a session ending) is the system menu's Close,
  // whatever decorations the form asked for: the window manager may offer it anyway.
  host_.s.post_close(*f, vbFormControlMenu);
}

void FormWindow::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Form* f = form();
  // A fixed border keeps the form's size whatever the window manager did to the window.
  if (!f || !f->sizable || !isVisible() || host_.s.ended() || f->WindowState() != vbNormal) return;
  // A minimised or maximised window keeps the form's own size for its restoring.
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  const int h = e->size().height() - menu_bar_height(*f);
  if (e->size().width() == px(f->Width()) && h == px(f->Height())) return;
  host_.s.post_resize(*f, twips(e->size().width()), twips(std::max(0, h)));
}

void FormWindow::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  Form* f = form();
  if (!f || !isVisible() || host_.s.ended() || f->WindowState() != vbNormal) return;
  if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)) return;
  // Where the program put it: its Left and Top stay as it wrote them, not rounded to pixels.
  const QPoint at = pos();
  if (placed_ == at) return;
  // The user (or the window manager) moved it: the form's position follows, raising nothing.
  placed_ = at;
  f->Left(twips(at.x()));
  f->Top(twips(at.y()));
}

void FormWindow::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange) return;
  Form* f = form();
  if (!f || !isVisible() || host_.s.ended()) return;
  const int state = isMinimized() ? vbMinimized : isMaximized() ? vbMaximized : vbNormal;
  if (state == vbMaximized && !(f->control_box && f->max_button && f->sizable)) {
    // No maximise button: a window manager that maximises anyway gets the form's size back.
    showNormal();
    return;
  }
  // The window following the program's own write is no command of the user's.
  if (state != f->WindowState()) host_.s.post_window_state(*f, state);
}

// ---- menus --------------------------------------------------------------------------------------

void MenuPopup::keyPressEvent(QKeyEvent* e) {
  QAction* act = activeAction();
  const bool nested = dynamic_cast<QMenu*>(parentWidget()) != nullptr;
  // Left and Right leave for the neighbouring title (a submenu's Left closes only itself).
  if ((e->key() == Qt::Key_Left && !nested) ||
      (e->key() == Qt::Key_Right && !(act && act->menu()))) {
    MenuPopup* top = this;
    while (auto* up = dynamic_cast<MenuPopup*>(top->parentWidget())) top = up;
    top->step = e->key() == Qt::Key_Left ? -1 : 1;
    top->close();
    return;
  }
  const QString t = e->text();
  if (!(e->modifiers() & Qt::ControlModifier) && t.size() == 1 && t.at(0).isPrint() &&
      t.at(0) != u' ') {
    const char16_t c = t.at(0).unicode();
    std::vector<QAction*> hits;
    for (QAction* a : actions())
      if (a->isEnabled() && a->isVisible() && !a->isSeparator() && has_key(keys[a], c))
        hits.push_back(a);
    if (hits.empty()) {
      QApplication::beep();
      return;
    }
    if (hits.size() > 1) {
      // Entries sharing the key: each press moves to the next of them.
      auto it = std::find(hits.begin(), hits.end(), act);
      setActiveAction(it == hits.end() || it + 1 == hits.end() ? hits.front() : *(it + 1));
      return;
    }
    setActiveAction(hits.front());
    QKeyEvent choose(QEvent::KeyPress, hits.front()->menu() ? Qt::Key_Right : Qt::Key_Return,
                     Qt::NoModifier);
    QMenu::keyPressEvent(&choose);
    return;
  }
  QMenu::keyPressEvent(e);
}

}  // namespace qx::qt
