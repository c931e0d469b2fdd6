#include "platform/qt/input_method.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QString>
#include <QTimer>
#include <array>
#include <memory>

namespace qx::qt {

namespace {

// The input method's context of a window takes the focus on a bus of its own, after the window
// has it: a switch told at once may reach the context that had the focus before. So it is looked
// at again after these delays (ms) and told again where it has not taken.
constexpr std::array<int, 5> kRecheckMs = {100, 250, 500, 1000, 2000};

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

// ibus runs a bus of its own, named in a file per machine and display. Its engines are switched
// through the focused context's properties: mozc's "InputMode.Hiragana" and "InputMode.Direct".
class IBus {
 public:
  static QString address() {
    const QByteArray given = qgetenv("IBUS_ADDRESS");
    if (!given.isEmpty()) return QString::fromLocal8Bit(given);
    QString machine;
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
      QFile f(QString::fromLatin1(path));
      if (f.open(QIODevice::ReadOnly)) machine = QString::fromLatin1(f.readLine()).trimmed();
      if (!machine.isEmpty()) break;
    }
    // DISPLAY is [host]:number[.screen]; no host is "unix".
    const QString display = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    const qsizetype colon = display.lastIndexOf(u':');
    if (machine.isEmpty() || colon < 0) return {};
    const QString host = colon == 0 ? QStringLiteral("unix") : display.left(colon);
    const QString number = display.mid(colon + 1).section(u'.', 0, 0);
    QString config = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
    if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
    QFile f(config + QStringLiteral("/ibus/bus/") + machine + u'-' + host + u'-' + number);
    if (!f.open(QIODevice::ReadOnly)) return {};
    while (!f.atEnd()) {
      const QString line = QString::fromLocal8Bit(f.readLine()).trimmed();
      if (line.startsWith(QStringLiteral("IBUS_ADDRESS="))) return line.mid(13);
    }
    return {};
  }
  static bool running() { return !address().isEmpty() && bus().isConnected(); }
  static void tell(bool on) {
    QDBusMessage current = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/IBus"),
                                                          kService, QStringLiteral("CurrentInputContext"));
    auto* watch = new QDBusPendingCallWatcher(bus().asyncCall(current));
    QObject::connect(watch, &QDBusPendingCallWatcher::finished, [watch, on](QDBusPendingCallWatcher*) {
      const QDBusPendingReply<QDBusObjectPath> reply = *watch;
      watch->deleteLater();
      if (reply.isError() || reply.value().path().isEmpty()) return;
      QDBusMessage activate = QDBusMessage::createMethodCall(
          kService, reply.value().path(), QStringLiteral("org.freedesktop.IBus.InputContext"),
          QStringLiteral("PropertyActivate"));
      activate << (on ? QStringLiteral("InputMode.Hiragana") : QStringLiteral("InputMode.Direct")) << 1u;
      bus().asyncCall(activate);
    });
  }

 private:
  static inline const QString kService = QStringLiteral("org.freedesktop.IBus");
  static QDBusConnection bus() {
    static const QString name = QStringLiteral("qx-ibus");
    QDBusConnection c(name);
    if (!c.isConnected()) c = QDBusConnection::connectToBus(address(), name);
    return c;
  }
};

enum class Kind { None, Fcitx5, IBus };

struct State {
  bool asked = false;
  Kind kind = Kind::None;
  unsigned request = 0;  // the newest switch; a check of an older one gives up
};

void tell(Kind kind, bool on) {
  if (kind == Kind::Fcitx5) Fcitx5::tell(on);
  if (kind == Kind::IBus) IBus::tell(on);
}

// Looks again after the n-th delay, while no newer switch was asked and the program still holds
// the keyboard (another program's context is none of its business).
void recheck(const std::shared_ptr<State>& st, unsigned request, bool on, size_t n) {
  if (n >= kRecheckMs.size()) return;
  QTimer::singleShot(kRecheckMs[n], [st, request, on, n] {
    if (st->request != request || QGuiApplication::applicationState() != Qt::ApplicationActive) return;
    if (st->kind == Kind::Fcitx5) {
      Fcitx5::state([st, request, on, n](int state) {
        if (st->request != request) return;
        if (state != (on ? 2 : 1)) Fcitx5::tell(on);
        recheck(st, request, on, n + 1);
      });
      return;
    }
    // ibus answers no state: telling again what holds changes nothing.
    tell(st->kind, on);
    recheck(st, request, on, n + 1);
  });
}

}  // namespace

std::function<void(bool on)> desktop_input_method_switch() {
  // Asked once, lazily: a program that never meets an IMEMode box never talks to the bus.
  auto st = std::make_shared<State>();
  return [st](bool on) {
    if (!st->asked) {
      st->asked = true;
      st->kind = Fcitx5::running() ? Kind::Fcitx5 : IBus::running() ? Kind::IBus : Kind::None;
    }
    if (st->kind == Kind::None) return;
    const unsigned request = ++st->request;
    tell(st->kind, on);
    recheck(st, request, on, 0);
  };
}

}  // namespace qx::qt
