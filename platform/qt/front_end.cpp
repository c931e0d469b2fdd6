#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QInputMethod>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QStyleFactory>
#include <QTimer>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <csignal>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/qt/convert.h"
#include "platform/qt/input_method.h"
#include "platform/qt/print.h"
#include "platform/qt/qt.h"
#include "platform/qt/window.h"

namespace qx::qt {

using namespace forms;

namespace {

// A message box whose buttons also answer to their access letter alone, without Alt (はい(Y): Y).
class Box : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    const QString t = e->text();
    if (!(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && t.size() == 1 &&
        t.at(0).isLetter()) {
      for (QAbstractButton* b : buttons()) {
        const ustring keys = access_keys(ustr(b->text()));
        if (!keys.empty() && QChar(keys[0]).toUpper() == t.at(0).toUpper()) {
          b->click();
          return;
        }
      }
    }
    QMessageBox::keyPressEvent(e);
  }
};

// Behind a modal form of another: the model takes no input for it.
bool blocked(const Session& s, const Form& f) {
  for (Form* o : s.forms())
    if (o != &f && o->modal() && o->loaded() && o->Visible()) return true;
  return false;
}

// Set for the life of a scope.
class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~ScopedFlag() { flag_ = false; }
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;

 private:
  bool& flag_;
};

// A box or a dialog of the front end's own (not a modal form) waits for the user's answer.
bool dialog_open() {
  QWidget* m = QApplication::activeModalWidget();
  return m && !dynamic_cast<FormWindow*>(m);
}

// The desktop's clipboard: what the program copies reaches other programs, and it pastes what
// they copied. Text comes composed (a kana and a combining mark as one character).
class DesktopClipboard : public ClipboardStore {
 public:
  std::optional<ustring> text() const override {
    const QClipboard* clip = QGuiApplication::clipboard();
    const QMimeData* data = clip ? clip->mimeData() : nullptr;
    if (!data || !data->hasText()) return std::nullopt;
    return ustr(data->text().normalized(QString::NormalizationForm_C));
  }
  void text(std::optional<ustring> t) override {
    QClipboard* clip = QGuiApplication::clipboard();
    if (!clip) return;
    if (t)
      clip->setText(qstr(*t));
    else
      clip->clear();
  }
};

// ---- the termination signals -------------------------------------------------------------------

// The signals that end the program as the task manager's close does.
constexpr std::array<int, 2> kTerminationSignals = {SIGTERM, SIGHUP};

// The write end of the pipe the handler writes to (-1: no front end takes the signals).
volatile std::sig_atomic_t signal_pipe = -1;

// Runs at any instruction of the program: it only writes a byte, and the Qt loop does the rest.
void on_termination_signal(int) {
  const int saved = errno;
  const int fd = signal_pipe;
  const char byte = 1;
  // A full pipe already holds a request: this byte is not needed.
  [[maybe_unused]] const ssize_t written = fd >= 0 ? ::write(fd, &byte, 1) : 0;
  errno = saved;
}

}  // namespace

// Takes SIGTERM and SIGHUP while the front end stands and hands them to the Qt loop through a
// pipe; the earlier handlers come back at its end. Only the first front end alive takes them, and
// a signal the process was told to ignore (nohup) stays ignored.
class SignalWatch {
 public:
  explicit SignalWatch(std::function<void()> on_signal) {
    if (signal_pipe >= 0 || ::pipe2(fds_.data(), O_CLOEXEC | O_NONBLOCK) != 0) {
      fds_ = {-1, -1};
      return;
    }
    signal_pipe = fds_[1];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated,
                     [this, on_signal = std::move(on_signal)] {
                       char bytes[64];
                       while (::read(fds_[0], bytes, sizeof bytes) > 0) {
                       }
                       on_signal();
                     });
    struct sigaction take {};
    take.sa_handler = on_termination_signal;
    sigemptyset(&take.sa_mask);
    take.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kTerminationSignals.size(); ++i) {
      taken_[i] = sigaction(kTerminationSignals[i], nullptr, &earlier_[i]) == 0 &&
                  earlier_[i].sa_handler != SIG_IGN &&
                  sigaction(kTerminationSignals[i], &take, nullptr) == 0;
    }
  }
  ~SignalWatch() {
    if (fds_[0] < 0) return;
    for (size_t i = 0; i < kTerminationSignals.size(); ++i)
      if (taken_[i]) sigaction(kTerminationSignals[i], &earlier_[i], nullptr);
    signal_pipe = -1;
    notifier_.reset();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

 private:
  std::array<int, 2> fds_{-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
  std::array<struct sigaction, kTerminationSignals.size()> earlier_{};
  std::array<bool, kTerminationSignals.size()> taken_{};
};

Host::Host(FrontEnd& fe, Session& s)
    : fe(fe), s(s), switch_input_method(desktop_input_method_switch()) {
  has_printer = [] { return !QPrinterInfo::defaultPrinter().isNull(); };
  commit_input_method = [this] {
    // Input methods differ in which call commits: most commit inside commit(), fcitx5 inside
    // reset() and ignores commit(); an asynchronous one's text comes later, to `committing`.
    QInputMethod* im = QGuiApplication::inputMethod();
    im->commit();
    if (committing && !preedit.isEmpty()) im->reset();
  };
  elapsed.start();
  base = s.now();
}

Host::~Host() {
  if (drag_cursor) QGuiApplication::restoreOverrideCursor();
}

Spot Host::spot_at(QPoint global, const FormWindow* first) const {
  auto probe = [&](const FormWindow* w) -> std::optional<Spot> {
    Form* f = w ? w->form() : nullptr;
    if (!f || !w->isVisible()) return std::nullopt;
    const QPoint p = w->mapFromGlobal(global);
    if (!w->rect().contains(p)) return std::nullopt;
    const int bar = menu_bar_height(*f);
    if (p.y() < bar) return Spot{};  // the menu bar is no part of the form's own area
    const QPoint cp = p - QPoint(0, bar);
    const auto placed = stacking(*f);
    if (const Placed* hit = control_at(placed, cp)) {
      const QPoint in = cp - hit->rect.topLeft();
      return Spot{f, hit->control, twips(in.x()), twips(in.y())};
    }
    return Spot{f, nullptr, twips(cp.x()), twips(cp.y())};
  };
  if (auto at = probe(first)) return *at;
  for (const auto& [hwnd, w] : windows)
    if (w.get() != first)
      if (auto at = probe(w.get())) return *at;
  return {};
}

void Host::pointer_moved(QPoint global, const FormWindow* first, int buttons, int shift) {
  const Spot at = spot_at(global, first);
  if (at.control)
    s.post_mouse_move(*at.control, buttons, shift, at.x, at.y);
  else if (at.form)
    s.post_mouse_move(*at.form, buttons, shift, at.x, at.y);
  else
    s.post_mouse_move_outside(buttons, shift);
}

void Host::pointer_released(QPoint global, const FormWindow* first, int button, int shift) {
  const Spot at = spot_at(global, first);
  if (at.control)
    s.post_mouse_release(*at.control, button, shift, at.x, at.y);
  else if (at.form)
    s.post_mouse_release(*at.form, button, shift, at.x, at.y);
  else
    s.post_mouse_release_outside(button, shift);
}

void Host::tick() { s.set_time(now_ms()); }

void Host::rethrow_pending() {
  if (!pending) return;
  std::exception_ptr e = std::exchange(pending, nullptr);
  std::rethrow_exception(e);
}

FormWindow* Host::window_of(long form_hwnd) const {
  auto it = windows.find(form_hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

void Host::refresh() {
  for (auto it = windows.begin(); it != windows.end();) {
    if (!s.form_from_hwnd(it->first))
      it = windows.erase(it);
    else
      ++it;
  }
  // The drag pointer shows while the model drags a control, over every window alike.
  const bool dragging = !s.ended() && s.drag_source() != nullptr;
  if (dragging != drag_cursor) {
    drag_cursor = dragging;
    if (dragging)
      QGuiApplication::setOverrideCursor(Qt::DragMoveCursor);
    else
      QGuiApplication::restoreOverrideCursor();
  }
  bool drawn = false;
  for (Form* f : s.forms()) {
    FormWindow* w = window_of(f->hwnd());
    if (s.ended() || !f->loaded() || !f->Visible()) {
      if (w && w->isVisible()) w->hide();
      continue;
    }
    if (!w) w = (windows[f->hwnd()] = std::make_unique<FormWindow>(*this, *f)).get();
    drawn = w->sync() || drawn;
  }
  // The window of the model's active form comes forward when that form changes.
  Form* active = s.ActiveForm();
  const long a = active ? active->hwnd() : 0;
  if (a != shown_active) {
    shown_active = a;
    if (FormWindow* w = window_of(a)) {
      w->raise();
      if (!w->isActiveWindow()) {
        w->expect_activation();
        w->activateWindow();
      }
    }
  }
  // A composition belongs to the box it was started in: the program moved the focus away from
  // it, so it is committed there and no longer drawn.
  Control* focus = s.ActiveControl();
  const long focus_hwnd = focus ? focus->hwnd() : 0;
  if (!preedit.isEmpty() && focus_hwnd != preedit_control) {
    settle_composition();
    preedit.clear();
    preedit_spans.clear();
  }
  // Told only on a change: an input method answers with events that would wake the idle loop.
  if (drawn || focus_hwnd != updated_focus) {
    updated_focus = focus_hwnd;
    QGuiApplication::inputMethod()->update(Qt::ImEnabled | Qt::ImHints | Qt::ImCursorRectangle |
                                           Qt::ImSurroundingText | Qt::ImCursorPosition);
  }
  // The input method keeps a state per window and switches the one holding the keyboard: the
  // box's mode is told once its window has it (told earlier, it would reach a list just closed,
  // or no window at all at a start), and again whenever the window gets it back.
  if (focus_hwnd == told_focus || !holds_keyboard(focus)) return;
  told_focus = focus_hwnd;
  if (focus && focus->kind() == Kind::TextBox && switch_input_method) {
    const int mode = static_cast<TextBox*>(focus)->IMEMode();
    if (mode == 3 || mode == 4 || mode == 6) switch_input_method(mode != 3);
  }
}

bool Host::holds_keyboard(const Control* c) const {
  if (!c) return true;  // no box: nothing to tell, whoever has the keyboard
  const FormWindow* w = window_of(c->form().hwnd());
  return w && w->windowHandle() && QGuiApplication::focusWindow() == w->windowHandle();
}

void Host::settle_composition() {
  if (preedit.isEmpty() || committing) return;
  committing = preedit_control;
  if (commit_input_method) commit_input_method();
}

void Host::request_menu(MenuItem& title, bool by_keyboard) {
  s.post_menu_open(title);
  menu_title = title.hwnd();
  menu_by_keyboard = by_keyboard;
  if (FormWindow* w = window_of(title.form().hwnd())) {
    int i = 0;
    for (const auto& t : menu_titles(title.form(), w->width())) {
      if (t.title == &title) w->hot_title = i;
      ++i;
    }
    w->update();
  }
}

namespace {

// Qt sizes an entry by its caption without the access-key marks but cuts it short by the caption
// with them (two marks in every caption here): the list gets the width of its longest caption as
// written, plus its shortcut text.
void fit_width(MenuPopup& m) {
  const QFontMetrics fm(m.font());
  int missing = 0;
  for (QAction* a : m.actions()) {
    const QString caption = a->text().section(u'\t', 0, 0);
    missing = std::max(missing, fm.horizontalAdvance(caption) -
                                    fm.horizontalAdvance(QString(caption).remove(u'&')));
  }
  if (missing > 0) m.setMinimumWidth(m.sizeHint().width() + missing);
}

void fill_menu(MenuPopup& m, const MenuItem& parent) {
  for (MenuItem* e : parent.items()) {
    if (!e->Visible()) continue;
    if (e->separator()) {
      m.addSeparator();
      continue;
    }
    QString text = qstr(e->Caption());
    const QString shortcut = shortcut_text(e->shortcut());
    if (!shortcut.isEmpty()) text += u'\t' + shortcut;
    QAction* a;
    if (!e->items().empty()) {
      auto* sub = new MenuPopup(&m);
      sub->setFont(m.font());
      fill_menu(*sub, *e);
      fit_width(*sub);
      a = m.addMenu(sub);
      a->setText(text);
    } else {
      a = m.addAction(text);
    }
    a->setEnabled(e->Enabled());
    if (e->Checked()) {
      a->setCheckable(true);
      a->setChecked(true);
    }
    a->setData(QVariant::fromValue<qlonglong>(e->hwnd()));
    m.keys[a] = access_keys(e->Caption());
  }
}

}  // namespace

void Host::open_menu(FormWindow& w, MenuItem& title) {
  Form& f = title.form();
  const auto titles = menu_titles(f, w.width());
  int at = -1;
  for (size_t i = 0; i < titles.size(); ++i)
    if (titles[i].title == &title) at = static_cast<int>(i);
  if (at < 0) return;
  MenuPopup m(&w);
  m.setFont(ui_font());
  fill_menu(m, title);
  if (m.actions().isEmpty()) return;  // a title without entries is a command of its own
  fit_width(m);
  if (menu_by_keyboard)
    for (QAction* a : m.actions())
      if (!a->isSeparator() && a->isEnabled()) {
        m.setActiveAction(a);
        break;
      }
  w.hot_title = at;
  w.update();
  QAction* chosen = m.exec(w.mapToGlobal(titles[at].rect.bottomLeft() + QPoint(0, 1)));
  w.hot_title = -1;
  w.update();
  if (chosen) {
    Control* c = s.from_hwnd(static_cast<long>(chosen->data().toLongLong()));
    if (c && c->kind() == Kind::Menu) s.post_menu_choose(static_cast<MenuItem&>(*c));
  } else if (m.step != 0) {
    const int n = static_cast<int>(titles.size());
    request_menu(*titles[(at + m.step + n) % n].title, true);
  }
}

void Host::drop_list(FormWindow& w, ComboBox& c) {
  const QRect r = w.rect_of(c);
  if (r.isNull()) {
    c.dropped(false);
    return;
  }
  QMenu list(&w);
  list.setFont(font(c.font()));
  list.setMinimumWidth(r.width());
  QAction* current = nullptr;
  for (int i = 0; i < c.ListCount(); ++i) {
    QString t = qstr(c.List(i));
    t.replace(u'&', QStringLiteral("&&"));
    QAction* a = list.addAction(t);
    a->setData(i);
    if (i == c.ListIndex()) current = a;
  }
  if (current) list.setActiveAction(current);
  QAction* chosen = list.exec(w.mapToGlobal(r.bottomLeft() + QPoint(0, 1)));
  if (chosen)
    s.post_pick(c, chosen->data().toInt());
  else
    c.dropped(false);  // closed without a pick
  w.update();
}

bool Host::idle() {
  tick();
  refresh();
  if (s.ended()) return false;
  if (const long a = std::exchange(user_activated, 0)) {
    Form* f = s.form_from_hwnd(a);
    if (f && f != s.ActiveForm()) {
      s.post_activate(*f);
      return true;
    }
  }
  if (const long t = std::exchange(menu_title, 0)) {
    Control* c = s.from_hwnd(t);
    if (c && c->kind() == Kind::Menu) {
      auto& title = static_cast<MenuItem&>(*c);
      Form& f = title.form();
      FormWindow* w = window_of(f.hwnd());
      if (w && f.loaded() && f.Visible() && title.Visible() && title.Enabled() && !blocked(s, f)) {
        open_menu(*w, title);
        return true;
      }
      if (w) {
        w->hot_title = -1;
        w->update();
      }
    }
  }
  Control* c = s.ActiveControl();
  if (c && c->kind() == Kind::ComboBox && static_cast<ComboBox*>(c)->dropped())
    if (FormWindow* w = window_of(c->form().hwnd())) {
      drop_list(*w, static_cast<ComboBox&>(*c));
      return true;
    }
  return false;
}

int Host::message_box(const MsgBoxRequest& box) {
  refresh();
  Form* active = s.ActiveForm();
  Box mb(active ? window_of(active->hwnd()) : nullptr);
  mb.setWindowTitle(qstr(box.title));
  mb.setTextFormat(Qt::PlainText);
  mb.setText(plain_lines(box.prompt));
  switch (box.style & 0x70) {
    case vbCritical: mb.setIcon(QMessageBox::Critical); break;
    case vbQuestion: mb.setIcon(QMessageBox::Question); break;
    case vbExclamation: mb.setIcon(QMessageBox::Warning); break;
    case vbInformation: mb.setIcon(QMessageBox::Information); break;
    default: mb.setIcon(QMessageBox::NoIcon);
  }
  std::vector<std::pair<QAbstractButton*, int>> buttons;
  for (int answer : box_buttons(box.style))
    buttons.emplace_back(mb.addButton(box_button_text(answer), QMessageBox::ActionRole), answer);
  const size_t preset = static_cast<size_t>((box.style >> 8) & 3);
  if (preset < buttons.size())
    mb.setDefaultButton(static_cast<QPushButton*>(buttons[preset].first));
  const int cancel = box_cancel_answer(box.style);
  for (auto& [b, answer] : buttons)
    if (answer == cancel) mb.setEscapeButton(b);
  mb.exec();
  for (auto& [b, answer] : buttons)
    if (b == mb.clickedButton()) return answer;
  return cancel;
}

// ---- FrontEnd -----------------------------------------------------------------------------------

FrontEnd::FrontEnd(Session& session) : host_(std::make_unique<Host>(*this, session)) {
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion")))
    QApplication::setStyle(fusion);
  QApplication::setFont(ui_font());
  session.host(this);
  session.clipboard().store(std::make_shared<DesktopClipboard>());
#ifndef QT_NO_SESSIONMANAGER
  QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [this](QSessionManager& m) {
    // The program may ask before it lets its work go, when the desktop lets it show a box.
    m.allowsInteraction();
    if (!end_session(vbAppWindows)) m.cancel();
    m.release();
  });
#endif
  // SIGTERM and SIGHUP (a kill, the terminal hung up) are the task manager's end of the program.
  signals_ = std::make_unique<SignalWatch>([this] { end_session(vbAppTaskManager); });
}

FrontEnd::~FrontEnd() {
  signals_.reset();
  host_->s.clipboard().store(nullptr);
  if (host_->s.host() == this) host_->s.host(nullptr);
}

Session& FrontEnd::session() const { return host_->s; }

bool FrontEnd::end_session(int mode) {
  Host& h = *host_;
  if (h.s.ended()) return true;
  // A box or a dialog waits for the user's answer: the question cannot be asked now. A request
  // that comes while the forms are being asked (a QueryUnload that lets events run) is that one.
  if (h.s.in_message_box() || dialog_open() || ending_) return false;
  // An open menu or list runs a loop of its own, which would hold the ended program on screen.
  for (QWidget* p; (p = QApplication::activePopupWidget()) && p->close();) {
  }
  bool may_end = false;
  const ScopedFlag asking(ending_);
  try {
    may_end = h.s.end_session(mode);
  } catch (...) {
    h.pending = std::current_exception();
    may_end = true;
  }
  h.refresh();
  return may_end;
}

void FrontEnd::run() {
  host_->refresh();
  host_->s.run();
  host_->refresh();
}

void FrontEnd::refresh() { host_->refresh(); }
bool FrontEnd::idle() { return host_->idle(); }

QWidget* FrontEnd::window(const Form& f) const { return host_->window_of(f.hwnd()); }

void FrontEnd::clock(std::function<std::int64_t()> now_ms) { host_->clock = std::move(now_ms); }

void FrontEnd::input_method_commit(std::function<void()> commit) {
  host_->commit_input_method = std::move(commit);
}

void FrontEnd::input_method_switch(std::function<void(bool on)> turn) {
  host_->switch_input_method = std::move(turn);
}

int FrontEnd::message_box(const MsgBoxRequest& box) { return host_->message_box(box); }

void FrontEnd::beep() { QApplication::beep(); }

bool FrontEnd::wait_for_input(Form*) {
  Host& h = *host_;
  if (h.idle()) {
    h.rethrow_pending();
    return true;
  }
  h.tick();
  const std::int64_t due = h.s.next_timer_due();
  if (due >= 0 && due <= h.s.now()) {
    // Paints go before a timer's tick, as the system's queue hands them out: a window just shown
    // is drawn before a start-up tick that fills a long list keeps the program busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    h.rethrow_pending();
    h.tick();
    return true;
  }
  bool shown = false;
  for (auto& [hwnd, w] : h.windows) shown = shown || w->isVisible();
  if (!shown && due < 0) return false;  // nothing could ever bring input
  // Sleep in Qt's loop until input arrives or the next timer falls due.
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);  // a coarse one may wake the loop before the tick is due
  if (due >= 0) wake.start(static_cast<int>(std::min<std::int64_t>(due - h.s.now(), INT_MAX)));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  h.rethrow_pending();
  h.tick();
  return true;
}

void FrontEnd::idle_in_do_events() {
  // A program spinning in DoEvents still sees its windows drawn and takes input.
  host_->refresh();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  host_->rethrow_pending();
  host_->tick();
  // A loop waiting for one of its timers sleeps until input comes or the timer is near, a few
  // milliseconds at a time, instead of spinning the processor for the whole wait.
  Host& h = *host_;
  const std::int64_t due = h.s.next_timer_due();
  if (due < 0) return;
  const std::int64_t wait = std::min<std::int64_t>(due - h.s.now(), 10);
  if (wait <= 0) return;
  QTimer wake;
  wake.setSingleShot(true);
  wake.setTimerType(Qt::PreciseTimer);
  wake.start(static_cast<int>(wait));
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  h.rethrow_pending();
  h.tick();
}

void FrontEnd::keep_drawn() {
  host_->refresh();
  // Socket notifiers wait: a log-out or a termination signal asks the program to end, which runs
  // its handlers, and none may run inside the step.
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::ExcludeSocketNotifiers);
  host_->rethrow_pending();
}

void FrontEnd::show_help(const ustring& file, long context) {
  // No viewer for compiled help files exists here: say so rather than stay silent.
  Form* active = host_->s.ActiveForm();
  const QString name = qstr(file).section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
  QMessageBox::information(
      active ? host_->window_of(active->hwnd()) : nullptr, qstr(host_->s.app().Title),
      QStringLiteral("ヘルプ ファイル %1 (項目 %2) はこの環境では表示できません。")
          .arg(name)
          .arg(context));
}

namespace {

// A dialog of the front end's own stands beside the window it serves (right, left, below, above),
// kept on the screen, where it hides the least of that window: a file dialog is larger than many
// forms and would hide one it stood over.
// Where a window of that outer size at `at` stands wholly on `area`, as near as it can.
QPoint kept_on(const QRect& area, QPoint at, QSize outer) {
  return QPoint(
      std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())),
      std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
}

void place_beside(QWidget& dialog, const QWidget* owner) {
  const QScreen* screen = owner && owner->isVisible() ? owner->screen() : nullptr;
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QRect o = owner->frameGeometry();
  const QSize frame = o.size() - owner->size();  // a frame like the owner's
  // No taller or wider than the screen takes.
  const QSize room = (area.size() - frame).expandedTo(QSize(1, 1));
  if (dialog.width() > room.width() || dialog.height() > room.height())
    dialog.resize(dialog.size().boundedTo(room));
  const QSize outer = dialog.size() + frame;
  const auto on_screen = [&](QPoint at) { return kept_on(area, at, outer); };
  const auto hidden = [&](QPoint at) {
    const QRect covered = QRect(at, outer) & o;
    return covered.isEmpty() ? 0LL : static_cast<long long>(covered.width()) * covered.height();
  };
  // Above only where it hides nothing: the caption, menus and head of the window stay in sight.
  const QPoint above = on_screen(QPoint(o.left(), o.top() - outer.height()));
  QPoint best = on_screen(QPoint(o.right() + 1, o.top()));
  for (const QPoint at : {on_screen(QPoint(o.left() - outer.width(), o.top())),
                          on_screen(QPoint(o.left(), o.bottom() + 1))})
    if (hidden(at) < hidden(best)) best = at;
  if (hidden(best) > 0 && hidden(above) == 0) best = above;
  dialog.move(best);
}

// The frame of a window is known only once the window manager has put it on: the placement
// before the show guessed it from the owner's, which a window shown just before may not have yet.
// For a moment after each show, a dialog whose frame turns out to stand past the screen's edge
// is moved back onto it; later moves are the user's own.
class KeepOnScreen : public QObject {
 public:
  explicit KeepOnScreen(QWidget& dialog) : QObject(&dialog), dialog_(dialog) {
    dialog.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != &dialog_) return false;
    const QEvent::Type t = e->type();
    if (t == QEvent::Show) shown_.start();
    if ((t == QEvent::Show || t == QEvent::Move || t == QEvent::Resize) && shown_.isValid() &&
        shown_.elapsed() < 1000)
      QTimer::singleShot(0, this, [this] { pull_in(); });
    return false;
  }

 private:
  void pull_in() {
    const QScreen* screen = dialog_.isVisible() ? dialog_.screen() : nullptr;
    if (!screen) return;
    const QRect f = dialog_.frameGeometry();
    const QPoint at = kept_on(screen->availableGeometry(), f.topLeft(), f.size());
    if (at != f.topLeft()) dialog_.move(at);
  }

  QWidget& dialog_;
  QElapsedTimer shown_;
};

}  // namespace

std::optional<ustring> FrontEnd::file_dialog(const FileDialogRequest& request) {
  host_->refresh();
  Form* active = host_->s.ActiveForm();
  QWidget* owner = active ? host_->window_of(active->hwnd()) : nullptr;
  QFileDialog dialog(owner, qstr(request.title), dialog_start(request),
                     file_filters(request.filter));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.resize(dialog.sizeHint());
  place_beside(dialog, owner);
  new KeepOnScreen(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const QString chosen = dialog.selectedFiles().front();
  // A name the dialog showed with U+FFFD is the one entry shown so, or none: never its sibling
  // whose bytes are U+FFFD's.
  const std::optional<std::string> host = host_path_of(chosen);
  if (!host) {
    host_->s.MsgBox(
        u"ファイル " + ustr(chosen) + u" は、ほかの名前と同じに表示されるため開けません。",
        vbExclamation);
    return std::nullopt;
  }
  return text::from_host(*host);
}

PrintResult FrontEnd::print_form(Form& f) {
  host_->refresh();
  FormWindow* w = host_->window_of(f.hwnd());
  if (!w) return {u"画面 " + f.Name() + u" は表示されていません。", {}};
  const QPixmap shot = w->grab();
  const QString title = qstr(f.Caption());
  if (host_->has_printer()) return print_picture(shot, title);
  // No printer: the copy is kept as a file beside the program.
  const ustring& folder = host_->s.app().Path;
  return save_picture(shot, title,
                      folder.empty()
                          ? QFile::encodeName(QCoreApplication::applicationDirPath()).toStdString()
                          : text::to_host(folder),
                      QDateTime::currentDateTime());
}

void FrontEnd::default_printer(std::function<bool()> exists) {
  host_->has_printer = std::move(exists);
}

int FrontEnd::drag_distance() { return twips(QApplication::startDragDistance()); }

ScreenSize FrontEnd::screen_size() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return {};
  // Device-independent pixels: the twips the forms are laid out in.
  const QSize size = screen->size();
  return {size.width() * TwipsPerPixel, size.height() * TwipsPerPixel};
}

std::vector<ustring> FrontEnd::screen_fonts() {
  std::vector<ustring> out;
  for (const QString& family : QFontDatabase::families()) out.push_back(ustr(family));
  return out;
}

void FrontEnd::form_shown(Form&) {}  // shown at the next refresh, once its modality is known

void FrontEnd::form_hidden(Form& f) {
  FormWindow* w = host_->window_of(f.hwnd());
  if (!w) return;
  w->hide();
  // The keyboard goes back to the window the modal form stood over, wherever the window manager
  // would put it.
  if (FormWindow* o = host_->window_of(std::exchange(w->owner, 0)); o && o->isVisible()) {
    o->raise();
    o->expect_activation();
    o->activateWindow();
  }
}

void FrontEnd::program_ended() {
  host_->menu_title = 0;
  for (auto& [hwnd, w] : host_->windows) w->hide();
}

int run_program(int argc, char** argv,
                const std::function<std::shared_ptr<void>(Session&)>& start) {
  QApplication app(argc, argv);
  Session session;
  AppInfo& info = session.app();
  // The program file's folder as its bytes: Qt's own answer reads them as UTF-8 with replacement.
  if (info.Path.empty()) {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    info.Path = ec ? ustr(QCoreApplication::applicationDirPath())
                   : text::from_host(exe.parent_path().native());
  }
  if (info.EXEName.empty())
    info.EXEName = ustr(QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
  if (info.Title.empty()) info.Title = info.EXEName;
  // From argv as QApplication left it once it took its own options, byte for byte: Qt's
  // arguments() read them as UTF-8 with replacement, so "d\xFF" would come in as "d\uFFFD".
  info.Arguments = HostArguments(argc, argv);
  info.Command = JoinCommand(info.Arguments);
  FrontEnd front(session);
  std::shared_ptr<void> program;
  try {
    session.call([&] { program = start(session); });
    if (!session.ended()) front.run();
  } catch (const std::exception& e) {
    QMessageBox::critical(nullptr, qstr(info.Title), QString::fromUtf8(e.what()));
    return 1;
  }
  return 0;
}

}  // namespace qx::qt
