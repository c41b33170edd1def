// A window system with nothing beyond the toolkit: no caption-bar hints, the
// toolkit's own activation and window states, and no input mark.
#pragma once

#include "platform/window_system/window_system.h"

namespace platform {

class PlainWindowSystem final : public WindowSystem {
 public:
  void SetDecorations(QWidget& window, const Decorations& decorations) override;
  void Activate(QWidget& window) override;
  void Minimize(QWidget& window) override;
  void Restore(QWidget& window) override;
  ManagedState State(QWidget& window) const override;
  std::uintptr_t StateChangeOf(const void* native_event) const override;
  bool SendInputMark(QWidget& window, std::uint32_t serial) override;
  bool IsInputMark(const void* native_event, std::uint32_t serial) const override;
};

}  // namespace platform
