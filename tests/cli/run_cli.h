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

// Where standard output goes, instead of being caught.
struct CliSetting {
  std::string stdout_path;      // a file to write to (such as /dev/full)
  bool stdout_closed = false;   // no standard output at all
};

CliRun RunCli(const std::vector<std::string>& arguments, const CliSetting& setting = {});

// argv for execv: the program, then the arguments, which it points into
// (so a temporary is refused).
std::vector<char*> CliArgv(const std::vector<std::string>& arguments);
std::vector<char*> CliArgv(std::vector<std::string>&& arguments) = delete;

}  // namespace cli_testing
