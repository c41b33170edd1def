// Operating-system services the program needs, in the shape its callers
// expect: CP932 paths, the platform's wildcard rules, local calendar times.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The process's current directory.
std::string GetCurrentDirectory();

// The Windows folder and the System folder: those of the Wine prefix
// ($WINEPREFIX, default ~/.wine) when it has a drive_c/windows folder;
// otherwise /etc and the folder that holds the C library.
std::string GetWindowsDirectory();
std::string GetSystemDirectory();

// A file's last-write time split into local calendar fields, with the
// time-zone offset in force at that time.
struct LocalTime {
  int year = 0;
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalTime ToLocalTime(std::int64_t unix_seconds);

// One entry of a directory listing.
struct FindData {
  bool directory = false;
  std::uint64_t size = 0;
  std::int64_t last_write = 0;  // seconds since 1970-01-01 UTC
  std::string name;             // CP932
};

// Whether a CP932 name matches a wildcard pattern: '*' any run, '?' any one
// byte, letters compared without regard to case. "*.*" matches every name.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// A wildcard search of one directory, one entry at a time. The names are
// taken when the search starts; each entry is examined when it is reached.
// Symbolic links describe what they point to; a dangling link is a file of
// its own size and time. An entry gone by the time it is reached is skipped;
// one that cannot be examined is reported with size 0 and time 0.
class DirectoryListing {
 public:
  // Starts a search of `directory` (CP932) for names matching `pattern`.
  // False when the directory cannot be read or nothing matches.
  bool Open(std::string_view directory, std::string_view pattern);
  // The next entry, or false when there is none.
  bool Next(FindData& entry);

 private:
  struct Name {
    std::string disk;  // as stored on disk
    bool directory_hint = false;
  };
  std::string directory_;
  std::vector<Name> names_;
  size_t next_ = 0;
};

// Deletes a file (CP932 path). Refuses, as the original platform does, a
// file without write permission and a name that does not lead back to a
// file on disk.
bool DeleteFile(std::string_view path);

// A CP932 path as the disk names it, or "" when it has no UTF-8 form.
std::string DiskPath(std::string_view path);

}  // namespace platform
