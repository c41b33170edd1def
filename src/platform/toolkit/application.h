// The application object: title, message loop, message boxes and the
// standard report of an error that escapes a handler.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QApplication;
class QWindow;

namespace platform {

class TForm;
class WindowSystem;

enum : int { MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4 };
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class TApplication {
 public:
  // The program reads no command line: the toolkit sees the program's name
  // alone, and the window system that MissingDisplay() checked.
  TApplication(int argc, char** argv);
  ~TApplication();

  void SetTitle(const std::string& title);
  const std::string& Title() const { return title_; }

  // Shows the main window and runs the message loop until it closes.
  void Run(TForm& main_form);
  void Terminate();
  void ProcessMessages();
  // Input that reached the program while it was busy and not letting
  // messages through belongs to the work that has just ended: it is taken
  // off the queue unseen, so no click or key made then acts afterwards.
  void DropPendingInput();
  // Minimises every visible window of the program. A window the window
  // manager has not minimised soon after is set aside by the program. When
  // any of them is restored, the others come back with it.
  void Minimize();

  // The window of the program the person was last in that is still shown,
  // other than `except`; null when there is none. An always-on-top window
  // is never one.
  TForm* PersonsWindow(const TForm* except) const;
  // Gives the focus back to that window when `hidden` has gone.
  void ReturnFocus(const TForm* hidden);

  // A question box: text, caption, MB_YESNO or MB_OKCANCEL; no icon.
  int MessageBox(const std::string& text, const std::string& caption, int buttons);

  // Runs a handler; an error escaping it is shown by the standard error
  // report and the program goes on.
  void Guard(const std::function<void()>& handler);
  void ShowException(const std::exception& error);

  // Every window of the program, in creation order.
  void RegisterForm(TForm* form);
  void UnregisterForm(TForm* form);
  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front(); }
  // Enables or disables every window but one; the person's window when they
  // were disabled is theirs again when they are enabled.
  void EnableFormsExcept(const TForm* except, bool enabled);

  // What the window system the windows are shown through offers beyond the
  // toolkit, chosen at start-up.
  WindowSystem& Windowing() const { return *window_system_; }

 private:
  std::vector<char*> qt_argv_;
  int qt_argc_;
  std::unique_ptr<QApplication> qt_;
  std::unique_ptr<WindowSystem> window_system_;
  std::uint32_t input_marks_ = 0;
  std::string title_;
  std::vector<TForm*> forms_;
  // The windows Minimize took down, until one comes back; each notes
  // whether the window manager has answered since.
  struct Minimizing {
    TForm* form;
    bool answered = false;
  };
  std::vector<Minimizing> minimized_;
  std::vector<TForm*> focused_;    // the windows the person was in, the last first
  struct KeptFocus;
  std::unique_ptr<KeptFocus> focus_kept_;  // while the other windows are disabled
  class StateWatcher;
  std::unique_ptr<StateWatcher> state_watcher_;
  void Focused(QWindow* window);
  // The window the focus goes back to first.
  void MakePersons(TForm* form);
  void SetAsideUnminimized();
  void ManagerChangedState(std::uintptr_t native_window);
  void Restored(TForm* form);
};

extern TApplication* Application;

// A modal box with one OK button, titled with the application title.
void ShowMessage(const std::string& text);

// Why the program has no screen for its windows, in one line for the
// terminal; nothing when it has one. Asked before the application object is
// made: the toolkit ends the process when it finds no display.
std::optional<std::string> MissingDisplay();

}  // namespace platform
