// A tiny file system for write-failure tests: a tmpfs of a few pages mounted
// on a folder in this thread's own mount namespace, gone when it goes.
#pragma once

#include <filesystem>
#include <string>

namespace capture_testing {

class SmallDevice {
 public:
  SmallDevice(const std::filesystem::path& mount_point, const char* size);
  ~SmallDevice();
  SmallDevice(const SmallDevice&) = delete;
  SmallDevice& operator=(const SmallDevice&) = delete;

  bool Mounted() const { return problem_.empty(); }
  // Why it could not be mounted: the reason for skipping a test.
  const std::string& Problem() const { return problem_; }

 private:
  std::filesystem::path mount_point_;
  std::string problem_;
};

}  // namespace capture_testing
