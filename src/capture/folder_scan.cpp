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

std::vector<model::EntryLine> BucketKeysFirst(const std::vector<model::EntryLine>& sorted) {
  std::vector<model::EntryLine> ordered;
  ordered.reserve(sorted.size());
  std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(ordered), model::StartsWithBucketKey);
  std::copy_if(sorted.begin(), sorted.end(), std::back_inserter(ordered),
               [](const model::EntryLine& line) { return !model::StartsWithBucketKey(line); });
  return ordered;
}

}  // namespace capture
