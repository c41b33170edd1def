// Creates the seven windows in their order, points the window variables at
// them, and destroys them again when the program ends.
#pragma once

#include <memory>

#include "app/form1.h"
#include "capture/naming_dialog.h"
#include "compare/comparison_dialog.h"
#include "manage/delete_dialog.h"
#include "manage/list_dialog.h"
#include "platform/toolkit/application.h"
#include "progress/progress_window.h"
#include "results/result_window.h"
#include "session/session.h"

class ProgramWindows {
 public:
  ProgramWindows();
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TForm1& Main() { return *form1_; }

 private:
  Session session_;
  std::unique_ptr<TForm1> form1_;
  std::unique_ptr<TForm2> form2_;
  std::unique_ptr<TMyGUI> mygui_;
  std::unique_ptr<TForm3> form3_;
  std::unique_ptr<TForm4> form4_;
  std::unique_ptr<TForm5> form5_;
  std::unique_ptr<TForm6> form6_;
};

// Creates the windows and runs the program until its main window closes.
// A failure that ends it is shown and gives a non-zero status; so does a
// WINEPREFIX that names no prefix, or an unknown NUPELUKA_SYSTEM_FOLDER,
// before any window is made.
int RunProgram(platform::TApplication& application);
