#include <exception>

#include "app/program_windows.h"
#include "forms/texts.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  platform::TApplication application(argc, argv);
  application.SetTitle(texts::kAppTitle);
  try {
    ProgramWindows windows;
    application.Run(windows.Main());
  } catch (const std::exception& error) {
    application.ShowException(error);
  }
  return 0;
}
