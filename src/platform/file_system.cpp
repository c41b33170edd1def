/*
 * Finds well-known folders, converts file times, and lists, matches and deletes files through
 * POSIX calls. The two system folder lookups share one Wine prefix search and fall back to Unix
 * folders when it comes back empty. A listing works one match ahead: Open and Next both move on to
 * the following match, reached_ tells whether there is one, and its details are read only when
 * Next is asked for it. Names are matched in CP932, but the disk's own bytes are kept for the
 * calls that examine them.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <link.h>

#include "platform/text_codec.h"

namespace platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WinePrefixWindows() {
  std::string prefix;
  // An empty variable counts as unset. A WINEPREFIX that is set decides alone: without
  // drive_c/windows in it the result is empty, and ~/.wine is not tried.
  if (const char* env = std::getenv("WINEPREFIX"); env && *env) {
    prefix = env;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    prefix = std::string(home) + "/.wine";
  } else {
    return {};
  }
  std::string windows = prefix + "/drive_c/windows";
  return IsDirectory(windows) ? windows : std::string();
}

// The folder of the loaded C library, for example /usr/lib/x86_64-linux-gnu.
std::string CLibraryDirectory() {
  Dl_info info{};
  // Asks the loader which file holds getenv; realpath then follows links, so the folder is the one
  // the library really lies in.
  if (dladdr(reinterpret_cast<void*>(&std::getenv), &info) && info.dli_fname) {
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) {
      std::string path = resolved;
      auto slash = path.rfind('/');
      if (slash != std::string::npos && slash > 0) return path.substr(0, slash);
    }
  }
  return "/usr/lib";
}

bool IsReadableDirectory(const std::string& path) {
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  closedir(dir);
  return true;
}

void FillFromStat(const struct stat& st, FindData& entry) {
  entry.directory = S_ISDIR(st.st_mode);
  entry.size = static_cast<std::uint64_t>(st.st_size);
  entry.last_write = static_cast<std::int64_t>(st.st_mtim.tv_sec);
}

}  // namespace

std::optional<std::string> GetCurrentDirectory() {
  std::string buffer(256, '\0');
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  // Linux can report a folder outside the current root with a prefix in place of the leading
  // slash, so such a result is refused.
  if (buffer.empty() || buffer[0] != '/' || !IsReadableDirectory(buffer)) return std::nullopt;
  return buffer;
}

std::string GetWindowsDirectory() {
  std::string windows = WinePrefixWindows();
  return windows.empty() ? "/etc" : windows;
}

std::string GetSystemDirectory() {
  std::string windows = WinePrefixWindows();
  return windows.empty() ? CLibraryDirectory() : windows + "/system32";
}

LocalTime ToLocalTime(std::int64_t unix_seconds) {
  auto t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return {};
  // The C library counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  if (pattern == "*.*") return true;
  // Iterative glob with one backtrack point for the last '*'.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || AsciiUpper(pattern[p]) == AsciiUpper(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // Lets the last '*' take one more byte and tries again. With "aab" and "*ab", the first 'a'
      // fits, 'b' fails against the second 'a', and the retry from there matches.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// The open folder of a search, closed when the search ends.
struct DirectoryListing::Folder {
  explicit Folder(DIR* opened) : dir(opened) {}
  ~Folder() { closedir(dir); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  DIR* dir;
};

DirectoryListing::DirectoryListing() = default;

DirectoryListing::~DirectoryListing() = default;

bool DirectoryListing::Open(std::string_view directory, std::string_view pattern) {
  folder_.reset();
  reached_ = false;
  DIR* dir = opendir(std::string(directory).c_str());
  if (dir == nullptr) return false;
  folder_ = std::make_unique<Folder>(dir);
  pattern_ = pattern;
  return Advance();
}

bool DirectoryListing::Advance() {
  reached_ = false;
  if (!folder_) return false;
  while (const dirent* d = readdir(folder_->dir)) {
    if (pattern_ == "*.*" || MatchesWildcard(Cp932FromUtf8(d->d_name), pattern_)) {
      // Copied, because the next readdir may overwrite the entry.
      name_ = d->d_name;
      directory_hint_ = d->d_type == DT_DIR;
      reached_ = true;
      return true;
    }
  }
  // Closing the folder at the end makes later calls return false at once.
  folder_.reset();
  return false;
}

bool DirectoryListing::Next(FindData& entry) {
  for (; reached_; Advance()) {
    int fd = dirfd(folder_->dir);
    struct stat st {};
    entry = FindData{};
    entry.name = Cp932FromUtf8(name_);
    entry.disk_name = name_;
    // The second try describes a dangling link itself; errno below comes from that try.
    if (fstatat(fd, name_.c_str(), &st, 0) == 0 || fstatat(fd, name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
      FillFromStat(st, entry);
    } else if (errno == ENOENT) {
      continue;  // gone since the search started
    } else {
      entry.directory = directory_hint_;
    }
    // Moves on only after the entry is filled, since this overwrites name_ and directory_hint_ and
    // may close the folder.
    Advance();
    return true;
  }
  return false;
}

std::string DiskName(std::string_view cp932) {
  return Utf8FromCp932(cp932).value_or(std::string(cp932));
}

bool SomethingAt(const std::string& disk_path) {
  struct stat status {};
  // Does not follow links, so a dangling one counts as something.
  return lstat(disk_path.c_str(), &status) == 0;
}

bool DeleteFile(std::string_view path) {
  const std::string disk(path);
  struct stat st {};
  if (disk.empty() || lstat(disk.c_str(), &st) != 0) return false;
  // unlink heeds the folder's permissions, not the file's, so write bits are tested here: 0444 is
  // refused, 0644 passes.
  if (S_ISDIR(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return unlink(disk.c_str()) == 0;
}

}  // namespace platform
