// nupeluka-cli: the windowed program's captures, comparisons, reports and
// file management for scripts, without a display.
#include <clocale>
#include <cstdlib>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/listing.h"
#include "cli/operations.h"
#include "cli/progress.h"
#include "manage/environment_files.h"
#include "model/environment_table.h"
#include "platform/files/file_system.h"
#include "platform/process/terminal.h"
#include "platform/text/text_codec.h"

namespace cli {
namespace {

constexpr int kSame = 0;
constexpr int kDifferent = 1;
constexpr int kTrouble = 2;

std::string StartDirectory() {
  std::optional<std::string> directory = platform::GetCurrentDirectory();
  if (!directory) throw Trouble("the current directory cannot be read");
  return model::MakeEnvDir(*directory);
}

int RunCompare(const Invocation& invocation, Progress& progress) {
  Environment base, comparison;
  if (invocation.live) {
    ScanFolders(base, progress);
  } else {
    LoadFile(invocation.operands[1], base, progress);
  }
  LoadFile(invocation.operands[0], comparison, progress);
  ResultLists lists;
  Compare(base, comparison, {invocation.size_check, invocation.date_check}, lists, progress);
  if (!invocation.report.empty()) SaveReport(invocation.report, lists, progress);
  if (invocation.json) {
    WriteJson(std::cout, lists);
  } else if (invocation.report.empty()) {
    WriteListing(std::cout, lists);
  }
  return lists.Differ() ? kDifferent : kSame;
}

int RunList() {
  for (const manage::EnvironmentFile& file : manage::SearchEnvironmentFiles(StartDirectory(), false).files) {
    std::cout << file.bytes << '\n';
  }
  return kSame;
}

// The file of the start directory a name given on the command line stands
// for, as the windowed dialogs tell it; the name without ".WSE" as well.
manage::EnvironmentFile EnvironmentFileNamed(const std::string& env_dir, const std::string& given) {
  const std::string typed = platform::Cp932FromUtf8(given);
  std::optional<manage::EnvironmentFile> file = manage::ResolveTypedName(env_dir, typed);
  if (!file) file = manage::ResolveTypedName(env_dir, typed + ".WSE");
  if (!file) throw Trouble(given + " names no environment file here, or more than one");
  return *file;
}

int RunDelete(const Invocation& invocation) {
  const std::string env_dir = StartDirectory();
  std::vector<manage::EnvironmentFile> files;
  for (const std::string& given : invocation.operands) files.push_back(EnvironmentFileNamed(env_dir, given));
  for (const manage::EnvironmentFile& file : files) {
    if (!manage::DeleteEnvironmentFile(env_dir, file)) throw Trouble("cannot delete " + file.bytes);
  }
  return kSame;
}

int Run(const Invocation& invocation) {
  if (!invocation.prefix.empty()) setenv("WINEPREFIX", invocation.prefix.c_str(), 1);
  Progress progress;
  switch (invocation.action) {
    case Action::Help:
      std::cout << kUsage;
      return kSame;
    case Action::Version:
      std::cout << "nupeluka-cli " NUPELUKA_VERSION "\n";
      return kSame;
    case Action::Capture:
      Capture(StartDirectory(), platform::Cp932FromUtf8(invocation.operands[0]), progress);
      return kSame;
    case Action::Compare:
      return RunCompare(invocation, progress);
    case Action::List:
      return RunList();
    case Action::Delete:
      return RunDelete(invocation);
  }
  return kTrouble;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::CatchInterrupts();
  try {
    return cli::Run(cli::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
  } catch (const cli::UsageError& error) {
    std::cerr << "nupeluka-cli: " << error.what() << "\nTry 'nupeluka-cli --help'.\n";
  } catch (const cli::Trouble& error) {
    std::cerr << "nupeluka-cli: " << error.what() << '\n';
  } catch (const cli::InterruptedError&) {
    platform::EndWithInterrupt();
  } catch (const std::bad_alloc&) {
    std::cerr << "nupeluka-cli: out of memory\n";
  }
  return cli::kTrouble;
}
