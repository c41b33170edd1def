#include "manage/environment_files.h"

#include "platform/file_system.h"

namespace manage {
namespace {

constexpr const char* kEnvironmentPattern = "*.WSE";

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

EnvironmentSearch SearchEnvironmentFiles(const std::string& env_dir, bool with_directories) {
  EnvironmentSearch search;
  platform::DirectoryListing listing;
  if (!listing.Open(env_dir, kEnvironmentPattern)) return search;
  platform::FindData entry;
  while (listing.Next(entry)) {
    search.found = true;
    if (with_directories || !entry.directory) search.names.push_back(entry.name);
  }
  return search;
}

std::string EnvironmentFilePath(const std::string& env_dir, const std::string& name) { return env_dir + name; }

bool DeleteEnvironmentFile(const std::string& env_dir, const std::string& name) {
  return IsPlainName(name) && platform::DeleteFile(EnvironmentFilePath(env_dir, name));
}

}  // namespace manage
