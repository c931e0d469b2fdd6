#include "platform/qt/input_method.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <memory>

namespace qx::qt {

namespace {

// The input method's context of a window takes the focus on a bus of its own, after the window
// has it: a switch told at once may reach the context that had the focus before. So it is looked
// at again after these delays (ms) and told again where it has not taken.
constexpr std::array<int, 5> kRecheckMs = {100, 250, 500, 1000, 2000};
// How long after a window gets the keyboard its context may still be taking the focus: a state
// read before then may be the earlier context's, so it does not show that the switch took.
constexpr qint64 kContextLateMs = 1000;

// When the program's keyboard focus last moved to another window, on a clock of its own.
class KeyboardArrival {
 public:
  static qint64 ms_since() {
    static KeyboardArrival* self = new KeyboardArrival;  // lives with the application
    return self->since.elapsed() + self->before;
  }

 private:
  KeyboardArrival() {
    since.start();
    // A window that held the keyboard before anyone looked has had it long enough.
    if (QGuiApplication::focusWindow()) before = kContextLateMs;
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [this](QWindow*) {
      since.restart();
      before = 0;
    });
  }
  QElapsedTimer since;
  qint64 before = 0;
};

// fcitx5's controller: State() answers 2 while the input method is on for the focused context,
// 1 while it is off, 0 with no context focused.
class Fcitx5 {
 public:
  static bool running() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(kService).value();
  }
  static void tell(bool on) {
    QDBusConnection::sessionBus().asyncCall(call(on ? QStringLiteral("Activate") : QStringLiteral("Deactivate")));
  }
  // Calls `answer` with the state of the focused context (-1 when none came).
  template <class F>
  static void state(F answer) {
    auto* watch = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call(QStringLiteral("State"))));
    QObject::connect(watch, &QDBusPendingCallWatcher::finished, [watch, answer](QDBusPendingCallWatcher*) {
      const QDBusPendingReply<int> reply = *watch;
      answer(reply.isError() ? -1 : reply.value());
      watch->deleteLater();
    });
  }

 private:
  static inline const QString kService = QStringLiteral("org.fcitx.Fcitx5");
  static QDBusMessage call(const QString& method) {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, QStringLiteral("/controller"),
                                                    QStringLiteral("org.fcitx.Fcitx.Controller1"), method);
    m.setAutoStartService(false);
    return m;
  }
};

struct State {
  InputMethodControl control;
  unsigned request = 0;  // the newest switch; a check of an older one gives up
};

// Looks again after `delay_ms`, while no newer switch was asked and the program still holds the
// keyboard (another program's context is none of its business). Once the window's own context
// shows the mode, the checks end: a change after that is the clerk's, and stays.
void recheck(const std::shared_ptr<State>& st, unsigned request, bool on, size_t n, int delay_ms) {
  if (n >= kRecheckMs.size()) return;
  QTimer::singleShot(delay_ms, [st, request, on, n] {
    if (st->request != request || QGuiApplication::applicationState() != Qt::ApplicationActive) return;
    const qint64 unsettled_ms = kContextLateMs - KeyboardArrival::ms_since();
    if (!st->control.state) {
      // No state to ask: told again only while the window's context may still be taking the
      // focus, since later it would undo whatever the clerk chose.
      if (unsettled_ms <= 0) return;
      st->control.tell(on);
      recheck(st, request, on, n + 1, kRecheckMs[n]);
      return;
    }
    st->control.state([st, request, on, n, unsettled_ms](int state) {
      if (st->request != request) return;
      const bool holds = state == (on ? 1 : 0);
      if (holds && unsettled_ms <= 0) return;
      if (!holds) st->control.tell(on);
      // A mode that holds while the context may be the earlier one is confirmed as soon as
      // the window's own must have the focus, so the clerk's change after that is never undone.
      const int next = holds ? static_cast<int>(std::min<qint64>(unsettled_ms + 1, kRecheckMs[n])) : kRecheckMs[n];
      recheck(st, request, on, n + 1, next);
    });
  });
}

}  // namespace

std::function<void(bool on)> input_method_switch(InputMethodControl control) {
  KeyboardArrival::ms_since();  // from now on, the keyboard's moves are seen
  auto st = std::make_shared<State>();
  st->control = std::move(control);
  return [st](bool on) {
    const unsigned request = ++st->request;
    st->control.tell(on);
    recheck(st, request, on, 0, kRecheckMs[0]);
  };
}

std::function<void(bool on)> desktop_input_method_switch() {
  KeyboardArrival::ms_since();  // made before the program's windows, so it sees the first one come
  // Asked once, lazily: a program that never meets an IMEMode box never talks to the bus.
  std::function<void(bool)> chosen;
  bool asked = false;
  return [chosen, asked](bool on) mutable {
    if (!asked) {
      asked = true;
      if (Fcitx5::running()) {
        chosen = input_method_switch({Fcitx5::tell, [](std::function<void(int)> answer) {
                                        // 2: on, 1: off, 0: no context focused.
                                        Fcitx5::state([answer](int s) { answer(s == 2 ? 1 : s == 1 ? 0 : -1); });
                                      }});
      }
    }
    if (chosen) chosen(on);
  };
}

}  // namespace qx::qt
