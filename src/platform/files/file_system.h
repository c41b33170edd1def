// Operating-system services the program needs, in the shape its callers
// expect: paths and names as the disk spells them, giving their CP932 forms,
// the platform's wildcard rules, local calendar times.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The process's current directory as the disk spells it, or nothing when it
// cannot be had: removed, or not readable.
std::optional<std::string> GetCurrentDirectory();

// The Windows folder and the System folder, as the disk spells them: those of
// the Wine prefix ($WINEPREFIX, default ~/.wine) when it has a
// drive_c/windows folder; otherwise /etc and the folder that holds the C
// library.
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

  bool operator==(const LocalTime&) const = default;
};
LocalTime ToLocalTime(std::int64_t unix_seconds);

// ToLocalTime for many times in a row: the zone's offset is looked up once
// for an hour of UTC and reused for the times of that hour while the zone
// keeps one offset through it; other hours are converted one by one. Made
// afresh for each run of times, so a change of zone in between counts.
class LocalClock {
 public:
  LocalTime At(std::int64_t unix_seconds);

 private:
  struct Hour {
    std::int64_t hour = INT64_MIN;
    std::int64_t offset = 0;
    bool steady = false;  // one offset through the whole hour
  };
  Hour& Lookup(std::int64_t hour);

  Hour hours_[64];
};

// A name or path exactly as the disk spells it, told apart by its type from
// the CP932 texts that lists, messages and other calls take.
struct NativePath {
  std::string bytes;

  // The CP932 form: "?" for a character without one.
  std::string Cp932() const;
  bool operator==(const NativePath&) const = default;
};

// One entry of a directory listing.
struct FindData {
  bool directory = false;
  std::uint64_t size = 0;
  std::int64_t last_write = 0;  // seconds since 1970-01-01 UTC
  NativePath name;
};

// What a listing tells of one directory entry.
struct FileFacts {
  bool directory = false;
  std::uint64_t size = 0;
  std::int64_t last_write = 0;  // seconds since 1970-01-01 UTC
};

// What examining one name of a folder found.
struct Examined {
  enum class Outcome { Found, Gone, Failed };
  Outcome outcome = Outcome::Gone;
  FileFacts facts;  // when found
  int error = 0;    // the system's error number, when failed
};

// Examines `name` in the folder open as `folder_fd`: what a link points to,
// or a link itself when it leads nowhere it may be examined. Gone when the
// name is gone; failed when the system could not say what it is. Safe to
// call from several threads at once.
Examined Examine(int folder_fd, const char* name);

// The names of one folder as they are read, "." and ".." included.
class FolderReader {
 public:
  FolderReader();
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // False when the directory (as on disk) cannot be read, with errno set.
  bool Open(std::string_view directory);
  // The next name, as on disk, valid until the next call; null at the end
  // and when the folder could not be read on (see ReadError).
  const char* Next(bool& directory_hint);
  // The system's error number when the last Next could not read on; 0 when
  // it reached the end.
  int ReadError() const { return read_error_; }
  // The open folder, for Examine.
  int Descriptor() const;
  void Close();

 private:
  struct Folder;
  std::unique_ptr<Folder> folder_;
  int read_error_ = 0;
};

// Whether a CP932 name matches a wildcard pattern: '*' any run, '?' any one
// byte, letters compared without regard to case. "*.*" matches every name.
bool MatchesWildcard(std::string_view name, std::string_view pattern);

// A wildcard search of one directory, one entry at a time, read as the
// search goes. Names are matched by their CP932 forms. Symbolic links
// describe what they point to; a dangling link is a file of its own size and
// time. An entry gone by the time it is reached is skipped; one that cannot
// be examined is reported with size 0 and time 0.
class DirectoryListing {
 public:
  DirectoryListing();
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // Starts a search of `directory` (as on disk) for names matching `pattern`.
  // False when the directory cannot be read or nothing matches.
  bool Open(std::string_view directory, std::string_view pattern);
  // The next entry, or false when there is none.
  bool Next(FindData& entry);

 private:
  // Reads on to the next name that matches; false at the end.
  bool Advance();

  FolderReader reader_;
  std::string pattern_;
  std::string name_;  // the name reached, as stored on disk
  bool directory_hint_ = false;
  bool reached_ = false;
};

// Whether anything, a dangling link included, stands at a path as on disk.
bool SomethingAt(const std::string& disk_path);

// Deletes a file (path as on disk). Refuses a folder, and a file without
// write permission: a read-only file is kept on purpose.
bool DeleteFile(std::string_view path);

// A name or path typed in CP932 as the disk spells it; bytes that are not
// CP932 stay as they are.
NativePath DiskName(std::string_view cp932);

}  // namespace platform
