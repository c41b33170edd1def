/*
 * Walks real scratch folders and checks the lines that come back, how the walk ended and how often
 * it called its tick, then checks the order in which sorted lines go into a table. The tick is
 * called once per directory entry and stops the walk by returning true; the tests also use it to
 * change the folder during a walk. Lines are compared sorted, and those with a time need the Japan
 * time zone set first. The ordering tests use lists in memory and expect their input already
 * sorted by bytes.
 */
#include "capture/folder_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scratch_folder.h"

namespace {

using namespace capture_testing;
using capture::WalkEnd;
using capture::WalkFolder;

// Follows a folder's name in the place where a file has its size and time.
const std::string kFolderMark = "\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B";
// How kMarch7th1999 reads in a line, which holds only after UseJapanTime has been called.
const std::string kMarch7th = " \t \\03/07/1999 \t 14:05:09";

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

// A directory may be listed in any order, so a walk can be compared with fixed lines only after
// sorting.
std::vector<std::string> SortedWalk(const capture::FolderWalk& walk) {
  return Sorted(std::vector<std::string>(walk.lines.begin(), walk.lines.end()));
}

TEST(FolderScan, EntryKindsLinksAndNames) {
  UseJapanTime();
  ScratchFolder folder;
  Write(folder / "WIN.INI", std::string(1234, 'x'), kMarch7th1999);
  Write(folder / ".profile", "0123456789", kMarch7th1999);
  Write(folder / "EMPTY.TXT", "", kMarch7th1999);
  Write(folder / "日本語.txt", "abc", kMarch7th1999);  // UTF-8 on disk
  Write(folder / "a\tb", "", kMarch7th1999);
  Write(folder / "c*d", "", kMarch7th1999);
  Write(folder / "e\nf", "", kMarch7th1999);
  Write(folder / "g\x7Fh", "", kMarch7th1999);
  // 56 and 4B are also the letters V and K: lowering byte by byte would turn them into 76 and 6B
  // and spoil both characters, while ".TXT" must still be lowered.
  Write(folder / "新規.TXT", "", kMarch7th1999);  // 90 56 8B 4B: second bytes stay
  fs::create_directory(folder / "System");
  fs::create_directory(folder / ".backup");
  fs::create_symlink("WIN.INI", folder / "to-file");
  fs::create_symlink("System", folder / "to-folder");
  fs::create_symlink("nowhere", folder / "dangling");
  // An hour later than the files, so that 15:05:09 in the expected line can only be the link's own
  // time.
  SetTime(folder / "dangling", kMarch7th1999 + 3600);

  int ticks = 0;
  auto walk = WalkFolder(folder.Path().string(), [&ticks] {
    ++ticks;
    return false;
  });

  EXPECT_EQ(walk.end, WalkEnd::Complete);
  // 9 files, 2 folders and 3 links, with the two dots, make 16.
  EXPECT_EQ(ticks, 16) << "one tick per directory entry, . and .. included";
  // Thirteen lines for fourteen names: ".backup" is left out as a folder starting with a dot,
  // while the file ".profile" stays. Tab, star, line feed and DEL each become "?". A link takes
  // the kind, size and time of what it leads to; the dangling one is described by itself, its size
  // 7 being the length of "nowhere".
  EXPECT_EQ(SortedWalk(walk), Sorted({
                                    "win.ini \t *1234" + kMarch7th,
                                    ".profile \t *10" + kMarch7th,
                                    "empty.txt \t *0" + kMarch7th,
                                    "\x93\xfa\x96\x7b\x8c\xea.txt \t *3" + kMarch7th,
                                    "a?b \t *0" + kMarch7th,
                                    "c?d \t *0" + kMarch7th,
                                    "e?f \t *0" + kMarch7th,
                                    "g?h \t *0" + kMarch7th,
                                    "\x90\x56\x8B\x4B.txt \t *0" + kMarch7th,
                                    "system" + kFolderMark,
                                    "to-file \t *1234" + kMarch7th,
                                    "to-folder" + kFolderMark,
                                    "dangling \t *7 \t \\03/07/1999 \t 15:05:09",
                                }));
}

TEST(FolderScan, FolderWithoutEntriesAndFolderThatCannotBeListed) {
  ScratchFolder folder;
  int ticks = 0;
  auto tick = [&ticks] {
    ++ticks;
    return false;
  };
  auto empty = WalkFolder(folder.Path().string(), tick);
  EXPECT_EQ(empty.end, WalkEnd::Complete);
  EXPECT_TRUE(empty.lines.empty());
  EXPECT_EQ(ticks, 2);

  auto missing = WalkFolder((folder / "missing").string(), tick);
  EXPECT_EQ(missing.end, WalkEnd::NotOpened);
  // Still 2 from the walk before: a folder that cannot be opened ends the walk without a tick.
  EXPECT_EQ(ticks, 2);
}

TEST(FolderScan, TickStopsTheWalkBeforeItsEntry) {
  ScratchFolder folder;
  for (int i = 0; i < 10; ++i) Write(folder / ("f" + std::to_string(i)), "");
  int ticks = 0;
  auto walk = WalkFolder(folder.Path().string(), [&ticks] { return ++ticks == 5; });
  EXPECT_EQ(walk.end, WalkEnd::Stopped);
  EXPECT_EQ(ticks, 5);
  // Four entries were taken; "." and ".." among them give no line.
  EXPECT_GE(walk.lines.size(), 2u);
  EXPECT_LE(walk.lines.size(), 4u);
}

TEST(FolderScan, EntriesThatVanishDuringTheWalkAreLeftOut) {
  ScratchFolder folder;
  fs::create_directory(folder / "keep");
  for (const char* name : {"a", "b", "c"}) Write(folder / name, "");
  bool first = true;
  auto walk = WalkFolder(folder.Path().string(), [&] {
    // The files go at the first tick, when the walk is already under way; "keep" remains, to show
    // that it carried on past them.
    if (first) {
      for (const char* name : {"a", "b", "c"}) fs::remove(folder / name);
    }
    first = false;
    return false;
  });
  EXPECT_EQ(walk.end, WalkEnd::Complete);
  EXPECT_NE(std::find(walk.lines.begin(), walk.lines.end(), "keep" + kFolderMark), walk.lines.end());
  // Only an entry examined before the first tick can still have its line.
  EXPECT_LE(walk.lines.size(), 2u);
}

// Entries of a folder that may be read but not searched cannot be examined:
// the walk fails, naming the first of them and the cause, rather than take
// a file for 0 bytes of 1970.
TEST(FolderScan, AnEntryThatCannotBeExaminedEndsTheWalk) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to look at the folder as another user";
  ScratchFolder folder;
  // Others may pass through the outer folder, so the refusal can only come from "locked", which
  // they may list but not search.
  fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
  fs::path locked = folder / "locked";
  fs::create_directory(locked);
  Write(locked / "a.txt", "abc");
  fs::create_directory(locked / "sub");
  fs::permissions(locked, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);

  // Runs in the child process that EXPECT_EXIT starts, because root once given up cannot be taken
  // back and the parent still needs it. The exit status carries the result: 0 as expected, 1 for
  // another outcome, 2 if the user could not be changed.
  auto walk_as_nobody = [&] {
    // The group goes first, since setgid would be refused once the user is no longer root.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    auto walk = WalkFolder(locked.string(), [] { return false; });
    bool as_expected = walk.end == WalkEnd::ReadFailed && walk.error == EACCES &&
                       (walk.failed_path == (locked / "a.txt").string() || walk.failed_path == (locked / "sub").string());
    std::fprintf(stderr, "failed: %s (%d)\n", walk.failed_path.c_str(), walk.error);
    _exit(as_expected ? 0 : 1);
  };
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(walk_as_nobody(), testing::ExitedWithCode(0), "");
}

// A large folder, whose names are examined in batches by two threads: every
// entry once, one tick each, and a tick still stops the walk at once.
TEST(FolderScan, KeepsEveryEntryOfALargeFolder) {
  UseJapanTime();
  ScratchFolder folder;
  for (int i = 0; i < 3500; ++i) Write(folder / ("FILE" + std::to_string(i)), std::string(i % 7, 'x'), kMarch7th1999);
  for (int i = 0; i < 300; ++i) fs::create_directory(folder / (".dot" + std::to_string(i)));
  int ticks = 0;
  auto walk = WalkFolder(folder.Path().string(), [&ticks] {
    ++ticks;
    return false;
  });
  // 3500 files, 300 folders and the two dots. The folders start with a dot, so they are ticked but
  // give no line.
  EXPECT_EQ(ticks, 3802);
  ASSERT_EQ(walk.lines.size(), 3500u);
  auto lines = SortedWalk(walk);
  // Equal lines are neighbours after the sort, so unique reaches the end only if no entry was
  // taken twice.
  EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
  EXPECT_EQ(lines[0], "file0 \t *0" + kMarch7th);
  // In byte order "file999" comes after "file3499", and its size is 999 % 7 = 5.
  EXPECT_EQ(lines[3499], "file999 \t *5" + kMarch7th);

  ticks = 0;
  auto stopped = WalkFolder(folder.Path().string(), [&ticks] { return ++ticks == 2000; });
  EXPECT_EQ(stopped.end, WalkEnd::Stopped);
  EXPECT_EQ(ticks, 2000);
  // The entry of tick 2000 is not taken, so at most 1999 can have given lines.
  EXPECT_LT(stopped.lines.size(), 2000u);
}

// Only the first byte decides: ".a" leads the sorted list but is neither digit nor small letter,
// so it moves behind "z". Within both groups the given order is kept.
TEST(TableOrder, BucketKeysFirstThenTheOthersEachInListOrder) {
  const std::vector<std::string> sorted = {".a", "0b", "0c", "9", "_x", "a\t*f", "a2", "b", "z", "~t", "\x83\x41", "\xb1"};
  const std::vector<std::string> expected = {"0b", "0c", "9", "a\t*f", "a2", "b", "z", ".a", "_x", "~t", "\x83\x41", "\xb1"};
  EXPECT_EQ(capture::BucketKeysFirst(sorted), expected);
  EXPECT_TRUE(capture::BucketKeysFirst({}).empty());
}

// Sorted in byte order, as the hidden list boxes sort, and put in table
// order, every first character has one contiguous group, the groups in the
// order "0"-"9", "a"-"z", and every other line after them.
TEST(TableOrder, ByteOrderSortGivesTheBucketGroups) {
  std::vector<std::string> lines;
  const std::string firsts = "z~9a_0m!b5-.\x82\xb1y";
  for (int i = 0; i < 200; ++i) {
    // 7 shares no factor with the 15 characters of firsts, so the steps reach all of them, mixed,
    // and the input is far from sorted.
    lines.push_back(std::string(1, firsts[static_cast<size_t>(i * 7) % firsts.size()]) + std::to_string(i * 31 % 97));
  }
  // std::string compares bytes as unsigned, which puts \x82 and \xb1 after "~". Sorted alone, "!",
  // "-" and "." would stand before the digits and "_" between digits and letters.
  std::sort(lines.begin(), lines.end());
  auto ordered = capture::BucketKeysFirst(lines);

  const std::string buckets = "0123456789abcdefghijklmnopqrstuvwxyz";
  size_t previous = 0;
  bool in_others = false;
  for (const auto& line : ordered) {
    // The position in buckets serves as the rank: "9" gives 9, "a" gives 10.
    size_t bucket = buckets.find(line.front());
    if (bucket == std::string::npos) {
      in_others = true;
      continue;
    }
    EXPECT_FALSE(in_others) << line << " stands after a line of no bucket";
    // Equal ranks are allowed, since one bucket holds many lines; a smaller one would mean a group
    // had been split.
    EXPECT_GE(bucket, previous) << line << " stands after a later bucket";
    previous = bucket;
  }
  // The loop would not notice a line that was dropped; the size does.
  EXPECT_EQ(ordered.size(), lines.size());
}

}  // namespace
