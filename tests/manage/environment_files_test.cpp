/*
 * Checks the search for environment files in a directory, the step from a typed name to a file,
 * and deletion, all on real files in temporary directories. An EnvironmentFile carries the name in
 * the bytes of the disk, and its CP932 form is derived from them for display. Several files can
 * share one CP932 form, so opening and deleting go by the bytes. Directories are passed with a
 * trailing slash.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "manage/environment_files.h"
#include "platform/text/text_codec.h"

namespace {

namespace fs = std::filesystem;

class EnvironmentFiles : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X in place, so it needs a writable string. It also creates the
    // directory, under a name not yet in use.
    std::string pattern = (fs::temp_directory_path() / "nupeluka-manage-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    env_dir_ = root_.string() + "/";
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const std::string& name) { std::ofstream(root_ / name) << "x"; }

  fs::path root_;
  std::string env_dir_;
};

// The names on disk, sorted; each listed name is its CP932 form.
std::vector<std::string> Sorted(const std::vector<manage::EnvironmentFile>& files) {
  std::vector<std::string> names;
  for (const manage::EnvironmentFile& file : files) {
    EXPECT_EQ(file.Cp932(), file.bytes) << "an ASCII name is its own CP932 form";
    names.push_back(file.bytes);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(EnvironmentFiles, SearchMatchesTheExtensionInAnyCaseAndNamesDirectoriesOnlyWhenAsked) {
  Touch("a.WSE");
  Touch("b.wse");
  // The extension has to stand at the end of the name, so this one does not match.
  Touch("c.WSE.bak");
  Touch("d.TXT");
  fs::create_directory(root_ / "old.WSE");

  manage::EnvironmentSearch files = manage::SearchEnvironmentFiles(env_dir_, false);
  EXPECT_TRUE(files.found);
  EXPECT_EQ(Sorted(files.files), (std::vector<std::string>{"a.WSE", "b.wse"}));

  manage::EnvironmentSearch all = manage::SearchEnvironmentFiles(env_dir_, true);
  EXPECT_TRUE(all.found);
  EXPECT_EQ(Sorted(all.files), (std::vector<std::string>{"a.WSE", "b.wse", "old.WSE"}));
}

TEST_F(EnvironmentFiles, AFolderAloneIsFoundButNotNamedNothingAtAllIsNotFound) {
  Touch("d.TXT");
  EXPECT_FALSE(manage::SearchEnvironmentFiles(env_dir_, true).found);
  // A directory that does not exist is reported as nothing found, not as an error.
  EXPECT_FALSE(manage::SearchEnvironmentFiles(env_dir_ + "missing/", true).found);

  fs::create_directory(root_ / "old.WSE");
  manage::EnvironmentSearch files = manage::SearchEnvironmentFiles(env_dir_, false);
  // found and files answer different questions: a folder that matches sets found, even when
  // folders are not to be named and the list stays empty.
  EXPECT_TRUE(files.found);
  EXPECT_TRUE(files.files.empty());
}

TEST_F(EnvironmentFiles, DeletesOnlyPlainNamesOfItsOwnDirectory) {
  fs::create_directory(root_ / "sub");
  Touch("sub/x.WSE");
  Touch("a.WSE");
  // Deletion works from the subdirectory, so that "../a.WSE" leads to a file that exists. Its
  // refusal then comes from the form of the name and not from a missing file.
  const std::string sub_dir = env_dir_ + "sub/";
  for (const char* name : {"../a.WSE", "x.WSE/../../a.WSE", "", ".", ".."}) {
    EXPECT_FALSE(manage::DeleteEnvironmentFile(sub_dir, {name})) << name;
  }
  EXPECT_TRUE(fs::exists(root_ / "a.WSE"));
  EXPECT_TRUE(fs::exists(root_ / "sub"));

  EXPECT_EQ(manage::EnvironmentFilePath(sub_dir, {"x.WSE"}), root_.string() + "/sub/x.WSE");
  EXPECT_TRUE(manage::DeleteEnvironmentFile(sub_dir, {"x.WSE"}));
  EXPECT_FALSE(fs::exists(root_ / "sub" / "x.WSE"));
  EXPECT_FALSE(manage::DeleteEnvironmentFile(sub_dir, {"x.WSE"})) << "already gone";
}

// A typed name (CP932) stands for the file of exactly that name, else the one
// listed file of that CP932 form, else the one that differs only in the case
// of ASCII letters; two candidates at the deciding step give nothing.
TEST(ResolveTypedName, ExactThenListedFormThenAsciiCase) {
  // Examples: "a.wse" beside a.WSE and A.WSE fits neither exactly nor by listed form, and both by
  // case, so nothing opens. "?.WSE" fits both Korean names by their listed form and gives nothing,
  // but a file really called "?.WSE" wins as the exact name.
  struct Case {
    std::vector<std::string> on_disk;  // UTF-8
    std::string typed;                 // UTF-8, as the box shows it
    std::optional<std::string> opens;  // on disk
  } cases[] = {
      {{"a.WSE"}, "a.WSE", "a.WSE"},
      {{"a.WSE"}, "A.wse", "a.WSE"},
      {{"a.WSE", "A.WSE"}, "A.WSE", "A.WSE"},
      {{"a.WSE", "A.WSE"}, "a.wse", std::nullopt},
      {{"x〜.WSE"}, "x〜.WSE", "x〜.WSE"},          // lone look-alike: by its CP932 form
      {{"x〜.WSE", "x～.WSE"}, "x〜.WSE", "x～.WSE"},  // the exact spelling of the typed form
      {{"x‖.WSE", "y.WSE"}, "x∥.wse", "x‖.WSE"},     // CP932 form, then case
      {{"한.WSE"}, "?.WSE", "한.WSE"},
      {{"한.WSE", "글.WSE"}, "?.WSE", std::nullopt},
      {{"한.WSE", "?.WSE"}, "?.WSE", "?.WSE"},
      {{"why?.WSE"}, "why?.WSE", "why?.WSE"},
      {{"ア.WSE"}, "ヂ.WSE", std::nullopt},  // 83 41 against 83 61: not a case pair
      {{"表a.WSE"}, "表A.WSE", "表a.WSE"},
      {{"notes"}, "notes", "notes"},  // typed exactly: any file of the directory
      {{"a.WSE"}, "b.WSE", std::nullopt},
      {{"a.WSE"}, "", std::nullopt},
      {{"a.WSE"}, ".", std::nullopt},
      {{"a.WSE"}, "../a.WSE", std::nullopt},
  };
  for (const Case& c : cases) {
    // Each case gets a directory of its own, as files left from an earlier one would count as
    // further candidates.
    std::string pattern = (fs::temp_directory_path() / "nupeluka-resolve-XXXXXX").string();
    const fs::path root = mkdtemp(pattern.data());
    for (const std::string& name : c.on_disk) std::ofstream(root / name) << "x";
    const std::optional<manage::EnvironmentFile> file =
        manage::ResolveTypedName(root.string() + "/", platform::Cp932FromUtf8(c.typed));
    // Compares names on disk, or the absence of a file on both sides. The message uses the first
    // name, so a case needs at least one file.
    EXPECT_EQ(file ? std::optional(file->bytes) : std::nullopt, c.opens) << c.typed << " among " << c.on_disk.front();
    fs::remove_all(root);
  }
}

TEST_F(EnvironmentFiles, ListedNamesKeepTheirSpellingOnDisk) {
  for (const char* name : {"x〜.WSE", "x～.WSE", "한.WSE", "a\tb.WSE"}) Touch(name);
  std::vector<manage::EnvironmentFile> files = manage::SearchEnvironmentFiles(env_dir_, false).files;
  // Sorted by the bytes on disk, which differ for each file. The CP932 form would leave the two x
  // names in no fixed order, as both have 81 60 there.
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.bytes < b.bytes; });
  std::vector<std::pair<std::string, std::string>> listed;  // CP932 form, name on disk
  for (const manage::EnvironmentFile& file : files) listed.emplace_back(file.Cp932(), file.bytes);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"a\tb.WSE", "a\tb.WSE"},
      {"x\x81\x60.WSE", "x〜.WSE"},
      {"x\x81\x60.WSE", "x～.WSE"},
      {"?.WSE", "한.WSE"},
  };
  // The pairs show what is lost and what is kept: two files share one CP932 form and the Korean
  // name becomes '?', while the bytes still tell all four apart. The tab passes through unchanged.
  EXPECT_EQ(listed, expected);
}

}  // namespace
