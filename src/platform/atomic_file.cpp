#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>

#include "platform/error.h"
#include "platform/file_errors.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr size_t kBufferSize = 256 * 1024;
constexpr std::string_view kTemporaryMark = ".nupeluka-";
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 8;

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Where the bytes of `path` belong: the path itself, or the end of the chain
// of symbolic links that starts there.
std::string Destination(const std::string& path) {
  std::string at = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
    char target[PATH_MAX];
    ssize_t length = readlink(at.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return at;
    std::string link(target, static_cast<size_t>(length));
    at = link.starts_with('/') ? link : FolderOf(at) + "/" + link;
  }
  return at;
}

// Only a regular file with write permission is replaced: never a folder, a
// device, a pipe, or a name that cannot be examined (a loop of links).
bool StandsInTheWay(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return errno != ENOENT;
  return !S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string RandomSuffix() {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kSuffixDigits.size() - 1);
  std::string suffix;
  for (size_t i = 0; i < kRandomLength; ++i) suffix += kSuffixDigits[pick(generator)];
  return suffix;
}

// "dir/.name.nupeluka-<pid>-xxxxxxxx": hidden, never matching the name's own
// wildcard, longer than the final name (so that the final name fits where
// it fits), and telling which process writes it.
std::string TemporaryName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + "." + path.substr(start) + std::string(kTemporaryMark) + std::to_string(getpid()) +
         "-" + RandomSuffix();
}

// The process that writes a temporary file of that name, or 0 when the name
// is not one of ours.
pid_t WriterOf(std::string_view name) {
  size_t mark = name.rfind(kTemporaryMark);
  if (!name.starts_with('.') || mark == std::string_view::npos) return 0;
  std::string_view rest = name.substr(mark + kTemporaryMark.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || rest.size() != dash + 1 + kRandomLength) return 0;
  if (rest.find_first_not_of("0123456789") != dash) return 0;
  if (rest.substr(dash + 1).find_first_not_of(kSuffixDigits) != std::string_view::npos) return 0;
  return static_cast<pid_t>(std::stol(std::string(rest.substr(0, dash))));
}

bool IsRunning(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The new file takes over what the user may set of the replaced one: the
// owner and group first, since changing them clears set-user-ID bits.
void TakeOverAttributes(int fd, const std::string& replaced) {
  struct stat st {};
  if (stat(replaced.c_str(), &st) != 0) return;
  if (fchown(fd, st.st_uid, st.st_gid) != 0 && fchown(fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
    // Neither may be set by this user: the new file stays the user's own.
  }
  fchmod(fd, st.st_mode & 07777);
}

// Makes the new name last; the file is in place whatever this reports.
void SyncFolderOf(const std::string& path) {
  int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

AtomicFile::AtomicFile(const NativePath& path) {
  if (!path.bytes.empty()) path_ = Destination(path.bytes);
  if (!path_.empty() && !StandsInTheWay(path_)) {
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
      temporary_ = TemporaryName(path_);
      fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
  }
  if (fd_ < 0) {
    temporary_.clear();
    throw Error(CannotCreateMessage(Cp932FromUtf8(path.bytes)));
  }
  TakeOverAttributes(fd_, path_);
}

AtomicFile::~AtomicFile() { Abandon(); }

bool AtomicFile::Write(std::string_view bytes) {
  if (buffer_.size() + bytes.size() > kBufferSize && !Flush()) return false;
  if (bytes.size() >= kBufferSize) return WriteThrough(bytes);
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  buffer_.append(bytes);
  return !failed_;
}

bool AtomicFile::Flush() {
  bool written = WriteThrough(buffer_);
  buffer_.clear();
  return written;
}

bool AtomicFile::WriteThrough(std::string_view bytes) {
  size_t written = 0;
  while (!failed_ && written < bytes.size()) {
    ssize_t n = fd_ < 0 ? -1 : write(fd_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      failed_ = true;
    }
  }
  return !failed_;
}

bool AtomicFile::Commit() {
  if (fd_ < 0 || !Flush()) {
    Abandon();
    return false;
  }
  bool stored = fsync(fd_) == 0;
  stored = close(fd_) == 0 && stored;
  fd_ = -1;
  if (stored && rename(temporary_.c_str(), path_.c_str()) == 0) {
    temporary_.clear();
    SyncFolderOf(path_);
    return true;
  }
  Abandon();
  return false;
}

void AtomicFile::Abandon() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) unlink(temporary_.c_str());
  temporary_.clear();
  buffer_.clear();
}

void RemoveStaleTemporaryFiles(const NativePath& directory) {
  DIR* dir = opendir(directory.bytes.c_str());
  if (dir == nullptr) return;
  int fd = dirfd(dir);
  while (const dirent* d = readdir(dir)) {
    pid_t writer = WriterOf(d->d_name);
    if (writer > 0 && !IsRunning(writer)) unlinkat(fd, d->d_name, 0);
  }
  closedir(dir);
}

}  // namespace platform
