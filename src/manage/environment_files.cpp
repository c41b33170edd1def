#include "manage/environment_files.h"

#include "platform/files/file_system.h"
#include "platform/text/text_codec.h"

namespace manage {
namespace {

constexpr const char* kEnvironmentPattern = "*.WSE";

bool IsPlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// CP932 texts compared character by character; only single-byte letters
// a-z and A-Z are taken as equal to each other.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (platform::IsCp932LeadByte(static_cast<unsigned char>(a[i]))) {
      if (a.substr(i, 2) != b.substr(i, 2)) return false;
      ++i;
    } else if (platform::AsciiUpper(a[i]) != platform::AsciiUpper(b[i])) {
      return false;
    }
  }
  return true;
}

// The names on disk of the files whose listed names satisfy `matches`.
template <typename Matches>
std::vector<std::string> DiskNamesWhere(const std::vector<EnvironmentFile>& files, Matches matches) {
  std::vector<std::string> found;
  for (const EnvironmentFile& file : files) {
    if (matches(file.name)) found.push_back(file.disk_name);
  }
  return found;
}

std::optional<std::string> OnlyOne(const std::vector<std::string>& names) {
  if (names.size() != 1) return std::nullopt;
  return names.front();
}

}  // namespace

EnvironmentSearch SearchEnvironmentFiles(const std::string& env_dir, bool with_directories) {
  EnvironmentSearch search;
  platform::DirectoryListing listing;
  if (!listing.Open(env_dir, kEnvironmentPattern)) return search;
  platform::FindData entry;
  while (listing.Next(entry)) {
    search.found = true;
    if (with_directories || !entry.directory) search.files.push_back({entry.name, entry.disk_name});
  }
  return search;
}

std::optional<std::string> ResolveTypedName(const std::string& env_dir, std::string_view typed) {
  if (!IsPlainName(typed)) return std::nullopt;
  std::string exact = platform::DiskName(typed);
  if (IsPlainName(exact) && platform::SomethingAt(EnvironmentFilePath(env_dir, exact))) return exact;
  const std::vector<EnvironmentFile> files = SearchEnvironmentFiles(env_dir, false).files;
  std::vector<std::string> same_form = DiskNamesWhere(files, [typed](const std::string& name) { return name == typed; });
  if (!same_form.empty()) return OnlyOne(same_form);
  return OnlyOne(DiskNamesWhere(files, [typed](const std::string& name) { return EqualIgnoringAsciiCase(name, typed); }));
}

std::string EnvironmentFilePath(const std::string& env_dir, const std::string& disk_name) {
  return env_dir + disk_name;
}

std::string ShownPath(const std::string& env_dir, const std::string& disk_name) {
  return platform::Cp932FromUtf8(EnvironmentFilePath(env_dir, disk_name));
}

bool DeleteEnvironmentFile(const std::string& env_dir, const std::string& disk_name) {
  return IsPlainName(disk_name) && platform::DeleteFile(EnvironmentFilePath(env_dir, disk_name));
}

}  // namespace manage
