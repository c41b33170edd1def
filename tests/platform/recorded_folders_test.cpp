/*
 * Checks which Windows and system folders ChooseRecordedFolders picks, and how FolderChoiceProblem
 * words a bad choice. The choice depends on environment variables and on what lies on disk, so the
 * fixture lays out a small folder tree and points HOME into it. A test then sets WINEPREFIX or
 * NUPELUKA_SYSTEM_FOLDER, changes the tree where needed, and only then asks for the choice. The
 * variables belong to the whole process, so these tests must not run beside each other on threads.
 */
#include "platform/files/recorded_folders.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using platform::FolderSource;
using platform::PrefixFault;

class RecordedFolders : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nupeluka-folders-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, hence the writable buffer.
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "prefix" / "drive_c" / "windows" / "system32");
    fs::create_directories(root_ / "empty");
    std::ofstream(root_ / "file") << "x";
    // Copied into a string because the setenv below may make getenv's pointer invalid.
    if (const char* home = getenv("HOME")) home_ = home;
    // An empty home keeps a .wine folder of the person running the tests out of the results.
    setenv("HOME", (root_ / "empty").c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", home_.c_str(), 1);
    unsetenv("WINEPREFIX");
    unsetenv("NUPELUKA_SYSTEM_FOLDER");
    fs::remove_all(root_);
  }
  fs::path root_;

 private:
  std::string home_;
};

TEST_F(RecordedFolders, ANamedPrefixMustHoldTheWindowsFolder) {
  // The names are entries that SetUp made under root_, except "no-such", which must stay absent.
  const struct {
    std::string named;
    PrefixFault fault;
  } cases[] = {
      {"prefix", PrefixFault::None},
      {"no-such", PrefixFault::Missing},
      {"file", PrefixFault::NotAFolder},
      {"empty", PrefixFault::NoWindowsFolder},
  };
  for (const auto& c : cases) {
    const std::string named = (root_ / c.named).string();
    setenv("WINEPREFIX", named.c_str(), 1);
    const platform::FolderChoice choice = platform::ChooseRecordedFolders();
    EXPECT_EQ(choice.named_prefix, named);
    EXPECT_EQ(choice.fault, c.fault) << c.named;
    // also with a fault: never another folder in place of the prefix's
    EXPECT_EQ(choice.folders.source, FolderSource::NamedPrefix);
    // The paths are put together from the name alone, so they are expected even where nothing
    // exists there.
    EXPECT_EQ(choice.folders.windows, named + "/drive_c/windows");
    EXPECT_EQ(choice.folders.system, named + "/drive_c/windows/system32");
  }
}

// The three shapes of a prefix: a 64-bit one with the 32-bit system in
// syswow64, one made by wine64 alone with an empty syswow64, a 32-bit one
// without syswow64; and the variable that chooses the other folder.
TEST_F(RecordedFolders, TheSystemFolderFollowsTheShapeOfThePrefix) {
  const fs::path windows = root_ / "prefix" / "drive_c" / "windows";
  // Stays in place for all the cases; only syswow64 changes between them.
  std::ofstream(windows / "system32" / "kernel32.dll") << "64";
  // A valid choice wins over the shape, even syswow64 in a win32 prefix that has no such folder.
  // An empty value counts as unset. "SysWOW64" is not recognised, as case matters, so the shape
  // decides and the value is reported.
  const struct {
    const char* shape;
    const char* chosen;  // NUPELUKA_SYSTEM_FOLDER; nullptr for unset
    const char* recorded;
  } cases[] = {
      {"wow64", nullptr, "syswow64"},   {"wow64", "", "syswow64"},          {"wow64", "system32", "system32"},
      {"wine64", nullptr, "system32"},  {"wine64", "syswow64", "syswow64"}, {"win32", nullptr, "system32"},
      {"win32", "syswow64", "syswow64"}, {"wow64", "SysWOW64", "syswow64"},
  };
  setenv("WINEPREFIX", (root_ / "prefix").c_str(), 1);
  for (const auto& c : cases) {
    // Cases share one prefix, so the last one's syswow64 must go first; otherwise the wine64 case
    // would find the DLL left by wow64.
    fs::remove_all(windows / "syswow64");
    if (std::string(c.shape) != "win32") fs::create_directory(windows / "syswow64");
    if (std::string(c.shape) == "wow64") std::ofstream(windows / "syswow64" / "kernel32.dll") << "32";
    if (c.chosen) {
      setenv("NUPELUKA_SYSTEM_FOLDER", c.chosen, 1);
    } else {
      unsetenv("NUPELUKA_SYSTEM_FOLDER");
    }
    const platform::FolderChoice choice = platform::ChooseRecordedFolders();
    EXPECT_EQ(choice.folders.system, (windows / c.recorded).string()) << c.shape << " " << (c.chosen ? c.chosen : "");
    EXPECT_EQ(choice.folders.prefix, (root_ / "prefix").string());
    const bool unknown = c.chosen && std::string(c.chosen) == "SysWOW64";
    EXPECT_EQ(choice.unknown_system_folder.has_value(), unknown) << c.chosen;
    // An empty string means there is nothing to report.
    EXPECT_EQ(platform::FolderChoiceProblem(choice, "WINEPREFIX", false),
              unknown ? "NUPELUKA_SYSTEM_FOLDER=SysWOW64 names neither system32 nor syswow64" : "");
  }
}

// The line that says why a named prefix is none, in both languages.
TEST_F(RecordedFolders, AProblemNamesTheVariableThePathAndWhatIsMissing) {
  const std::string named = (root_ / "empty").string();
  setenv("WINEPREFIX", named.c_str(), 1);
  const platform::FolderChoice choice = platform::ChooseRecordedFolders();
  EXPECT_EQ(platform::FolderChoiceProblem(choice, "WINEPREFIX", false),
            "WINEPREFIX " + named + " is not a Wine prefix: it holds no drive_c/windows folder");
  // The same choice worded again: the caller supplies the name of the setting, and the last
  // argument selects Japanese.
  EXPECT_EQ(platform::FolderChoiceProblem(choice, "--prefix", true),
            "--prefix " + named + " は Wine のプレフィックスではありません: drive_c/windows フォルダーがありません");
}

TEST_F(RecordedFolders, WithoutANamedPrefixHomeThenTheLinuxSystem) {
  unsetenv("WINEPREFIX");
  platform::FolderChoice choice = platform::ChooseRecordedFolders();
  EXPECT_EQ(choice.fault, PrefixFault::None);
  // HOME is still the empty folder here, so there is no .wine to fall back on.
  EXPECT_EQ(choice.folders.source, FolderSource::LinuxSystem);
  EXPECT_EQ(choice.folders.windows, "/etc");
  EXPECT_EQ(choice.folders.system, platform::CLibraryDirectory());

  // This folder alone turns the home into a usable prefix; system32 is not needed for that.
  fs::create_directories(root_ / "empty" / ".wine" / "drive_c" / "windows");
  setenv("WINEPREFIX", "", 1);  // set but empty: as if not set
  choice = platform::ChooseRecordedFolders();
  EXPECT_EQ(choice.fault, PrefixFault::None);
  EXPECT_EQ(choice.folders.source, FolderSource::HomePrefix);
  EXPECT_EQ(choice.folders.windows, (root_ / "empty" / ".wine" / "drive_c" / "windows").string());
}

}  // namespace
