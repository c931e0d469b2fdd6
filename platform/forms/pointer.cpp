// The pointer: its moves, a button held on a control, and the drags such a press begins.
#include <cstdlib>
#include <utility>

#include "platform/forms/session.h"

namespace qx::forms {

namespace {

// Kinds that never lie under the pointer: not drawn, or drawn as a bare line.
bool under_pointer_kind(Kind k) {
  return k != Kind::Timer && k != Kind::Menu && k != Kind::CommonDialog && k != Kind::Line;
}

// Whether the pointer reaches the control itself: shown, enabled, and so is each container.
bool takes_pointer(const Control& c) {
  if (!under_pointer_kind(c.kind())) return false;
  for (const Control* p = &c; p; p = p->Container())
    if (!p->Visible() || !p->Enabled()) return false;
  return true;
}

// Where a control's top-left corner lies in its form's client area.
std::pair<int, int> origin(const Control& c) {
  int x = 0, y = 0;
  for (const Control* p = &c; p; p = p->Container()) {
    x += p->Left();
    y += p->Top();
  }
  return {x, y};
}

std::string numbers(int a, int b) {
  std::string out = " ";
  return out.append(std::to_string(a)).append(" ").append(std::to_string(b));
}

}  // namespace

Control* Session::drag_source() const { return from_hwnd(impl_->pointer.source); }

PointerAt Session::Impl::pointer_target(long hwnd, int x, int y) const {
  if (Form* f = s.form_from_hwnd(hwnd)) return usable(*f) ? PointerAt{hwnd, x, y} : PointerAt{};
  Control* const start = s.from_hwnd(hwnd);
  if (!start || !usable(start->form())) return {};
  // A control that takes no pointer now leaves it to what lies beneath: its container, the form.
  Control* c = start;
  while (c && !takes_pointer(*c)) {
    x += c->Left();
    y += c->Top();
    c = c->Container();
  }
  return {c ? c->hwnd() : start->form().hwnd(), x, y};
}

std::optional<PointerAt> Session::Impl::translate(const PointerAt& from, long to) const {
  const Form* from_form = s.form_from_hwnd(from.hwnd);
  const Form* to_form = s.form_from_hwnd(to);
  Control* from_c = from_form ? nullptr : s.from_hwnd(from.hwnd);
  Control* to_c = to_form ? nullptr : s.from_hwnd(to);
  if (from_c) from_form = &from_c->form();
  if (to_c) to_form = &to_c->form();
  if (!from_form || from_form != to_form) return std::nullopt;
  int x = from.x, y = from.y;
  if (from_c) {
    auto [ox, oy] = origin(*from_c);
    x += ox;
    y += oy;
  }
  if (to_c) {
    auto [ox, oy] = origin(*to_c);
    x -= ox;
    y -= oy;
  }
  return PointerAt{to, x, y};
}

void Session::Impl::pointer_press(const InputEvent& e) {
  pointer = {};
  Control* c = input_target(e);
  if (!c) return;
  pointer.pressed = c->hwnd();
  pointer.press = e;
  if (c->DragMode() == vbAutomatic && e.button == LeftButton && under_pointer_kind(c->kind())) {
    pointer.waiting = true;  // nothing is raised until the pointer tells a click from a drag
    return;
  }
  InputEvent down = e;
  down.type = e.dbl ? InputEvent::DblPress : InputEvent::MouseDown;
  if (e.dbl)
    dbl_press(down);
  else
    press(*c, down);
}

void Session::Impl::pointer_move(const InputEvent& e) {
  PointerState& p = pointer;
  const PointerAt raw{e.target, e.x, e.y};
  // No button is held any more: its release went elsewhere (to a box's own loop). Nothing is
  // dropped and nothing clicked; the pointer moves freely again.
  if (p.pressed && e.button == 0) p = {};
  if (p.source) return drag_to(pointer_target(e.target, e.x, e.y));
  if (p.waiting) {
    if (!s.from_hwnd(p.pressed)) {
      p = {};
      return;
    }
    // Another window, or outside every window, is beyond any drag distance.
    const std::optional<PointerAt> here = translate(raw, p.pressed);
    const int distance = s.host_ ? s.host_->drag_distance() : 4 * TwipsPerPixel;
    if (here && std::abs(here->x - p.press.x) + std::abs(here->y - p.press.y) <= distance) return;
    p.waiting = false;
    p.source = p.pressed;
    return drag_to(pointer_target(e.target, e.x, e.y));
  }
  if (p.pressed) {
    // The control the button went down on has the pointer until the release.
    if (std::optional<PointerAt> here = translate(raw, p.pressed))
      mouse_move(*here, e.button, e.shift);
    return;
  }
  mouse_move(pointer_target(e.target, e.x, e.y), e.button, e.shift);
}

void Session::Impl::pointer_release(const InputEvent& e) {
  const PointerState p = std::exchange(pointer, {});
  Control* c = s.from_hwnd(p.pressed);
  if (!c) return;
  if (p.source) {
    const PointerAt at = pointer_target(e.target, e.x, e.y);
    if (at.hwnd) drop(at, *c);  // let go outside every window: nothing is dropped
    return;
  }
  InputEvent up = p.press;
  up.type = InputEvent::MouseUp;
  if (p.waiting) {
    // No drag after all: the whole click, where the button went down.
    InputEvent down = p.press;
    down.type = down.dbl ? InputEvent::DblPress : InputEvent::MouseDown;
    if (down.dbl)
      dbl_press(down);
    else
      mouse_down(down);
    mouse_up(up);
    return;
  }
  // MouseUp goes to the control pressed wherever the button is let go; its click only over it.
  const std::optional<PointerAt> here = translate({e.target, e.x, e.y}, p.pressed);
  up.button = e.button;
  up.shift = e.shift;
  up.x = here ? here->x : e.x;
  up.y = here ? here->y : e.y;
  if (Control* t = input_target(up))
    release(*t, up, pointer_target(e.target, e.x, e.y).hwnd == p.pressed);
}

void Session::Impl::drag_to(const PointerAt& at) {
  Control* source = s.from_hwnd(pointer.source);
  if (!source) {
    pointer = {};  // the dragged control was unloaded: the drag is over
    return;
  }
  const PointerAt left = pointer.over;
  pointer.over = at;
  if (at.hwnd == left.hwnd) {
    if (at.hwnd) drag_event(at, *source, vbOver);
    return;
  }
  // The point it left at, in its own twips; in another window, the last point seen over it.
  if (left.hwnd) drag_event(translate(at, left.hwnd).value_or(left), *source, vbLeave);
  if (at.hwnd && alive(source)) drag_event(at, *source, vbEnter);
}

void Session::Impl::drag_event(const PointerAt& at, Control& source, int state) {
  const std::string what = " " + source.label() + " " + std::to_string(state);
  if (Control* c = s.from_hwnd(at.hwnd))
    raise("DragOver " + c->label() + what, c->Index(), c->on_drag_over, source, at.x, at.y, state);
  else if (Form* f = s.form_from_hwnd(at.hwnd))
    raise("DragOver " + utf8(f->Name()) + what, -1, f->on_drag_over, source, at.x, at.y, state);
}

void Session::Impl::drop(const PointerAt& at, Control& source) {
  const std::string what = " " + source.label();
  if (Control* c = s.from_hwnd(at.hwnd))
    raise("DragDrop " + c->label() + what, c->Index(), c->on_drag_drop, source, at.x, at.y);
  else if (Form* f = s.form_from_hwnd(at.hwnd))
    raise("DragDrop " + utf8(f->Name()) + what, -1, f->on_drag_drop, source, at.x, at.y);
}

void Session::Impl::mouse_move(const PointerAt& at, int buttons, int shift) {
  const std::string what = numbers(buttons, shift);
  if (Control* c = s.from_hwnd(at.hwnd)) {
    if (raises_mouse_events(c->kind()))
      raise("MouseMove " + c->label() + what, c->Index(), c->on_mouse_move, buttons, shift, at.x,
            at.y);
  } else if (Form* f = s.form_from_hwnd(at.hwnd)) {
    raise("MouseMove " + utf8(f->Name()) + what, -1, f->on_mouse_move, buttons, shift, at.x, at.y);
  }
}

}  // namespace qx::forms
