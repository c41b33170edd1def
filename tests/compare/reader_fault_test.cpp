// The reader on a disk that fails: every read of one file from a given
// offset on ends with EIO. This executable's own read() stands in for the C
// library's.
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "compare/environment_reader.h"

namespace {

std::string faulty_path;      // the file whose reads fail
off_t faulty_from = LLONG_MAX;  // from this offset on

bool Fails(int fd) {
  if (faulty_path.empty()) return false;
  char target[PATH_MAX];
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t length = readlink(link.c_str(), target, sizeof target);
  return length > 0 && std::string(target, static_cast<size_t>(length)) == faulty_path &&
         lseek(fd, 0, SEEK_CUR) >= faulty_from;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  if (Fails(fd)) {
    errno = EIO;
    return -1;
  }
  return syscall(SYS_read, fd, buffer, count);
}

namespace {

namespace fs = std::filesystem;

// A file whose last entry line is cut by the end of the reader's first
// 256 KiB block: a failed read there must not leave the line shorter.
TEST(ReaderOnAFailingDisk, AReadErrorIsNeverTakenForTheEndOfTheFile) {
  const fs::path path = fs::temp_directory_path() / ("nupeluka-eio-" + std::to_string(getpid()) + ".WSE");
  const std::string head = "[* Windows Folder *]\r\n1\r\n";
  const std::string system = "\r\n[* System Folder *]\r\n1\r\n";
  const std::string last = "x.dll \t *5 \t \\01/02/2003 \t 04:05:06\r\n";
  const size_t block = 256 * 1024;
  // The block ends inside the last line's date.
  const std::string filler(block - head.size() - system.size() - 20, 'f');
  std::ofstream(path, std::ios::binary) << head << filler << system << last;

  const struct {
    off_t fails_from;
    compare::ReadOutcome expected;
  } cases[] = {{LLONG_MAX, compare::ReadOutcome::Loaded}, {static_cast<off_t>(block), compare::ReadOutcome::ReadFailure},
               {0, compare::ReadOutcome::ReadFailure}};
  for (const auto& c : cases) {
    model::EnvironmentTable windows, system_table;
    faulty_path = fs::canonical(path).string();
    faulty_from = c.fails_from;
    progress::NoProgress progress;
    compare::ReadOutcome outcome = compare::ReadEnvironmentContent(path.string(), windows, system_table, progress);
    faulty_path.clear();
    EXPECT_EQ(outcome, c.expected) << "reads failing from " << c.fails_from;
    if (outcome == compare::ReadOutcome::Loaded) {
      ASSERT_EQ(system_table.count, 1);
      EXPECT_EQ(system_table.entries, std::vector<std::string>{"x.dll \t *5 \t \\01/02/2003 \t 04:05:06\n"});
    }
  }
  fs::remove(path);
}

}  // namespace
