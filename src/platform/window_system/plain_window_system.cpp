#include "platform/window_system/plain_window_system.h"

#include <QWidget>

namespace platform {

void PlainWindowSystem::SetDecorations(QWidget&, const Decorations&) {}

void PlainWindowSystem::Activate(QWidget& window) { window.activateWindow(); }

bool PlainWindowSystem::Minimized(QWidget& window) const { return window.isMinimized(); }

bool PlainWindowSystem::SendInputMark(QWidget&, std::uint32_t) { return false; }

bool PlainWindowSystem::IsInputMark(const void*, std::uint32_t) const { return false; }

}  // namespace platform
