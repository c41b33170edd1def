#include "compare/environment_reader.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "platform/files/regular_file.h"
#include "platform/memory/large_memory.h"

namespace compare {
namespace {

// The lines of a file as text mode gives them, read no further than the size
// the file had when opened. A line ends with "\n" or "\r\n"; the last line
// may have no line end. The blocks are read into one buffer, small enough to
// stay in the cache, that grows only for a line longer than a block; the
// progress breathes each time another kTickBytes have been read.
class TextLines {
 public:
  TextLines(const platform::RegularFile& file, progress::Progress& progress)
      : file_(file), left_(file.SizeWhenOpened()), progress_(progress) {}

  // The next line without its line end; `ended` tells whether one ended it.
  // False at the end of the file, and from a failed read on: a line that a
  // failed read cut short is never given.
  bool Next(std::string_view& line, bool& ended) {
    bool crlf = false;
    if (!NextWithFeed(line, crlf)) return false;
    ended = crlf || line.ends_with('\n');
    if (!crlf && ended) line.remove_suffix(1);
    return true;
  }

  // The same with the line feed that ended it, unless "\r\n" ended it:
  // `crlf` is then set and neither is in `line`.
  bool NextWithFeed(std::string_view& line, bool& crlf) {
    const char* feed = Find();
    while (!feed && Fill()) feed = Find();
    if (!feed) {
      if (failed_ || next_ == filled_) return false;
      line = std::string_view(buffer_.get() + next_, filled_ - next_);
      crlf = false;
      next_ = filled_;
      return true;
    }
    const size_t end = static_cast<size_t>(feed - buffer_.get());
    crlf = end > next_ && buffer_[end - 1] == '\r';
    line = std::string_view(buffer_.get() + next_, end + 1 - next_);
    if (crlf) line.remove_suffix(2);
    next_ = end + 1;
    return true;
  }

  std::uint64_t BytesLeft() const { return left_ + (filled_ - next_); }

 private:
  static constexpr size_t kBlock = size_t{256} << 10;
  static constexpr std::uint64_t kTickBytes = std::uint64_t{4} << 20;

  const char* Find() const {
    if (next_ == filled_) return nullptr;
    return static_cast<const char*>(std::memchr(buffer_.get() + next_, '\n', filled_ - next_));
  }

  // Keeps the unfinished line and reads the next block after it.
  bool Fill() {
    if (left_ == 0) return false;
    const size_t kept = filled_ - next_;
    if (kept > 0) std::memmove(buffer_.get(), buffer_.get() + next_, kept);
    next_ = 0;
    filled_ = kept;
    Reserve(kept + kBlock);
    const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(capacity_ - kept, left_));
    const long got = file_.Read(buffer_.get() + kept, wanted);
    if (got <= 0) {
      failed_ = got < 0;
      left_ = 0;  // also for a file that became shorter since it was opened
      return false;
    }
    filled_ += static_cast<size_t>(got);
    left_ -= static_cast<std::uint64_t>(got);
    const std::uint64_t read_before = read_;
    read_ += static_cast<std::uint64_t>(got);
    if (read_ / kTickBytes > read_before / kTickBytes) progress_.Breathe();
    return true;
  }

  // Room for at least `bytes` at the start of the buffer, what it holds
  // kept; the room is not filled in.
  void Reserve(size_t bytes) {
    if (bytes <= capacity_) return;
    const size_t capacity = std::max(bytes, 2 * capacity_);
    auto grown = std::make_unique_for_overwrite<char[]>(capacity);
    if (filled_ > 0) std::memcpy(grown.get(), buffer_.get(), filled_);
    buffer_ = std::move(grown);
    capacity_ = capacity;
  }

  const platform::RegularFile& file_;
  std::uint64_t left_;
  progress::Progress& progress_;
  std::unique_ptr<char[]> buffer_;
  size_t capacity_ = 0;
  size_t next_ = 0;
  size_t filled_ = 0;
  std::uint64_t read_ = 0;
  bool failed_ = false;
};

// The file `name` of the start directory `env_dir`, both spelled as on disk;
// "" for a name that would lead out of it.
std::string PathInStartDirectory(std::string_view env_dir, const platform::NativePath& name) {
  if (name.bytes.find('/') != std::string::npos) return {};
  return std::string(env_dir) + name.bytes;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A header line (kept in `head` when given) and a count line, then count
// entry lines (none while a cancel is pending). False when the file ends
// before them.
bool ReadSection(TextLines& lines, model::EnvironmentTable& table, bool cancel_pending,
                 std::optional<std::string>* head) {
  std::string_view line;
  bool ended = false;
  if (!lines.Next(line, ended)) return false;
  if (head) head->emplace(line);
  if (!lines.Next(line, ended)) return false;
  table.count = ParseCount(line);
  table.entries.clear();
  if (table.count <= 0 || cancel_pending) return true;
  // Room for the rest of the file (pages never written are never used), and
  // for the counted lines unless they would be shorter than any real entry;
  // without it the entries grow as they come.
  try {
    const std::uint64_t left = lines.BytesLeft();
    table.entries.ReserveBytes(static_cast<size_t>(left));
    table.entries.ReserveLines(static_cast<size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(table.count), left / 16)));
  } catch (const std::exception&) {
  }
  for (std::int32_t i = 0; i < table.count; ++i) {
    bool crlf = false;
    if (!lines.NextWithFeed(line, crlf)) return false;
    table.entries.Extend(line);
    if (crlf) table.entries.Extend("\n");
    table.entries.Close();
    table.owned = true;
  }
  return true;
}

}  // namespace

std::int32_t ParseCount(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > kLimit + 1) value = kLimit + 1;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value > kLimit ? kLimit : value);
}

ReadOutcome ReadEnvironmentFile(std::string_view env_dir, const platform::NativePath& name, model::EnvironmentTable& windows,
                                model::EnvironmentTable& system, progress::Progress& progress) {
  std::string disk = PathInStartDirectory(env_dir, name);
  if (disk.empty()) return ReadOutcome::CannotOpen;
  return ReadEnvironmentContent(disk, windows, system, progress);
}

ReadOutcome ReadEnvironmentContent(const std::string& disk_path, model::EnvironmentTable& windows,
                                   model::EnvironmentTable& system, progress::Progress& progress,
                                   SectionHeads* heads) {
  platform::RegularFile file(disk_path);
  if (!file.IsOpen()) return ReadOutcome::CannotOpen;
  if (!platform::MemoryCanHold(2 * file.SizeWhenOpened())) return ReadOutcome::TooLarge;
  const bool cancel_pending = progress.CancelRequested();
  TextLines lines(file, progress);
  try {
    if (!ReadSection(lines, windows, cancel_pending, heads ? &heads->windows : nullptr) ||
        !ReadSection(lines, system, cancel_pending, heads ? &heads->system : nullptr)) {
      return ReadOutcome::ReadFailure;
    }
  } catch (const std::bad_alloc&) {
    return ReadOutcome::OutOfMemory;
  }
  return cancel_pending ? ReadOutcome::Cancelled : ReadOutcome::Loaded;
}

}  // namespace compare
