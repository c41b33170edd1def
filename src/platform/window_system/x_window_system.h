// What only the X window system offers: the decoration hints a window
// manager reads, and a mark sent through the server that tells when every
// input event made before it has reached the program.
#pragma once

#include <cstdint>

class QWidget;

namespace platform::x11 {

// The caption-bar parts a window asks the window manager for.
struct Decorations {
  bool title = false;
  bool window_menu = false;
  bool minimize = false;
  bool maximize = false;
  bool close = false;
};

// Whether the X server that DISPLAY names accepts a connection.
bool ServerAccepts();

// Writes the hints on the window's native window; nothing off X.
void SetDecorations(QWidget& window, const Decorations& decorations);

// Asks the window manager to activate the window as the user's own request,
// which no focus-stealing rule holds back; activates it in the toolkit off X.
void Activate(QWidget& window);

// Sends the mark with `serial` to the program itself through the server,
// behind every event already made; false off X.
bool SendInputMark(QWidget& window, std::uint32_t serial);

// Whether a native event (the toolkit's xcb event) is the mark `serial`.
bool IsInputMark(const void* xcb_event, std::uint32_t serial);

}  // namespace platform::x11
