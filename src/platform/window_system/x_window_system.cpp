/*
 * Talks to the window manager over the toolkit's own X connection, by window properties and client
 * messages. The constructor looks up the atoms that the later calls use to name and recognise
 * properties and messages. Activation and minimising go as messages to the root window, while the
 * caption-bar hints are a property on the window itself. State asks the server directly, and
 * StateChangeOf tells from an event when asking again is worthwhile. SendInputMark and IsInputMark
 * form a pair joined by the serial.
 */
#include "platform/window_system/x_window_system.h"

#include <QWidget>

#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

xcb_atom_t Atom(xcb_connection_t& connection, const char* name) {
  // The 0 has the server create the name if no client has used it yet. The reply call waits for a
  // round trip, and a failed request yields XCB_ATOM_NONE.
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      &connection, xcb_intern_atom(&connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
  xcb_atom_t atom = XCB_ATOM_NONE;
  if (reply) atom = reply->atom;
  std::free(reply);
  return atom;
}

// A client message of the given type about the window, its data still zero.
xcb_client_message_event_t ClientMessage(QWidget& window, xcb_atom_t type) {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  // The data is read as five 32-bit values, so callers fill data32.
  message.format = 32;
  message.window = static_cast<xcb_window_t>(window.winId());
  message.type = type;
  return message;
}

// The states a window manager keeps in WM_STATE.
constexpr std::uint32_t kNormalState = 1;
constexpr std::uint32_t kIconicState = 3;

// The source of an activation request: a pager or taskbar, on the user's
// behalf.
constexpr std::uint32_t kSourceUser = 2;

// The Motif hints as window managers read them.
enum : std::uint32_t { kHintFunctions = 1, kHintDecorations = 2 };
enum : std::uint32_t { kFuncMove = 4, kFuncMinimize = 8, kFuncMaximize = 16, kFuncClose = 32 };
enum : std::uint32_t { kDecorBorder = 2, kDecorTitle = 8, kDecorMenu = 16, kDecorMinimize = 32, kDecorMaximize = 64 };

// Builds flags, functions, decorations and two unused zeros. Moving is allowed whatever is asked,
// and close has a function bit but no decoration bit. With only title and close set, functions are
// 4 | 32 = 36 and decorations 2 | 8 = 10, giving {3, 36, 10, 0, 0}.
std::array<std::uint32_t, 5> MotifHints(const Decorations& d) {
  std::uint32_t functions = kFuncMove;
  std::uint32_t decorations = 0;
  if (d.title) decorations |= kDecorBorder | kDecorTitle;
  if (d.window_menu) decorations |= kDecorMenu;
  if (d.minimize) {
    functions |= kFuncMinimize;
    decorations |= kDecorMinimize;
  }
  if (d.maximize) {
    functions |= kFuncMaximize;
    decorations |= kDecorMaximize;
  }
  if (d.close) functions |= kFuncClose;
  return {kHintFunctions | kHintDecorations, functions, decorations, 0, 0};
}

}  // namespace

XWindowSystem::XWindowSystem(xcb_connection_t& connection)
    : connection_(connection),
      motif_hints_(Atom(connection, "_MOTIF_WM_HINTS")),
      active_window_(Atom(connection, "_NET_ACTIVE_WINDOW")),
      wm_state_(Atom(connection, "WM_STATE")),
      wm_change_state_(Atom(connection, "WM_CHANGE_STATE")),
      input_mark_(Atom(connection, "_NUPELUKA_INPUT_MARK")) {}

bool XWindowSystem::ServerAccepts() {
  // xcb_connect returns an object even when it fails, so the error check decides and the
  // disconnect is due in both cases.
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  const bool accepted = xcb_connection_has_error(connection) == 0;
  xcb_disconnect(connection);
  return accepted;
}

void XWindowSystem::SetDecorations(QWidget& window, const Decorations& decorations) {
  std::array<std::uint32_t, 5> hints = MotifHints(decorations);
  xcb_change_property(&connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()), motif_hints_,
                      motif_hints_, 32, static_cast<std::uint32_t>(hints.size()), hints.data());
  xcb_flush(&connection_);
}

void XWindowSystem::Activate(QWidget& window) {
  xcb_client_message_event_t request = ClientMessage(window, active_window_);
  request.data.data32[0] = kSourceUser;
  request.data.data32[1] = XCB_CURRENT_TIME;
  SendToManager(request);
}

// A request to the window manager goes to the root window, where it listens.
void XWindowSystem::SendToManager(const xcb_client_message_event_t& request) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(&connection_)).data->root;
  // The event mask selects the clients listening for these events on the root, among them the
  // window manager.
  xcb_send_event(&connection_, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&request));
  xcb_flush(&connection_);
}

void XWindowSystem::Minimize(QWidget& window) {
  xcb_client_message_event_t request = ClientMessage(window, wm_change_state_);
  request.data.data32[0] = kIconicState;
  SendToManager(request);
}

// A minimised window comes back when its owner maps it again.
void XWindowSystem::Restore(QWidget& window) {
  // Mapping a window that is merely hidden would show it, so only a minimised one passes.
  if (State(window) != ManagedState::kMinimized) return;
  xcb_map_window(&connection_, static_cast<xcb_window_t>(window.winId()));
  xcb_flush(&connection_);
}

ManagedState XWindowSystem::State(QWidget& window) const {
  const xcb_get_property_cookie_t cookie = xcb_get_property(
      &connection_, 0, static_cast<xcb_window_t>(window.winId()), wm_state_, wm_state_, 0, 1);
  xcb_get_property_reply_t* reply = xcb_get_property_reply(&connection_, cookie, nullptr);
  std::uint32_t state = 0;
  // Without the property the value is empty and state stays 0, which ends as kNone.
  if (reply && xcb_get_property_value_length(reply) >= 4) state = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  std::free(reply);
  if (state == kNormalState) return ManagedState::kShown;
  return state == kIconicState ? ManagedState::kMinimized : ManagedState::kNone;
}

std::uintptr_t XWindowSystem::StateChangeOf(const void* native_event) const {
  const auto* event = static_cast<const xcb_generic_event_t*>(native_event);
  // The top bit marks events sent by a client, so it is masked off before comparing.
  if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return 0;
  const auto* change = static_cast<const xcb_property_notify_event_t*>(native_event);
  return change->atom == wm_state_ ? change->window : 0;
}

bool XWindowSystem::SendInputMark(QWidget& window, std::uint32_t serial) {
  xcb_client_message_event_t mark = ClientMessage(window, input_mark_);
  mark.data.data32[0] = serial;
  // No event mask: the server hands it to the client that made the window.
  xcb_send_event(&connection_, 0, mark.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
  xcb_flush(&connection_);
  // True means the mark was queued and flushed, not that it has arrived.
  return true;
}

bool XWindowSystem::IsInputMark(const void* native_event, std::uint32_t serial) const {
  const auto* event = static_cast<const xcb_generic_event_t*>(native_event);
  // The mark comes through xcb_send_event and so has the top bit set: 33 arrives as 161, and the
  // mask restores 33.
  if ((event->response_type & 0x7F) != XCB_CLIENT_MESSAGE) return false;
  const auto* message = static_cast<const xcb_client_message_event_t*>(native_event);
  // The serial tells this mark from an earlier one still in the queue.
  return message->type == input_mark_ && message->data.data32[0] == serial;
}

}  // namespace platform
