// Runs nupeluka-cli as a script would: in the current directory, with this
// process's environment, its outputs caught.
#pragma once

#include <string>
#include <vector>

namespace cli_testing {

struct CliRun {
  int status = -1;  // the exit status; 128 + the signal when a signal ended it
  std::string out;
  std::string err;
};

CliRun RunCli(const std::vector<std::string>& arguments);

}  // namespace cli_testing
