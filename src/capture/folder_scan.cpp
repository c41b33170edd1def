#include "capture/folder_scan.h"

#include <algorithm>
#include <ranges>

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

// Where the lines of a sorted list that begin below `bound` end.
int FirstAtOrAbove(const platform::TStrings& sorted, unsigned char bound) {
  auto below = [&sorted, bound](int index) {
    std::string_view line = sorted[index];
    return line.empty() || static_cast<unsigned char>(line.front()) < bound;
  };
  return *std::ranges::partition_point(std::views::iota(0, sorted.Count()), below);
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
model::EntryList BucketKeysFirst(const platform::TStrings& sorted, const std::function<void()>& pause) {
  constexpr size_t kStep = size_t{1} << 15;
  const int digits = FirstAtOrAbove(sorted, '0');
  const int after_digits = FirstAtOrAbove(sorted, '9' + 1);
  const int letters = FirstAtOrAbove(sorted, 'a');
  const int after_letters = FirstAtOrAbove(sorted, 'z' + 1);
  size_t bytes = 0;
  for (std::string_view line : sorted) bytes += line.size();
  model::EntryList table;
  table.ReserveBytes(bytes);
  using Part = std::pair<int, int>;
  for (auto [from, to] : {Part{digits, after_digits}, Part{letters, after_letters}, Part{0, digits},
                          Part{after_digits, letters}, Part{after_letters, sorted.Count()}}) {
    for (; from != to; ++from) {
      table.push_back(sorted[from]);
      if (table.size() % kStep == 0) pause();
    }
  }
  return table;
}

void StoreInTableOrder(platform::TStrings& sorted, model::EntryList lines, model::EnvironmentTable& table,
                       const std::function<void()>& pause) {
  sorted.Assign(std::move(lines), pause);
  table.entries = BucketKeysFirst(sorted, pause);
  table.owned = !table.entries.empty();
  table.count = static_cast<std::int32_t>(table.entries.size());
}

void StoreInTableOrder(model::EntryList lines, model::EnvironmentTable& table) {
  platform::TStrings sorted;
  sorted.SetSorted(true);
  StoreInTableOrder(sorted, std::move(lines), table);
}

}  // namespace capture
