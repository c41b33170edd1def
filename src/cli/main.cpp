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
#include "platform/process/child_process.h"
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

// The lists as compare and run print them; the status they give.
int PrintComparison(const Invocation& invocation, const ResultLists& lists, const std::string& folders_note,
                    Output& out) {
  if (invocation.json) {
    WriteJson(out, lists);
  } else if (invocation.report.empty()) {
    WriteListing(out, lists, folders_note);
  }
  return lists.Differ() ? kDifferent : kSame;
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
  return PrintComparison(invocation, lists, folders_note, out);
}

std::string CannotRun(const std::string& name, int error_number) {
  return Say("cannot run " + name + ": ", name + " を実行できません: ") + platform::ErrorText(error_number);
}

// Says on standard error how a command ended, unless it ended well.
void TellHowItEnded(const std::string& name, const platform::CommandEnd& end) {
  if (!end.started) {
    Complain(CannotRun(name, end.error));
    return;
  }
  const std::string number = std::to_string(end.status);
  if (end.signalled) {
    const std::string signal = number + " (" + platform::SignalText(end.status) + ")";
    Complain(Say(name + " was ended by signal " + signal, name + " はシグナル " + signal + " で終了しました"));
  } else if (end.status != 0) {
    Complain(Say(name + " exited with status " + number, name + " は終了ステータス " + number + " で終了しました"));
  }
}

// The wineserver of the prefix's processes: $WINESERVER, as Wine takes it,
// else wineserver in PATH, else the one beside the command's program (as
// Debian keeps it beside /usr/lib/wine/wine64).
std::optional<std::string> WineServerFor(const std::string& command_word) {
  if (const char* named = std::getenv("WINESERVER"); named && *named) return std::string(named);
  if (std::optional<std::string> found = platform::FindProgram("wineserver")) return found;
  const std::optional<std::string> program = platform::FindProgram(command_word);
  if (!program) return std::nullopt;
  std::error_code error;
  const std::filesystem::path real = std::filesystem::canonical(*program, error);
  return platform::FindProgram(((error ? std::filesystem::path(*program) : real).parent_path() / "wineserver").string());
}

// Waits until every process of the prefix has ended, and its server with
// them: an installer may leave others at work when it returns.
void AwaitThePrefix(const std::string& prefix, const std::string& command_word) {
  const std::optional<std::string> server = WineServerFor(command_word);
  if (!server) {
    Complain(Say("no wineserver found: not waiting for the other processes of the prefix",
                 "wineserver が見つからないので、プレフィックスのほかのプロセスを待ちません"));
    return;
  }
  TellHowItEnded(*server + " -w", platform::RunCommand({*server, "-w"}, {{"WINEPREFIX", prefix}}));
}

// The files run writes must be three different ones.
void RefuseClashingFiles(const std::vector<std::string>& paths) {
  std::vector<std::filesystem::path> seen;
  for (const std::string& path : paths) {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
    if (error) resolved = path;
    if (std::ranges::find(seen, resolved) != seen.end()) {
      throw UsageError(Say(path + " is named for two of the files run writes",
                           path + " が run の書く二つのファイルに指定されています"));
    }
    seen.push_back(std::move(resolved));
  }
}

// Records, runs the command, waits for it and the prefix, records again and
// compares. Every file to write is started, and every name checked, before
// the command runs.
int RunAround(const Invocation& invocation, Progress& progress, Output& out) {
  const platform::RecordedFolders folders = FoldersToRecord(PrefixOption(invocation));
  std::optional<EnvironmentFileOut> before_file, after_file;
  std::optional<ReportOut> report;
  std::vector<std::string> paths;
  if (!invocation.save_before.empty()) {
    paths.push_back(before_file.emplace(StartDirectory(), platform::Cp932FromUtf8(invocation.save_before)).Path());
  }
  if (!invocation.save_after.empty()) {
    paths.push_back(after_file.emplace(StartDirectory(), platform::Cp932FromUtf8(invocation.save_after)).Path());
  }
  if (!invocation.report.empty()) paths.push_back(invocation.report);
  RefuseClashingFiles(paths);
  if (!invocation.report.empty()) report.emplace(invocation.report);

  Environment before, after;
  ScanFolders(folders, before, progress);
  if (before_file) before_file->Write(before, progress);
  AsReadBack(before);
  progress.Clear();
  const std::string& name = invocation.command[0];
  const platform::CommandEnd end = platform::RunCommand(invocation.command);
  if (!end.started) throw Trouble(CannotRun(name, end.error));
  TellHowItEnded(name, end);
  if (folders.source != platform::FolderSource::LinuxSystem) AwaitThePrefix(folders.prefix, name);
  ScanFolders(folders, after, progress);
  if (after_file) after_file->Write(after, progress);
  ResultLists lists;
  Compare(after, before, {invocation.size_check, invocation.date_check}, lists, progress);
  if (report) report->Write(lists, progress);
  progress.Clear();
  return PrintComparison(invocation, lists, FoldersNote(folders), out);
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
    case Action::Run:
      return RunAround(invocation, progress, out);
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
