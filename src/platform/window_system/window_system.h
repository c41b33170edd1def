// What the window system the windows are shown through offers beyond the
// toolkit: the caption-bar parts a window manager reads, activation as the
// user's own request, and a mark that tells when every input event made
// before it has reached the program, and the window manager's own reading of
// which windows are minimised. X offers them (x_window_system.h);
// elsewhere, as on the toolkit's off-screen platform, the plain window
// system does what the toolkit alone can (plain_window_system.h).
#pragma once

#include <cstdint>
#include <memory>

class QWidget;

namespace platform {

// What the window manager keeps of a window: shown, minimised, or neither
// (not yet shown, or hidden).
enum class ManagedState { kNone, kShown, kMinimized };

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

  // Asks the window manager to minimise the window (it may refuse), and to
  // bring back a window it has minimised. The requests go to the manager
  // whatever the toolkit takes the window's state to be: its reading lags
  // behind the manager's.
  virtual void Minimize(QWidget& window) = 0;
  virtual void Restore(QWidget& window) = 0;
  virtual ManagedState State(QWidget& window) const = 0;

  // The native id of the window whose state a native event of the toolkit
  // says the window manager has changed; 0 for any other event. The plain
  // window system hears of no such change.
  virtual std::uintptr_t StateChangeOf(const void* native_event) const = 0;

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
