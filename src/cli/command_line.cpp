#include "cli/command_line.h"

#include <map>
#include <string_view>

namespace cli {

const char kUsage[] =
    "Usage: nupeluka-cli [--prefix DIR] COMMAND ...\n"
    "Records and compares the Windows folder and the System folder of a Wine prefix\n"
    "in the environment files (.WSE) that the windowed program keeps.\n"
    "\n"
    "  capture NAME               scan both folders and write NAME.WSE here\n"
    "  compare OLD.WSE NEW.WSE    what NEW added, removed or changed against OLD\n"
    "  compare --live OLD.WSE     the same for the folders as they are now\n"
    "      --no-size, --no-date   do not compare sizes, dates\n"
    "      --report FILE          write the report as the windowed program saves it\n"
    "      --json                 print the lists as JSON instead of a listing\n"
    "  list                       the environment files here\n"
    "  delete NAME...             delete these environment files here\n"
    "\n"
    "  --prefix DIR               the Wine prefix (default: $WINEPREFIX, else ~/.wine)\n"
    "  --help, --version\n"
    "\n"
    "Exit status: 0 no differences, 1 differences, 2 trouble.\n";

namespace {

const std::map<std::string_view, Action> kActions = {
    {"capture", Action::Capture}, {"compare", Action::Compare}, {"list", Action::List}, {"delete", Action::Delete}};

// The value of an option that takes one: "--name=VALUE" or "--name VALUE".
std::string OptionValue(const std::vector<std::string>& arguments, size_t& at, std::string_view name) {
  const std::string& argument = arguments[at];
  if (argument.size() > name.size()) return argument.substr(name.size() + 1);
  if (++at == arguments.size()) throw UsageError(std::string(name) + " needs a value");
  return arguments[at];
}

bool TakesValue(std::string_view argument, std::string_view name) {
  return argument == name || (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=');
}

void ReadOption(const std::vector<std::string>& arguments, size_t& at, Invocation& invocation) {
  const std::string& argument = arguments[at];
  if (argument == "--live") {
    invocation.live = true;
  } else if (argument == "--no-size") {
    invocation.size_check = false;
  } else if (argument == "--no-date") {
    invocation.date_check = false;
  } else if (argument == "--json") {
    invocation.json = true;
  } else if (TakesValue(argument, "--prefix")) {
    invocation.prefix = OptionValue(arguments, at, "--prefix");
  } else if (TakesValue(argument, "--report")) {
    invocation.report = OptionValue(arguments, at, "--report");
  } else {
    throw UsageError("unknown option " + argument);
  }
}

void Check(const Invocation& invocation) {
  const size_t operands = invocation.operands.size();
  const bool comparing = invocation.action == Action::Compare;
  if (!comparing && (invocation.live || !invocation.size_check || !invocation.date_check ||
                     !invocation.report.empty() || invocation.json)) {
    throw UsageError("--live, --no-size, --no-date, --report and --json go with compare");
  }
  switch (invocation.action) {
    case Action::Capture:
      if (operands != 1) throw UsageError("capture takes one NAME");
      break;
    case Action::Compare:
      if (operands != (invocation.live ? 1u : 2u)) throw UsageError("compare takes OLD.WSE NEW.WSE, or --live OLD.WSE");
      break;
    case Action::List:
      if (operands != 0) throw UsageError("list takes no names");
      break;
    case Action::Delete:
      if (operands == 0) throw UsageError("delete takes at least one NAME");
      break;
    case Action::Help:
    case Action::Version:
      break;
  }
}

}  // namespace

Invocation ParseCommandLine(const std::vector<std::string>& arguments) {
  Invocation invocation;
  bool command_seen = false;
  bool options_ended = false;
  for (size_t at = 0; at < arguments.size(); ++at) {
    const std::string& argument = arguments[at];
    if (!options_ended && argument == "--") {
      options_ended = true;
    } else if (!options_ended && (argument == "--help" || argument == "--version")) {
      invocation.action = argument == "--help" ? Action::Help : Action::Version;
      return invocation;
    } else if (!options_ended && argument.starts_with("--")) {
      ReadOption(arguments, at, invocation);
    } else if (!command_seen) {
      auto action = kActions.find(argument);
      if (action == kActions.end()) throw UsageError("unknown command " + argument);
      invocation.action = action->second;
      command_seen = true;
    } else {
      invocation.operands.push_back(argument);
    }
  }
  if (!command_seen) throw UsageError("no command given");
  Check(invocation);
  return invocation;
}

}  // namespace cli
