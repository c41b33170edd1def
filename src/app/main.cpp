#include "app/command_line.h"
#include "app/program_windows.h"
#include "forms/texts.h"
#include "platform/application.h"

int main(int argc, char** argv) {
  if (std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  platform::TApplication application(argc, argv);
  application.SetTitle(texts::kAppTitle);
  return RunProgram(application);
}
