// What the command line asks of nupeluka-cli.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace cli {

enum class Action { Help, Version, Capture, Compare, List, Delete, Run };

struct Invocation {
  Action action = Action::Help;
  std::vector<std::string> operands;  // the names or files the action takes
  std::string prefix;                 // --prefix: the Wine prefix; empty for the usual one
  std::string system_folder;          // --system: "system32" or "syswow64"; empty for the usual one
  bool live = false;                  // compare --live: the folders now as the newer side
  bool size_check = true;             // --no-size clears it
  bool date_check = true;             // --no-date clears it
  std::string report;                 // --report FILE
  bool json = false;                  // --json
  std::string save_before;            // run --save-before NAME
  std::string save_after;             // run --save-after NAME
  std::vector<std::string> command;   // run: the command and its arguments
};

// A command line that asks for nothing this program does; the message says
// what is wrong.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The arguments after the program's name, as UTF-8.
Invocation ParseCommandLine(const std::vector<std::string>& arguments);

// What --help and --version print (UTF-8), in the chosen language.
std::string UsageText();
std::string VersionText();

}  // namespace cli
