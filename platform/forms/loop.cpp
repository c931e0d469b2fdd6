// The event loop: delivery points, timers, the outermost event boundary and the program end.
#include <algorithm>
#include <stdexcept>

#include "platform/forms/session.h"

namespace qx::forms {

bool Session::pump_one() {
  auto& im = *impl_;
  if (ended_ || box_depth_ > 0) return false;
  im.outer([] {});
  if (ended_ || box_depth_ > 0) return false;
  if (std::optional<InputEvent> e = im.next_event()) {
    im.outer([&] { im.dispatch(*e); });
    return true;
  }
  if (Timer* t = im.due_timer()) {
    im.outer([&] { im.fire(*t); });
    return true;
  }
  return false;
}

void Session::pump() {
  while (pump_one()) {
  }
}

void Session::DoEvents() {
  if (ended_ || box_depth_ > 0) return;
  bool any = false;
  while (pump_one()) any = true;
  if (!any && host_ && !ended_) host_->idle_in_do_events();
}

bool Session::KeepDrawn(bool take_escape) {
  if (ended_) return false;
  if (host_) host_->keep_drawn();
  if (!take_escape) return false;
  auto& q = impl_->queue;
  const auto escape = [](InputEvent::Type type) {
    return [type](const InputEvent& e) {
      return e.type == type && e.key == VK_ESCAPE && e.target == 0;
    };
  };
  const auto down = std::find_if(q.begin(), q.end(), escape(InputEvent::KeyDown));
  if (down == q.end()) return false;
  const auto at = down - q.begin();
  const auto up = std::find_if(down, q.end(), escape(InputEvent::KeyUp));
  if (up != q.end()) q.erase(up);  // a deque's erase moves the others: the key-down by its place
  q.erase(q.begin() + at);
  return true;
}

void Session::run() {
  auto& im = *impl_;
  while (!ended_) {
    if (pump_one()) continue;
    if (std::none_of(im.forms.begin(), im.forms.end(), [](Form* f) { return f->loaded(); })) {
      if (im.had_form) im.end_program();
      return;
    }
    if (!host_ || !host_->wait_for_input(nullptr)) return;
  }
}

void Session::call(const std::function<void()>& fn) { impl_->outer(fn); }

bool Session::end_session(int mode) {
  bool may_end = true;
  call([&] {
    std::vector<Form*> loaded;
    for (Form* f : impl_->forms)
      if (f->loaded()) loaded.push_back(f);
    for (Form* f : loaded)
      if (!f->query_unload(mode)) {
        may_end = false;
        return;
      }
    for (Form* f : loaded)
      if (!f->finish_unload()) may_end = false;
  });
  return may_end || ended_;
}

void Session::at_end(std::function<void()> action) {
  impl_->end_actions.push_back(std::move(action));
}

void Session::set_time(std::int64_t ms) { now_ = std::max(now_, ms); }

std::int64_t Session::next_timer_due() const {
  Timer* t = impl_->earliest_timer();
  return t ? t->due() : -1;
}

// ---- raising ------------------------------------------------------------------------------------

void Session::Impl::after_handler() {
  if (depth != 0 || delivering != 0) return;
  deliver();
  if (depth == 0 && delivering == 0) graveyard.clear();
}

void Session::Impl::raise_simple(const char* ev, Control& c, const Hook<>& h) {
  raise(std::string(ev) + " " + c.label(), c.Index(), h);
}

void Session::Impl::raise_form(const char* ev, Form& f, const Hook<>& h) {
  raise(std::string(ev) + " " + utf8(f.Name()), -1, h);
}

// The event boundary. Only the outermost one ends the program; inner ones (modal loops, DoEvents)
// pass the end on to it.
void Session::Impl::outer(const std::function<void()>& fn) {
  const bool outermost = depth == 0 && delivering == 0;
  if (outermost) failed_event.clear();
  try {
    {
      ScopedCount d(depth);
      fn();
    }
    deliver();
  } catch (const ProgramEnd&) {
    if (!outermost) throw;
    end_program();
  } catch (const std::exception& e) {
    if (!outermost) throw;
    report_failure(e.what());
  } catch (...) {
    if (!outermost) throw;
    report_failure("unexpected error");
  }
  if (!outermost) return;
  graveyard.clear();
  if (had_form && !s.ended_ &&
      std::none_of(forms.begin(), forms.end(), [](Form* f) { return f->loaded(); }))
    end_program();
}

// A handler failed: the program cannot know what state it left, so it ends as End would, its
// files closed first, and the user is told what failed.
void Session::Impl::report_failure(const std::string& what) {
  std::string where = failed_event.empty() ? what : failed_event + ": " + what;
  failed_event.clear();
  end_program(u"処理中にエラーが発生したため、プログラムを終了します。\r\n" +
              text::from_utf8(where));
}

void Session::Impl::end_program(const ustring& failure) {
  if (s.ended_) return;
  s.ended_ = true;
  queue.clear();
  pointer = {};
  s.note("End");
  // Every action runs, whatever an earlier one did: files must be closed on the way out.
  auto actions = std::move(end_actions);
  end_actions.clear();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
    }
  }
  for (Form* f : forms) {
    if (f->visible_ && s.host_) s.host_->form_hidden(*f);
    f->visible_ = false;
    f->loaded_ = false;
    f->active_ = nullptr;
  }
  s.holder_ = nullptr;
  owed = nullptr;
  s.active_form_ = nullptr;
  if (!failure.empty() && s.host_) s.MsgBox(failure, vbCritical);
  if (s.host_) s.host_->program_ended();
}

// ---- queue and timers ---------------------------------------------------------------------------

// The next event to dispatch: a click's release waits while its MouseDown runs, and what was
// queued behind it goes first.
std::optional<InputEvent> Session::Impl::next_event() {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if ((it->type == InputEvent::MouseUp || it->type == InputEvent::Release) &&
        std::find(held_clicks.begin(), held_clicks.end(), it->click) != held_clicks.end())
      continue;
    InputEvent e = std::move(*it);
    queue.erase(it);
    return e;
  }
  return std::nullopt;
}

Timer* Session::Impl::due_timer() const {
  Timer* t = earliest_timer();
  return t && t->due() <= s.now_ ? t : nullptr;
}

Timer* Session::Impl::earliest_timer() const {
  Timer* best = nullptr;
  for (Form* f : forms) {
    if (!f->loaded()) continue;
    for (const auto& c : f->controls_) {
      if (c->kind() != Kind::Timer) continue;
      auto* t = static_cast<Timer*>(c.get());
      if (t->due() >= 0 && (!best || t->due() < best->due())) best = t;
    }
  }
  return best;
}

void Session::Impl::fire(Timer& t) {
  t.due_ = s.now_ + t.interval_;
  raise("Timer " + t.label(), t.Index(), t.on_timer);
}

}  // namespace qx::forms
