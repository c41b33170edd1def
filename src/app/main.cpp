/*
 * Answers the command line first, then makes sure a display exists, and only then builds the
 * application object and hands over to RunProgram, whose result becomes the exit status.
 */
#include <cstdio>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/program_windows.h"
#include "forms/texts.h"
#include "platform/toolkit/application.h"

int main(int argc, char** argv) {
  if (std::optional<int> status = AnswerCommandLine(argc, argv)) return *status;
  if (const std::optional<std::string> missing = platform::MissingDisplay()) {
    std::fprintf(stderr, "nupeluka: %s\n", missing->c_str());
    return 1;
  }
  platform::TApplication application(argc, argv);
  application.SetTitle(texts::kAppTitle);
  return RunProgram(application);
}
