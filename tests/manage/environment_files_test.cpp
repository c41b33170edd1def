#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "manage/environment_files.h"

namespace {

namespace fs = std::filesystem;

class EnvironmentFiles : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nupeluka-manage-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    env_dir_ = root_.string() + "/";
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const std::string& name) { std::ofstream(root_ / name) << "x"; }

  fs::path root_;
  std::string env_dir_;
};

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(EnvironmentFiles, SearchMatchesTheExtensionInAnyCaseAndNamesDirectoriesOnlyWhenAsked) {
  Touch("a.WSE");
  Touch("b.wse");
  Touch("c.WSE.bak");
  Touch("d.TXT");
  fs::create_directory(root_ / "old.WSE");

  manage::EnvironmentSearch files = manage::SearchEnvironmentFiles(env_dir_, false);
  EXPECT_TRUE(files.found);
  EXPECT_EQ(Sorted(files.names), (std::vector<std::string>{"a.WSE", "b.wse"}));

  manage::EnvironmentSearch all = manage::SearchEnvironmentFiles(env_dir_, true);
  EXPECT_TRUE(all.found);
  EXPECT_EQ(Sorted(all.names), (std::vector<std::string>{"a.WSE", "b.wse", "old.WSE"}));
}

TEST_F(EnvironmentFiles, AFolderAloneIsFoundButNotNamedNothingAtAllIsNotFound) {
  Touch("d.TXT");
  EXPECT_FALSE(manage::SearchEnvironmentFiles(env_dir_, true).found);
  EXPECT_FALSE(manage::SearchEnvironmentFiles(env_dir_ + "missing/", true).found);

  fs::create_directory(root_ / "old.WSE");
  manage::EnvironmentSearch files = manage::SearchEnvironmentFiles(env_dir_, false);
  EXPECT_TRUE(files.found);
  EXPECT_TRUE(files.names.empty());
}

TEST_F(EnvironmentFiles, DeletesOnlyPlainNamesOfItsOwnDirectory) {
  fs::create_directory(root_ / "sub");
  Touch("sub/x.WSE");
  Touch("a.WSE");
  const std::string sub_dir = env_dir_ + "sub/";
  for (const char* name : {"../a.WSE", "x.WSE/../../a.WSE", "", ".", ".."}) {
    EXPECT_FALSE(manage::DeleteEnvironmentFile(sub_dir, name)) << name;
  }
  EXPECT_TRUE(fs::exists(root_ / "a.WSE"));
  EXPECT_TRUE(fs::exists(root_ / "sub"));

  EXPECT_EQ(manage::EnvironmentFilePath(sub_dir, "x.WSE"), root_.string() + "/sub/x.WSE");
  EXPECT_TRUE(manage::DeleteEnvironmentFile(sub_dir, "x.WSE"));
  EXPECT_FALSE(fs::exists(root_ / "sub" / "x.WSE"));
  EXPECT_FALSE(manage::DeleteEnvironmentFile(sub_dir, "x.WSE")) << "already gone";
}

}  // namespace
