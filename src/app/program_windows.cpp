/*
 * Builds the windows around one shared Session, runs the application on the main one and turns an
 * exception into a message and status 1. Each window has an owning pointer and a plain variable
 * that other code reaches it by; Create and Destroy keep the two in step.
 */
#include "app/program_windows.h"

#include <exception>

#include "forms/hamster_pictures.h"
#include "forms/windows.h"
#include "platform/files/recorded_folders.h"
#include "platform/text/text_codec.h"
#include "platform/toolkit/icon_file.h"

namespace {

template <typename Window, typename... Uses>
void Create(std::unique_ptr<Window>& owner, Window*& variable, Uses&... uses) {
  owner = std::make_unique<Window>(uses...);
  variable = owner.get();
}

template <typename Window>
void Destroy(std::unique_ptr<Window>& owner, Window*& variable) {
  // Cleared before the window goes, so that code running during its destruction finds null and not
  // a pointer to a half-destroyed window.
  variable = nullptr;
  owner.reset();
}

}  // namespace

ProgramWindows::ProgramWindows() {
  Create(form1_, Form1, session_);
  Create(form2_, Form2);
  Create(mygui_, MyGUI, session_);
  Create(form3_, Form3, session_);
  Create(form4_, Form4, session_);
  Create(form5_, Form5, session_);
  Create(form6_, Form6, session_);
}

// In the reverse order of creation.
ProgramWindows::~ProgramWindows() {
  Destroy(form6_, Form6);
  Destroy(form5_, Form5);
  Destroy(form4_, Form4);
  Destroy(form3_, Form3);
  Destroy(mygui_, MyGUI);
  Destroy(form2_, Form2);
  Destroy(form1_, Form1);
}

int RunProgram(platform::TApplication& application) {
  platform::SetProgramIcon(*forms::ProgramIconPicture());
  // A WINEPREFIX that names no prefix is said before any window opens:
  // another folder recorded in its place would mislead.
  const std::string problem = platform::FolderChoiceProblem(platform::ChooseRecordedFolders(), "WINEPREFIX", true);
  if (!problem.empty()) {
    platform::ShowMessage(platform::Cp932FromUtf8(problem));
    return 1;
  }
  try {
    // Lives inside the try block, so the windows are already destroyed when the handler shows the
    // error.
    ProgramWindows windows;
    application.Run(windows.Main());
  } catch (const std::exception& error) {
    application.ShowException(error);
    return 1;
  }
  return 0;
}
