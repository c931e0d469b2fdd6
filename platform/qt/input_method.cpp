#include "platform/qt/input_method.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

namespace qx::qt {

namespace {

// The input method's context of a window takes the focus on a bus of its own, after the window
// has it: a switch told at once may reach no context yet. So it is looked at again after these
// delays (ms) and told again where it has not taken. The first look goes at once: the input method
// answers it after it took the switch, so where a context had the focus the checks end there and
// then, and the clerk's own switch a moment later (by a key the input method keeps, which the
// program never sees) is not taken for a switch that did not take. Then often, while a late
// context is likeliest to come, and seldom after.
constexpr std::array<int, 10> kRecheckMs = {0, 10, 20, 40, 70, 100, 250, 500, 1000, 2000};

// The clerk's keys that reach the program, counted: those the input method lets through, and
// what it composes or commits from those it takes. A key the input method keeps for itself (the
// one that turns it on or off) never reaches the program.
class ClerkKeys : public QObject {
 public:
  static unsigned count() {
    static ClerkKeys* self = new ClerkKeys;  // lives with the application
    return self->n_;
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) {
      ++n_;
    } else if (e->type() == QEvent::InputMethod) {
      const auto* im = static_cast<QInputMethodEvent*>(e);
      if (!im->preeditString().isEmpty() || !im->commitString().isEmpty()) ++n_;
    }
    return false;
  }

 private:
  ClerkKeys() : QObject(qApp) { qApp->installEventFilter(this); }
  unsigned n_ = 0;
};

// fcitx5's controller: State() answers 2 while the input method is on for the focused context,
// 1 while it is off, 0 with no context focused.
class Fcitx5 {
 public:
  static bool running() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(kService).value();
  }
  static void tell(bool on) {
    QDBusConnection::sessionBus().asyncCall(
        call(on ? QStringLiteral("Activate") : QStringLiteral("Deactivate")));
  }
  // Calls `answer` with the state of the focused context (-1 when none came).
  template <class F>
  static void state(F answer) {
    auto* watch = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(call(QStringLiteral("State"))));
    QObject::connect(watch, &QDBusPendingCallWatcher::finished,
                     [watch, answer](QDBusPendingCallWatcher*) {
                       const QDBusPendingReply<int> reply = *watch;
                       answer(reply.isError() ? -1 : reply.value());
                       watch->deleteLater();
                     });
  }

 private:
  static inline const QString kService = QStringLiteral("org.fcitx.Fcitx5");
  static QDBusMessage call(const QString& method) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(kService, QStringLiteral("/controller"),
                                       QStringLiteral("org.fcitx.Fcitx.Controller1"), method);
    m.setAutoStartService(false);
    return m;
  }
};

struct State {
  InputMethodControl control;
  unsigned request = 0;  // the newest switch; a check of an older one gives up
};

// Looks again after the n-th delay, while no newer switch was asked, the program still holds the
// keyboard (another program's context is none of its business) and the clerk has pressed no key
// since the switch (`keys` counted then). The first look that finds the mode ends the checks: a
// change after that is the clerk's, and stays.
void recheck(const std::shared_ptr<State>& st, unsigned request, bool on, unsigned keys, size_t n) {
  if (n >= kRecheckMs.size()) return;
  QTimer::singleShot(kRecheckMs[n], [st, request, on, keys, n] {
    auto asked = [st, request, keys] {
      return st->request == request && ClerkKeys::count() == keys &&
             QGuiApplication::applicationState() == Qt::ApplicationActive;
    };
    if (!asked()) return;
    st->control.state([st, request, on, keys, n, asked](int state) {
      if (!asked() || state == (on ? 1 : 0)) return;
      st->control.tell(on);
      recheck(st, request, on, keys, n + 1);
    });
  });
}

}  // namespace

std::function<void(bool on)> input_method_switch(InputMethodControl control) {
  ClerkKeys::count();  // from now on, the clerk's keys are seen
  auto st = std::make_shared<State>();
  st->control = std::move(control);
  return [st](bool on) {
    const unsigned request = ++st->request;
    st->control.tell(on);
    if (st->control.state) recheck(st, request, on, ClerkKeys::count(), 0);
  };
}

std::function<void(bool on)> desktop_input_method_switch() {
  // Asked once, lazily: a program that never meets an IMEMode box never talks to the bus.
  std::function<void(bool)> chosen;
  bool asked = false;
  return [chosen, asked](bool on) mutable {
    if (!asked) {
      asked = true;
      if (Fcitx5::running()) {
        chosen = input_method_switch(
            {Fcitx5::tell, [](std::function<void(int)> answer) {
               // 2: on, 1: off, 0: no context focused.
               Fcitx5::state([answer](int s) { answer(s == 2 ? 1 : s == 1 ? 0 : -1); });
             }});
      }
    }
    if (chosen) chosen(on);
  };
}

}  // namespace qx::qt
