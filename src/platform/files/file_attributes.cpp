#include "platform/files/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace platform {
namespace {

constexpr std::string_view kAccessAcl = "system.posix_acl_access";
// Every new file is labelled by the system's own policy.
constexpr std::string_view kSecurityLabel = "security.selinux";

// The replaced file by a path that goes through its open folder, so that the
// name is looked up where the file was found.
std::string PathThrough(int folder, const std::string& name) {
  return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

// The names of the file's extended attributes, each ended by a NUL; nothing
// on a file system without them. False when they cannot be listed.
bool AttributeNames(const std::string& path, std::string& names) {
  ssize_t size = llistxattr(path.c_str(), nullptr, 0);
  if (size > 0) {
    names.resize(static_cast<size_t>(size));
    size = llistxattr(path.c_str(), names.data(), names.size());
  }
  if (size < 0) return errno == ENOTSUP;
  names.resize(static_cast<size_t>(size));
  return true;
}

bool CopyAttribute(const std::string& from, const char* name, int to) {
  ssize_t size = lgetxattr(from.c_str(), name, nullptr, 0);
  std::string value(size > 0 ? static_cast<size_t>(size) : 0, '\0');
  if (size > 0) size = lgetxattr(from.c_str(), name, value.data(), value.size());
  return size >= 0 && fsetxattr(to, name, value.data(), static_cast<size_t>(size), 0) == 0;
}

bool CopyAttributes(int folder, const std::string& name, int to) {
  const std::string from = PathThrough(folder, name);
  std::string names;
  if (!AttributeNames(from, names)) return false;
  bool had_acl = false;
  for (size_t at = 0; at < names.size(); at = names.find('\0', at) + 1) {
    const char* attribute = names.c_str() + at;
    had_acl = had_acl || attribute == kAccessAcl;
    if (attribute != kSecurityLabel && !CopyAttribute(from, attribute, to)) return false;
  }
  // A list the folder's default list gave the new file, the old one had not.
  if (!had_acl && fremovexattr(to, kAccessAcl.data()) != 0 && errno != ENODATA && errno != ENOTSUP) return false;
  return true;
}

}  // namespace

bool HandOnAttributes(int folder, const std::string& name, const struct stat& replaced, int to) {
  // Owner and group first, since changing them clears set-user-ID bits.
  if (fchown(to, replaced.st_uid, replaced.st_gid) != 0 && fchown(to, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
    // Neither may be set by this user: the new file stays the user's own.
  }
  return fchmod(to, replaced.st_mode & 07777) == 0 && CopyAttributes(folder, name, to);
}

}  // namespace platform
