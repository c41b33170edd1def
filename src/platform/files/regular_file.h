// A regular file opened for reading without ever waiting on what else may
// bear its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/files/unique_fd.h"

namespace platform {

class RegularFile {
 public:
  // Opens the file at a path as the disk spells it. A FIFO, a device or a
  // folder is never waited on and not kept open; a link to a regular file
  // is followed.
  explicit RegularFile(const std::string& disk_path);

  bool IsOpen() const { return fd_.Valid(); }
  // Why the file is not open: the error number of the opening, or 0 when
  // what bears the name is no regular file.
  int OpenError() const { return open_error_; }
  std::uint64_t SizeWhenOpened() const { return size_; }
  // Reads up to `bytes` into `into`: how many were read, 0 at the end, -1
  // on an error.
  long Read(char* into, size_t bytes) const;

 private:
  UniqueFd fd_;
  int open_error_ = 0;
  std::uint64_t size_ = 0;
};

}  // namespace platform
