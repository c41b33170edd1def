#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/error.h"
#include "platform/file_stream.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace platform {
namespace {

// A folder, or a file without write permission, cannot be replaced.
bool StandsInTheWay(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string RandomSuffix() {
  static std::mt19937 generator{std::random_device{}()};
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::uniform_int_distribution<size_t> pick(0, sizeof kDigits - 2);
  std::string suffix = ".";
  for (int i = 0; i < 8; ++i) suffix += kDigits[pick(generator)];
  return suffix;
}

// "dir/.name.xxxxxxxx": hidden, never matching the name's own wildcard, and
// longer than the final name, so that the final name fits where it fits.
std::string TemporaryName(const std::string& path) {
  size_t slash = path.rfind('/');
  size_t start = slash == std::string::npos ? 0 : slash + 1;
  return path.substr(0, start) + "." + path.substr(start) + RandomSuffix();
}

// Makes the new name last; the file is in place whatever this reports.
void SyncFolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

AtomicFile::AtomicFile(std::string_view path) : AtomicFile(NativePath{DiskPath(path)}, std::string(path)) {}

AtomicFile::AtomicFile(const NativePath& path) : AtomicFile(path, Cp932FromUtf8(path.bytes)) {}

AtomicFile::AtomicFile(const NativePath& path, const std::string& shown_path) : path_(path.bytes) {
  if (!path_.empty() && !StandsInTheWay(path_)) {
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
      temporary_ = TemporaryName(path_);
      fd_ = open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ < 0 && errno != EEXIST) break;
    }
  }
  if (fd_ < 0) throw Error(CannotCreateMessage(shown_path));
}

AtomicFile::~AtomicFile() { Abandon(); }

size_t AtomicFile::Write(std::string_view bytes) {
  size_t written = 0;
  while (fd_ >= 0 && written < bytes.size()) {
    ssize_t n = write(fd_, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  return written;
}

bool AtomicFile::Commit() {
  if (fd_ < 0) return false;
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
}

}  // namespace platform
