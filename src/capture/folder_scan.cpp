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
// ":" to "`", lower-case letters, above "z". Table order moves the digits and
// the letters, which stand in the middle of the list, to the front.
std::vector<model::EntryLine> BucketKeysFirst(std::vector<model::EntryLine> sorted) {
  auto digits = std::partition_point(sorted.begin(), sorted.end(), FirstByteBelow('0'));
  auto after_digits = std::partition_point(digits, sorted.end(), FirstByteBelow('9' + 1));
  auto letters = std::partition_point(after_digits, sorted.end(), FirstByteBelow('a'));
  auto after_letters = std::partition_point(letters, sorted.end(), FirstByteBelow('z' + 1));
  auto others = std::rotate(sorted.begin(), digits, after_digits);
  std::rotate(others, letters, after_letters);
  return sorted;
}

std::vector<model::EntryLine> ListOrder(std::vector<model::EntryLine> table_order) {
  auto others = std::partition_point(table_order.begin(), table_order.end(), model::StartsWithBucketKey);
  auto letters = std::partition_point(table_order.begin(), others, FirstByteBelow('9' + 1));
  auto middle = std::partition_point(others, table_order.end(), FirstByteBelow('0'));
  auto above_letters = std::partition_point(middle, table_order.end(), FirstByteBelow('a'));
  auto end_of_first_group = letters + (middle - others);
  std::rotate(letters, others, above_letters);
  std::rotate(table_order.begin(), letters, end_of_first_group);
  return table_order;
}

}  // namespace capture
