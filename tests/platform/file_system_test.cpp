/*
 * Runs the file functions against real files, folders and links in a fresh temporary folder, and
 * the time functions against fixed zones. Working directory, user, TZ and WINEPREFIX belong to the
 * whole process: the first two are changed in a forked child, the variables are set and unset
 * within the test that needs them. After a change of TZ, tzset() has to run before times are
 * converted.
 */
#include "platform/files/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nupeluka-fs-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs a buffer it may change.
    root_ = mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(root_); }
  void Touch(const fs::path& name, const std::string& bytes = "") { std::ofstream(root_ / name) << bytes; }
  // Entries by the CP932 form of their name; names sharing a form would overwrite one another. The
  // map is empty when the folder cannot be opened or nothing matches.
  std::map<std::string, platform::FindData> List(const char* pattern) {
    platform::DirectoryListing listing;
    std::map<std::string, platform::FindData> found;
    if (!listing.Open(root_.string(), pattern)) return found;
    platform::FindData entry;
    while (listing.Next(entry)) found[entry.name.Cp932()] = entry;
    return found;
  }
  fs::path root_;
};

// "*.*" also takes names without a dot, case is ignored, and the pattern must reach the end of the
// name. "x.wse.wse" needs the star to run past the first ".wse", and in ".WSE" it stands for
// nothing.
TEST(Wildcard, PlatformRules) {
  struct Case {
    const char* name;
    const char* pattern;
    bool matches;
  } cases[] = {
      {"anything", "*.*", true},     {".", "*.*", true},          {"a.WSE", "*.WSE", true},
      {"a.wse", "*.WSE", true},      {"a.WsE", "*.WSE", true},    {"a.WSEX", "*.WSE", false},
      {"a.WSE.bak", "*.WSE", false}, {"x.wse.wse", "*.WSE", true}, {".WSE", "*.WSE", true},
      {"WSE", "*.WSE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::MatchesWildcard(c.name, c.pattern), c.matches) << c.name;
}

TEST_F(TempFolder, ListsNamesKindsSizesAndTimes) {
  Touch("File.TXT", "12345");
  fs::create_directory(root_ / "Sub");
  // The name is UTF-8 on disk and is looked up below as 95 5C, whose second byte equals a
  // backslash but is no separator.
  fs::path japanese = root_ / reinterpret_cast<const char*>(u8"表.txt");
  std::ofstream(japanese) << "x";
  // Access time, then modification time: 1999-01-07 14:05:09 UTC.
  struct timespec times[2] = {{915717909, 0}, {915717909, 0}};
  utimensat(AT_FDCWD, (root_ / "File.TXT").c_str(), times, 0);

  auto found = List("*.*");
  ASSERT_EQ(found.size(), 5u);  // ".", "..", File.TXT, Sub, 表.txt
  EXPECT_TRUE(found["."].directory);
  EXPECT_TRUE(found["Sub"].directory);
  EXPECT_FALSE(found["File.TXT"].directory);
  EXPECT_EQ(found["File.TXT"].size, 5u);
  EXPECT_EQ(found["File.TXT"].last_write, 915717909);
  EXPECT_EQ(found.count("\x95\x5C.txt"), 1u);
}

TEST_F(TempFolder, LinksDescribeTheirTargetDanglingOnesThemselves) {
  Touch("target", "123");
  fs::create_directory(root_ / "dir");
  fs::create_symlink(root_ / "target", root_ / "link");
  fs::create_symlink(root_ / "dir", root_ / "dirlink");
  fs::create_symlink(root_ / "nowhere", root_ / "dangling");
  auto found = List("*.*");
  EXPECT_EQ(found["link"].size, 3u);
  EXPECT_TRUE(found["dirlink"].directory);
  EXPECT_FALSE(found["dangling"].directory);
  // The size of a link itself is the length of the path it holds; "link" above gives the 3 bytes
  // of its target instead.
  EXPECT_EQ(found["dangling"].size, (root_ / "nowhere").string().size());
}

TEST_F(TempFolder, MissingFolderOrNoMatchFailsToOpen) {
  platform::DirectoryListing listing;
  EXPECT_FALSE(listing.Open((root_ / "missing").string(), "*.*"));
  EXPECT_FALSE(listing.Open(root_.string(), "*.WSE"));
  // The lower-case ending also shows that the match on disk ignores case.
  Touch("old.wse");
  EXPECT_TRUE(listing.Open(root_.string(), "*.WSE"));
}

TEST_F(TempFolder, DeleteRefusesReadOnlyFilesAndUnreachableNames) {
  Touch("a.WSE");
  Touch("ro.WSE");
  // Unlinking needs write access to the folder, not to the file, so the system would allow it; the
  // refusal has to come from DeleteFile.
  chmod((root_ / "ro.WSE").c_str(), 0444);
  EXPECT_TRUE(platform::DeleteFile((root_ / "a.WSE").string()));
  EXPECT_FALSE(fs::exists(root_ / "a.WSE"));
  EXPECT_FALSE(platform::DeleteFile((root_ / "ro.WSE").string()));
  EXPECT_TRUE(fs::exists(root_ / "ro.WSE"));
  EXPECT_FALSE(platform::DeleteFile((root_ / "gone.WSE").string()));
  // "?" stands for a character without a CP932 form in a shown name; no file here is really called
  // that.
  EXPECT_FALSE(platform::DeleteFile((root_ / "?.WSE").string()));
}

// Runs GetCurrentDirectory in a child started in `dir` (as an unprivileged
// user when run as root); its answer, or "!" when the child could not start.
std::string CurrentDirectoryIn(const fs::path& dir, bool remove_first) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return "!";
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    // Root may list any folder, which would spoil the "locked" case. The user changes before chdir
    // and rmdir, so both are subject to his rights.
    if (geteuid() == 0 && setuid(65534) != 0) _exit(1);
    if (chdir(dir.c_str()) != 0 || (remove_first && rmdir(dir.c_str()) != 0)) _exit(1);
    std::string answer = platform::GetCurrentDirectory().value_or("(none)");
    // _exit leaves out the exit handlers and output buffers copied from the test process.
    _exit(write(pipe_fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1);
  }
  // While the parent holds a write end, read() would never report the end of the data.
  close(pipe_fds[1]);
  std::string answer;
  char buffer[256];
  // Emptied before waitpid, so that a child blocked on a full pipe cannot stall both.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? answer : "!";
}

TEST_F(TempFolder, CurrentDirectoryAsOnDiskOrNothing) {
  chmod(root_.c_str(), 0777);  // reachable for the unprivileged child
  const fs::path odd = root_ / "why?" / reinterpret_cast<const char*>(u8"한");
  fs::create_directories(odd);
  // Removing `odd` needs write access to its parent.
  chmod(odd.parent_path().c_str(), 0777);
  chmod(odd.c_str(), 0777);
  EXPECT_EQ(CurrentDirectoryIn(odd, false), odd.string());
  // Comes after the check above because the child deletes the folder it stands in.
  EXPECT_EQ(CurrentDirectoryIn(odd, true), "(none)") << "removed";
  fs::create_directory(root_ / "locked");
  // Entering is allowed, reading is not: chdir succeeds and listing fails.
  chmod((root_ / "locked").c_str(), 0333);
  EXPECT_EQ(CurrentDirectoryIn(root_ / "locked", false), "(none)") << "cannot be listed";
  // Made readable again so that TearDown can remove it.
  chmod((root_ / "locked").c_str(), 0755);
}

TEST(LocalTime, UsesTheOffsetInForceAtTheFilesOwnDate) {
  setenv("TZ", "Europe/Berlin", 1);
  tzset();
  // 1999-01-15 12:00:00 UTC is 13:00 in Berlin (winter time), whatever the
  // date of the run.
  platform::LocalTime t = platform::ToLocalTime(916401600);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 15);
  EXPECT_EQ(t.year, 1999);
  EXPECT_EQ(t.hour, 13);
  // 1999-07-15 12:00:00 UTC is 14:00 (summer time).
  EXPECT_EQ(platform::ToLocalTime(932040000).hour, 14);
  unsetenv("TZ");
  tzset();
}

std::string Text(const platform::LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2d/%.2d/%.4d %.2d:%.2d:%.2d", t.month, t.day, t.year, t.hour, t.minute, t.second);
  return text;
}

// The clock that keeps an hour's offset gives the C library's local times
// across changes of offset (whole, half-hour, zones by rule), a leap second
// and times before 1970, converting in any order.
TEST(LocalTime, ClockAgreesAcrossChangesOfOffset) {
  // Most cases come as the last second before a change and the first after it. In New York
  // 1678604399 is 01:59:59 and the next second 03:00:00. The changes at 1696087800 and 504901800
  // fall half an hour into a UTC hour, where one offset for that whole hour would be wrong.
  struct Case {
    const char* zone;
    std::int64_t time;
    const char* expected;
  } cases[] = {
      {"America/New_York", 1678604399, "03/12/2023 01:59:59"},
      {"America/New_York", 1678604400, "03/12/2023 03:00:00"},
      {"America/New_York", 1699163999, "11/05/2023 01:59:59"},
      {"America/New_York", 1699164000, "11/05/2023 01:00:00"},
      {"EST5EDT,M3.2.0,M11.1.0", 1678604399, "03/12/2023 01:59:59"},
      {"EST5EDT,M3.2.0,M11.1.0", 1699164000, "11/05/2023 01:00:00"},
      {"Australia/Lord_Howe", 1680361199, "04/02/2023 01:59:59"},
      {"Australia/Lord_Howe", 1680361200, "04/02/2023 01:30:00"},
      {"Australia/Lord_Howe", 1696087799, "10/01/2023 01:59:59"},
      {"Australia/Lord_Howe", 1696087800, "10/01/2023 02:30:00"},
      {"Asia/Kathmandu", 504901799, "12/31/1985 23:59:59"},
      {"Asia/Kathmandu", 504901800, "01/01/1986 00:15:00"},
      {"Europe/Berlin", -1, "01/01/1970 00:59:59"},
      {"right/UTC", 1483228826, "12/31/2016 23:59:60"},
      {"right/UTC", 1483228827, "01/01/2017 00:00:00"},
  };
  for (const auto& c : cases) {
    // The "right/" zones, which count leap seconds, are not installed everywhere; a missing zone
    // of another name is not skipped.
    if (!std::filesystem::exists(std::string("/usr/share/zoneinfo/") + c.zone) && c.zone[0] == 'r') continue;
    setenv("TZ", c.zone, 1);
    tzset();
    // A new clock for each zone, since an offset it keeps holds for the zone set above.
    platform::LocalClock clock;
    // Steps of 7 s, and of 13 s on the way back, land on changing seconds of the hour. The same
    // clock goes both ways, so it also meets times earlier than its last one.
    for (std::int64_t t = c.time - 2 * 86400; t < c.time + 2 * 86400; t += 7) {
      ASSERT_EQ(Text(clock.At(t)), Text(platform::ToLocalTime(t))) << c.zone << " " << t;
    }
    for (std::int64_t t = c.time + 86400; t > c.time - 86400; t -= 13) {
      ASSERT_EQ(Text(clock.At(t)), Text(platform::ToLocalTime(t))) << c.zone << " " << t;
    }
    // Neither loop lands on c.time itself; this clock arrives with an offset from about a day
    // earlier, the next one with none.
    EXPECT_EQ(Text(clock.At(c.time)), c.expected) << c.zone;
    EXPECT_EQ(Text(platform::LocalClock().At(c.time)), c.expected) << c.zone;
  }
  unsetenv("TZ");
  tzset();
}

// A named prefix's folders, also while it is none yet: never others in
// their place.
TEST(Folders, TheNamedWinePrefixsFolders) {
  std::string pattern = (fs::temp_directory_path() / "nupeluka-wine-XXXXXX").string();
  fs::path prefix = mkdtemp(pattern.data());
  setenv("WINEPREFIX", prefix.c_str(), 1);
  // Asked before the folder exists: the path is formed from the prefix all the same.
  EXPECT_EQ(platform::GetWindowsDirectory(), (prefix / "drive_c" / "windows").string());
  fs::create_directories(prefix / "drive_c" / "windows" / "system32");
  EXPECT_EQ(platform::GetWindowsDirectory(), (prefix / "drive_c" / "windows").string());
  EXPECT_EQ(platform::GetSystemDirectory(), (prefix / "drive_c" / "windows" / "system32").string());
  unsetenv("WINEPREFIX");
  fs::remove_all(prefix);
}

}  // namespace
