// What the window system the windows are shown through offers beyond the
// toolkit: the caption-bar parts a window manager reads, activation as the
// user's own request, and a mark that tells when every input event made
// before it has reached the program. X offers them (x_window_system.h);
// elsewhere, as on the toolkit's off-screen platform, the plain window
// system does what the toolkit alone can (plain_window_system.h).
#pragma once

#include <cstdint>
#include <memory>

class QWidget;

namespace platform {

// The caption-bar parts a window asks the window manager for.
struct Decorations {
  bool title = false;
  bool window_menu = false;
  bool minimize = false;
  bool maximize = false;
  bool close = false;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;

  // Asks the window manager for exactly these parts of the window's caption
  // bar.
  virtual void SetDecorations(QWidget& window, const Decorations& decorations) = 0;

  // Activates the window as the user's own request, which no focus-stealing
  // rule holds back.
  virtual void Activate(QWidget& window) = 0;

  // Whether the window manager has minimised the window (it may refuse).
  virtual bool Minimized(QWidget& window) const = 0;

  // Sends the mark with `serial` to the program itself, behind every input
  // event already made; false when there is no such mark, and what is queued
  // is all there is.
  virtual bool SendInputMark(QWidget& window, std::uint32_t serial) = 0;

  // Whether a native event of the toolkit is the mark `serial`.
  virtual bool IsInputMark(const void* native_event, std::uint32_t serial) const = 0;
};

// The window system of the running toolkit application: X when its platform
// (xcb) has a connection to an X server, the plain one otherwise.
std::unique_ptr<WindowSystem> ChooseWindowSystem();

// Whether the X server that DISPLAY names accepts a connection; asked before
// the toolkit starts.
bool XServerAccepts();

}  // namespace platform
