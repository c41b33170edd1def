// nupeluka-cli run as a script runs it, on a Wine prefix and a start folder
// of the test's own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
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
            "環境より削除されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n- win.ini \t  10 \t  01/01/2000 \t 00:00:00\n"
            "[Systemﾌｫﾙﾀﾞｰ]\n"
            "環境に追加されたファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n+ new.txt \t  3 \t  01/01/2000 \t 00:00:00\n"
            "[Systemﾌｫﾙﾀﾞｰ]\n"
            "サイズ 又は 日付の違うファイル群\n[Windowsﾌｫﾙﾀﾞｰ]\n[Systemﾌｫﾙﾀﾞｰ]\n");

  auto same = RunCli({"compare", "before.WSE", "before.WSE", "--json"});
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(same.out, "{\n  \"deleted\": [],\n  \"added\": [],\n  \"changed\": []\n}\n");
}

// Every trouble ends with status 2 and one line on standard error, and
// leaves every file as it was.
TEST_F(Cli, TroubleEndsWithStatusTwoAndChangesNothing) {
  ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
  fs::create_directory(Start() / "folder.WSE");
  Write(Start() / "cut.WSE", "[* Windows Folder *]\r\n5\r\nabc\r\n");
  const std::string before = Read(Start() / "before.WSE");
  const struct {
    std::vector<std::string> arguments;
    std::string message;
  } cases[] = {
      {{"compare", "missing.WSE", "before.WSE"}, "cannot open missing.WSE (missing, or not a regular file)"},
      {{"compare", "before.WSE", "folder.WSE"}, "cannot open folder.WSE (missing, or not a regular file)"},
      {{"compare", "--live", "cut.WSE", "--report", "r.TXT"}, "cannot read cut.WSE (truncated, or a read error)"},
      {{"capture", "a*b"}, "cannot create " + Start().string() + "/a*b.WSE: a name may not hold \\ / : * ? \" < > | "
                                                                  "or control characters"},
      {{"compare", "before.WSE", "before.WSE", "--report", "no/such/r.TXT"},
       "cannot create no/such/r.TXT: No such file or directory"},
      {{"delete", "missing"}, "missing names no environment file here, or more than one"},
      {{"capture"}, "capture takes one NAME\nTry 'nupeluka-cli --help'."},
  };
  const std::set<std::string> names = Names(Start());
  for (const auto& c : cases) {
    auto run = RunCli(c.arguments);
    EXPECT_EQ(run.status, 2) << c.message;
    EXPECT_EQ(run.err, "nupeluka-cli: " + c.message + "\n");
    EXPECT_EQ(Names(Start()), names) << c.message;
  }
  EXPECT_EQ(Read(Start() / "before.WSE"), before);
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
  EXPECT_EQ(RunCli({"delete", "twin", "a.WSE"}).status, 0);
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

}  // namespace
