#include "platform/atomic_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/file_errors.h"
#include "scratch_folder.h"
#include "small_device.h"

namespace {

using namespace capture_testing;

void WriteAll(platform::AtomicFile& file, const std::string& bytes) { ASSERT_TRUE(file.Write(bytes)); }

TEST(AtomicFile, CommitPutsTheWholeFileInPlace) {
  ScratchFolder folder;
  std::string path = (folder / "env.WSE").string();
  Write(path, "earlier");
  {
    platform::AtomicFile file(platform::NativePath{path});
    WriteAll(file, "new ");
    WriteAll(file, "bytes");
    EXPECT_EQ(Read(path), "earlier") << "replaced before it was complete";
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(path), "new bytes");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"env.WSE"});
}

TEST(AtomicFile, AnAbandonedFileLeavesNothingBehind) {
  ScratchFolder folder;
  std::string earlier = (folder / "earlier.WSE").string();
  Write(earlier, "earlier bytes");
  for (const char* name : {"earlier.WSE", "new.WSE"}) {
    platform::AtomicFile file(platform::NativePath{(folder / name).string()});
    WriteAll(file, "partial");
  }
  EXPECT_EQ(Read(earlier), "earlier bytes");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"earlier.WSE"});
}

TEST(AtomicFile, RefusedBeforeAnythingIsWritten) {
  ScratchFolder folder;
  fs::create_directory(folder / "folder.WSE");
  Write(folder / "protected.WSE", "kept");
  fs::permissions(folder / "protected.WSE", fs::perms::owner_read);
  ASSERT_EQ(mkfifo((folder / "fifo.WSE").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", folder / "device.WSE");
  fs::create_symlink("loop.WSE", folder / "loop.WSE");
  for (const char* name : {"missing/env.WSE", "folder.WSE", "protected.WSE", "fifo.WSE", "device.WSE",
                           "loop.WSE"}) {
    std::string path = (folder / name).string();
    try {
      platform::AtomicFile file(platform::NativePath{path});
      ADD_FAILURE() << name << " was accepted";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.what(), platform::CannotCreateMessage(path)) << name;
    }
  }
  EXPECT_EQ(Read(folder / "protected.WSE"), "kept");
  EXPECT_EQ(Names(folder.Path()),
            (std::set<std::string>{"folder.WSE", "protected.WSE", "fifo.WSE", "device.WSE", "loop.WSE"}));
}

TEST(AtomicFile, AFullDeviceFailsTheWriteAndKeepsTheEarlierFile) {
  ScratchFolder folder;
  SmallDevice device(folder / "small", "64k");
  if (!device.Mounted()) GTEST_SKIP() << device.Problem();
  std::string path = (folder / "small" / "env.WSE").string();
  Write(path, "earlier bytes");
  {
    platform::AtomicFile file(platform::NativePath{path});
    std::string bytes(256 * 1024, 'x');
    bool stored = file.Write(bytes) && file.Commit();
    EXPECT_FALSE(stored);
  }
  EXPECT_EQ(Read(path), "earlier bytes");
  EXPECT_EQ(Names(folder / "small"), std::set<std::string>{"env.WSE"});
}

// The new file takes the place of the old one with its permission bits and
// group; a name that is a link stays a link, and the file it leads to (in
// another folder too) takes the bytes.
TEST(AtomicFile, AReplacedFileKeepsItsPermissionsAndALinkStaysALink) {
  ScratchFolder folder;
  fs::create_directory(folder / "elsewhere");
  Write(folder / "private.WSE", "earlier");
  ASSERT_EQ(chmod((folder / "private.WSE").c_str(), 0640), 0);
  gid_t other_group = getgid() == 0 ? 1 : getgid();  // root may give a file away
  ASSERT_EQ(chown((folder / "private.WSE").c_str(), static_cast<uid_t>(-1), other_group), 0);
  Write(folder / "elsewhere" / "target.WSE", "earlier");
  ASSERT_EQ(chmod((folder / "elsewhere" / "target.WSE").c_str(), 0604), 0);
  fs::create_symlink("elsewhere/target.WSE", folder / "link.WSE");
  fs::create_symlink("link.WSE", folder / "chain.WSE");

  for (const char* name : {"private.WSE", "link.WSE", "chain.WSE"}) {
    platform::AtomicFile file(platform::NativePath{(folder / name).string()});
    WriteAll(file, name);
    EXPECT_TRUE(file.Commit()) << name;
  }
  struct stat st {};
  ASSERT_EQ(stat((folder / "private.WSE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_gid, other_group);
  EXPECT_EQ(Read(folder / "private.WSE"), "private.WSE");
  EXPECT_TRUE(fs::is_symlink(folder / "link.WSE"));
  EXPECT_TRUE(fs::is_symlink(folder / "chain.WSE"));
  EXPECT_EQ(fs::read_symlink(folder / "link.WSE"), "elsewhere/target.WSE");
  EXPECT_EQ(Read(folder / "elsewhere" / "target.WSE"), "chain.WSE");
  ASSERT_EQ(stat((folder / "elsewhere" / "target.WSE").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0604u);
  EXPECT_EQ(Names(folder / "elsewhere"), std::set<std::string>{"target.WSE"});
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"private.WSE", "elsewhere", "link.WSE", "chain.WSE"}));
}

// A process that has ended: its number is free again.
pid_t EndedProcess() {
  pid_t child = fork();
  if (child == 0) _exit(0);
  waitpid(child, nullptr, 0);
  return child;
}

// The temporary file names the process writing it; those of ended processes
// are removed, those of running ones (this one's included) and every other
// name stay.
TEST(AtomicFile, StaleTemporaryFilesAreRemovedAndRunningOnesKept) {
  ScratchFolder folder;
  platform::AtomicFile running(platform::NativePath{(folder / "env.WSE").string()});
  std::set<std::string> names = Names(folder.Path());
  ASSERT_EQ(names.size(), 1u);
  const std::string own = *names.begin();
  EXPECT_TRUE(own.starts_with(".env.WSE.nupeluka-" + std::to_string(getpid()) + "-")) << own;

  const std::string ended = std::to_string(EndedProcess());
  const std::string stale[] = {".env.WSE.nupeluka-" + ended + "-a1b2c3d4", ".x.TXT.nupeluka-" + ended + "-zzzzzzzz"};
  const std::string others[] = {".env.WSE.nupeluka-1-a1b2c3d4",  // init runs
                                ".env.WSE.nupeluka-" + ended + "-a1b2c3",
                                ".env.WSE.nupeluka-" + ended + "-A1B2C3D4",
                                "env.WSE.nupeluka-" + ended + "-a1b2c3d4",
                                ".env.WSE.nupeluka--a1b2c3d4",
                                ".env.WSE",
                                "keep.WSE"};
  for (const auto& name : stale) Write(folder / name, "stale");
  for (const auto& name : others) Write(folder / name, "other");
  platform::RemoveStaleTemporaryFiles(platform::NativePath{folder.Path().string()});

  std::set<std::string> kept(std::begin(others), std::end(others));
  kept.insert(own);
  EXPECT_EQ(Names(folder.Path()), kept);
}

}  // namespace
