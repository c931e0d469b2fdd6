#include "platform/qt/input_method.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QString>

namespace qx::qt {

std::function<void(bool on)> desktop_input_method_switch() {
  // Asked once, lazily: a program that never meets an IMEMode box never talks to the bus.
  struct State {
    bool asked = false;
    bool present = false;
  };
  return [state = State{}](bool on) mutable {
    static const QString service = QStringLiteral("org.fcitx.Fcitx5");
    if (!state.asked) {
      state.asked = true;
      QDBusConnection bus = QDBusConnection::sessionBus();
      state.present = bus.isConnected() && bus.interface() &&
                      bus.interface()->isServiceRegistered(service).value();
    }
    if (!state.present) return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/controller"),
                                                       QStringLiteral("org.fcitx.Fcitx.Controller1"),
                                                       on ? QStringLiteral("Activate") : QStringLiteral("Deactivate"));
    call.setAutoStartService(false);
    QDBusConnection::sessionBus().asyncCall(call);
  };
}

}  // namespace qx::qt
