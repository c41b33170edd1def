/*
 * Opens a path without waiting, keeps the descriptor only for a regular file, and repeats reads
 * that a signal interrupts.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

RegularFile::RegularFile(const std::string& disk_path)
    : fd_(::open(disk_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)) {
  if (!fd_.Valid()) open_error_ = errno;
  struct stat status {};
  // Asking the open descriptor ties kind and size to the file Read uses, even if the name changes
  // meanwhile.
  if (fd_.Valid() && (::fstat(fd_.Get(), &status) != 0 || !S_ISREG(status.st_mode))) fd_.Reset();
  if (fd_.Valid()) size_ = static_cast<std::uint64_t>(status.st_size);
}

long RegularFile::Read(char* into, size_t bytes) const {
  ssize_t got = 0;
  do {
    got = ::read(fd_.Get(), into, bytes);
  } while (got < 0 && errno == EINTR);
  return static_cast<long>(got);
}

}  // namespace platform
