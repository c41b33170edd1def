// The desktop as the window manager sees it, from an X connection of the
// benchmark's own: windows mapped and unmapped on the root window, and the
// program's answers to _NET_WM_PING, which its event loop gives at each pass.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace outside {

using Clock = std::chrono::steady_clock;

// A client window mapped or unmapped, as the root window sees it: its
// frame, or the client itself.
struct Change {
  bool mapped;
  Window client;
};

struct Watched {
  Clock::time_point at;  // when the change arrived
  Window client;
  // The longest gap between two answers to pings, from the start to the
  // first answer after the change.
  Clock::duration longest_unanswered;
};

class WindowWatch {
 public:
  // Watches the root window of `display_name`; pings go to `pinged`, a
  // top-level window of the program.
  WindowWatch(const std::string& display_name, Window pinged);
  ~WindowWatch();
  WindowWatch(const WindowWatch&) = delete;
  WindowWatch& operator=(const WindowWatch&) = delete;

  // Returns once the program answers a ping, everything seen until then
  // forgotten.
  void WaitIdle();
  // Pings the program every 2 ms from now until the first change from
  // `start` on that `wanted` accepts, and the program's next answer.
  Watched Until(Clock::time_point start, const std::function<bool(const Change&)>& wanted);

 private:
  void Ping();
  void WaitForEvents(Clock::time_point until);
  // The sequence number of an answer to a ping of ours, if `event` is one.
  std::optional<long> AnswerIn(const XEvent& event) const;
  // A map or unmap on the root, noting which frame holds which client.
  std::optional<Change> ChangeIn(const XEvent& event);

  Display* display_;
  Window pinged_;
  Atom protocols_;
  Atom ping_;
  long sequence_ = 0;
  std::map<Window, Window> client_of_frame_;
};

}  // namespace outside
