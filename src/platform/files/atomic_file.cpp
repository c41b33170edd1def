#include "platform/files/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>

#include "platform/files/file_attributes.h"
#include "platform/files/file_errors.h"
#include "platform/text/error.h"
#include "platform/text/text_codec.h"

namespace platform {
namespace {

constexpr size_t kBufferSize = 256 * 1024;
constexpr int kMostLinksFollowed = 40;

// Where the bytes of a path belong: a name in an open folder, and what
// stands there now, if anything.
struct Destination {
  UniqueFd folder;
  std::string name;
  std::optional<struct stat> existing;
};

// "a/b/c" as "a/b" and "c", "c" as "." and "c", "/c" as "/" and "c".
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

UniqueFd OpenFolder(int at, const std::string& folder) {
  return UniqueFd(openat(at, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool IsPlainName(const std::string& name) { return !name.empty() && name != "." && name != ".."; }

// The kernel's rule for shared folders: in a sticky folder that everybody
// may write to, a link is followed, and a regular file opened to be
// written, only when it belongs to the user or to the folder's owner.
bool TrustedIn(int folder, const struct stat& what) {
  struct stat shared {};
  if (fstat(folder, &shared) != 0) return false;
  bool open_to_all = (shared.st_mode & S_ISVTX) && (shared.st_mode & S_IWOTH);
  return !open_to_all || what.st_uid == geteuid() || what.st_uid == shared.st_uid;
}

std::optional<std::string> LinkTarget(int folder, const std::string& name) {
  char target[PATH_MAX];
  ssize_t length = readlinkat(folder, name.c_str(), target, sizeof target);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof target) return std::nullopt;
  return std::string(target, static_cast<size_t>(length));
}

// Follows the links that start at `path`, where they may be followed, to
// the name the file is written under. Nothing, with the system's error
// number in `cause`, when a link may not be followed or leads nowhere a file
// can be.
std::optional<Destination> Resolve(const std::string& path, int& cause) {
  auto [folder, name] = SplitPath(path);
  Destination at{OpenFolder(AT_FDCWD, folder), name, std::nullopt};
  for (int hops = 0; hops <= kMostLinksFollowed; ++hops) {
    if (!at.folder.Valid()) {
      cause = errno;
      return std::nullopt;
    }
    if (!IsPlainName(at.name)) {
      cause = EISDIR;
      return std::nullopt;
    }
    struct stat st {};
    if (fstatat(at.folder.Get(), at.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      cause = errno;
      if (errno != ENOENT) return std::nullopt;
      return at;
    }
    if (!S_ISLNK(st.st_mode)) {
      at.existing = st;
      return at;
    }
    std::optional<std::string> target = LinkTarget(at.folder.Get(), at.name);
    if (!target || !TrustedIn(at.folder.Get(), st)) {
      cause = target ? EACCES : errno;
      return std::nullopt;
    }
    auto [next_folder, next_name] = SplitPath(*target);
    at.folder = OpenFolder(at.folder.Get(), next_folder);
    at.name = next_name;
  }
  cause = ELOOP;
  return std::nullopt;
}

// Why the file found at the destination may not be replaced, as the
// system's error number; 0 when it may. Only a regular file with write
// permission and no other name is replaced: never a folder, a device or a
// pipe, nor another user's file in a shared folder.
int RefusalToReplace(int folder, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EEXIST;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || !TrustedIn(folder, st)) return EACCES;
  if (st.st_nlink != 1) return EMLINK;
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Whether `name` in `folder` is still the file open as `fd`.
bool StillNamed(int folder, const std::string& name, int fd) {
  struct stat named {}, open {};
  return fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && fstat(fd, &open) == 0 &&
         SameFile(named, open);
}

// ".<name>.nupeluka-<pid>-<5 random><3 check>": hidden, never matching the
// name's own wildcard, telling which process writes it, and ending in a check
// over the rest that a name made by hand hardly ever has.
constexpr std::string_view kTemporaryMark = ".nupeluka-";
constexpr std::string_view kSuffixDigits = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr size_t kRandomLength = 5;
constexpr size_t kCheckLength = 3;

std::string CheckOf(std::string_view text) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char c : text) hash = (hash ^ c) * 16777619u;
  const auto base = static_cast<std::uint32_t>(kSuffixDigits.size());
  std::string check;
  for (size_t i = 0; i < kCheckLength; ++i, hash /= base) check += kSuffixDigits[hash % base];
  return check;
}

std::string TemporaryName(const std::string& name) {
  static std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<size_t> pick(0, kSuffixDigits.size() - 1);
  std::string temporary = "." + name + std::string(kTemporaryMark) + std::to_string(getpid()) + "-";
  for (size_t i = 0; i < kRandomLength; ++i) temporary += kSuffixDigits[pick(generator)];
  return temporary + CheckOf(temporary);
}

bool IsTemporaryName(std::string_view name) {
  size_t mark = name.rfind(kTemporaryMark);
  if (!name.starts_with('.') || mark == std::string_view::npos || mark < 2) return false;
  std::string_view rest = name.substr(mark + kTemporaryMark.size());
  size_t dash = rest.find('-');
  const size_t tail = kRandomLength + kCheckLength;
  if (dash == 0 || dash == std::string_view::npos || dash > 10 || rest.size() != dash + 1 + tail) return false;
  if (rest.find_first_not_of("0123456789") != dash) return false;
  if (rest.substr(dash + 1).find_first_not_of(kSuffixDigits) != std::string_view::npos) return false;
  return name.substr(name.size() - kCheckLength) == CheckOf(name.substr(0, name.size() - kCheckLength));
}

// A new temporary beside `name`, locked for as long as it is open: a
// clean-up that finds it locked leaves it alone. Where the file system
// refuses locks it stays unlocked, which a clean-up there takes for a
// temporary at work too. Nothing, with the system's error number in
// `cause`, when none can be made.
UniqueFd CreateTemporary(int folder, const std::string& name, mode_t mode, std::string& temporary, int& cause) {
  cause = EEXIST;
  for (int attempt = 0; attempt < 16; ++attempt) {
    temporary = TemporaryName(name);
    UniqueFd fd(openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (!fd.Valid()) {
      cause = errno;
      if (errno == EEXIST) continue;
      break;
    }
    // Held already: a clean-up found it before it was locked. It goes, by
    // its own hand or by this one, and another name is tried.
    const bool held = flock(fd.Get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    if (!StillNamed(folder, temporary, fd.Get())) continue;
    if (!held) return fd;
    unlinkat(folder, temporary.c_str(), 0);
    cause = EWOULDBLOCK;
  }
  temporary.clear();
  return UniqueFd();
}

// Removes one temporary when it is the user's and provably stale: locked by
// nobody. Where the file system refuses locks nothing can prove that, and
// it stays.
void RemoveIfStale(int folder, const char* name) {
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  UniqueFd fd(openat(folder, name, O_RDONLY | flags));
  if (!fd.Valid()) fd.Reset(openat(folder, name, O_WRONLY | flags));
  struct stat st {};
  if (!fd.Valid() || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) return;
  if (flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return;  // its writer is at work, or locks are refused
  if (StillNamed(folder, name, fd.Get())) unlinkat(folder, name, 0);
}

void RemoveStaleIn(int folder) {
  DIR* dir = fdopendir(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir == nullptr) return;
  while (const dirent* d = readdir(dir)) {
    if (IsTemporaryName(d->d_name)) RemoveIfStale(folder, d->d_name);
  }
  closedir(dir);
}

}  // namespace

AtomicFile::AtomicFile(const NativePath& path) {
  int cause = 0;
  std::optional<Destination> destination = Resolve(path.bytes, cause);
  if (destination && destination->existing) cause = RefusalToReplace(destination->folder.Get(), *destination->existing);
  if (destination && (!destination->existing || cause == 0)) {
    folder_ = std::move(destination->folder);
    name_ = std::move(destination->name);
    RemoveStaleIn(folder_.Get());
    // Only the owner may read it until it has the replaced file's permissions.
    const mode_t mode = destination->existing ? 0600 : 0666;
    file_ = CreateTemporary(folder_.Get(), name_, mode, temporary_, cause);
    if (file_.Valid() && destination->existing &&
        !HandOnAttributes(folder_.Get(), name_, *destination->existing, file_.Get())) {
      cause = errno;
      Abandon();
    }
  }
  if (!file_.Valid()) throw CannotCreate(Cp932FromUtf8(path.bytes), cause);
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
    ssize_t n = file_.Valid() ? write(file_.Get(), bytes.data() + written, bytes.size() - written) : -1;
    if (n > 0) {
      written += static_cast<size_t>(n);
    } else if (n == 0 || errno != EINTR) {
      Fail(n == 0 ? EIO : errno);
    }
  }
  return !failed_;
}

bool AtomicFile::Commit() {
  if (!PutInPlace()) {
    Abandon();
    return false;
  }
  // Closed, and so unlocked, only once the temporary's name is gone.
  temporary_.clear();
  file_.Reset();
  fsync(folder_.Get());  // makes the new name last; the file is in place whatever this reports
  return true;
}

bool AtomicFile::PutInPlace() {
  if (!file_.Valid()) Fail(EBADF);
  if (failed_ || !Flush()) return false;
  if (fsync(file_.Get()) != 0) {
    Fail(errno);
    return false;
  }
  // Put in place only while it is still this file, which nothing but a
  // lock or its name and owner keep safe.
  if (!StillNamed(folder_.Get(), temporary_, file_.Get())) {
    Fail(ENOENT);
    return false;
  }
  if (renameat(folder_.Get(), temporary_.c_str(), folder_.Get(), name_.c_str()) != 0) {
    Fail(errno);
    return false;
  }
  return true;
}

void AtomicFile::Fail(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
}

void AtomicFile::Abandon() {
  if (!temporary_.empty() && file_.Valid() && StillNamed(folder_.Get(), temporary_, file_.Get())) {
    unlinkat(folder_.Get(), temporary_.c_str(), 0);
  }
  temporary_.clear();
  file_.Reset();
  buffer_.clear();
}

void RemoveStaleTemporaryFiles(const NativePath& directory) {
  UniqueFd folder = OpenFolder(AT_FDCWD, directory.bytes);
  if (folder.Valid()) RemoveStaleIn(folder.Get());
}

}  // namespace platform
