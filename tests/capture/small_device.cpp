/*
 * Mounts a tmpfs of a given size for one test and detaches it at the end; the first step that
 * fails leaves its reason in problem_, which also marks the device as not mounted.
 */
#include "small_device.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace capture_testing {

// The new namespace and the private propagation must come before the tmpfs, so that the mount does
// not spread to the rest of the system.
SmallDevice::SmallDevice(const std::filesystem::path& mount_point, const char* size) : mount_point_(mount_point) {
  std::filesystem::create_directories(mount_point_);
  std::string options = std::string("size=") + size;
  if (geteuid() != 0) {
    problem_ = "mounting a small tmpfs needs root; skipped as an ordinary user";
  } else if (unshare(CLONE_NEWNS) != 0) {
    problem_ = std::string("no mount namespace of our own: ") + std::strerror(errno);
  } else if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    problem_ = std::string("mounts cannot be made private: ") + std::strerror(errno);
  } else if (mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    problem_ = std::string("tmpfs cannot be mounted: ") + std::strerror(errno);
  }
}

SmallDevice::~SmallDevice() {
  if (Mounted()) umount2(mount_point_.c_str(), MNT_DETACH);
}

}  // namespace capture_testing
