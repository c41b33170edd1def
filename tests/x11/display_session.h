// The real program on an X server of its own with a window manager, driven
// as a person would: X input events in, what the window system shows out.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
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

class DisplaySession {
 public:
  // Starts Xvfb (its display found with -displayfd) at the given screen
  // density, Openbox, and the program (its times in UTC) in a start
  // directory of its own with a small Wine prefix, or `wine_prefix` when
  // given; `arguments` are given to the program.
  DisplaySession(int dpi, const std::vector<std::string>& arguments, const std::filesystem::path& wine_prefix = {});
  ~DisplaySession();
  DisplaySession(const DisplaySession&) = delete;
  DisplaySession& operator=(const DisplaySession&) = delete;

  const std::filesystem::path& StartDirectory() const { return start_dir_; }
  // The Windows folder of the program's Wine prefix.
  std::filesystem::path WindowsFolder() const { return work_dir_ / "prefix" / "drive_c" / "windows"; }
  double Scale() const { return dpi_ / 96.0; }

  // The first shown window whose _NET_WM_NAME is `utf8_name` (any name when
  // null) and, when given, whose size in the program's pixels is `size`;
  // 0 if none.
  Window FindWindow(const char* utf8_name, Point size = {0, 0});
  // The same, waited for.
  Window WaitWindow(const char* utf8_name, Point size = {0, 0});
  std::string Name(Window window);
  // Every shown window's name and size, for a failure message.
  std::string Describe();
  bool Viewable(Window window);
  bool Iconic(Window window);  // WM_STATE IconicState
  // _MOTIF_WM_HINTS: flags, functions, decorations.
  std::vector<long> MotifHints(Window window);
  Point ClientSize(Window window);  // in the program's pixels
  std::vector<unsigned long> Pixels(Window window, Point at, Point size);

  // The screen as a person sees it: where a window's frame lies, moving
  // frames, the desktop's colour (0xRRGGBB), and the pixels of an area.
  Area Frame(Window window);
  void MoveFrame(Window window, int x, int y);
  void PaintDesktop(unsigned long rgb);
  void MovePointer(int x, int y);
  std::vector<unsigned long> ScreenPixels(Area area);

  // Input as a person makes it.
  void Click(Window window, Point at);
  void Key(const char* keysym, unsigned int modifiers = 0);  // ShiftMask, ControlMask
  void Type(const std::string& ascii);
  // What a taskbar and a caption bar's close box ask the window manager;
  // Activate waits until the window is the active one.
  void Activate(Window window);
  void CloseBox(Window window);

  // The program's exit status, waited for; -1 if it is still running.
  int WaitExit(std::chrono::milliseconds timeout);
  void Stop();
  void Continue();

  // Waits until `condition` holds; false on time-out.
  static bool WaitUntil(const std::function<bool()>& condition,
                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Lets the program work for a while.
  static void Pause(std::chrono::microseconds time);

 private:
  Atom Intern(const char* name);
  std::vector<unsigned long> Property(Window window, const char* name, Atom type);
  void SendToRoot(Window window, const char* message, long first);  // and the time
  void SendToRoot(Window window, const char* message, const std::vector<long>& data);
  std::vector<unsigned long> Image(Window window, Area area);
  void Sync();
  int ToScreen(int logical) const;

  int dpi_;
  std::filesystem::path work_dir_;
  std::filesystem::path start_dir_;
  pid_t xvfb_ = -1;
  pid_t window_manager_ = -1;
  pid_t program_ = -1;
  int exit_status_ = -1;
  Display* display_ = nullptr;
};

}  // namespace x_session
