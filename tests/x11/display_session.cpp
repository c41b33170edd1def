/*
 * Runs the program in a display session of the test's own and acts on it as a user would. The
 * constructor makes a private home folder, starts an X server or Weston, then a window manager and
 * input method where wanted, and the program last; each step adds the environment entries that
 * later children need. Other methods read window state from X properties and attributes, and send
 * input through XTest or requests to the window manager. Server, manager and program run
 * independently of the test, so results are awaited by polling with WaitUntil, and input is
 * confirmed by the user time the program records.
 */
#include "x11/display_session.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace x_session {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// C linkage makes this the C library's own variable in spite of the unnamed namespace around it.
extern "C" char** environ;

// Starts a program without waiting for it. The argument and environment arrays are built before
// fork, so the child needs no memory allocation before execve. The child ends with 126 if it
// cannot enter the directory and 127 if the program cannot be run.
pid_t Spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& directory, int keep_fd = -1) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // fork clears this setting and execve keeps it, so the child has to make it here.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
    if (chdir(directory.c_str()) != 0) _exit(126);
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    // With a pipe to keep, standard output stays the test's. Standard error is inherited in both
    // cases, so a child's complaints show up in the test's own output.
    if (keep_fd < 0) dup2(null, STDOUT_FILENO);
    // The child must not hold the test's X connection or pipe ends: a write end left open in some
    // other child would keep a reader from ever seeing the end of the file.
    for (int fd = 3; fd < 256; ++fd) {
      if (fd != keep_fd) close(fd);
    }
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

// Looks in fixed folders and not in PATH, so the test's own search path has no say in which tool
// runs. The first folder with an executable of that name wins.
std::string Which(const std::string& program) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
    fs::path path = fs::path(dir) / program;
    if (access(path.c_str(), X_OK) == 0) return path;
  }
  throw std::runtime_error(program + " is not installed");
}

// A window manager started without a session manager to talk to; IceWM has
// none to disable.
std::vector<std::string> WindowManagerCommand(const std::string& window_manager) {
  if (window_manager == "icewm") return {Which(window_manager)};
  return {Which(window_manager), "--sm-disable"};
}

// The environment of the test, with the given entries replacing theirs.
std::vector<std::string> Environment(const std::vector<std::string>& replaced) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    // The key keeps its "=", so that only whole names match: "LANG=" is replaced by "LANG=C" but
    // not by "LANGUAGE=ja".
    std::string key = text.substr(0, text.find('=') + 1);
    bool kept = true;
    for (const std::string& r : replaced) kept = kept && r.compare(0, key.size(), key) != 0;
    if (kept) result.push_back(text);
  }
  result.insert(result.end(), replaced.begin(), replaced.end());
  return result;
}

// One line that a child writes to `fd`, without its line end.
std::string ReadLine(int fd, const char* what) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + DisplaySession::Deadline(20s);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    // Waits in slices of 100 ms, so the deadline is looked at even when the child stays silent.
    if (poll(&p, 1, 100) <= 0) continue;
    char c;
    // Read byte by byte, so nothing after the line end is consumed. An end of file, from a child
    // that ended early, leads straight to the exception instead of using up the deadline.
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return line;
    line += c;
  }
  throw std::runtime_error(std::string(what) + " did not tell its address");
}

// Starts a program, owned by `owner`, that tells its address on a pipe
// (`{fd}` in its command stands for the pipe's end) and reads that line.
std::string SpawnAndRead(std::vector<std::string> command, const std::vector<std::string>& environment,
                         const fs::path& directory, StartedProcesses& owner) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("no pipe");
  for (std::string& word : command) {
    // With 7 as the pipe's write end, "--print-address={fd}" becomes "--print-address=7". Only the
    // first mark in a word is replaced.
    if (auto at = word.find("{fd}"); at != std::string::npos) word.replace(at, 4, std::to_string(pipe_fds[1]));
  }
  // Owned before its answer is read, so that a child that never answers is still ended along with
  // the owner.
  owner.Own(Spawn(command, environment, directory, pipe_fds[1]));
  // The child now has the only write end. With this copy still open, the child's death would not
  // show as an end of file.
  close(pipe_fds[1]);
  std::string line;
  try {
    line = ReadLine(pipe_fds[0], command[0].c_str());
  } catch (...) {
    close(pipe_fds[0]);
    throw;
  }
  close(pipe_fds[0]);
  return line;
}

// Reads until the last writer has closed its end, then closes the descriptor, which the caller
// must not use again.
std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
  close(fd);
  return text;
}

// Runs a program to its end and returns its status and both outputs. The environment given is the
// whole of it; nothing is added from the test's own.
Ended Run(const std::vector<std::string>& command, std::vector<std::string> environment) {
  int out[2], err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("no pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // The reads below end only when no write end is left open, this process's copies included.
  close(out[1]);
  close(err[1]);
  Ended ended{-1, ReadAll(out[0]), ReadAll(err[0])};
  int status = 0;
  waitpid(pid, &status, 0);
  // As a shell reports it: a program killed by SIGKILL, signal 9, gives 137.
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

// A window the test looks at may be gone by the time the server answers: its
// properties are then empty, it is not viewable.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

// Ends a child and collects it, so that no zombie stays behind. Zero and negative numbers are
// turned away because kill would take them as process groups or as every process.
void End(pid_t pid, int signal_number) {
  if (pid <= 0) return;
  kill(pid, signal_number);
  // A stopped process keeps a SIGTERM pending until it runs again, and waitpid would wait with it.
  kill(pid, SIGCONT);
  waitpid(pid, nullptr, 0);
}

}  // namespace

// mkdtemp creates the folder with access for its owner alone and a name nobody else has, so
// sessions running at the same time do not meet.
TemporaryFolder::TemporaryFolder() {
  char pattern[] = "/tmp/nupeluka-x-XXXXXX";
  if (!mkdtemp(pattern)) throw std::runtime_error("no folder of its own under /tmp");
  path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// Last started, first ended: window manager and input method go before the server or bus they are
// connected to.
StartedProcesses::~StartedProcesses() {
  for (auto pid = pids_.rbegin(); pid != pids_.rend(); ++pid) End(*pid, SIGTERM);
}

// Builds the session in order of dependence. A failed step throws; the helpers started so far are
// then ended and the folder removed by the destructors of the members that own them.
DisplaySession::DisplaySession(const SessionOptions& options) : dpi_(options.dpi) {
  start_dir_ = work_dir_.Path() / "start";
  const fs::path prefix = options.wine_prefix.empty() ? work_dir_.Path() / "prefix" : options.wine_prefix;
  // Without a prefix from the caller, a small Windows folder is made up, with files that hold
  // their own name or number. A prefix that was given is used as it is.
  if (options.wine_prefix.empty()) {
    fs::path windows = prefix / "drive_c" / "windows";
    fs::create_directories(windows / "system32");
    for (const char* name : {"win.ini", "system.ini", "notepad.exe"}) std::ofstream(windows / name) << name;
    // Fewer entries than a capture lets messages through for.
    for (int i = 0; i < 250; ++i) std::ofstream(windows / "system32" / ("lib" + std::to_string(i) + ".dll")) << i;
  }
  fs::create_directories(start_dir_);
  fs::create_directories(work_dir_.Path() / "runtime");
  // The runtime folder must be open to its owner alone, and create_directories leaves the mode to
  // the umask.
  chmod((work_dir_.Path() / "runtime").c_str(), 0700);

  // The system's own programs, before any other interpreter the test's
  // search path might offer to the input method's scripts.
  std::vector<std::string> settings = {"HOME=" + work_dir_.Path().string(),
                                       "XDG_RUNTIME_DIR=" + (work_dir_.Path() / "runtime").string(),
                                       "PATH=/usr/bin:/bin:/usr/sbin:/sbin"};
  // Both starters also add the matching QT_QPA_PLATFORM to the settings. The display's name is
  // known only once the server has told it, so DISPLAY follows afterwards.
  display_name_ = options.desktop == Desktop::kX ? StartX(settings) : StartWayland(settings);
  settings.push_back("DISPLAY=" + display_name_);
  // Xlib's default handler ends the whole process on a protocol error, such as a request about a
  // window that has just closed. The handler holds for the process, not for one connection.
  XSetErrorHandler(IgnoreErrors);
  display_.reset(XOpenDisplay(display_name_.c_str()));
  if (!display_) throw std::runtime_error("cannot open " + display_name_);
  if (options.dpi != 96) {
    const std::string resources = "Xft.dpi:\t" + std::to_string(options.dpi) + "\n";
    // Clients read this property when they start, so it is set before the window manager and the
    // program. For 192 dpi the text is "Xft.dpi:", a tab, 192 and a line end.
    XChangeProperty(X(), DefaultRootWindow(X()), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    Sync();
  }
  if (options.desktop == Desktop::kX) {
    helpers_.Own(Spawn(WindowManagerCommand(options.window_manager), Environment(settings), work_dir_.Path()));
    // A window manager that follows the EWMH standard sets this property on the root window once
    // it has taken over the display.
    if (!WaitUntil([this] { return !Property(DefaultRootWindow(X()), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty(); }))
      throw std::runtime_error("the window manager did not start");
    if (!WindowManagerFrames()) throw std::runtime_error("the window manager does not frame a window");
  }
  if (options.japanese_input) StartJapaneseInput(settings);

  std::vector<std::string> command = {NUPELUKA_BINARY};
  command.insert(command.end(), options.arguments.begin(), options.arguments.end());
  // A user who types Japanese has a UTF-8 locale.
  const std::string locale = options.japanese_input ? "C.UTF-8" : "C";
  settings.insert(settings.end(), {"LANG=" + locale, "LC_ALL=" + locale, "TZ=UTC", "WINEPREFIX=" + prefix.string(),
                                   "LSAN_OPTIONS=suppressions=" NUPELUKA_LSAN_SUPPRESSIONS});
  // Kept as the last step: ~DisplaySession is what ends the program, and it does not run when the
  // constructor throws.
  program_ = Spawn(command, Environment(settings), start_dir_);
}

// A manager announces itself before it frames what it is asked to show: a
// window mapped while it still starts is left unmapped for good (the
// program's main window has been seen so, and most first maps right after
// the announcement are). A window of the test's own is mapped, again while
// it is not shown, until the manager frames it.
bool DisplaySession::WindowManagerFrames() {
  const Window probe = XCreateSimpleWindow(X(), DefaultRootWindow(X()), 0, 0, 16, 16, 0, 0, 0);
  const bool framed = WaitUntil([&] {
    // Asked first in each look, so mapping is not requested again once the manager has taken the
    // window.
    if (Managed(probe)) return true;
    if (!Viewable(probe)) {
      XMapWindow(X(), probe);
      Sync();
    }
    return false;
  });
  // Removed whether or not it was framed, so that the test's searches do not come upon it.
  XDestroyWindow(X(), probe);
  Sync();
  return framed;
}

std::string DisplaySession::StartX(std::vector<std::string>& settings) {
  // Xvfb picks a free display number itself and writes it to the pipe when it is ready for
  // connections: "7" becomes ":7". With -noreset it keeps its state when the last client leaves.
  const std::string number = SpawnAndRead({Which("Xvfb"), "-displayfd", "{fd}", "-screen", "0", "1600x1200x24",
                                           "-nolisten", "tcp", "-noreset"},
                                          Environment(settings), work_dir_.Path(), helpers_);
  settings.push_back("QT_QPA_PLATFORM=xcb");
  return ":" + number;
}

// The session's own toolkit platform is Wayland; X is there through XWayland,
// which Weston starts at the first connection.
std::string DisplaySession::StartWayland(std::vector<std::string>& settings) {
  const fs::path log = work_dir_.Path() / "weston.log";
  helpers_.Own(Spawn({Which("weston"), "--backend=headless-backend.so", "--xwayland", "--socket=nupeluka-wl",
                      "--width=1600", "--height=1200", "--idle-time=0", "--log=" + log.string()},
                     Environment(settings), work_dir_.Path()));
  const std::string listening = "xserver listening on display ";
  std::string display_name;
  // Reads the log again from the start at each look; a log not yet created simply has no lines.
  // From a line ending in "xserver listening on display :1" the name taken is ":1".
  auto told = [&] {
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) {
      if (auto at = line.find(listening); at != std::string::npos) display_name = line.substr(at + listening.size());
    }
    return !display_name.empty();
  };
  if (!WaitUntil(told, 20s)) throw std::runtime_error("Weston did not start XWayland");
  // Added after Weston has been started, so they reach only the children that come later, the
  // program among them.
  settings.insert(settings.end(),
                  {"WAYLAND_DISPLAY=nupeluka-wl", "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM=wayland"});
  return display_name;
}

void DisplaySession::StartJapaneseInput(std::vector<std::string>& settings) {
  // With --nofork the process started is the bus itself, so the one that is owned is the one that
  // has to be ended.
  const std::string bus_address = SpawnAndRead(
      {Which("dbus-daemon"), "--session", "--nofork", "--nopidfile", "--print-address={fd}"},
      Environment(settings), work_dir_.Path(), helpers_);
  // The address is chosen here and not read from the daemon. It is also kept in a member, for
  // InputMethodFocused to ask the same daemon later.
  const std::string ibus_address = input_method_address_ = "unix:path=" + (work_dir_.Path() / "ibus-socket").string();
  // Anthy starts in hiragana, as a user who types Japanese sets it up.
  const fs::path settings_file = work_dir_.Path() / ".config" / "glib-2.0" / "settings" / "keyfile";
  fs::create_directories(settings_file.parent_path());
  // Found through HOME, which is the session's folder, and read because of the keyfile backend set
  // just below. It has to be there before the daemon starts the engine.
  std::ofstream(settings_file) << "[org/freedesktop/ibus/engine/anthy/common]\ninput-mode=0\n";
  // Added to the caller's settings, so that the program, started later, finds the same bus and
  // input method.
  settings.insert(settings.end(), {"DBUS_SESSION_BUS_ADDRESS=" + bus_address, "IBUS_ADDRESS=" + ibus_address,
                                   "GSETTINGS_BACKEND=keyfile", "QT_IM_MODULE=ibus"});
  helpers_.Own(Spawn({Which("ibus-daemon"), "--single", "--panel=disable", "--emoji-extension=disable",
                      "--cache=none", "--address=" + ibus_address},
                     Environment(settings), work_dir_.Path()));
  // The engine is set once the daemon answers. Setting it also runs
  // setxkbmap, whose failure makes its status useless: the engine in use
  // tells.
  const std::string ibus = Which("ibus");
  // Runs the ibus tool with the current settings and waits for it to end; the words come by value
  // because its path is put in front.
  auto ibus_says = [&](std::vector<std::string> words) {
    words.insert(words.begin(), ibus);
    return Run(words, Environment(settings));
  };
  if (!WaitUntil([&] { return ibus_says({"list-engine"}).status == 0; }, 30s))
    throw std::runtime_error("IBus did not start");
  ibus_says({"engine", "anthy"});
  // Run returns the output unaltered, hence the line end in the comparison.
  if (!WaitUntil([&] { return ibus_says({"engine"}).output == "anthy\n"; }, 30s))
    throw std::runtime_error("IBus did not take the Anthy engine");
}

// SIGKILL also ends a program that is stopped or hangs. The body runs before the members are
// destroyed, so the program is gone before its display and folder; after a WaitExit that saw it
// end, program_ is -1 and End does nothing.
DisplaySession::~DisplaySession() { End(program_, SIGKILL); }

// Asks IBus for the context that has the focus, on the daemon's own address and not the session
// bus. The address is in the command, so an empty environment is enough.
bool DisplaySession::InputMethodFocused() {
  const Ended reply = Run({Which("dbus-send"), "--address=" + input_method_address_, "--print-reply",
                           "--dest=org.freedesktop.IBus", "/org/freedesktop/IBus",
                           "org.freedesktop.DBus.Properties.Get", "string:org.freedesktop.IBus",
                           "string:CurrentInputContext"},
                          {});
  // "/" while no context has the focus.
  return reply.status == 0 && reply.output.find("\"/org/freedesktop/IBus/InputContext_") != std::string::npos;
}

// Looks at the condition before the clock, so it is tried at least once, and one that already
// holds returns without sleeping. The timeout is stretched by Deadline.
bool DisplaySession::WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + Deadline(timeout);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);  // between looks, not a wait for anything
  }
  return true;
}

double DisplaySession::TimeFactor() {
  // Worked out at the first call and kept. If it throws, nothing is kept, and the next call tries
  // again.
  static const double factor = [] {
    const char* text = std::getenv("NUPELUKA_TEST_TIME_FACTOR");
    char* end = nullptr;
    const double value = text ? std::strtod(text, &end) : 1.0;
    // Text left after the number is refused, as in "2x". The range is written as a negated test so
    // that NaN, for which each comparison is false, is refused too.
    if (text && (end == text || *end != '\0' || !(value >= 1.0 && value <= 1000.0)))
      throw std::runtime_error("NUPELUKA_TEST_TIME_FACTOR must be a number from 1 to 1000");
    return value;
  }();
  return factor;
}

std::chrono::milliseconds DisplaySession::Deadline(std::chrono::milliseconds timeout) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::duration<double, std::milli>(timeout) *
                                                               TimeFactor());
}

Atom DisplaySession::Intern(const char* name) { return XInternAtom(X(), name, False); }

void DisplaySession::Sync() { XSync(X(), False); }

// Adding 0.5 before the cut rounds to the nearest pixel, for coordinates that are not negative: at
// a scale of 1.5, 5 gives 7.5 and so 8.
int DisplaySession::ToScreen(int logical) const { return static_cast<int>(logical * Scale() + 0.5); }

// Returns a property's items, one value each. A window that is gone, a missing property and one of
// another type all give an empty list, so callers check the size before they index.
std::vector<unsigned long> DisplaySession::Property(Window window, const char* name, Atom type) {
  Atom actual_type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  // The length is counted in units of four bytes, so up to 4 MiB are read.
  if (XGetWindowProperty(X(), window, Intern(name), 0, 1 << 20, False, type, &actual_type, &format, &count, &after,
                         &data) == Success &&
      data) {
    for (unsigned long i = 0; i < count; ++i) {
      // Xlib hands over 32-bit items as an array of long, which is eight bytes wide on 64-bit
      // Linux; reading them as 32-bit integers would give wrong values.
      if (format == 32) values.push_back(reinterpret_cast<unsigned long*>(data)[i]);
      if (format == 8) values.push_back(data[i]);
    }
    XFree(data);
  }
  return values;
}

std::string DisplaySession::Name(Window window) {
  std::string name;
  for (unsigned long byte : Property(window, "_NET_WM_NAME", Intern("UTF8_STRING"))) name += static_cast<char>(byte);
  return name;
}

// Searches the windows the manager has taken on and returns the first that is shown and fits, or
// 0. A null name fits any name and a width of 0 any size; sizes are logical, as ClientSize gives
// them.
Window DisplaySession::FindWindow(const char* utf8_name, Point size) {
  for (unsigned long window : Property(DefaultRootWindow(X()), "_NET_CLIENT_LIST", XA_WINDOW)) {
    if ((utf8_name && Name(window) != utf8_name) || !Viewable(window)) continue;
    Point client = ClientSize(window);
    if (size.x && (client.x != size.x || client.y != size.y)) continue;
    return window;
  }
  return 0;
}

// The program's state as the kernel shows it ("S (sleeping)", "Z (zombie)"
// for one that has ended), and where it sleeps.
static std::string ProcessState(pid_t id) {
  const std::string proc = "/proc/" + std::to_string(id);
  std::ifstream status(proc + "/status");
  std::string state;
  for (std::string line; std::getline(status, line);) {
    // "State:" takes six characters, and the blanks after it are skipped: "State:", a tab and "S
    // (sleeping)" give "S (sleeping)".
    if (line.starts_with("State:")) state = line.substr(line.find_first_not_of(" \t", 6));
  }
  // No status to read means that the process has been collected or never existed, unlike a zombie,
  // which still has one.
  if (state.empty()) return "gone";
  std::string waiting;
  std::getline(std::ifstream(proc + "/wchan") >> std::ws, waiting);
  return waiting.empty() || waiting == "0" ? state : state + ", in " + waiting;
}

// Gathers the state of the program, the pointer, the helpers and the windows as text, without
// changing any of it. Sizes are logical, while positions are in screen pixels.
std::string DisplaySession::Describe() {
  const Window root = DefaultRootWindow(X());
  auto at = [](int x, int y) { return " at " + std::to_string(x) + "," + std::to_string(y); };
  Window under_root, under_window;
  int pointer_x = 0, pointer_y = 0, x = 0, y = 0;
  unsigned int buttons = 0;
  XQueryPointer(X(), root, &under_root, &under_window, &pointer_x, &pointer_y, &x, &y, &buttons);
  std::string text = "the program: " + ProcessState(program_) + "; active: \"" + Name(ActiveWindow()) +
                     "\"; the pointer" + at(pointer_x, pointer_y) + "\n";
  // Windows no manager has framed: the program's before it maps them, or
  // when the manager never took them.
  Window parent, *children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(X(), root, &under_root, &parent, &children, &count) && children) {
    for (unsigned int i = 0; i < count; ++i) {
      if (std::string name = Name(children[i]); !name.empty()) {
        text += "unframed \"" + name + (Viewable(children[i]) ? "\" shown\n" : "\" hidden\n");
      }
    }
    XFree(children);
  }
  for (pid_t helper : helpers_.Pids()) {
    std::string name;
    std::getline(std::ifstream("/proc/" + std::to_string(helper) + "/comm"), name);
    text += name + ": " + ProcessState(helper) + "\n";
  }
  for (unsigned long window : Property(root, "_NET_CLIENT_LIST", XA_WINDOW)) {
    Point size = ClientSize(window);
    Window child;
    // The window's own corner is translated, so the position is that of the client area, without
    // the frame.
    XTranslateCoordinates(X(), window, root, 0, 0, &x, &y, &child);
    text += "\"";
    text += Name(window) + "\" " + std::to_string(size.x) + "x" + std::to_string(size.y) + at(x, y) +
            (Viewable(window) ? " shown" : " hidden") + (Iconic(window) ? " iconic" : "") + "\n";
  }
  return text;
}

// Walks the whole window tree from the root, so it also finds windows the manager does not list,
// such as menus and other popups. Returns the first shown match, or 0.
Window DisplaySession::FindAnyWindow(const char* utf8_name) {
  std::vector<Window> pending = {DefaultRootWindow(X())};
  while (!pending.empty()) {
    Window window = pending.back();
    pending.pop_back();
    if (window != DefaultRootWindow(X()) && Name(window) == utf8_name && Viewable(window)) return window;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(X(), window, &root, &parent, &children, &count) && children) {
      pending.insert(pending.end(), children, children + count);
      XFree(children);
    }
  }
  return 0;
}

// The list runs from the bottom window to the top one, an order RaisedBelowTheActive depends on;
// windows not shown are left out.
std::vector<Window> DisplaySession::Stacking() {
  std::vector<Window> shown;
  for (unsigned long window : Property(DefaultRootWindow(X()), "_NET_CLIENT_LIST_STACKING", XA_WINDOW)) {
    if (Viewable(window)) shown.push_back(window);
  }
  return shown;
}

Window DisplaySession::ActiveWindow() {
  std::vector<unsigned long> active = Property(DefaultRootWindow(X()), "_NET_ACTIVE_WINDOW", XA_WINDOW);
  return active.empty() ? 0 : active[0];
}

// The position comes from a translation to the root window, because a framed window's attributes
// give it relative to its frame. The result is in screen pixels, and all zero for a window that is
// gone.
DisplaySession::Rect DisplaySession::ScreenArea(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(X(), window, &attributes)) return {0, 0, 0, 0};
  Window child;
  int x = 0, y = 0;
  XTranslateCoordinates(X(), window, DefaultRootWindow(X()), 0, 0, &x, &y, &child);
  return {x, y, attributes.width, attributes.height};
}

DisplaySession::Rect DisplaySession::Screen() {
  return {0, 0, DisplayWidth(X(), DefaultScreen(X())), DisplayHeight(X(), DefaultScreen(X()))};
}

// Each icon is its width, its height and then one value per pixel, so a 16x16 icon takes 258
// values.
std::vector<unsigned long> DisplaySession::IconProperty(Window window) {
  return Property(window, "_NET_WM_ICON", XA_CARDINAL);
}

Window DisplaySession::WaitWindow(const char* utf8_name, Point size) {
  Window found = 0;
  // The window manager marks a window it has framed and placed NormalState.
  auto placed = [&] {
    found = FindWindow(utf8_name, size);
    return found && Managed(found);
  };
  // On a timeout the result is 0 even if a window was found, as long as the manager had not framed
  // it.
  return WaitUntil(placed) ? found : 0;
}


// False for a window the manager has not taken on, which has no WM_STATE, and also for an
// iconified one.
bool DisplaySession::Managed(Window window) {
  std::vector<unsigned long> state = Property(window, "WM_STATE", Intern("WM_STATE"));
  return !state.empty() && state[0] == NormalState;
}

bool DisplaySession::Focused(Window window) {
  // The manager's record and the server's input focus can change at different moments; keys reach
  // the window only when the second agrees, so both are checked.
  if (ActiveWindow() != window) return false;
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(X(), &focus, &revert);
  // The focus may be on one of the window's own children.
  while (focus != window && focus != None && focus != PointerRoot && focus != DefaultRootWindow(X())) {
    Window root, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(X(), focus, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    // Climbs towards the root, so a focus on a nested child counts for the window that contains
    // it.
    focus = parent;
  }
  return focus == window;
}

bool DisplaySession::WaitFocus(Window window) {
  return WaitUntil([&] { return Focused(window); });
}

// Sends the window a _NET_WM_PING and waits for its answer. The program replies when its event
// loop reaches the message, so an answer means it has also taken the events that came to it
// before.
bool DisplaySession::CaughtUp(Window window) {
  // The answer goes to the root window, to those that listen for changes to
  // its structure: a connection of its own, whose queue holds nothing else.
  const std::unique_ptr<Display, CloseDisplay> listener(XOpenDisplay(display_name_.c_str()));
  if (!listener) return false;
  const Window root = DefaultRootWindow(listener.get());
  XSelectInput(listener.get(), root, StructureNotifyMask);
  // Makes sure the server has noted the listener's interest before the ping goes out on the other
  // connection; the answer could otherwise pass unseen.
  XSync(listener.get(), False);
  const Atom protocols = Intern("WM_PROTOCOLS"), ping = Intern("_NET_WM_PING");
  // The time marks this ping, so that a late answer to an earlier one is not mistaken for it.
  const Time time = ServerTime();
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = protocols;
  request.xclient.format = 32;
  request.xclient.data.l[0] = static_cast<long>(ping);
  request.xclient.data.l[1] = static_cast<long>(time);
  request.xclient.data.l[2] = static_cast<long>(window);
  // With an empty event mask the server delivers the message to the client that created the
  // window.
  XSendEvent(X(), window, False, NoEventMask, &request);
  Sync();
  return WaitUntil([&] {
    XEvent answer;
    while (XPending(listener.get())) {
      XNextEvent(listener.get(), &answer);
      const XClientMessageEvent& message = answer.xclient;
      if (answer.type == ClientMessage && message.message_type == protocols &&
          message.data.l[0] == static_cast<long>(ping) && message.data.l[1] == static_cast<long>(time) &&
          message.data.l[2] == static_cast<long>(window)) {
        return true;
      }
    }
    return false;
  });
}

// IsViewable needs the window and all its ancestors to be mapped, so a window inside a hidden
// frame does not count as shown. One that is gone does not either.
bool DisplaySession::Viewable(Window window) {
  XWindowAttributes attributes;
  return XGetWindowAttributes(X(), window, &attributes) && attributes.map_state == IsViewable;
}

bool DisplaySession::Iconic(Window window) {
  std::vector<unsigned long> state = Property(window, "WM_STATE", Intern("WM_STATE"));
  return !state.empty() && state[0] == IconicState;
}

// Returns the first three fields: flags, functions and decorations. The flags tell which of the
// other two are meant. Without a complete set the list is empty.
std::vector<long> DisplaySession::MotifHints(Window window) {
  std::vector<unsigned long> hints = Property(window, "_MOTIF_WM_HINTS", Intern("_MOTIF_WM_HINTS"));
  if (hints.size() < 3) return {};
  return {static_cast<long>(hints[0]), static_cast<long>(hints[1]), static_cast<long>(hints[2])};
}

// Undoes ToScreen: at a scale of 1.5 a logical 5 is 8 pixels, and 8 / 1.5 + 0.5 is cut back to 5.
Point DisplaySession::ClientSize(Window window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(X(), window, &attributes)) return {0, 0};
  return {static_cast<int>(attributes.width / Scale() + 0.5), static_cast<int>(attributes.height / Scale() + 0.5)};
}

// Takes logical coordinates within the window, while ScreenPixels takes screen pixels and does not
// scale.
std::vector<unsigned long> DisplaySession::Pixels(Window window, Point at, Point size) {
  return Image(window, {ToScreen(at.x), ToScreen(at.y), ToScreen(size.x), ToScreen(size.y)});
}

std::vector<unsigned long> DisplaySession::ScreenPixels(Area area) { return Image(DefaultRootWindow(X()), area); }

// Tells whether an action visibly changes part of a window. It compares with a picture taken
// beforehand and counts the columns that differ, so that a blinking text cursor alone does not
// pass for a change.
bool DisplaySession::Changes(Window window, Point at, Point size, const std::function<void()>& action) {
  const std::vector<unsigned long> before = Pixels(window, at, size);
  action();
  const size_t width = static_cast<size_t>(ToScreen(size.x));
  // A text cursor is a line at most two pixels wide at twice the density.
  const size_t cursor_columns = static_cast<size_t>(2 * Scale() + 0.5);
  // A width of 0 is refused here because the column below is found by a remainder.
  return width > 0 && WaitUntil([&] {
           const std::vector<unsigned long> now = Pixels(window, at, size);
           // A picture that could not be taken comes back empty, and is not counted as a change.
           if (now.size() != before.size()) return false;
           std::vector<bool> changed(width, false);
           // Pixels come row by row, so the remainder is the column. At a scale of 1 the limit is
           // 2, so at least three columns have to differ somewhere in their height.
           for (size_t i = 0; i < now.size(); ++i) changed[i % width] = changed[i % width] || now[i] != before[i];
           return static_cast<size_t>(std::count(changed.begin(), changed.end(), true)) > cursor_columns;
         });
}

// Reads pixels in rows from the top, each from left to right, an order Changes relies on. The list
// is empty if the server gives no picture.
std::vector<unsigned long> DisplaySession::Image(Window window, Area area) {
  std::vector<unsigned long> pixels;
  XImage* image = XGetImage(X(), window, area.x, area.y, static_cast<unsigned>(area.width),
                            static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
  if (!image) return pixels;
  for (int y = 0; y < image->height; ++y) {
    for (int x = 0; x < image->width; ++x) pixels.push_back(XGetPixel(image, x, y));
  }
  XDestroyImage(image);
  return pixels;
}

bool DisplaySession::Click(Window window, Point at) {
  auto click = [&] {
    PointAt(window, at);
    ClickHere();
  };
  // Waits until nothing covers the point, since the server gives a click to whatever window is on
  // top there.
  if (!WaitUntil([&] { return OnTopAt(window, at); })) return false;
  if (Took(window, click)) return true;
  // On a loaded machine a click on a window that holds the focus has been
  // seen never to reach the program, which stood idle the whole deadline:
  // one that still never came is made again, and said.
  if (!OnTopAt(window, at)) return false;
  std::fprintf(stderr, "A click on \"%s\" never reached the program; made again.\n", Name(window).c_str());
  return Took(window, click);
}

// Compares the topmost top-level window under the point with the one that contains the window.
// Frames are what is compared, as the root's children are the manager's frames and not the
// clients.
bool DisplaySession::OnTopAt(Window window, Point at) {
  Window root = DefaultRootWindow(X()), child;
  int x = 0, y = 0;
  if (!Viewable(window) ||
      !XTranslateCoordinates(X(), window, root, ToScreen(at.x), ToScreen(at.y), &x, &y, &child)) {
    return false;
  }
  // The top-level window under the point, the topmost first, and the
  // window's own top level (its frame).
  Window parent, *children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(X(), root, &root, &parent, &children, &count)) return false;
  Window top = 0;
  // The server lists children from bottom to top, so the search starts at the end and stops at the
  // first hit.
  for (unsigned int i = count; i-- > 0 && !top;) {
    XWindowAttributes a;
    // A window's position is that of its border's outer corner, while its width and height leave
    // the border out; hence twice the border.
    if (XGetWindowAttributes(X(), children[i], &a) && a.map_state == IsViewable && x >= a.x && y >= a.y &&
        x < a.x + a.width + 2 * a.border_width && y < a.y + a.height + 2 * a.border_width) {
      top = children[i];
    }
  }
  if (children) XFree(children);
  Window own = window, owner = 0;
  // Ends at the ancestor directly below the root. A window without a frame is its own top level.
  while (XQueryTree(X(), own, &root, &owner, &children, &count) && owner != root) {
    if (children) XFree(children);
    own = owner;
  }
  if (children) XFree(children);
  return top != 0 && top == own;
}

void DisplaySession::PointAt(Window window, Point at) {
  Window child;
  int x, y;
  XTranslateCoordinates(X(), window, DefaultRootWindow(X()), ToScreen(at.x), ToScreen(at.y), &x, &y, &child);
  MovePointer(x, y);
}

void DisplaySession::ClickHere() {
  Button(true);
  Button(false);
}

void DisplaySession::Button(bool down) {
  XTestFakeButtonEvent(X(), 1, down, CurrentTime);
  Sync();
}

// Turns a keysym name into a key of the current keyboard layout. Shift is not added for symbols
// that need it, and nothing is flushed: callers do both.
void DisplaySession::KeyEvent(const char* keysym, bool down) {
  XTestFakeKeyEvent(X(), XKeysymToKeycode(X(), XStringToKeysym(keysym)), down, CurrentTime);
}

void DisplaySession::Modifiers(unsigned int modifiers, bool down) {
  if (modifiers & ShiftMask) KeyEvent("Shift_L", down);
  if (modifiers & ControlMask) KeyEvent("Control_L", down);
}

// The modifiers enclose both the press and the release of the key. Requests of one connection are
// handled in order, so a single Sync at the end is enough. Nothing is checked about who takes the
// key.
void DisplaySession::Key(const char* keysym, unsigned int modifiers) {
  Modifiers(modifiers, true);
  KeyEvent(keysym, true);
  KeyEvent(keysym, false);
  Modifiers(modifiers, false);
  Sync();
}

// X has no request for the server's time, but a change of a property is reported with it. So an
// empty property is written on a small window that is never shown, made at the first call, and the
// one event this causes is waited for.
Time DisplaySession::ServerTime() {
  if (!clock_) {
    clock_ = XCreateSimpleWindow(X(), DefaultRootWindow(X()), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(X(), clock_, PropertyChangeMask);
  }
  XChangeProperty(X(), clock_, Intern("NUPELUKA_CLOCK"), XA_CARDINAL, 32, PropModeReplace, nullptr, 0);
  XEvent event;
  XWindowEvent(X(), clock_, PropertyChangeMask, &event);
  return event.xproperty.time;
}

// The time of the last user input the program has handled on this window, as its toolkit records
// it. Some toolkits keep it on a separate window, which is looked up first. 0 means none yet.
Time DisplaySession::UserTime(Window window) {
  const std::vector<unsigned long> proxy = Property(window, "_NET_WM_USER_TIME_WINDOW", XA_WINDOW);
  const std::vector<unsigned long> time = Property(proxy.empty() ? window : proxy[0], "_NET_WM_USER_TIME", XA_CARDINAL);
  return time.empty() ? 0 : time[0];
}

// Performs an input and waits until the program has recorded a user time later than any before it.
// A window that is no longer shown counts as well, because the input may have closed it.
bool DisplaySession::Took(Window window, const std::function<void()>& input) {
  // Every earlier input has a time at most `before`; this one a later time.
  const Time before = ServerTime();
  // Server times are whole milliseconds, so input sent at once could carry the same time as
  // `before` and go unrecognised.
  WaitUntil([&] { return ServerTime() != before; });
  input();
  return WaitUntil([&] {
    // The signed 32-bit difference stays right across the wrap: with `before` at 4294967290 and
    // `taken` at 5 it is 11, so later.
    const Time taken = UserTime(window);
    // The server's time wraps.
    return (taken != 0 && static_cast<std::int32_t>(taken - before) > 0) || !Viewable(window);
  });
}

bool DisplaySession::PressIn(Window window, const char* keysym, unsigned int modifiers) {
  if (!WaitFocus(window)) return false;
  // Pressed before Took reads the time, so that the modifier's own press cannot be taken for the
  // key's.
  Modifiers(modifiers, true);
  const bool taken = Took(window, [&] { KeyEvent(keysym, true); Sync(); });
  // Released whether or not the press was taken, so no key stays down for the next input.
  KeyEvent(keysym, false);
  Modifiers(modifiers, false);
  Sync();
  return taken;
}

// Only the last character is confirmed: keys arrive in order, so the ones before it have been
// taken by then. For "abc", "ab" is typed first and "c" is awaited. An empty text has nothing to
// confirm and gives false.
bool DisplaySession::TypeIn(Window window, const std::string& ascii) {
  if (ascii.empty() || !WaitFocus(window)) return false;
  Type(ascii.substr(0, ascii.size() - 1));
  return Took(window, [&] { Type(ascii.substr(ascii.size() - 1)); });
}

void DisplaySession::Type(const std::string& ascii) {
  for (char c : ascii) {
    if (c == '.' || c == ' ') {
      Key(c == '.' ? "period" : "space");
    } else {
      // Letters and digits are their own keysym names. A capital is its small letter with Shift:
      // "A" is typed as "a" with ShiftMask.
      const char name[] = {static_cast<char>(std::tolower(static_cast<unsigned char>(c))), '\0'};
      Key(name, std::isupper(static_cast<unsigned char>(c)) ? ShiftMask : 0);
    }
  }
}

void DisplaySession::SendToRoot(Window window, const char* message, long first) {
  SendToRoot(window, message, std::vector<long>{first, CurrentTime});
}

// Requests to a window manager are sent to the root window under these masks, through which the
// manager listens. The message has room for five values; those not given stay 0.
void DisplaySession::SendToRoot(Window window, const char* message, const std::vector<long>& data) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = Intern(message);
  event.xclient.format = 32;
  for (size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
  XSendEvent(X(), DefaultRootWindow(X()), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
  Sync();
}

// Success is either the focus or a place right below the active window, which is where a window
// ends up when a dialog of its own keeps the focus.
bool DisplaySession::Activate(Window window) {
  SendToRoot(window, "_NET_ACTIVE_WINDOW", 2);
  return WaitUntil([&] { return Focused(window) || RaisedBelowTheActive(window); });
}

// Sends the same request as Activate but does not wait, so the caller has to await the result.
void DisplaySession::Restore(Window window) { SendToRoot(window, "_NET_ACTIVE_WINDOW", 2); }

// True when nothing but the active window lies above this one, and that window really holds the
// focus. A window missing from the list of shown ones is never raised.
bool DisplaySession::RaisedBelowTheActive(Window window) {
  const std::vector<Window> stacking = Stacking();
  const Window active = ActiveWindow();
  auto at = std::find(stacking.begin(), stacking.end(), window);
  return at != stacking.end() && !Iconic(window) && Focused(active) &&
         std::all_of(at + 1, stacking.end(), [&](Window above) { return above == active; });
}

// Only asks, as the title bar's close button does: the program may still refuse or put a question
// first, and the call does not wait for either.
void DisplaySession::CloseBox(Window window) { SendToRoot(window, "_NET_CLOSE_WINDOW", 0); }

Area DisplaySession::Frame(Window window) {
  // The window manager's frame is the client's ancestor that is a child of
  // the root window; a window without a frame is its own.
  Window frame = window, root, parent = 0, *children = nullptr;
  unsigned int count;
  while (XQueryTree(X(), frame, &root, &parent, &children, &count) && parent != root) {
    if (children) XFree(children);
    frame = parent;
  }
  if (children) XFree(children);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(X(), frame, &attributes)) return {0, 0, 0, 0};
  // The border lies outside the width and height, so both sides are added to get the outer size.
  const int border = attributes.border_width;
  return {attributes.x, attributes.y, attributes.width + 2 * border, attributes.height + 2 * border};
}

bool DisplaySession::MoveFrame(Window window, int x, int y) {
  // From a pager (source 2), x and y given, the frame's top left corner at
  // the point (north-west gravity).
  constexpr long kFlags = 1 | (1 << 8) | (1 << 9) | (2 << 12);
  // The flags add up to 1 + 256 + 512 + 8192 = 8961. The bits for width and height are not set, so
  // the two zeros do not resize the window.
  SendToRoot(window, "_NET_MOVERESIZE_WINDOW", {kFlags, x, y, 0, 0});
  return WaitUntil([&] {
    Area frame = Frame(window);
    return frame.x == x && frame.y == y;
  });
}

void DisplaySession::MovePointer(int x, int y) {
  XTestFakeMotionEvent(X(), -1, x, y, CurrentTime);
  Sync();
}

void DisplaySession::PaintDesktop(unsigned long rgb) {
  // A new background shows only once the window is cleared, which the next call does.
  XSetWindowBackground(X(), DefaultRootWindow(X()), rgb);
  XClearWindow(X(), DefaultRootWindow(X()));
  Sync();
}

// Waits for the program to end and returns its status. A status collected earlier is returned at
// once, and on a timeout exit_status_ is returned as it stood.
int DisplaySession::WaitExit(std::chrono::milliseconds timeout) {
  if (program_ < 0) return exit_status_;
  WaitUntil(
      [this] {
        int status;
        // WNOHANG makes this a look and not a wait: it gives 0 while the program still runs.
        if (waitpid(program_, &status, WNOHANG) != program_) return false;
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        // Marks the program as collected, since the system may give its number to another process,
        // which the destructor would then kill.
        program_ = -1;
        return true;
      },
      timeout);
  return exit_status_;
}

void DisplaySession::Stop() { kill(program_, SIGSTOP); }

void DisplaySession::Continue() { kill(program_, SIGCONT); }

// Runs a program to its end in the test's environment, without a session. Names in `unset` come
// without "=", entries in `set` as NAME=value. The latter are only appended, so a name the test's
// environment already has must stand in `unset` as well to be replaced.
Ended RunAlone(const std::string& program, const std::vector<std::string>& unset, const std::vector<std::string>& set) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string text = *entry;
    const std::string key = text.substr(0, text.find('='));
    if (std::find(unset.begin(), unset.end(), key) == unset.end()) environment.push_back(text);
  }
  environment.insert(environment.end(), set.begin(), set.end());
  return Run({program}, std::move(environment));
}

}  // namespace x_session
