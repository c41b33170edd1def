// Running another program as a shell runs a command in the foreground: with
// this program's standard input, output and error, waited for to its end.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// How a command ended.
struct CommandEnd {
  bool started = false;    // false: it could not be run, `error` says why
  int error = 0;           // the error number of the failed start
  bool signalled = false;  // ended by a signal
  int status = 0;          // its exit status, or the signal that ended it
};

// Runs `command` (its first word searched in PATH when it holds no "/"),
// with the variables of `environment` set for it, and waits until it ends.
// Meanwhile SIGINT, SIGTERM and SIGHUP do not end this program: the command
// gets them. One that the terminal sends reaches the command by itself;
// one sent to this program alone is passed on to the command. The command
// starts with these signals at their default, unless they were ignored when
// this program started (nohup).
CommandEnd RunCommand(const std::vector<std::string>& command,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});

// The program a command's first word names, as RunCommand would run it:
// the word itself when it holds a "/", else the first file of that name in
// a folder of PATH; nothing when that is no executable file.
std::optional<std::string> FindProgram(const std::string& word);

}  // namespace platform
