#include "platform/files/atomic_file.h"

#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <cstdint>

#include <gtest/gtest.h>

#include "platform/files/file_errors.h"
#include "platform/text/error.h"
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

// Each refusal names the cause, in the system's own terms.
TEST(AtomicFile, RefusedBeforeAnythingIsWritten) {
  ScratchFolder folder;
  fs::create_directory(folder / "folder.WSE");
  Write(folder / "protected.WSE", "kept");
  fs::permissions(folder / "protected.WSE", fs::perms::owner_read);
  ASSERT_EQ(mkfifo((folder / "fifo.WSE").c_str(), 0666), 0);
  fs::create_symlink("/dev/null", folder / "device.WSE");
  fs::create_symlink("loop.WSE", folder / "loop.WSE");
  Write(folder / "linked.WSE", "kept");
  fs::create_hard_link(folder / "linked.WSE", folder / "second-name");
  const struct {
    const char* name;
    int cause;
  } cases[] = {{"missing/env.WSE", ENOENT}, {"folder.WSE", EISDIR}, {"protected.WSE", EACCES},
               {"fifo.WSE", EEXIST},        {"device.WSE", EEXIST}, {"loop.WSE", ELOOP},
               {"linked.WSE", EMLINK},      {"env.WSE/", ENOENT}};
  for (const auto& c : cases) {
    std::string path = (folder / c.name).string();
    try {
      platform::AtomicFile file(platform::NativePath{path});
      ADD_FAILURE() << c.name << " was accepted";
    } catch (const platform::CannotCreate& error) {
      EXPECT_EQ(error.what(), platform::CannotCreateMessage(path)) << c.name;
      EXPECT_EQ(error.Cause(), c.cause) << c.name << ": " << std::strerror(error.Cause());
    }
  }
  EXPECT_EQ(Read(folder / "protected.WSE"), "kept");
  EXPECT_EQ(Read(folder / "linked.WSE"), "kept");
  EXPECT_EQ(fs::hard_link_count(folder / "linked.WSE"), 2u);
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"folder.WSE", "protected.WSE", "fifo.WSE", "device.WSE",
                                                         "loop.WSE", "linked.WSE", "second-name"}));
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
    EXPECT_EQ(file.Error(), ENOSPC);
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

mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// Nobody but its owner may read the new file at any time: it has the
// replaced file's permissions, or the user's default ones, before its first
// byte is written.
TEST(AtomicFile, TheNewFileHasItsFinalPermissionsBeforeItsFirstByte) {
  const mode_t saved_umask = umask(027);
  const struct {
    const char* name;
    int existing_mode;  // -1: no file of that name yet
    mode_t expected;
  } cases[] = {{"private.WSE", 0600, 0600}, {"shared.WSE", 0644, 0644}, {"new.WSE", -1, 0640}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    if (c.existing_mode >= 0) {
      Write(folder / c.name, "earlier");
      ASSERT_EQ(chmod((folder / c.name).c_str(), static_cast<mode_t>(c.existing_mode)), 0);
    }
    platform::AtomicFile file(platform::NativePath{(folder / c.name).string()});
    std::set<std::string> temporaries = HiddenNames(folder.Path());
    ASSERT_EQ(temporaries.size(), 1u) << c.name;
    const fs::path temporary = folder / *temporaries.begin();
    EXPECT_EQ(fs::file_size(temporary), 0u) << c.name;
    EXPECT_EQ(ModeOf(temporary), c.expected) << c.name;
    WriteAll(file, "new");
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ModeOf(folder / c.name), c.expected) << c.name;
  }
  umask(saved_umask);
}

// An access control list as the kernel stores it: version 2, then tag,
// permissions and id of each entry.
std::string AccessList(std::initializer_list<std::array<std::uint32_t, 3>> entries) {
  std::string bytes;
  auto put = [&bytes](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}

std::string Attribute(const fs::path& path, const char* name) {
  char value[256];
  ssize_t size = getxattr(path.c_str(), name, value, sizeof value);
  return size < 0 ? "(none)" : std::string(value, static_cast<size_t>(size));
}

TEST(AtomicFile, AReplacedFileKeepsItsAccessListAndExtendedAttributes) {
  constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
  constexpr std::uint32_t kNoId = 0xffffffff, kNobody = 65534;
  // Owner rw, the user nobody rw, the group r, mask rw, others nothing.
  const std::string acl = AccessList({{kUserObj, 6, kNoId},
                                      {kUser, 6, kNobody},
                                      {kGroupObj, 4, kNoId},
                                      {kMask, 6, kNoId},
                                      {kOther, 0, kNoId}});
  ScratchFolder folder;
  const fs::path path = folder / "env.WSE";
  Write(path, "earlier");
  if (setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      setxattr(path.c_str(), "user.origin", "by hand", 7, 0) != 0) {
    GTEST_SKIP() << "the temp folder's file system keeps no access lists or user attributes";
  }
  const mode_t mode = ModeOf(path);
  {
    platform::AtomicFile file(platform::NativePath{path.string()});
    WriteAll(file, "new");
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(path), "new");
  EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
  EXPECT_EQ(Attribute(path, "user.origin"), "by hand");
  EXPECT_EQ(ModeOf(path), mode);
}

// A folder like /tmp: sticky, and everybody may write to it.
void MakeShared(const fs::path& folder, uid_t owner) {
  fs::create_directory(folder);
  ASSERT_EQ(chown(folder.c_str(), owner, owner), 0);
  ASSERT_EQ(chmod(folder.c_str(), 01777), 0);
}

// In a sticky folder open to all, a link is followed only when it is the
// user's or the folder owner's, as the kernel follows links there: another
// user's link to the user's file never has that file replaced.
TEST(AtomicFile, ALinkInASharedFolderIsFollowedOnlyWhereTheKernelWould) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link and a folder to a second user";
  constexpr uid_t kOtherUser = 65534;
  const struct {
    const char* what;
    uid_t folder_owner;
    uid_t link_owner;
    bool followed;
  } cases[] = {{"another user's link", 0, kOtherUser, false},
               {"the user's own link", 0, 0, true},
               {"the folder owner's link", kOtherUser, kOtherUser, true}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    const fs::path victim = folder / "notes.txt";
    Write(victim, "the user's notes");
    ASSERT_EQ(chmod(victim.c_str(), 0640), 0);
    MakeShared(folder / "shared", c.folder_owner);
    const fs::path planted = folder / "shared" / "X.WSE";
    fs::create_symlink(victim, planted);
    ASSERT_EQ(lchown(planted.c_str(), c.link_owner, c.link_owner), 0);
    try {
      platform::AtomicFile file(platform::NativePath{planted.string()});
      WriteAll(file, "environment");
      EXPECT_TRUE(file.Commit());
      EXPECT_TRUE(c.followed) << c.what << " was followed";
    } catch (const platform::Error& error) {
      EXPECT_FALSE(c.followed) << c.what << " was refused";
      EXPECT_EQ(error.what(), platform::CannotCreateMessage(planted.string()));
    }
    EXPECT_EQ(Read(victim), c.followed ? "environment" : "the user's notes") << c.what;
    EXPECT_TRUE(fs::is_symlink(planted)) << c.what;
    EXPECT_EQ(Names(folder / "shared"), std::set<std::string>{"X.WSE"}) << c.what;
  }
}

// In a sticky folder open to all, a regular file is replaced only when it is
// the user's or the folder owner's, as the kernel opens such files to
// create them: another user's file stays theirs, untouched.
TEST(AtomicFile, AnotherUsersFileInASharedFolderIsNotReplaced) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a file and a folder to a second user";
  constexpr uid_t kOtherUser = 65534;
  const struct {
    const char* what;
    uid_t folder_owner;
    uid_t file_owner;
    bool replaced;
  } cases[] = {{"another user's file", 0, kOtherUser, false},
               {"the user's own file", kOtherUser, 0, true},
               {"the folder owner's file", kOtherUser, kOtherUser, true}};
  for (const auto& c : cases) {
    ScratchFolder folder;
    MakeShared(folder / "shared", c.folder_owner);
    const fs::path path = folder / "shared" / "P.WSE";
    Write(path, "their bytes");
    ASSERT_EQ(chown(path.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    try {
      platform::AtomicFile file(platform::NativePath{path.string()});
      WriteAll(file, "environment");
      EXPECT_TRUE(file.Commit());
      EXPECT_TRUE(c.replaced) << c.what << " was replaced";
    } catch (const platform::CannotCreate& error) {
      EXPECT_FALSE(c.replaced) << c.what << " was refused";
      EXPECT_EQ(error.what(), platform::CannotCreateMessage(path.string()));
      EXPECT_EQ(error.Cause(), EACCES);
    }
    EXPECT_EQ(Read(path), c.replaced ? "environment" : "their bytes") << c.what;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.file_owner) << c.what;
    EXPECT_EQ(Names(folder / "shared"), std::set<std::string>{"P.WSE"}) << c.what;
  }
}

// A temporary file left behind: a process starts the file and ends without
// finishing or abandoning it.
std::string LeftBehind(const fs::path& path) {
  std::set<std::string> before = HiddenNames(path.parent_path());
  pid_t child = fork();
  if (child == 0) {
    new platform::AtomicFile(platform::NativePath{path.string()});
    _exit(0);
  }
  waitpid(child, nullptr, 0);
  std::set<std::string> after = HiddenNames(path.parent_path());
  for (const auto& name : before) after.erase(name);
  EXPECT_EQ(after.size(), 1u);
  return after.empty() ? "" : *after.begin();
}

// A process that starts the file and writes it until it is killed, in this
// process namespace or in one of its own (where it is process 1).
class LiveWriter {
 public:
  LiveWriter(const fs::path& path, bool own_pid_namespace) {
    int pid_pipe[2], ready_pipe[2];
    if (pipe(pid_pipe) != 0 || pipe(ready_pipe) != 0) return;
    middle_ = fork();
    if (middle_ == 0) {
      if (own_pid_namespace && unshare(CLONE_NEWPID) != 0) _exit(1);
      pid_t writer = fork();
      if (writer == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        platform::AtomicFile file(platform::NativePath{path.string()});
        (void)!write(ready_pipe[1], "x", 1);
        for (;;) pause();
      }
      (void)!write(pid_pipe[1], &writer, sizeof writer);
      waitpid(writer, nullptr, 0);
      _exit(0);
    }
    close(pid_pipe[1]);
    close(ready_pipe[1]);
    char ready = 0;
    if (read(pid_pipe[0], &writer_, sizeof writer_) != sizeof writer_ || read(ready_pipe[0], &ready, 1) != 1) writer_ = 0;
    close(pid_pipe[0]);
    close(ready_pipe[0]);
  }
  ~LiveWriter() { Kill(); }

  bool Writing() const { return writer_ > 0; }
  // Kills the writer and waits until it is gone.
  void Kill() {
    if (writer_ > 0) kill(writer_, SIGKILL);
    if (middle_ > 0) waitpid(middle_, nullptr, 0);
    writer_ = middle_ = 0;
  }

 private:
  pid_t middle_ = 0;
  pid_t writer_ = 0;
};

// Only temporaries of this program, of this user, that nobody writes any
// more are removed: at start-up in the start folder, and at each save in the
// folder saved to.
TEST(AtomicFile, OnlyTheUsersOwnAbandonedTemporariesAreRemoved) {
  ScratchFolder folder;
  platform::AtomicFile running(platform::NativePath{(folder / "env.WSE").string()});
  const std::string own = *HiddenNames(folder.Path()).begin();
  EXPECT_TRUE(own.starts_with(".env.WSE.nupeluka-" + std::to_string(getpid()) + "-")) << own;
  EXPECT_EQ(own.size(), std::string(".env.WSE.nupeluka-").size() + std::to_string(getpid()).size() + 9);

  const std::string stale = LeftBehind(folder / "old.WSE");
  LiveWriter writer(folder / "live.WSE", false);
  ASSERT_TRUE(writer.Writing());
  std::set<std::string> kept = Names(folder.Path());
  kept.erase(stale);
  // Made by hand in the program's pattern, or not quite in it.
  const std::string by_hand[] = {".thesis.odt.nupeluka-31999-zzzzzzzz", ".env.WSE.nupeluka-31999-a1b2c3d4",
                                 ".env.WSE.nupeluka-1-a1b2c", ".env.WSE.nupeluka--a1b2c3d4", ".env.WSE", "keep.WSE"};
  for (const auto& name : by_hand) Write(folder / name, "by hand");
  kept.insert(std::begin(by_hand), std::end(by_hand));
  if (geteuid() == 0) {  // another user's abandoned temporary
    const std::string others = LeftBehind(folder / "others.WSE");
    ASSERT_EQ(lchown((folder / others).c_str(), 65534, 65534), 0);
    kept.insert(others);
  }

  platform::RemoveStaleTemporaryFiles(platform::NativePath{folder.Path().string()});
  EXPECT_EQ(Names(folder.Path()), kept);

  // Once its writer is gone, the live writer's temporary goes too.
  const std::set<std::string> with_writer = Names(folder.Path());
  writer.Kill();
  platform::RemoveStaleTemporaryFiles(platform::NativePath{folder.Path().string()});
  EXPECT_EQ(Names(folder.Path()).size(), with_writer.size() - 1);
}

TEST(AtomicFile, AWriterInAnotherProcessNamespaceIsLeftAlone) {
  ScratchFolder folder;
  LiveWriter writer(folder / "env.WSE", true);
  if (!writer.Writing()) GTEST_SKIP() << "no process namespace of its own can be made here (needs root)";
  const std::set<std::string> writing = Names(folder.Path());
  ASSERT_EQ(writing.size(), 1u);
  EXPECT_TRUE(writing.begin()->starts_with(".env.WSE.nupeluka-1-")) << *writing.begin();
  platform::RemoveStaleTemporaryFiles(platform::NativePath{folder.Path().string()});
  EXPECT_EQ(Names(folder.Path()), writing);
  writer.Kill();
  platform::RemoveStaleTemporaryFiles(platform::NativePath{folder.Path().string()});
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{});
}

// A save into another folder (a report, a linked file's folder) removes
// what an ended program left there.
TEST(AtomicFile, ASaveClearsItsFolderOfAbandonedTemporaries) {
  ScratchFolder folder;
  fs::create_directory(folder / "reports");
  LeftBehind(folder / "reports" / "old.TXT");
  Write(folder / "reports" / "kept.TXT", "kept");
  platform::AtomicFile file(platform::NativePath{(folder / "reports" / "new.TXT").string()});
  std::set<std::string> names = Names(folder / "reports");
  EXPECT_EQ(names.size(), 2u);
  EXPECT_TRUE(names.contains("kept.TXT"));
  EXPECT_TRUE(names.begin()->starts_with(".new.TXT.nupeluka-")) << *names.begin();
}

}  // namespace
