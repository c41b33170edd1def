// nupeluka-cli run as a script runs it, on a Wine prefix and a start folder
// of the test's own.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "capture/scratch_folder.h"
#include "capture/small_device.h"
#include "cli/run_cli.h"
#include "support/report_bytes.h"

namespace {

namespace fs = std::filesystem;
using capture_testing::Names;
using capture_testing::Read;
using capture_testing::ScratchFolder;
using capture_testing::Write;
using cli_testing::RunCli;
using namespace report_bytes;

constexpr std::time_t kJan1 = 946684800;  // 2000-01-01 00:00:00 UTC


// The start folder is the current directory; the prefix holds a Windows
// folder with WIN.INI and Fonts, and a System folder with KERNEL32.DLL.
class Cli : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directories(Windows() / "Fonts");
    fs::create_directories(System());
    Write(Windows() / "WIN.INI", std::string(10, 'w'), kJan1);
    Write(System() / "KERNEL32.DLL", "1234", kJan1);
    fs::create_directories(Start());
    fs::current_path(Start());
    setenv("WINEPREFIX", (folder_ / "prefix").c_str(), 1);
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  void TearDown() override { fs::current_path(previous_); }

  fs::path Windows() const { return folder_ / "prefix" / "drive_c" / "windows"; }
  fs::path System() const { return Windows() / "system32"; }
  fs::path Start() const { return folder_ / "start"; }

  // Removes WIN.INI, adds NEW.TXT, grows KERNEL32.DLL.
  void Install() {
    fs::remove(Windows() / "WIN.INI");
    Write(Windows() / "NEW.TXT", "new", kJan1);
    Write(System() / "KERNEL32.DLL", "123456", kJan1);
  }

  ScratchFolder folder_;

 private:
  fs::path previous_;
};

TEST_F(Cli, CaptureWritesTheEnvironmentFileByteForByte) {
  auto run = RunCli({"capture", "before.txt"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out + run.err, "");
  EXPECT_EQ(Read(Start() / "before.WSE"), "[* Windows Folder *]\r\n3\r\n"
                                          "fonts\t*" + kFolderWord + "\r\n"
                                          "system32\t*" + kFolderWord + "\r\n"
                                          "win.ini \t *10 \t \\01/01/2000 \t 00:00:00\r\n"
                                          "[* System Folder *]\r\n1\r\n"
                                          "kernel32.dll \t *4 \t \\01/01/2000 \t 00:00:00\r\n");
  EXPECT_EQ(Names(Start()), std::set<std::string>{"before.WSE"});
}

TEST_F(Cli, ReportJsonAndListingShowTheSameChanges) {
  ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
  Install();
  auto report = RunCli({"compare", "--live", "before.WSE", "--report", "changes.TXT"});
  EXPECT_EQ(report.status, 1) << report.err;
  EXPECT_EQ(report.out, "");
  EXPECT_EQ(Read(Start() / "changes.TXT"),
            "\r\n" + kDeletedTitle + "\r\n" + kWindowsHeading + kDeletedEnd +
                "win.ini \t  10 \t  01/01/2000 \t 00:00:00\n" + kDeletedEnd + kSystemHeading + kDeletedEnd +
                "\r\n" + kAddedTitle + "\r\n" + kWindowsHeading + kAddedEnd +
                "new.txt \t  3 \t  01/01/2000 \t 00:00:00" + kAddedEnd + kSystemHeading + kAddedEnd +
                "\r\n" + kDifferingTitle + "\r\n" + kWindowsHeading + kDifferingEnd + kSystemHeading + kDifferingEnd +
                "kernel32.dll \t  4 \t  01/01/2000 \t 00:00:00\n" + kDifferingEnd +
                "kernel32.dll \t  6 \t  01/01/2000 \t 00:00:00" + kDifferingEnd);

  auto json = RunCli({"compare", "--live", "before.WSE", "--json"});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_EQ(json.out,
            "{\n"
            "  \"deleted\": [\n"
            "    {\"folder\": \"windows\", \"name\": \"win.ini\", \"type\": \"file\", \"size\": 10, "
            "\"written\": \"2000-01-01T00:00:00\"}\n"
            "  ],\n"
            "  \"added\": [\n"
            "    {\"folder\": \"windows\", \"name\": \"new.txt\", \"type\": \"file\", \"size\": 3, "
            "\"written\": \"2000-01-01T00:00:00\"}\n"
            "  ],\n"
            "  \"changed\": [\n"
            "    {\"folder\": \"system\", \"name\": \"kernel32.dll\", \"type\": \"file\", "
            "\"before\": {\"size\": 4, \"written\": \"2000-01-01T00:00:00\"}, "
            "\"after\": {\"size\": 6, \"written\": \"2000-01-01T00:00:00\"}}\n"
            "  ]\n"
            "}\n");

  auto listing = RunCli({"compare", "--live", "before.WSE", "--no-size"});
  EXPECT_EQ(listing.status, 1) << listing.err;
  EXPECT_EQ(listing.out,
            "recorded " + Windows().string() + " and " + System().string() + "\n"
            "環境より削除されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n- win.ini \t  10 \t  01/01/2000 \t 00:00:00\n"
            "[Systemﾌｫﾙﾀﾞｰ]\n"
            "環境に追加されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n+ new.txt \t  3 \t  01/01/2000 \t 00:00:00\n"
            "[Systemﾌｫﾙﾀﾞｰ]\n"
            "サイズ 又は 日付の違うファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n");

  auto same = RunCli({"compare", "before.WSE", "before.WSE", "--json"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "{\n  \"deleted\": [],\n  \"added\": [],\n  \"changed\": []\n}\n");
}

// Every regular file of a folder with its bytes.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = entry.is_regular_file() ? Read(entry.path()) : "(not a file)";
  }
  return files;
}

// Every trouble ends with status 2 and one line on standard error (and a
// hint after a wrong command line), and leaves every file as it was.
TEST_F(Cli, TroubleEndsWithStatusTwoAndChangesNothing) {
  ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
  ASSERT_EQ(RunCli({"compare", "before.WSE", "before.WSE", "--report", "changes.TXT"}).status, 0);
  fs::create_directory(Start() / "folder.WSE");
  Write(Start() / "cut.WSE", "[* Windows Folder *]\r\n5\r\nabc\r\n");
  Write(Start() / "notes.txt", "notes\n");
  Write(Start() / "Makefile", "all:\n");
  Write(Start() / "passwd", "root:x:0:0:root:/root:/bin/bash\nbin:x:1:1::/:\nsys:x:2:2::/:\nsync:x:3:3::/:\n");
  Write(Start() / "swapped.WSE", "[* System Folder *]\r\n0\r\n[* Windows Folder *]\r\n0\r\n");
  const std::string no_prefix = (folder_ / "prefix-typo").string();
  const std::string notes = (Start() / "notes.txt").string();
  const std::string start = Start().string();
  const std::string kTry = "\nTry 'nupeluka-cli --help'.";
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"compare", "missing.WSE", "before.WSE"}, "cannot open missing.WSE: No such file or directory"},
      {{"compare", "before.WSE", "folder.WSE"}, "cannot open folder.WSE: not a regular file"},
      {{"compare", "--live", "cut.WSE", "--report", "r.TXT"}, "cannot read cut.WSE (truncated, or a read error)"},
      {{"compare", "changes.TXT", "before.WSE"}, "changes.TXT is not an environment file"},
      {{"compare", "before.WSE", "passwd", "--json"}, "passwd is not an environment file"},
      {{"compare", "swapped.WSE", "before.WSE"}, "swapped.WSE is not an environment file"},
      {{"capture", "a*b"}, "cannot create " + start + "/a*b.WSE: a name may not hold \\ / : * ? \" < > | "
                                                       "or control characters"},
      {{"capture", ""}, "cannot capture as \"\": the name before its first \".\" is empty"},
      {{"capture", "./before"}, "cannot capture as \"./before\": the name before its first \".\" is empty"},
      {{"compare", "before.WSE", "before.WSE", "--report", "no/such/r.TXT"}, "cannot create no/such/r.TXT: No such file or directory"},
      {{"compare", "before.WSE", "changes.TXT", "--report", "./before.WSE"},
       "--report ./before.WSE would write over the file it compares" + kTry},
      {{"compare", "before.WSE", "before.WSE", "--report="}, "--report needs a value" + kTry},
      {{"delete", "missing"}, "missing names no environment file here, or more than one; nothing deleted"},
      {{"delete", "notes.txt"}, "notes.txt is not an environment file (NAME.WSE); nothing deleted"},
      {{"delete", "before", "changes.TXT"}, "changes.TXT is not an environment file (NAME.WSE); nothing deleted"},
      {{"delete", "Makefile", "before.WSE"}, "Makefile is not an environment file (NAME.WSE); nothing deleted"},
      {{"delete", "folder.WSE"}, "folder.WSE is not an environment file (NAME.WSE); nothing deleted"},
      {{"--prefix", no_prefix, "capture", "after"},
       "--prefix " + no_prefix + " is not a Wine prefix: there is no such folder"},
      {{"--prefix", notes, "capture", "after"}, "--prefix " + notes + " is not a Wine prefix: it is not a folder"},
      {{"--prefix", start, "compare", "--live", "before.WSE"},
       "--prefix " + start + " is not a Wine prefix: it holds no drive_c/windows folder"},
      {{"--prefix", no_prefix, "compare", "--live", "missing.WSE"}, "cannot open missing.WSE: No such file or directory"},
      {{"capture"}, "capture takes one NAME" + kTry},
      {{"--system", "SysWOW64", "capture", "after"}, "--system takes system32 or syswow64" + kTry},
      {{"-x"}, "unknown option -x" + kTry},
      {{"compare", "a.WSE", "b.WSE", "-x"}, "unknown option -x" + kTry},
  };
  const std::map<std::string, std::string> files = Snapshot(Start());
  for (const auto& c : cases) {
    auto run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err, "nupeluka-cli: " + c.message + "\n");
    EXPECT_EQ(Snapshot(Start()), files) << c.message;
  }
}

// A prefix named by WINEPREFIX is held to the same rule as --prefix.
TEST_F(Cli, AWinePrefixThatIsNoneRecordsNothing) {
  const std::string no_prefix = (folder_ / "no" / "such").string();
  setenv("WINEPREFIX", no_prefix.c_str(), 1);
  auto run = RunCli({"capture", "x"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "nupeluka-cli: WINEPREFIX " + no_prefix + " is not a Wine prefix: there is no such folder\n");
  EXPECT_EQ(Names(Start()), std::set<std::string>{});
}

// In a 64-bit prefix the 32-bit system of syswow64 is recorded, and the
// listing says so; --system and NUPELUKA_SYSTEM_FOLDER choose.
TEST_F(Cli, TheSystemFolderOfAWow64PrefixIsSyswow64) {
  const fs::path syswow64 = Windows() / "syswow64";
  fs::create_directories(syswow64);
  ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
  Write(syswow64 / "MSVCRT.DLL", "32", kJan1);
  auto live = RunCli({"compare", "--live", "before.WSE"});
  EXPECT_EQ(live.status, 1) << live.err;
  EXPECT_EQ(live.out, "recorded " + Windows().string() + " and " + syswow64.string() + "\n"
                      "環境より削除されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n"
                      "- kernel32.dll \t  4 \t  01/01/2000 \t 00:00:00\n"
                      "環境に追加されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n"
                      "+ msvcrt.dll \t  2 \t  01/01/2000 \t 00:00:00\n"
                      "サイズ 又は 日付の違うファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n");
  EXPECT_EQ(RunCli({"--system", "system32", "compare", "--live", "before.WSE", "--json"}).status, 0);
  setenv("NUPELUKA_SYSTEM_FOLDER", "system32", 1);
  auto chosen = RunCli({"compare", "--live", "before.WSE", "--json"});
  setenv("NUPELUKA_SYSTEM_FOLDER", "sysWOW64", 1);
  auto unknown = RunCli({"capture", "after"});
  unsetenv("NUPELUKA_SYSTEM_FOLDER");
  EXPECT_EQ(chosen.status, 0) << chosen.err;
  EXPECT_EQ(unknown.status, 2);
  EXPECT_EQ(unknown.err, "nupeluka-cli: NUPELUKA_SYSTEM_FOLDER=sysWOW64 names neither system32 nor syswow64\n");
  EXPECT_EQ(Names(Start()), std::set<std::string>{"before.WSE"});
}

// A wineserver of the test's own, which notes in its log how it was asked
// to wait (or runs the script given); WINESERVER names it while it lives.
class FakeWineServer {
 public:
  explicit FakeWineServer(const fs::path& path,
                          const std::string& script = "echo \"$WINEPREFIX $*\" >> \"$0.log\"\n")
      : path_(path) {
    Write(path_, "#!/bin/sh\n" + script);
    fs::permissions(path_, fs::perms::owner_all);
    setenv("WINESERVER", path_.c_str(), 1);
  }
  ~FakeWineServer() { unsetenv("WINESERVER"); }
  std::string Log() const { return Read(path_.string() + ".log"); }

 private:
  fs::path path_;
};

// The listing of what the shell command of RunShowsWhatACommandChanged did.
const std::string kShellCommandChanges =
    "環境より削除されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n- win.ini \t  10 \t  01/01/2000 \t 00:00:00\n"
    "[Systemﾌｫﾙﾀﾞｰ]\n"
    "環境に追加されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n+ new.txt \t  3 \t  02/03/2001 \t 04:05:06\n"
    "[Systemﾌｫﾙﾀﾞｰ]\n"
    "サイズ 又は 日付の違うファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n"
    "< kernel32.dll \t  4 \t  01/01/2000 \t 00:00:00\n"
    "> kernel32.dll \t  4 \t  01/01/2000 \t 00:00:05\n";

// run records, runs the command with the same outputs, waits for the
// prefix's processes, records again and lists the changes; a date five
// seconds later is a change too. The records it keeps give the same lists.
TEST_F(Cli, RunShowsWhatACommandChanged) {
  FakeWineServer server(folder_ / "wineserver");
  const std::string script =
      "rm \"$1/WIN.INI\" && printf new > \"$1/NEW.TXT\" && touch -d '2001-02-03 04:05:06' \"$1/NEW.TXT\" &&"
      " touch -d '2000-01-01 00:00:05' \"$2/KERNEL32.DLL\" && echo installed && echo note >&2";
  auto run = RunCli({"run", "--save-before", "before", "--save-after=after", "--", "sh", "-c", script, "sh",
                     Windows().string(), System().string()});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "note\n");
  EXPECT_EQ(run.out, "installed\nrecorded " + Windows().string() + " and " + System().string() + "\n" +
                         kShellCommandChanges);
  EXPECT_EQ(server.Log(), (folder_ / "prefix").string() + " -w\n");
  auto saved = RunCli({"compare", "before.WSE", "after.WSE"});
  EXPECT_EQ(saved.status, 1) << saved.err;
  EXPECT_EQ(saved.out, kShellCommandChanges);

  auto json = RunCli({"run", "--json", "--no-date", "--report", "r.TXT", "--", "touch", "-d", "2000-01-01",
                      (System() / "NEW.DLL").string()});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_EQ(json.out,
            "{\n  \"deleted\": [],\n  \"added\": [\n"
            "    {\"folder\": \"system\", \"name\": \"new.dll\", \"type\": \"file\", \"size\": 0, "
            "\"written\": \"2000-01-01T00:00:00\"}\n"
            "  ],\n  \"changed\": []\n}\n");
  EXPECT_NE(Read(Start() / "r.TXT").find("new.dll \t  0 \t  01/01/2000 \t 00:00:00"), std::string::npos);
}

// A command that fails or is killed is said with its status, and the
// comparison still runs; one that cannot be run is trouble, and so are
// files named twice, found before the command runs.
TEST_F(Cli, RunSaysHowTheCommandEnded) {
  FakeWineServer server(folder_ / "wineserver");
  const struct {
    std::vector<std::string> command;
    int status;
    std::string err;
  } cases[] = {
      {{"sh", "-c", "exit 3"}, 0, "nupeluka-cli: sh exited with status 3\n"},
      {{"sh", "-c", "rm \"$0\"; kill -TERM $$", (Windows() / "WIN.INI").string()},
       1, "nupeluka-cli: sh was ended by signal 15 (Terminated)\n"},
      {{"no-such-command"}, 2, "nupeluka-cli: cannot run no-such-command: No such file or directory\n"},
      {{"--save-after", "x", "--report", "x.WSE", "--", "true"}, 2,
       "nupeluka-cli: x.WSE is named for two of the files run writes\nTry 'nupeluka-cli --help'.\n"},
      {{"--save-before", "a*b", "--", "true"}, 2,
       "nupeluka-cli: cannot create " + Start().string() + "/a*b.WSE: a name may not hold \\ / : * ? \" < > | "
       "or control characters\n"},
      {{"--live", "--", "true"}, 2, "nupeluka-cli: --live goes with compare\nTry 'nupeluka-cli --help'.\n"},
      {{"--json"}, 2, "nupeluka-cli: run takes -- COMMAND [ARGUMENTS...]\nTry 'nupeluka-cli --help'.\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = {"run"};
    arguments.insert(arguments.end(), c.command.begin(), c.command.end());
    auto run = RunCli(arguments);
    EXPECT_EQ(run.status, c.status) << c.command[0];
    EXPECT_EQ(run.err, c.err) << c.command[0];
    EXPECT_EQ(run.out.empty(), c.status == 2) << run.out;
  }
  EXPECT_EQ(server.Log(), (folder_ / "prefix").string() + " -w\n" + (folder_ / "prefix").string() + " -w\n");
  EXPECT_EQ(Names(Start()), std::set<std::string>{});
}

// The program started on a new pseudo-terminal (its standard input, output
// and error), whose controlling end goes to `terminal`. The terminal echoes
// nothing: the echo of a typed Ctrl+C is written when the kernel gets round
// to it, and on a busy machine it can fall inside a line of the program's.
pid_t StartOnTerminal(const std::vector<std::string>& arguments, int& terminal) {
  std::vector<char*> argv = cli_testing::CliArgv(arguments);
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child == 0) {
    struct termios settings {};
    if (tcgetattr(STDIN_FILENO, &settings) != 0) _exit(126);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &settings) != 0) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return child;
}

// Everything shown on a terminal until the program's side of it is closed;
// the terminal is closed then.
std::string ReadToEnd(int terminal) {
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(got));
  close(terminal);
  return shown;
}

// Waits until the command run by `child` has made the file `started`;
// false if the program ended first (its status in `status`).
bool CommandStarted(pid_t child, const fs::path& started, int& status) {
  while (!fs::exists(started)) {
    if (waitpid(child, &status, WNOHANG) != 0) return fs::exists(started);
    usleep(1000);
  }
  return true;
}

// SIGTERM or SIGINT sent to the program while the command runs goes to the
// command; the program then still compares, and says how the command ended.
TEST_F(Cli, RunPassesAnInterruptToTheCommand) {
  FakeWineServer server(folder_ / "wineserver");
  const fs::path started = folder_ / "started";
  for (int signal_number : {SIGTERM, SIGINT}) {
    fs::remove(started);
    const std::string script = "printf x > \"$1/NEW.TXT\"; : > \"$2\"; exec sleep 1000";
    const std::vector<std::string> arguments = {"run", "--", "sh", "-c", script, "sh", Windows().string(),
                                                started.string()};
    std::vector<char*> argv = cli_testing::CliArgv(arguments);
    const fs::path out = folder_ / "out", err = folder_ / "err";
    pid_t child = fork();
    if (child == 0) {
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
      execv(argv[0], argv.data());
      _exit(127);
    }
    int status = 0;
    ASSERT_TRUE(CommandStarted(child, started, status)) << "status " << status << "\n" << Read(err);
    kill(child, signal_number);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << signal_number << " status " << status;
    const std::string name = signal_number == SIGTERM ? "15 (Terminated)" : "2 (Interrupt)";
    const std::string err_text = Read(err);
    EXPECT_EQ(err_text, "nupeluka-cli: sh was ended by signal " + name + "\n");
    EXPECT_NE(Read(out).find("+ new.txt"), std::string::npos) << Read(out);
    fs::remove(Windows() / "NEW.TXT");
  }
}

// Ctrl+C typed on the terminal reaches the command, and the program, which
// gets it too, stays to compare; so it does while the program waits for a
// Wine process that stays.
TEST_F(Cli, RunLeavesCtrlCOnTheTerminalToTheCommand) {
  const fs::path started = folder_ / "started", server_path = folder_ / "wineserver";
  const struct {
    std::string script;
    std::string server_script;
    std::string ended;
  } cases[] = {
      {"printf x > \"$1/NEW.TXT\"; : > \"$2\"; exec sleep 1000", ": \n", "sh"},
      {"printf x > \"$1/NEW.TXT\"", ": > \"" + started.string() + "\"; exec sleep 1000\n",
       server_path.string() + " -w"},
  };
  for (const auto& c : cases) {
    fs::remove(started);
    FakeWineServer server(server_path, c.server_script);
    const std::vector<std::string> arguments = {"run", "--", "sh", "-c", c.script, "sh", Windows().string(),
                                                started.string()};
    int terminal = -1;
    const pid_t child = StartOnTerminal(arguments, terminal);
    int status = 0;
    ASSERT_TRUE(CommandStarted(child, started, status)) << "status " << status;
    ASSERT_EQ(write(terminal, "\x03", 1), 1);
    const std::string shown = ReadToEnd(terminal);
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status << "\n" << shown;
    EXPECT_NE(shown.find("nupeluka-cli: " + c.ended + " was ended by signal 2 (Interrupt)\r\n"), std::string::npos)
        << shown;
    EXPECT_NE(shown.find("+ new.txt"), std::string::npos) << shown;
    fs::remove(Windows() / "NEW.TXT");
  }
}

// Without a prefix named and without ~/.wine, the Linux system's folders
// are recorded, and the program says so.
TEST_F(Cli, WithoutAnyPrefixTheLinuxFoldersAreNamed) {
  unsetenv("WINEPREFIX");
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  setenv("HOME", Start().c_str(), 1);
  auto capture = RunCli({"capture", "linux"});
  auto live = RunCli({"compare", "--live", "linux.WSE", "--no-size", "--no-date"});
  setenv("HOME", home.c_str(), 1);
  const std::string note = "no Wine prefix (no WINEPREFIX, no ~/.wine/drive_c/windows): recorded /etc and /";
  EXPECT_EQ(capture.status, 0) << capture.err;
  EXPECT_TRUE(capture.err.starts_with("nupeluka-cli: " + note)) << capture.err;
  EXPECT_TRUE(Read(Start() / "linux.WSE").starts_with("[* Windows Folder *]\r\n"));
  EXPECT_TRUE(live.out.starts_with(note)) << live.out;
  EXPECT_EQ(live.err, "");
}

TEST_F(Cli, AFullDiskLeavesNoFile) {
  capture_testing::SmallDevice device(Start() / "small", "64k");
  if (!device.Mounted()) GTEST_SKIP() << device.Problem();
  for (int i = 0; i < 2000; ++i) Write(System() / ("lib" + std::to_string(i) + ".dll"), "x", kJan1);
  fs::current_path(Start() / "small");
  auto run = RunCli({"capture", "big"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "nupeluka-cli: cannot write " + (Start() / "small" / "big.WSE").string() +
                         ": No space left on device\n");
  EXPECT_EQ(Names(Start() / "small"), std::set<std::string>{});
}

// Names are resolved as the windowed dialogs resolve them; a name that two
// files answer to deletes nothing.
TEST_F(Cli, ListAndDeleteExactlyTheNamedFiles) {
  for (const char* name : {"a.WSE", "Twin.WSE", "twin.WSE"}) Write(Start() / name, "");
  auto list = RunCli({"list"});
  EXPECT_EQ(list.status, 0);
  std::set<std::string> listed;
  for (size_t at = 0, end; (end = list.out.find('\n', at)) != std::string::npos; at = end + 1) {
    listed.insert(list.out.substr(at, end - at));
  }
  EXPECT_EQ(listed, (std::set<std::string>{"a.WSE", "Twin.WSE", "twin.WSE"}));

  EXPECT_EQ(RunCli({"delete", "TWIN.WSE"}).status, 2);
  EXPECT_EQ(RunCli({"delete", "a", "missing"}).status, 2);
  EXPECT_EQ(Names(Start()), (std::set<std::string>{"a.WSE", "Twin.WSE", "twin.WSE"}));
  EXPECT_EQ(RunCli({"delete", "twin", "a.WSE", "a"}).status, 0);
  EXPECT_EQ(Names(Start()), std::set<std::string>{"Twin.WSE"});
}

// Ctrl+C in the middle of a capture ends the program by the signal and
// leaves nothing behind.
TEST_F(Cli, AnInterruptedCaptureLeavesNoFile) {
  for (int i = 0; i < 30000; ++i) Write(Windows() / ("f" + std::to_string(i)), "");
  pid_t child = fork();
  if (child == 0) {
    execl(NUPELUKA_CLI, NUPELUKA_CLI, "capture", "big", nullptr);
    _exit(127);
  }
  // Interrupted once its temporary file stands, while it scans.
  while (Names(Start()).empty()) usleep(100);
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_EQ(Names(Start()), std::set<std::string>{});
}

// Sizes of 2^31 and more are recorded as negative numbers; the JSON shows
// the size they stand for, a size of no 64-bit form as its recorded text,
// and a time part that is not CP932 with its bytes in hex; the changed
// files stay in their pairs.
TEST_F(Cli, JsonShowsEverySizeTheFileCanHold) {
  const std::string head = "[* Windows Folder *]\r\n3\r\n";
  const std::string tail = "[* System Folder *]\r\n0\r\n";
  Write(Start() / "old.WSE", head +
                                 "big.bin \t *-1294967296 \t \\01/02/2000 \t 03:04:05\r\n"
                                 "gone.bin \t *-2147483648 \t \\01/02/2000 \t 03:04:05\r\n"
                                 "odd.bin \t *99999999999999999999999 \t \\01/02/2000 \t 03:04:\xFF\xFF\r\n" +
                                 tail);
  Write(Start() / "new.WSE", head +
                                 "big.bin \t *-1294967295 \t \\01/02/2000 \t 03:04:05\r\n"
                                 "new.bin \t *-1 \t \\01/02/2000 \t 03:04:05\r\n"
                                 "odd.bin \t *99999999999999999999998 \t \\01/02/2000 \t 03:04:\xFF\xFF\r\n" +
                                 tail);
  auto json = RunCli({"compare", "old.WSE", "new.WSE", "--json"});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(json.out,
            "{\n"
            "  \"deleted\": [\n"
            "    {\"folder\": \"windows\", \"name\": \"gone.bin\", \"type\": \"file\", \"size\": 2147483648, "
            "\"written\": \"2000-01-02T03:04:05\"}\n"
            "  ],\n"
            "  \"added\": [\n"
            "    {\"folder\": \"windows\", \"name\": \"new.bin\", \"type\": \"file\", \"size\": 4294967295, "
            "\"written\": \"2000-01-02T03:04:05\"}\n"
            "  ],\n"
            "  \"changed\": [\n"
            "    {\"folder\": \"windows\", \"name\": \"big.bin\", \"type\": \"file\", "
            "\"before\": {\"size\": 3000000000, \"written\": \"2000-01-02T03:04:05\"}, "
            "\"after\": {\"size\": 3000000001, \"written\": \"2000-01-02T03:04:05\"}},\n"
            "    {\"folder\": \"windows\", \"name\": \"odd.bin\", \"type\": \"file\", "
            "\"before\": {\"size\": \"99999999999999999999999\", "
            "\"written\": \"01/02/2000 03:04:\xEF\xBF\xBD\xEF\xBF\xBD\", "
            "\"written_cp932\": \"30312f30322f323030302030333a30343affff\"}, "
            "\"after\": {\"size\": \"99999999999999999999998\", "
            "\"written\": \"01/02/2000 03:04:\xEF\xBF\xBD\xEF\xBF\xBD\", "
            "\"written_cp932\": \"30312f30322f323030302030333a30343affff\"}}\n"
            "  ]\n"
            "}\n");
}

// A file of 3,000,000,000 bytes (sparse) added to the prefix.
TEST_F(Cli, JsonShowsAThreeGigabyteFileAdded) {
  ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
  Write(Windows() / "HUGE.BIN", "", kJan1);
  fs::resize_file(Windows() / "HUGE.BIN", 3000000000);
  capture_testing::SetTime(Windows() / "HUGE.BIN", kJan1);
  auto json = RunCli({"compare", "--live", "before.WSE", "--json"});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_EQ(json.out,
            "{\n"
            "  \"deleted\": [],\n"
            "  \"added\": [\n"
            "    {\"folder\": \"windows\", \"name\": \"huge.bin\", \"type\": \"file\", \"size\": 3000000000, "
            "\"written\": \"2000-01-01T00:00:00\"}\n"
            "  ],\n"
            "  \"changed\": []\n"
            "}\n");
}

// The exit status counts the changed files too.
TEST_F(Cli, AChangedSizeAloneIsADifference) {
  ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
  Write(System() / "KERNEL32.DLL", "12345", kJan1);
  ASSERT_EQ(RunCli({"capture", "after"}).status, 0);
  auto listing = RunCli({"compare", "before.WSE", "after.WSE"});
  EXPECT_EQ(listing.status, 1) << listing.err;
  EXPECT_EQ(listing.out,
            "環境より削除されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n"
            "環境に追加されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n"
            "サイズ 又は 日付の違うファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n"
            "< kernel32.dll \t  4 \t  01/01/2000 \t 00:00:00\n"
            "> kernel32.dll \t  5 \t  01/01/2000 \t 00:00:00\n");
  EXPECT_EQ(RunCli({"compare", "before.WSE", "after.WSE", "--json"}).status, 1);
  EXPECT_EQ(RunCli({"compare", "before.WSE", "after.WSE", "--report", "r.TXT"}).status, 1);
  EXPECT_EQ(RunCli({"compare", "before.WSE", "after.WSE", "--no-size"}).status, 0);
}

// Output that cannot be written ends with status 2 and one line, as diff
// ends; a standard output closed from the start is no trouble while
// nothing is written to it.
TEST_F(Cli, OutputErrorsEndWithStatusTwo) {
  ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
  const std::vector<std::string> writers[] = {{"list"},
                                              {"--help"},
                                              {"--version"},
                                              {"compare", "before.WSE", "before.WSE"},
                                              {"compare", "--live", "before.WSE", "--json"}};
  const cli_testing::CliSetting to_full{"/dev/full", false}, closed{"", true};
  for (const auto& arguments : writers) {
    auto full = RunCli(arguments, to_full);
    EXPECT_EQ(full.status, 2) << arguments[0];
    EXPECT_EQ(full.err, "nupeluka-cli: cannot write to standard output: No space left on device\n") << arguments[0];
    auto none = RunCli(arguments, closed);
    EXPECT_EQ(none.status, 2) << arguments[0];
    EXPECT_EQ(none.err, "nupeluka-cli: cannot write to standard output: Bad file descriptor\n") << arguments[0];
  }
  auto capture = RunCli({"capture", "after"}, closed);
  EXPECT_EQ(capture.status, 0) << capture.err;
  EXPECT_EQ(Read(Start() / "after.WSE"), Read(Start() / "before.WSE"));
}

// A capture started with a signal ignored (nohup, a background job) is not
// stopped by it.
TEST_F(Cli, SignalsIgnoredAtStartStayIgnored) {
  for (int i = 0; i < 30000; ++i) Write(Windows() / ("f" + std::to_string(i)), "");
  for (int signal_number : {SIGHUP, SIGINT}) {
    pid_t child = fork();
    if (child == 0) {
      signal(signal_number, SIG_IGN);
      execl(NUPELUKA_CLI, NUPELUKA_CLI, "capture", "big", nullptr);
      _exit(127);
    }
    // Sent once its temporary file stands, while it scans.
    while (Names(Start()).empty()) usleep(100);
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << signal_number << " status " << status;
    EXPECT_EQ(Names(Start()), std::set<std::string>{"big.WSE"}) << signal_number;
    fs::remove(Start() / "big.WSE");
  }
}

// none.WSE and many.WSE, whose listing of 5,000 added files is far longer
// than a pipe holds.
void WriteLongComparison(const fs::path& start) {
  std::string many = "[* Windows Folder *]\r\n5000\r\n";
  for (int i = 0; i < 5000; ++i) many += "file" + std::to_string(i) + ".dll \t *1 \t \\01/01/2000 \t 00:00:00\r\n";
  Write(start / "many.WSE", many + "[* System Folder *]\r\n0\r\n");
  Write(start / "none.WSE", "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n0\r\n");
}

// Starts the long comparison with its standard output into a new pipe, and
// its standard error into `err`; gives the pipe's read end.
pid_t StartLongComparison(int& read_end, const fs::path& err) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return -1;
  const std::vector<std::string> arguments = {"compare", "none.WSE", "many.WSE"};
  std::vector<char*> argv = cli_testing::CliArgv(arguments);
  pid_t child = fork();
  if (child == 0) {
    dup2(pipe_ends[1], STDOUT_FILENO);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(err_fd, STDERR_FILENO);
    close(pipe_ends[0]);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipe_ends[1]);
  read_end = pipe_ends[0];
  return child;
}

// An interrupt while the listing waits on a full pipe ends the program by
// that signal.
TEST_F(Cli, AnInterruptWhileOutputWaitsEndsByTheSignal) {
  WriteLongComparison(Start());
  int read_end = -1;
  pid_t child = StartLongComparison(read_end, folder_ / "err");
  ASSERT_GT(child, 0);
  const int capacity = fcntl(read_end, F_GETPIPE_SZ);
  int waiting = 0;
  while (ioctl(read_end, FIONREAD, &waiting) == 0 && waiting < capacity) usleep(100);
  kill(child, SIGINT);
  int status = 0;
  waitpid(child, &status, 0);
  close(read_end);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
  EXPECT_EQ(Read(folder_ / "err"), "");
}

// A reader that leaves early ends the program quietly by SIGPIPE, as it
// ends diff.
TEST_F(Cli, AClosedPipeEndsQuietly) {
  WriteLongComparison(Start());
  int read_end = -1;
  pid_t child = StartLongComparison(read_end, folder_ / "err");
  ASSERT_GT(child, 0);
  close(read_end);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << "status " << status;
  EXPECT_EQ(Read(folder_ / "err"), "");
}

// In a Japanese EUC-JP locale the operands are read as EUC-JP, and the
// names and messages are written in it, in Japanese.
TEST_F(Cli, AnEucJpLocaleIsReadAndWritten) {
  const fs::path locales = folder_ / "locales";
  fs::create_directories(locales);
  const std::string make = "localedef -i ja_JP -f EUC-JP " + (locales / "ja_JP.EUC-JP").string() + " 2>/dev/null";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "localedef cannot make ja_JP.EUC-JP";
  setenv("LOCPATH", locales.c_str(), 1);
  setenv("LC_ALL", "ja_JP.EUC-JP", 1);
  const std::string before_euc = "\xC1\xB0";  // 前
  auto capture = RunCli({"capture", before_euc});
  auto list = RunCli({"list"});
  auto refused = RunCli({"delete", "notes"});
  unsetenv("LOCPATH");
  setenv("LC_ALL", "C.UTF-8", 1);
  EXPECT_EQ(capture.status, 0) << capture.err;
  EXPECT_EQ(Names(Start()), std::set<std::string>{"\xE5\x89\x8D.WSE"});  // 前.WSE in UTF-8 on the disk
  EXPECT_EQ(list.out, before_euc + ".WSE\n");
  EXPECT_EQ(refused.status, 2);
  // "notes に当たる環境ファイルがここにないか、複数あります。何も削除していません" in EUC-JP
  EXPECT_EQ(refused.err, "nupeluka-cli: notes \xA4\xCB\xC5\xF6\xA4\xBF\xA4\xEB\xB4\xC4\xB6\xAD\xA5\xD5\xA5\xA1\xA5\xA4"
                         "\xA5\xEB\xA4\xAC\xA4\xB3\xA4\xB3\xA4\xCB\xA4\xCA\xA4\xA4\xA4\xAB\xA1\xA2\xCA\xA3\xBF\xF4"
                         "\xA4\xA2\xA4\xEA\xA4\xDE\xA4\xB9\xA1\xA3\xB2\xBF\xA4\xE2\xBA\xEF\xBD\xFC\xA4\xB7\xA4\xC6"
                         "\xA4\xA4\xA4\xDE\xA4\xBB\xA4\xF3\n");
}

// Everything the program writes to a terminal (standard output and error
// on one pseudo-terminal), read to its end.
std::string RunOnTerminal(const std::vector<std::string>& arguments) {
  int terminal = -1;
  const pid_t child = StartOnTerminal(arguments, terminal);
  const std::string shown = ReadToEnd(terminal);
  waitpid(child, nullptr, 0);
  return shown;
}

// On a terminal the progress line is erased before the listing starts, and
// control characters of names are shown escaped; a pipe gets the names'
// bytes as they are.
TEST_F(Cli, ATerminalGetsEscapedNamesAfterAnErasedProgressLine) {
  const std::string evil = "evil\x1B]0;title\x07\x1B[2j";
  Write(Start() / "old.WSE", "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n0\r\n");
  Write(Start() / "new.WSE", "[* Windows Folder *]\r\n1\r\n" + evil +
                                 " \t *1 \t \\01/01/2000 \t 00:00:00\r\n[* System Folder *]\r\n0\r\n");
  Write(Start() / (evil + ".WSE"), "");
  const std::string listed = " \t  1 \t  01/01/2000 \t 00:00:00";
  const std::string shown = RunOnTerminal({"compare", "old.WSE", "new.WSE"});
  EXPECT_NE(shown.find("\r\033[K環境より削除されたファイル群\r\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("\r\n+ evil\\033]0;title\\007\\033[2j" + listed + "\r\n"), std::string::npos) << shown;
  EXPECT_EQ(shown.find(evil), std::string::npos);
  EXPECT_NE(RunOnTerminal({"list"}).find("evil\\033]0;title\\007\\033[2j.WSE\r\n"), std::string::npos);
  // texts of several lines keep their line ends
  const std::string version = RunOnTerminal({"--version"});
  EXPECT_NE(version.find("\r\nCopyright (c) 2026 The Nupeluka developers\r\n"), std::string::npos) << version;

  EXPECT_NE(RunCli({"compare", "old.WSE", "new.WSE"}).out.find("\n+ " + evil + listed + "\n"), std::string::npos);
  EXPECT_NE(RunCli({"list"}).out.find(evil + ".WSE\n"), std::string::npos);
}

// The bash completion offers the commands, the options, and the environment
// files of the current directory.
TEST_F(Cli, BashCompletesCommandsOptionsAndEnvironmentFiles) {
  if (std::system("command -v bash > /dev/null") != 0) GTEST_SKIP() << "no bash";
  for (const char* name : {"b.WSE", "c d.wse", "notes.txt"}) Write(Start() / name, "");
  fs::create_directory(Start() / "folder.WSE");
  const struct {
    std::string line;
    std::set<std::string> offered;
  } cases[] = {
      {"nupeluka-cli ", {"capture", "compare", "list", "delete", "run", "--prefix", "--system", "--help", "--version"}},
      {"nupeluka-cli run --save", {"--save-before", "--save-after"}},
      {"nupeluka-cli --system ", {"system32", "syswow64"}},
      {"nupeluka-cli de", {"delete"}},
      {"nupeluka-cli delete ", {"b.WSE", "c d.wse"}},
      {"nupeluka-cli --prefix /x compare b.WSE ", {"b.WSE", "c d.wse"}},
      {"nupeluka-cli compare --n", {"--no-size", "--no-date"}},
      {"nupeluka-cli compare --report n", {"notes.txt"}},
  };
  for (const auto& c : cases) {
    const std::string script = std::string("source '") + NUPELUKA_COMPLETION +
                               "'; read -ra COMP_WORDS <<< \"$1\"; [[ $1 == *' ' ]] && COMP_WORDS+=('');"
                               " COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _nupeluka_cli;"
                               " printf '%s\\n' \"${COMPREPLY[@]}\" > offered";
    const pid_t child = fork();
    if (child == 0) {
      execl("/bin/bash", "bash", "-c", script.c_str(), "bash", c.line.c_str(), nullptr);
      _exit(127);
    }
    waitpid(child, nullptr, 0);
    std::set<std::string> offered;
    std::istringstream lines(Read(Start() / "offered"));
    for (std::string line; std::getline(lines, line);) {
      if (!line.empty()) offered.insert(line);
    }
    EXPECT_EQ(offered, c.offered) << c.line;
    fs::remove(Start() / "offered");
  }
}

}  // namespace
