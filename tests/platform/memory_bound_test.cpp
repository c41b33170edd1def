// The memory bound of large reads: what the memory cgroups leave, read from
// cgroup files laid out by the test, and from a cgroup of its own where the
// machine lets it make one.
#include "platform/memory/large_memory.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr std::uint64_t kNoLimit = std::numeric_limits<std::uint64_t>::max();

class FakeCgroups : public testing::Test {
 protected:
  FakeCgroups() {
    std::string pattern = (fs::temp_directory_path() / "nupeluka-cgroup-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~FakeCgroups() override { fs::remove_all(root_); }

  // Writes a cgroup file below the root.
  void Put(const std::string& file, const std::string& text) {
    fs::create_directories((root_ / file).parent_path());
    std::ofstream(root_ / file) << text << "\n";
  }
  std::uint64_t Left(const std::string& membership, std::uint64_t swap_free = 0) {
    Put("membership", membership);
    return platform::CgroupMemoryLeft(root_.string(), (root_ / "membership").string(), swap_free);
  }
  static std::string Mib(std::uint64_t mib) { return std::to_string(mib * kMiB); }

  fs::path root_;
};

TEST_F(FakeCgroups, Version2LimitLessUseWithTheCacheThatCanBeTakenBack) {
  Put("app/memory.max", Mib(500));
  Put("app/memory.current", Mib(300));
  Put("app/memory.stat", "anon 1000\ninactive_file " + Mib(20) + "\nactive_file " + Mib(50));
  Put("app/memory.swap.max", "0");
  Put("app/memory.swap.current", "0");
  EXPECT_EQ(Left("0::/app", 100 * kMiB), 220 * kMiB);
  // Swap the cgroup may use, as far as the system has it.
  Put("app/memory.swap.max", "max");
  EXPECT_EQ(Left("0::/app", 100 * kMiB), 320 * kMiB);
  Put("app/memory.swap.max", Mib(30));
  Put("app/memory.swap.current", Mib(10));
  EXPECT_EQ(Left("0::/app", 100 * kMiB), 240 * kMiB);
}

TEST_F(FakeCgroups, TheTightestCgroupOnThePathUpCounts) {
  Put("memory.max", "max");  // the root of a container's own cgroups
  Put("memory.current", Mib(900));
  Put("user.slice/memory.max", Mib(400));
  Put("user.slice/memory.current", Mib(380));
  Put("user.slice/app/memory.max", "max");
  Put("user.slice/app/memory.current", Mib(100));
  EXPECT_EQ(Left("0::/user.slice/app"), 20 * kMiB);
  // Used beyond the limit: nothing left.
  Put("user.slice/memory.current", Mib(401));
  EXPECT_EQ(Left("0::/user.slice/app"), 0u);
  // A container sees its own cgroup as the root.
  Put("memory.max", Mib(1000));
  EXPECT_EQ(Left("0::/"), 100 * kMiB);
}

TEST_F(FakeCgroups, Version1MemoryAndMemoryWithSwap) {
  const std::string app = "memory/process_api/app/";
  Put(app + "memory.limit_in_bytes", Mib(500));
  Put(app + "memory.usage_in_bytes", Mib(450));
  Put(app + "memory.stat", "cache 7\ninactive_file 1\ntotal_inactive_file " + Mib(10));
  Put("memory/memory.limit_in_bytes", "9223372036854771712");
  Put("memory/memory.usage_in_bytes", Mib(3000));
  EXPECT_EQ(Left("12:pids:/x\n4:memory:/process_api/app\n0::/", 0), 60 * kMiB);
  EXPECT_EQ(Left("4:cpu,memory:/process_api/app", 100 * kMiB), 160 * kMiB);
  // Memory and swap together may leave less.
  Put(app + "memory.memsw.limit_in_bytes", Mib(520));
  Put(app + "memory.memsw.usage_in_bytes", Mib(500));
  EXPECT_EQ(Left("4:memory:/process_api/app", 100 * kMiB), 30 * kMiB);
}

TEST_F(FakeCgroups, NoLimitWhereNothingSetsOneOrNothingCanBeRead) {
  Put("app/memory.max", "max");
  Put("app/memory.current", Mib(100));
  for (const char* membership : {"0::/app", "0::/elsewhere", "4:cpu:/app", "nonsense", ""}) {
    EXPECT_EQ(Left(membership, 100 * kMiB), kNoLimit) << membership;
  }
  EXPECT_EQ(platform::CgroupMemoryLeft(root_.string(), (root_ / "missing").string(), 0), kNoLimit);
}

// The system's free swap, which a cgroup's process may use beyond its limit.
std::uint64_t SwapFree() {
  std::ifstream meminfo("/proc/meminfo");
  std::string field;
  std::uint64_t kib = 0;
  while (meminfo >> field >> kib) {
    if (field == "SwapFree:") return kib * 1024;
    meminfo.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return 0;
}

// A cgroup of the test's own with a limit of 64 MiB: a process in it cannot
// have 128 MiB more (beside the swap it may use), but can have 1 MiB.
TEST(RealCgroup, AProcessInALimitedCgroupIsRefusedWhatTheLimitLeavesNot) {
  std::ifstream membership("/proc/self/cgroup");
  std::string line, folder, limit_file;
  while (std::getline(membership, line) && folder.empty()) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    if (controllers.find(",memory,") != std::string::npos) {
      folder = "/sys/fs/cgroup/memory" + line.substr(second + 1);
      limit_file = "memory.limit_in_bytes";
    } else if (controllers == ",," && fs::exists("/sys/fs/cgroup/cgroup.controllers")) {
      folder = "/sys/fs/cgroup" + line.substr(second + 1);
      limit_file = "memory.max";
    }
  }
  const fs::path own = fs::path(folder) / ("nupeluka-test-" + std::to_string(getpid()));
  std::error_code error;
  if (folder.empty() || !fs::create_directory(own, error)) {
    GTEST_SKIP() << "no memory cgroup can be made here (needs root and a writable cgroup file system)";
  }
  const bool limited = static_cast<bool>(std::ofstream(own / limit_file) << 64 * kMiB << std::flush);
  if (!limited || !fs::exists(own / limit_file)) {
    fs::remove(own, error);
    GTEST_SKIP() << "this cgroup takes no memory limit";
  }
  const pid_t child = fork();
  if (child == 0) {
    if (!(std::ofstream(own / "cgroup.procs") << getpid() << std::flush)) _exit(3);
    _exit(platform::MemoryCanHold(1 * kMiB) && !platform::MemoryCanHold(128 * kMiB + SwapFree()) ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  fs::remove(own, error);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 3) GTEST_SKIP() << "a process cannot be moved into the cgroup";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
