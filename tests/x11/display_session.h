// The real program on an X server of its own with a window manager, driven
// as a person would: X input events in, what the window system shows out.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace x_session {

// A point or rectangle in the program's own pixels (before scaling).
struct Point {
  int x;
  int y;
};

// A rectangle of the screen, in its pixels.
struct Area {
  int x;
  int y;
  int width;
  int height;
};

// The desktop the program starts on.
enum class Desktop {
  kX,        // Xvfb with Openbox
  kWayland,  // a headless Weston with XWayland, the session's toolkit platform Wayland
};

struct SessionOptions {
  int dpi = 96;
  std::vector<std::string> arguments;  // given to the program
  Desktop desktop = Desktop::kX;
  // IBus with Anthy on a private D-Bus session, Japanese input switched on.
  bool japanese_input = false;
  std::filesystem::path wine_prefix = {};  // a prefix of the case's own
  std::string window_manager = "openbox";  // on the X desktop
};

// A folder of its own under /tmp, removed with all it holds when it goes.
class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Processes started for a session: when it goes, each is ended and reaped,
// the last started first.
class StartedProcesses {
 public:
  StartedProcesses() = default;
  ~StartedProcesses();
  StartedProcesses(const StartedProcesses&) = delete;
  StartedProcesses& operator=(const StartedProcesses&) = delete;

  void Own(pid_t pid) { pids_.push_back(pid); }
  const std::vector<pid_t>& Pids() const { return pids_; }

 private:
  std::vector<pid_t> pids_;
};

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};

class DisplaySession {
 public:
  // Starts the desktop (Xvfb's display found with -displayfd, Weston's from
  // its log) at the given screen density, and the program (its times in
  // UTC) in a start directory of its own with a small Wine prefix, or the
  // options' `wine_prefix` when given. A start that fails half-way ends
  // what it started.
  explicit DisplaySession(const SessionOptions& options);
  ~DisplaySession();
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;

  const std::filesystem::path& StartDirectory() const { return start_dir_; }
  // The X display the desktop runs on (":N"), for a connection of one's own.
  const std::string& DisplayName() const { return display_name_; }
  pid_t ProgramId() const { return program_; }
  // The Windows folder of the program's Wine prefix.
  std::filesystem::path WindowsFolder() const { return work_dir_.Path() / "prefix" / "drive_c" / "windows"; }
  double Scale() const { return dpi_ / 96.0; }

  // The first shown window whose _NET_WM_NAME is `utf8_name` (any name when
  // null) and, when given, whose size in the program's pixels is `size`;
  // 0 if none.
  Window FindWindow(const char* utf8_name, Point size = {0, 0});
  // The same, waited for until the window manager has placed it; 0 if it
  // never came.
  Window WaitWindow(const char* utf8_name, Point size = {0, 0});
  // Whether `window` is the active window and holds the X input focus;
  // the wait for it.
  bool Focused(Window window);
  bool WaitFocus(Window window);
  // Waits until the program that made `window` has taken every event the
  // server had for it before now: it answers a ping on the window
  // (_NET_WM_PING) in turn, behind them. False if it never answered.
  bool CaughtUp(Window window);
  std::string Name(Window window);
  // The same among every window of the server, with or without a window
  // manager's lists.
  Window FindAnyWindow(const char* utf8_name);
  // With Japanese input: whether the input method has an input context of
  // the program's in focus, which then composes the keys typed.
  bool InputMethodFocused();
  // The states of the program and of the processes started for it, the
  // active window, the pointer, and every shown window's name, size and
  // place on the screen, for a failure message.
  std::string Describe();
  // The shown windows from bottom to top, as _NET_CLIENT_LIST_STACKING.
  std::vector<Window> Stacking();
  Window ActiveWindow();  // _NET_ACTIVE_WINDOW
  // The client area in screen pixels, its origin on the screen.
  struct Rect {
    int x, y, width, height;
  };
  Rect ScreenArea(Window window);
  Rect Screen();
  // _NET_WM_ICON: the icons of each size, as width, height, then ARGB pixels.
  std::vector<unsigned long> IconProperty(Window window);
  bool Viewable(Window window);
  bool Iconic(Window window);  // WM_STATE IconicState
  // _MOTIF_WM_HINTS: flags, functions, decorations.
  std::vector<long> MotifHints(Window window);
  Point ClientSize(Window window);  // in the program's pixels
  std::vector<unsigned long> Pixels(Window window, Point at, Point size);
  // Does `action` and waits until it shows in the area (the program's
  // pixels) of `window`: more of it changed than a blinking text cursor
  // covers. False if nothing changed by the deadline.
  bool Changes(Window window, Point at, Point size, const std::function<void()>& action);

  // The screen as a person sees it: where a window's frame lies, moving
  // frames, the desktop's colour (0xRRGGBB), and the pixels of an area.
  Area Frame(Window window);
  bool MoveFrame(Window window, int x, int y);  // whether it got there
  void PaintDesktop(unsigned long rgb);
  void MovePointer(int x, int y);
  std::vector<unsigned long> ScreenPixels(Area area);

  // Input as a person makes it. A click: made once no other window covers
  // the point, the pointer brought over it, the button pressed and
  // released, and waited for until the program has taken it (see Took),
  // made once more if it never was; false if the point was covered or the
  // program never took either.
  bool Click(Window window, Point at);
  // A click in two steps, waiting for nothing: the pointer brought over the
  // point, then the button pressed and released at once where the pointer
  // is.
  void PointAt(Window window, Point at);
  void ClickHere();
  void Key(const char* keysym, unsigned int modifiers = 0);  // ShiftMask, ControlMask
  // Each key pressed and released in turn.
  void Type(const std::string& ascii);
  // Input the program has taken in `window`: it marks each key or button
  // press with its time (_NET_WM_USER_TIME), and `input` is made after
  // every earlier one; an input that closed the window was taken too. False
  // if the program never took it.
  bool Took(Window window, const std::function<void()>& input);
  // Keys for `window`: sent once it holds the focus, and waited for until
  // the program has taken the last of them there. False if either never
  // came.
  bool PressIn(Window window, const char* keysym, unsigned int modifiers = 0);
  bool TypeIn(Window window, const std::string& ascii);
  // What a taskbar and a caption bar's close box ask the window manager;
  // Activate waits until the window is the active one with the focus or,
  // where the program keeps another of its windows active (the delete
  // dialog does), until no window but that one stands above it; it says
  // whether either came.
  bool Activate(Window window);
  // The same asked for a minimised window, waiting for nothing: the caller
  // waits for the windows the program then shows.
  void Restore(Window window);
  void CloseBox(Window window);

  // The program's exit status, waited for; -1 if it is still running.
  int WaitExit(std::chrono::milliseconds timeout);
  void Stop();
  void Continue();

  // Waits until `condition` holds; false on time-out. Every deadline of a
  // session is its `timeout` times TimeFactor().
  static bool WaitUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(30));
  // NUPELUKA_TEST_TIME_FACTOR (1 when unset): how much longer than usual
  // this machine may take for anything.
  static double TimeFactor();
  static std::chrono::milliseconds Deadline(std::chrono::milliseconds timeout);

 private:
  Display* X() const { return display_.get(); }  // the test's own connection
  Atom Intern(const char* name);
  bool Managed(Window window);  // WM_STATE NormalState
  // Whether the window manager frames a window shown now.
  bool WindowManagerFrames();
  bool RaisedBelowTheActive(Window window);
  bool OnTopAt(Window window, Point at);  // no other window covers the point
  // The server's time now, and the last time the program marked a window
  // with an input it took.
  Time ServerTime();
  Time UserTime(Window window);
  void KeyEvent(const char* keysym, bool down);
  void Modifiers(unsigned int modifiers, bool down);
  std::vector<unsigned long> Property(Window window, const char* name, Atom type);
  void SendToRoot(Window window, const char* message, long first);  // and the time
  void SendToRoot(Window window, const char* message, const std::vector<long>& data);
  std::vector<unsigned long> Image(Window window, Area area);
  void Sync();
  void Button(bool down);
  int ToScreen(int logical) const;
  std::string StartX(std::vector<std::string>& settings);
  std::string StartWayland(std::vector<std::string>& settings);
  void StartJapaneseInput(std::vector<std::string>& settings);

  // Ended in the reverse order: the program, the test's connection, the
  // desktop's processes, their folder.
  int dpi_;
  std::string display_name_;
  TemporaryFolder work_dir_;
  std::filesystem::path start_dir_;
  StartedProcesses helpers_;
  std::unique_ptr<Display, CloseDisplay> display_;
  std::string input_method_address_;  // IBus's, with Japanese input
  Window clock_ = 0;  // a window of the test's own whose property changes tell the time
  pid_t program_ = -1;
  int exit_status_ = -1;
};

// How a program run alone ended: its status (128 + the signal that ended
// it), what it wrote on standard output and on standard error.
struct Ended {
  int status;
  std::string output;
  std::string error;
};

// Runs a program to its end in the test's environment, less the variables
// `unset`, plus the entries of `set`.
Ended RunAlone(const std::string& program, const std::vector<std::string>& unset, const std::vector<std::string>& set);

}  // namespace x_session
