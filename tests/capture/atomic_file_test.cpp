#include "platform/atomic_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/file_stream.h"
#include "scratch_folder.h"
#include "small_device.h"

namespace {

using namespace capture_testing;

void WriteAll(platform::AtomicFile& file, const std::string& bytes) { ASSERT_EQ(file.Write(bytes), bytes.size()); }

TEST(AtomicFile, CommitPutsTheWholeFileInPlace) {
  ScratchFolder folder;
  std::string path = (folder / "env.WSE").string();
  Write(path, "earlier");
  {
    platform::AtomicFile file(path);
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
    platform::AtomicFile file((folder / name).string());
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
  for (const char* name : {"missing/env.WSE", "folder.WSE", "protected.WSE", "\x81.WSE"}) {
    std::string path = (folder / name).string();
    try {
      platform::AtomicFile file(path);
      ADD_FAILURE() << name << " was accepted";
    } catch (const platform::Error& error) {
      EXPECT_EQ(error.what(), platform::CannotCreateMessage(path)) << name;
    }
  }
  EXPECT_EQ(Read(folder / "protected.WSE"), "kept");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"folder.WSE", "protected.WSE"}));
}

TEST(AtomicFile, AFullDeviceFailsTheWriteAndKeepsTheEarlierFile) {
  ScratchFolder folder;
  SmallDevice device(folder / "small", "64k");
  if (!device.Mounted()) GTEST_SKIP() << device.Problem();
  std::string path = (folder / "small" / "env.WSE").string();
  Write(path, "earlier bytes");
  {
    platform::AtomicFile file(path);
    std::string bytes(256 * 1024, 'x');
    bool stored = file.Write(bytes) == bytes.size() && file.Commit();
    EXPECT_FALSE(stored);
  }
  EXPECT_EQ(Read(path), "earlier bytes");
  EXPECT_EQ(Names(folder / "small"), std::set<std::string>{"env.WSE"});
}

}  // namespace
