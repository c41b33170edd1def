#include "app/program_windows.h"
#include "forms/texts.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  platform::TApplication application(argc, argv);
  application.SetTitle(texts::kAppTitle);
  return RunProgram(application);
}
