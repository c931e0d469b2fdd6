// Active forms and controls, and the delivery of focus events.
#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/forms/session.h"

namespace qx::forms {

// Delivers the net change of focus and activation since the last delivery point.
void Session::Impl::deliver() {
  if (s.box_depth_ > 0 || s.ended_) return;
  // The innermost modal loop's form was hidden: the loop is ending, and what it owes is delivered
  // when the handler that showed the form returns.
  if (!modal_stack.empty() && !shown(modal_stack.back())) return;
  if (s.active_form_ && s.active_form_->foreign) return;
  ScopedCount guard(delivering);
  for (int round = 0;; ++round) {
    if (round > 100000) throw std::logic_error("focus handlers keep moving the focus");
    if (s.box_depth_ > 0 || s.ended_) return;
    Form* af = s.active_form_;
    if (af && af != activated && shown(af)) {
      Form* old = activated;
      activated = af;
      if (old && old->loaded_) raise_form("Deactivate", *old, old->on_deactivate);
      raise_form("Activate", *af, af->on_activate);
      continue;
    }
    Control* active = s.ActiveControl();
    if (owed) {
      Control* o = std::exchange(owed, nullptr);
      if (o == active && s.holder_ == o) {
        raise_simple("GotFocus", *o, o->on_got_focus);
        continue;
      }
    }
    if (s.holder_ && s.holder_ != active) {
      Control* h = std::exchange(s.holder_, nullptr);
      raise_simple("LostFocus", *h, h->on_lost_focus);
      continue;
    }
    if (!s.holder_ && active) {
      s.holder_ = active;
      raise_simple("GotFocus", *active, active->on_got_focus);
      continue;
    }
    return;
  }
}

Form* Session::Impl::top_modal() const {
  for (auto it = modal_stack.rbegin(); it != modal_stack.rend(); ++it)
    if (shown(*it)) return *it;
  return nullptr;
}

Form* Session::Impl::input_form() const {
  if (Form* m = top_modal()) return m;
  return shown(s.active_form_) ? s.active_form_ : nullptr;
}

bool Session::Impl::blocked(const Form& f) const {
  Form* m = top_modal();
  return m && m != &f;
}

bool Session::Impl::usable(const Form& f) const { return shown(&f) && f.enabled_ && !blocked(f); }

// A control that was disabled or hidden while it held the focus takes no keys: they go to its
// form as to a form without an active control.
Control* Session::Impl::key_target(const Form& f) const {
  Control* t = f.active_;
  return t && t->can_focus() ? t : nullptr;
}

void Session::Impl::focus(Control& c) {
  c.form().active_ = &c;
  to_front(c.form());
}

void Session::Impl::to_front(Form& f) {
  s.active_form_ = &f;
  std::erase(activation, &f);
  activation.push_back(&f);
}

Control* Session::Impl::first_focus(const Form& f) const {
  for (Control* c : f.tab_order_)
    if (c->TabStop() && c->can_focus()) return c;
  return nullptr;
}

Control* Session::Impl::next_tab(const Form& f, Control* from, bool backward) const {
  const auto& order = f.tab_order_;
  const int n = static_cast<int>(order.size());
  if (n == 0) return nullptr;
  auto found = std::find(order.begin(), order.end(), from);
  const int at = found == order.end() ? -1 : static_cast<int>(found - order.begin());
  for (int step = 1; step <= n; ++step) {
    const int i = backward ? ((at < 0 ? 0 : at) - step + 2 * n) % n : (at + step) % n;
    Control* c = order[i];
    if (c != from && c->TabStop() && c->can_focus()) return c;
  }
  return nullptr;
}

void Session::Impl::activate(Form& f) {
  // The control it remembers may have been disabled or hidden meanwhile: the next one takes over.
  if (!f.active_ || !f.active_->can_focus()) {
    Control* next = f.active_ ? next_tab(f, f.active_, false) : nullptr;
    f.active_ = next ? next : first_focus(f);
  }
  to_front(f);
}

void Session::Impl::form_gone(Form& f) {
  std::erase(activation, &f);
  if (s.active_form_ != &f) return;
  s.active_form_ = nullptr;
  auto it = std::find_if(activation.rbegin(), activation.rend(), shown);
  if (it != activation.rend()) s.active_form_ = *it;
}

void Session::Impl::scrub(Control* c) {
  if (s.holder_ == c) s.holder_ = nullptr;
  if (owed == c) owed = nullptr;
  if (c->form_->active_ == c) c->form_->active_ = nullptr;
}

}  // namespace qx::forms
