// nupeluka-cli: the windowed program's captures, comparisons, reports and
// file management for scripts, without a display.
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/command_line.h"
#include "cli/language.h"
#include "cli/listing.h"
#include "cli/operations.h"
#include "cli/output.h"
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
  if (!directory) throw Trouble(Say("the current directory cannot be read", "現在のフォルダーが読めません"));
  return model::MakeEnvDir(*directory);
}

// An argument in UTF-8, the encoding of the disk's names: decoded from the
// locale's encoding, or its bytes as given when they are not valid in it.
std::string FromLocale(const std::string& argument) {
  return platform::Utf8FromLocale(argument).value_or(argument);
}

// The option that named the prefix, for messages.
const char* PrefixOption(const Invocation& invocation) {
  return invocation.prefix.empty() ? "WINEPREFIX" : "--prefix";
}

// A report written over a file the comparison reads would lose it.
void RefuseReportOverOperand(const Invocation& invocation) {
  for (const std::string& operand : invocation.operands) {
    std::error_code error;
    if (invocation.report == operand || std::filesystem::equivalent(invocation.report, operand, error)) {
      throw UsageError(Say("--report " + invocation.report + " would write over the file it compares",
                           "--report の " + invocation.report + " は比べるファイルそのものです"));
    }
  }
}

int RunCompare(const Invocation& invocation, Progress& progress, Output& out) {
  RefuseReportOverOperand(invocation);
  Environment base, comparison;
  LoadFile(invocation.operands[0], comparison, progress);
  std::string folders_note;
  if (invocation.live) {
    const platform::RecordedFolders folders = FoldersToRecord(PrefixOption(invocation));
    folders_note = FoldersNote(folders);
    ScanFolders(folders, base, progress);
  } else {
    LoadFile(invocation.operands[1], base, progress);
  }
  ResultLists lists;
  Compare(base, comparison, {invocation.size_check, invocation.date_check}, lists, progress);
  if (!invocation.report.empty()) SaveReport(invocation.report, lists, progress);
  progress.Clear();
  if (invocation.json) {
    WriteJson(out, lists);
  } else if (invocation.report.empty()) {
    WriteListing(out, lists, folders_note);
  }
  return lists.Differ() ? kDifferent : kSame;
}

int RunCapture(const Invocation& invocation, Progress& progress) {
  const platform::RecordedFolders folders = FoldersToRecord(PrefixOption(invocation));
  Capture(StartDirectory(), platform::Cp932FromUtf8(invocation.operands[0]), folders, progress);
  progress.Clear();
  if (folders.source == platform::FolderSource::LinuxSystem) Complain(FoldersNote(folders));
  return kSame;
}

int RunList(Output& out) {
  for (const manage::EnvironmentFile& file : manage::SearchEnvironmentFiles(StartDirectory(), false).files) {
    out.Text(platform::LocaleFromUtf8(file.bytes)) << '\n';
  }
  return kSame;
}

// The environment file of the start directory a name given on the command
// line stands for, as the windowed dialogs tell it; the name without ".WSE"
// as well. Only a file the delete dialog offers is one.
manage::EnvironmentFile EnvironmentFileNamed(const std::string& env_dir, const std::string& given) {
  const std::string typed = platform::Cp932FromUtf8(given);
  std::optional<manage::EnvironmentFile> file = manage::ResolveTypedName(env_dir, typed);
  if (!file) file = manage::ResolveTypedName(env_dir, typed + ".WSE");
  if (!file) {
    throw Trouble(Say(given + " names no environment file here, or more than one; nothing deleted",
                      given + " に当たる環境ファイルがここにないか、複数あります。何も削除していません"));
  }
  for (const manage::EnvironmentFile& offered : manage::SearchEnvironmentFiles(env_dir, false).files) {
    if (offered == *file) return *file;
  }
  throw Trouble(Say(file->bytes + " is not an environment file (NAME.WSE); nothing deleted",
                    file->bytes + " は環境ファイル (名前.WSE) ではありません。何も削除していません"));
}

int RunDelete(const Invocation& invocation) {
  const std::string env_dir = StartDirectory();
  std::vector<manage::EnvironmentFile> files;
  for (const std::string& given : invocation.operands) {
    manage::EnvironmentFile file = EnvironmentFileNamed(env_dir, given);
    // A file named twice ("a a.WSE") is deleted once.
    if (std::ranges::find(files, file) == files.end()) files.push_back(std::move(file));
  }
  for (const manage::EnvironmentFile& file : files) {
    if (!manage::DeleteEnvironmentFile(env_dir, file)) {
      throw Trouble(Say("cannot delete " + file.bytes, file.bytes + " を削除できません"));
    }
  }
  return kSame;
}

int Run(const Invocation& invocation, Output& out) {
  if (!invocation.prefix.empty()) setenv("WINEPREFIX", invocation.prefix.c_str(), 1);
  if (!invocation.system_folder.empty()) {
    setenv(platform::kSystemFolderVariable, invocation.system_folder.c_str(), 1);
  }
  Progress progress;
  switch (invocation.action) {
    case Action::Help:
      out << platform::LocaleFromUtf8(UsageText());
      return kSame;
    case Action::Version:
      out << platform::LocaleFromUtf8(VersionText());
      return kSame;
    case Action::Capture:
      return RunCapture(invocation, progress);
    case Action::Compare:
      return RunCompare(invocation, progress, out);
    case Action::List:
      return RunList(out);
    case Action::Delete:
      return RunDelete(invocation);
  }
  return kTrouble;
}

// The command line in UTF-8.
std::vector<std::string> Arguments(int argc, char** argv) {
  std::vector<std::string> arguments;
  for (int at = 1; at < argc; ++at) arguments.push_back(FromLocale(argv[at]));
  return arguments;
}

int RunAndFinish(int argc, char** argv) {
  Output out;
  const int status = Run(ParseCommandLine(Arguments(argc, argv)), out);
  out.Close();
  return status;
}

}  // namespace
}  // namespace cli

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  cli::ChooseLanguage();
  platform::CatchInterrupts();
  int status = cli::kTrouble;
  try {
    status = cli::RunAndFinish(argc, argv);
  } catch (const cli::UsageError& error) {
    cli::Complain(error.what());
    cli::Hint(cli::Say("Try 'nupeluka-cli --help'.", "詳しくは nupeluka-cli --help を見てください。"));
  } catch (const cli::Trouble& error) {
    cli::Complain(error.what());
  } catch (const cli::InterruptedError&) {
    platform::EndWithInterrupt();
  } catch (const std::bad_alloc&) {
    cli::Complain(cli::Say("out of memory", "メモリが足りません"));
  } catch (const std::exception& error) {
    cli::Complain(cli::Say("unexpected trouble: ", "思わぬ問題: ") + error.what());
  } catch (...) {
    cli::Complain(cli::Say("unexpected trouble", "思わぬ問題"));
  }
  // An interrupt that arrived after the last look still ends the program by
  // its signal.
  if (platform::InterruptArrived()) platform::EndWithInterrupt();
  return status;
}
