// nupeluka-cli on a disk that fails part-way: the faults of
// support/file_faults.cpp preloaded into the program. A failure to list or
// examine is trouble, status 2 with one line, never a shorter environment.
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "capture/scratch_folder.h"
#include "cli/run_cli.h"

namespace {

namespace fs = std::filesystem;
using capture_testing::Names;
using capture_testing::Read;
using capture_testing::ScratchFolder;
using capture_testing::Write;
using cli_testing::RunCli;

// Makes a prefix and one good capture, then turns the faults on for later runs of the program. A
// test picks a fault through an environment variable that RunCli's child inherits.
class CliOnAFailingDisk : public testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    fs::create_directories(System());
    for (int i = 0; i < 300; ++i) Write(Windows() / ("FILE" + std::to_string(i)), "x");
    Write(System() / "KERNEL32.DLL", "1234");
    fs::create_directories(Start());
    fs::current_path(Start());
    setenv("WINEPREFIX", (folder_ / "prefix").c_str(), 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    // Must run before LD_PRELOAD is set: this capture is the intact file that later failures may
    // not change.
    ASSERT_EQ(RunCli({"capture", "before"}).status, 0);
    // The faults reach the program alone, whatever else the test runs.
    setenv("LD_PRELOAD", FILE_FAULTS, 1);
    // A sanitized program is told that the faults come first on purpose.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Added after a colon, so options already set for the test run stay in force.
    setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
  }
  void TearDown() override {
    // The environment belongs to the whole test process, so faults left set would reach later
    // tests. The old directory is restored before folder_ is removed.
    for (const char* variable : {"LD_PRELOAD", "NUPELUKA_FAULT_LIST_AT", "NUPELUKA_FAULT_EXAMINE"}) unsetenv(variable);
    fs::current_path(previous_);
  }

  fs::path Windows() const { return folder_ / "prefix" / "drive_c" / "windows"; }
  fs::path System() const { return Windows() / "system32"; }
  fs::path Start() const { return folder_ / "start"; }

  ScratchFolder folder_;

 private:
  fs::path previous_;
};

// A listing fault names the entry at which listing breaks, and the message names the folder. An
// examining fault gives name and errno, such as FILE7 with EIO, and the message names that file.
TEST_F(CliOnAFailingDisk, ACaptureOrALiveComparisonEndsAsTroubleNamingWhatFailed) {
  const std::string before = Read(Start() / "before.WSE");
  const struct {
    const char* variable;
    std::string value;
    std::string failed;
  } faults[] = {
      {"NUPELUKA_FAULT_LIST_AT", "FILE200", Windows().string() + ": Input/output error"},
      {"NUPELUKA_FAULT_LIST_AT", "KERNEL32.DLL", System().string() + ": Input/output error"},
      {"NUPELUKA_FAULT_EXAMINE", "FILE7:" + std::to_string(EIO), (Windows() / "FILE7").string() + ": Input/output error"},
      {"NUPELUKA_FAULT_EXAMINE", "KERNEL32.DLL:" + std::to_string(EACCES),
       (System() / "KERNEL32.DLL").string() + ": Permission denied"},
  };
  for (const auto& fault : faults) {
    SCOPED_TRACE(std::string(fault.variable) + "=" + fault.value);
    setenv(fault.variable, fault.value.c_str(), 1);
    for (const char* command : {"capture", "compare"}) {
      // The capture reuses the name of the existing file, so a failed run that replaced or
      // shortened it would show in the bytes compared below.
      const auto run = command == std::string("capture") ? RunCli({"capture", "before"})
                                                         : RunCli({"compare", "--live", "before.WSE"});
      EXPECT_EQ(run.status, 2) << command;
      EXPECT_EQ(run.err, "nupeluka-cli: cannot read " + fault.failed + "\n") << command;
      EXPECT_EQ(run.out, "") << command;
      EXPECT_EQ(Read(Start() / "before.WSE"), before) << command;
      EXPECT_EQ(Names(Start()), std::set<std::string>{"before.WSE"}) << command;
    }
    // The rows use two different variables; without this, the listing fault would still be active
    // in the examining rows.
    unsetenv(fault.variable);
  }
}

}  // namespace
