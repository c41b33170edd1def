/*
 * Lists, examines and deletes files through POSIX calls, and turns UTC seconds into local calendar
 * fields. A directory listing stays one match ahead: opening it reads on to the first match, and
 * each step examines the name held, fills the entry and then reads on. When the names run out the
 * reader is closed, so its descriptor may be used only while a name is held. Names are matched in
 * CP932 but handed on in the disk's own bytes. The clock computes times from a small cache of
 * hours and falls back on the C library for hours without one steady offset.
 */
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/files/recorded_folders.h"
#include "platform/text/characters.h"
#include "platform/text/text_codec.h"

namespace platform {
namespace {

bool IsReadableDirectory(const std::string& path) {
  // Opening the folder tests the read permission, which a stat would not.
  DIR* dir = opendir(path.c_str());
  if (dir == nullptr) return false;
  closedir(dir);
  return true;
}

// Calendar fields of seconds counted from 1970-01-01 in local time, on the
// proleptic Gregorian calendar.
LocalTime CalendarOf(std::int64_t local_seconds) {
  // Division rounds toward zero, so negative times are shifted first to round down: -1 gives day
  // -1 and second 86399 of it, 1969-12-31 23:59:59, where plain division would give day 0 and a
  // negative time of day.
  const std::int64_t days = local_seconds >= 0 ? local_seconds / 86400 : (local_seconds - 86399) / 86400;
  const std::int64_t of_day = local_seconds - days * 86400;
  // Days to year, month, day, counted in 400-year eras from 0000-03-01.
  const std::int64_t z = days + 719468;
  // Years begin on 1 March here, which puts the leap day last and lets one formula give the month
  // lengths. Day 0 is z = 719468: era 4, day 135080 of it, year 369, day 306 of that year, month
  // index 10, hence 1 January 1970.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t day_of_era = z - era * 146097;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_index = (5 * day_of_year + 2) / 153;
  const std::int64_t day = day_of_year - (153 * month_index + 2) / 5 + 1;
  const std::int64_t month = month_index < 10 ? month_index + 3 : month_index - 9;
  // January and February close the year that began the March before, so they belong to the next
  // calendar year.
  const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
  return {static_cast<int>(year),           static_cast<int>(month),           static_cast<int>(day),
          static_cast<int>(of_day / 3600), static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60)};
}

// The local time and the zone's offset at a time, as the C library gives it.
std::optional<std::pair<LocalTime, std::int64_t>> LibraryLocalTime(std::int64_t unix_seconds) {
  auto t = static_cast<std::time_t>(unix_seconds);
  std::tm tm{};
  if (localtime_r(&t, &tm) == nullptr) return std::nullopt;
  // tm_gmtoff counts seconds east of UTC, so adding it to a UTC time gives the local seconds that
  // CalendarOf takes.
  return std::pair{LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec},
                   static_cast<std::int64_t>(tm.tm_gmtoff)};
}

}  // namespace

std::optional<std::string> GetCurrentDirectory() {
  std::string buffer(256, '\0');
  // ERANGE means the path did not fit, so the buffer doubles, 256 to 512 and on; another error
  // ends the search.
  while (getcwd(buffer.data(), buffer.size()) == nullptr) {
    if (errno != ERANGE) return std::nullopt;
    buffer.resize(buffer.size() * 2);
  }
  buffer.resize(buffer.find('\0'));
  // Linux can report a directory outside the process's root without a leading slash; such a path
  // cannot be used to reach it.
  if (buffer.empty() || buffer[0] != '/' || !IsReadableDirectory(buffer)) return std::nullopt;
  return buffer;
}

// The choice is made afresh at each call, so a prefix that appears or vanishes in between changes
// the answer.
std::string GetWindowsDirectory() { return ChooseRecordedFolders().folders.windows; }

std::string GetSystemDirectory() { return ChooseRecordedFolders().folders.system; }

LocalTime ToLocalTime(std::int64_t unix_seconds) {
  auto local = LibraryLocalTime(unix_seconds);
  // A time the library cannot convert gives all zeros, which is no real date since month and day
  // start at 1.
  return local ? local->first : LocalTime{};
}

// An hour is steady when the library's times at its first and its last
// second are those its offset gives: no change of offset, and no leap
// second, falls inside it.
LocalClock::Hour& LocalClock::Lookup(std::int64_t hour) {
  // The unsigned cast keeps the index in range for hours before 1970: hour -1 falls in slot 63.
  // Hours 64 apart share a slot, and the later one replaces the earlier.
  Hour& slot = hours_[static_cast<std::uint64_t>(hour) % std::size(hours_)];
  if (slot.hour == hour) return slot;
  // The slot is claimed as unsteady before the library is asked, so an hour that fails the tests
  // below is remembered as such and not tested again while it keeps the slot.
  slot = Hour{hour, 0, false};
  const std::int64_t first = hour * 3600, last = first + 3599;
  auto at_first = LibraryLocalTime(first);
  auto at_last = LibraryLocalTime(last);
  if (!at_first || !at_last || at_first->second != at_last->second) return slot;
  slot.offset = at_first->second;
  slot.steady = CalendarOf(first + slot.offset) == at_first->first && CalendarOf(last + slot.offset) == at_last->first;
  return slot;
}

LocalTime LocalClock::At(std::int64_t unix_seconds) {
  constexpr std::int64_t kFar = std::int64_t{1} << 55;  // years beyond what an int holds
  // Within this bound the products and sums of Lookup and CalendarOf cannot overflow, and no hour
  // equals the INT64_MIN that marks an unused slot.
  if (unix_seconds < -kFar || unix_seconds > kFar) return ToLocalTime(unix_seconds);
  // Rounds down as CalendarOf does, so second -1 belongs to hour -1 and not to hour 0.
  const std::int64_t hour = unix_seconds >= 0 ? unix_seconds / 3600 : (unix_seconds - 3599) / 3600;
  const Hour& known = Lookup(hour);
  return known.steady ? CalendarOf(unix_seconds + known.offset) : ToLocalTime(unix_seconds);
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  // This also matches names without a dot, which the general rule below would refuse.
  if (pattern == "*.*") return true;
  // Iterative glob with one backtrack point for the last '*'.
  size_t n = 0, p = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    // Bytes are compared, not characters, so a two-byte CP932 character takes two '?'.
    if (p < pattern.size() && (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      // The last '*' takes one byte more and matching resumes after it. For "aab" and "*ab", 'b'
      // fails against the second 'a', so the star swallows the first 'a' and "ab" then matches.
      // Earlier stars need no retry, since a longer run for them could only leave less of the name
      // for the rest.
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

Examined Examine(int folder_fd, const char* name) {
  using enum Examined::Outcome;
  auto found = [](const struct stat& st) {
    return Examined{Found, {S_ISDIR(st.st_mode), static_cast<std::uint64_t>(st.st_size),
                            static_cast<std::int64_t>(st.st_mtim.tv_sec)}, 0};
  };
  struct stat st {};
  if (fstatat(folder_fd, name, &st, 0) == 0) return found(st);
  // The second look overwrites errno, and the first error is needed to tell the cases below apart.
  const int followed_error = errno;
  // Looking at the name itself tells a vanished name from a link whose target cannot be reached.
  if (fstatat(folder_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? Examined{Gone, {}, 0} : Examined{Failed, {}, errno};
  }
  // A link that leads nowhere, or a name that came back since the first look.
  if (S_ISLNK(st.st_mode) || followed_error == ENOENT) return found(st);
  // The name exists and is no link, so the error of the first look is the one reported.
  return Examined{Failed, {}, followed_error};
}

// Owns the directory stream: resetting the reader's pointer closes it, and with it the descriptor
// that Descriptor gives out.
struct FolderReader::Folder {
  explicit Folder(DIR* opened) : dir(opened) {}
  ~Folder() { closedir(dir); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  DIR* dir;
};

FolderReader::FolderReader() = default;

FolderReader::~FolderReader() = default;

bool FolderReader::Open(std::string_view directory) {
  folder_.reset();
  read_error_ = 0;
  DIR* dir = opendir(std::string(directory).c_str());
  if (dir == nullptr) return false;
  folder_ = std::make_unique<Folder>(dir);
  return true;
}

const char* FolderReader::Next(bool& directory_hint) {
  if (!folder_) return nullptr;
  // readdir returns null both at the end and on an error; only errno, cleared beforehand, tells
  // them apart.
  errno = 0;
  const dirent* d = readdir(folder_->dir);
  if (d == nullptr) {
    read_error_ = errno;
    return nullptr;
  }
  // A link, or an entry whose type the file system does not tell, gives false here, so the hint
  // serves only where examining fails.
  directory_hint = d->d_type == DT_DIR;
  return d->d_name;
}

// Needs an open folder: after Close or a failed Open there is no stream to ask.
int FolderReader::Descriptor() const { return dirfd(folder_->dir); }

void FolderReader::Close() { folder_.reset(); }

DirectoryListing::DirectoryListing() = default;

DirectoryListing::~DirectoryListing() = default;

bool DirectoryListing::Open(std::string_view directory, std::string_view pattern) {
  reached_ = false;
  if (!reader_.Open(directory)) return false;
  pattern_ = pattern;
  return Advance();
}

bool DirectoryListing::Advance() {
  reached_ = false;
  bool hint = false;
  while (const char* name = reader_.Next(hint)) {
    if (pattern_ == "*.*" || MatchesWildcard(Cp932FromUtf8(name), pattern_)) {
      // The name is copied because the reader's pointer lasts only until its next call.
      name_ = name;
      directory_hint_ = hint;
      reached_ = true;
      return true;
    }
  }
  reader_.Close();
  return false;
}

bool DirectoryListing::Next(FindData& entry) {
  for (; reached_; Advance()) {
    const Examined examined = Examine(reader_.Descriptor(), name_.c_str());
    // Continuing runs Advance, so a name deleted since it was read is passed over without ending
    // the listing.
    if (examined.outcome == Examined::Outcome::Gone) continue;
    const FileFacts facts = examined.outcome == Examined::Outcome::Found ? examined.facts : FileFacts{directory_hint_};
    // The entry takes the name before Advance replaces it with the next match.
    entry = FindData{facts.directory, facts.size, facts.last_write, NativePath{name_}};
    Advance();
    return true;
  }
  return false;
}

std::string NativePath::Cp932() const { return Cp932FromUtf8(bytes); }

NativePath DiskName(std::string_view cp932) { return NativePath{Utf8FromCp932(cp932).value_or(std::string(cp932))}; }

bool SomethingAt(const std::string& disk_path) {
  struct stat status {};
  return lstat(disk_path.c_str(), &status) == 0;
}

bool DeleteFile(std::string_view path) {
  const std::string disk(path);
  struct stat st {};
  // lstat judges a link by itself, so deleting a link leaves its target alone.
  if (disk.empty() || lstat(disk.c_str(), &st) != 0) return false;
  // unlink asks for write permission on the folder, not on the file, so the file's own bits are
  // tested here: mode 0444 is refused, 0644 goes on.
  if (S_ISDIR(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  return unlink(disk.c_str()) == 0;
}

}  // namespace platform
