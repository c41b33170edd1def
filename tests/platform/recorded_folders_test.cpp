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
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "prefix" / "drive_c" / "windows" / "system32");
    fs::create_directories(root_ / "empty");
    std::ofstream(root_ / "file") << "x";
    if (const char* home = getenv("HOME")) home_ = home;
    setenv("HOME", (root_ / "empty").c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", home_.c_str(), 1);
    unsetenv("WINEPREFIX");
    fs::remove_all(root_);
  }
  fs::path root_;

 private:
  std::string home_;
};

TEST_F(RecordedFolders, ANamedPrefixMustHoldTheWindowsFolder) {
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
    if (c.fault == PrefixFault::None) {
      EXPECT_EQ(choice.folders.source, FolderSource::NamedPrefix);
      EXPECT_EQ(choice.folders.windows, named + "/drive_c/windows");
      EXPECT_EQ(choice.folders.system, named + "/drive_c/windows/system32");
    } else {
      // what the windowed program still records
      EXPECT_EQ(choice.folders.source, FolderSource::LinuxSystem) << c.named;
      EXPECT_EQ(choice.folders.windows, "/etc");
    }
  }
}

TEST_F(RecordedFolders, WithoutANamedPrefixHomeThenTheLinuxSystem) {
  unsetenv("WINEPREFIX");
  platform::FolderChoice choice = platform::ChooseRecordedFolders();
  EXPECT_EQ(choice.fault, PrefixFault::None);
  EXPECT_EQ(choice.folders.source, FolderSource::LinuxSystem);
  EXPECT_EQ(choice.folders.windows, "/etc");
  EXPECT_EQ(choice.folders.system, platform::CLibraryDirectory());

  fs::create_directories(root_ / "empty" / ".wine" / "drive_c" / "windows");
  setenv("WINEPREFIX", "", 1);  // set but empty: as if not set
  choice = platform::ChooseRecordedFolders();
  EXPECT_EQ(choice.fault, PrefixFault::None);
  EXPECT_EQ(choice.folders.source, FolderSource::HomePrefix);
  EXPECT_EQ(choice.folders.windows, (root_ / "empty" / ".wine" / "drive_c" / "windows").string());
}

}  // namespace
