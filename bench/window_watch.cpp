/*
 * Times how soon a window of another program comes or goes and how long that program leaves pings
 * unanswered meanwhile. Both public waits run the same cycle: ping, sleep on the connection until
 * something arrives, then drain the queue and sort each event into an answer or a root change. The
 * ping counter and the map from frames to clients live as long as the object, so a later wait
 * builds on what an earlier one drained.
 */
#include "window_watch.h"

#include <poll.h>

#include <algorithm>
#include <stdexcept>

namespace outside {
namespace {

using namespace std::chrono_literals;

// Also the resolution of the measured gaps: a program that answers at once still shows about 2 ms
// between answers.
constexpr auto kPingEvery = 2ms;
constexpr auto kTimeout = 300s;
constexpr long kTag = 0x6e7570;  // marks the pings as ours among the window manager's

}  // namespace

WindowWatch::WindowWatch(const std::string& display_name, Window pinged)
    : display_(XOpenDisplay(display_name.c_str())), pinged_(pinged) {
  if (!display_) throw std::runtime_error("cannot open " + display_name);
  protocols_ = XInternAtom(display_, "WM_PROTOCOLS", False);
  ping_ = XInternAtom(display_, "_NET_WM_PING", False);
  // Maps and unmaps below the root; the answers to pings come as the root's
  // structure events.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask | StructureNotifyMask);
  // Waits until the server has handled the event selection, so a window mapped right after
  // construction is not missed. False keeps events that are already queued.
  XSync(display_, False);
}

WindowWatch::~WindowWatch() { XCloseDisplay(display_); }

// Numbers start at 1 and never restart between waits, which lets WaitIdle tell its own ping's
// answer from a late one.
void WindowWatch::Ping() {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = pinged_;
  event.xclient.message_type = protocols_;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping_);
  event.xclient.data.l[1] = ++sequence_;  // the timestamp, given back in the answer
  event.xclient.data.l[2] = static_cast<long>(pinged_);
  event.xclient.data.l[3] = kTag;
  XSendEvent(display_, pinged_, False, NoEventMask, &event);
  XFlush(display_);
}

void WindowWatch::WaitForEvents(Clock::time_point until) {
  // Xlib may have already read events into its own queue, where a poll of the socket would not see
  // them.
  if (XPending(display_)) return;
  const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(until - Clock::now());
  if (left <= 0ns) return;
  // Splits the rest into whole seconds and nanoseconds: 2 ms becomes 0 and 2000000. The result of
  // ppoll is not needed, since after a timeout or a signal the callers check the clock and the
  // queue again.
  const timespec timeout{static_cast<time_t>(left.count() / 1000000000), static_cast<long>(left.count() % 1000000000)};
  pollfd connection{ConnectionNumber(display_), POLLIN, 0};
  ppoll(&connection, 1, &timeout, nullptr);
}

std::optional<long> WindowWatch::AnswerIn(const XEvent& event) const {
  const XClientMessageEvent& message = event.xclient;
  // The type is tested first because the other fields mean something only in a client message.
  if (event.type != ClientMessage || message.message_type != protocols_ ||
      message.data.l[0] != static_cast<long>(ping_) || message.data.l[3] != kTag)
    return std::nullopt;
  return message.data.l[1];
}

std::optional<Change> WindowWatch::ChangeIn(const XEvent& event) {
  const Window root = DefaultRootWindow(display_);
  auto client = [this](Window window) {
    auto frame = client_of_frame_.find(window);
    return frame == client_of_frame_.end() ? window : frame->second;
  };
  switch (event.type) {
    case ReparentNotify:
      // A client moved into a frame is remembered under the frame's id. If client 20 goes into
      // frame 90, a later map of 90 is reported as client 20; a window with no entry is reported
      // as itself.
      if (event.xreparent.parent != root) client_of_frame_[event.xreparent.parent] = event.xreparent.window;
      return std::nullopt;
    case MapNotify:
      if (event.xmap.event != root) return std::nullopt;
      return Change{true, client(event.xmap.window)};
    case UnmapNotify:  // the frame's, or the one the client sends the root when it withdraws
      if (event.xunmap.event != root) return std::nullopt;
      return Change{false, client(event.xunmap.window)};
    default:
      return std::nullopt;
  }
}

void WindowWatch::WaitIdle() {
  Ping();
  const long awaited = sequence_;
  const auto deadline = Clock::now() + kTimeout;
  while (Clock::now() < deadline) {
    WaitForEvents(deadline);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      // The change is dropped, but the call still records reparentings, which Until needs to name
      // clients later.
      ChangeIn(event);
      if (AnswerIn(event) == awaited) return;
    }
  }
  throw std::runtime_error("the program does not answer pings");
}

// The first gap runs from `start`, so with answers 3 ms and 50 ms after it the longest is 47 ms.
// The deadline counts from `start` too, not from the call.
Watched WindowWatch::Until(Clock::time_point start, const std::function<bool(const Change&)>& wanted) {
  Watched watched{};
  bool seen = false;
  Clock::time_point last_answer = start, next_ping = Clock::now();
  const auto deadline = start + kTimeout;
  while (Clock::now() < deadline) {
    if (Clock::now() >= next_ping) {
      Ping();
      next_ping = Clock::now() + kPingEvery;
    }
    WaitForEvents(next_ping);
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      const Clock::time_point now = Clock::now();
      if (AnswerIn(event)) {
        watched.longest_unanswered = std::max(watched.longest_unanswered, now - last_answer);
        last_answer = now;
        // Returning only on an answer after the change lets the gap that spans the change count as
        // well.
        if (seen) return watched;
      } else if (std::optional<Change> change = ChangeIn(event); change && !seen && wanted(*change)) {
        seen = true;
        watched.at = now;
        watched.client = change->client;
      }
    }
  }
  throw std::runtime_error(seen ? "the program stopped answering pings" : "the awaited window did not come or go");
}

}  // namespace outside
