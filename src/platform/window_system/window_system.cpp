#include "platform/window_system/window_system.h"

#include <QGuiApplication>

#include "platform/window_system/plain_window_system.h"
#include "platform/window_system/x_window_system.h"

namespace platform {

// The off-screen platform may offer the X interface too, without a
// connection behind it.
std::unique_ptr<WindowSystem> ChooseWindowSystem() {
  const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 && x11->connection()) return std::make_unique<XWindowSystem>(*x11->connection());
  return std::make_unique<PlainWindowSystem>();
}

bool XServerAccepts() { return XWindowSystem::ServerAccepts(); }

}  // namespace platform
