#include "capture/folder_scan.h"

#include <algorithm>

#include "platform/file_system.h"

namespace capture {
namespace {

// TAB, CR and LF would split the entry line or the environment file, and
// "*" marks where the name ends; no control byte (DEL included) is shown.
std::string NameForLine(std::string name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '*') c = '?';
  }
  return name;
}

bool IsDotFolder(const platform::FindData& entry) { return entry.directory && entry.name.starts_with('.'); }

model::EntryLine LineOf(const platform::FindData& entry) {
  std::string name = NameForLine(entry.name);
  if (entry.directory) return model::FormFolderLine(name);
  return model::FormFileLine(name, entry.size, platform::ToLocalTime(entry.last_write));
}

// Whether a line's first byte stands before `bound` in byte order.
auto FirstByteBelow(unsigned char bound) {
  return [bound](const model::EntryLine& line) {
    return line.empty() || static_cast<unsigned char>(line.front()) < bound;
  };
}

}  // namespace

FolderWalk WalkFolder(std::string_view folder, const EntryTick& tick) {
  FolderWalk walk;
  platform::DirectoryListing listing;
  if (!listing.Open(folder, "*.*")) return walk;
  platform::FindData entry;
  while (listing.Next(entry)) {
    if (tick()) {
      walk.end = WalkEnd::Stopped;
      return walk;
    }
    if (!IsDotFolder(entry)) walk.lines.push_back(LineOf(entry));
  }
  walk.end = WalkEnd::Complete;
  return walk;
}

// In byte order the first bytes fall into five groups: below "0", digits,
// ":" to "`", lower-case letters, above "z". Table order puts the digits and
// the letters, which stand in the middle of the list, first.
model::EntryList BucketKeysFirst(const std::vector<model::EntryLine>& sorted, const std::function<void()>& pause) {
  constexpr size_t kStep = size_t{1} << 15;
  auto digits = std::partition_point(sorted.begin(), sorted.end(), FirstByteBelow('0'));
  auto after_digits = std::partition_point(digits, sorted.end(), FirstByteBelow('9' + 1));
  auto letters = std::partition_point(after_digits, sorted.end(), FirstByteBelow('a'));
  auto after_letters = std::partition_point(letters, sorted.end(), FirstByteBelow('z' + 1));
  size_t bytes = 0;
  for (const model::EntryLine& line : sorted) bytes += line.size();
  model::EntryList table;
  table.ReserveBytes(bytes);
  using Part = std::pair<decltype(digits), decltype(digits)>;
  for (auto [from, to] : {Part{digits, after_digits}, Part{letters, after_letters}, Part{sorted.begin(), digits},
                          Part{after_digits, letters}, Part{after_letters, sorted.end()}}) {
    for (; from != to; ++from) {
      table.push_back(*from);
      if (table.size() % kStep == 0) pause();
    }
  }
  return table;
}

}  // namespace capture
