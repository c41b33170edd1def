/*
 * Does through the toolkit alone what it can, and answers the rest with fixed values: no state
 * change and no input mark.
 */
#include "platform/window_system/plain_window_system.h"

#include <QWidget>

namespace platform {

void PlainWindowSystem::SetDecorations(QWidget&, const Decorations&) {}

void PlainWindowSystem::Activate(QWidget& window) { window.activateWindow(); }

void PlainWindowSystem::Minimize(QWidget& window) { window.showMinimized(); }

// Only the minimised bit is cleared, so a maximised window comes back maximised.
void PlainWindowSystem::Restore(QWidget& window) { window.setWindowState(window.windowState() & ~Qt::WindowMinimized); }

ManagedState PlainWindowSystem::State(QWidget& window) const {
  // Checked first, because a hidden window can still carry the minimised flag.
  if (!window.isVisible()) return ManagedState::kNone;
  return window.isMinimized() ? ManagedState::kMinimized : ManagedState::kShown;
}

std::uintptr_t PlainWindowSystem::StateChangeOf(const void*) const { return 0; }

bool PlainWindowSystem::SendInputMark(QWidget&, std::uint32_t) { return false; }

bool PlainWindowSystem::IsInputMark(const void*, std::uint32_t) const { return false; }

}  // namespace platform
