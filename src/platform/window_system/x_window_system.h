// The window system of X: the Motif hints a window manager reads for the
// caption bar, activation, minimising and restoring through the window
// manager, and an input mark sent through the server.
#pragma once

#include <cstdint>

#include "platform/window_system/window_system.h"

struct xcb_client_message_event_t;
struct xcb_connection_t;

namespace platform {

class XWindowSystem final : public WindowSystem {
 public:
  // On the toolkit's own connection to the server.
  explicit XWindowSystem(xcb_connection_t& connection);

  // Whether the X server that DISPLAY names accepts a connection.
  static bool ServerAccepts();

  void SetDecorations(QWidget& window, const Decorations& decorations) override;
  void Activate(QWidget& window) override;
  void Minimize(QWidget& window) override;
  void Restore(QWidget& window) override;
  ManagedState State(QWidget& window) const override;
  std::uintptr_t StateChangeOf(const void* native_event) const override;
  bool SendInputMark(QWidget& window, std::uint32_t serial) override;
  bool IsInputMark(const void* native_event, std::uint32_t serial) const override;

 private:
  void SendToManager(const xcb_client_message_event_t& request);

  xcb_connection_t& connection_;
  std::uint32_t motif_hints_;
  std::uint32_t active_window_;
  std::uint32_t wm_state_;
  std::uint32_t wm_change_state_;
  std::uint32_t input_mark_;
};

}  // namespace platform
