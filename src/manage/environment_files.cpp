/*
 * Finds, resolves and deletes environment files by joining a bare name to the start directory. A
 * search collects disk names, and ResolveTypedName tries ever looser comparisons of a typed CP932
 * name against them. Paths are built by plain joining, so env_dir must already end with its
 * separator, and names are checked to be plain before a deletion.
 */
#include "manage/environment_files.h"

#include "platform/text/characters.h"
#include "platform/text/text_codec.h"

namespace manage {
namespace {

constexpr const char* kEnvironmentPattern = "*.WSE";

bool IsPlainName(std::string_view name) {
  // An empty name or "." would stand for the directory itself, while ".." or a "/" could lead out
  // of it.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

// CP932 texts compared character by character; only single-byte letters
// a-z and A-Z are taken as equal to each other.
bool SameCharacter(std::string_view a, std::string_view b, size_t at, size_t length) {
  if (length == 1) return platform::AsciiLower(a[at]) == platform::AsciiLower(b[at]);
  // The second byte of a two-byte character may have the value of a letter, so folding case byte
  // by byte would confuse characters: ア is 83 41 and ヂ is 83 61, which differ just as "A" and "a"
  // do.
  return a.substr(at, length) == b.substr(at, length);
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0, length = 0; i < a.size(); i += length) {
    length = platform::Cp932CharacterLength(a, i, platform::SecondByte::Any);
    if (!SameCharacter(a, b, i, length)) return false;
  }
  return true;
}

// The files whose listed names satisfy `matches`.
template <typename Matches>
std::vector<EnvironmentFile> FilesWhere(const std::vector<EnvironmentFile>& files, Matches matches) {
  std::vector<EnvironmentFile> found;
  for (const EnvironmentFile& file : files) {
    if (matches(file.Cp932())) found.push_back(file);
  }
  return found;
}

std::optional<EnvironmentFile> OnlyOne(const std::vector<EnvironmentFile>& files) {
  if (files.size() != 1) return std::nullopt;
  return files.front();
}

}  // namespace

EnvironmentSearch SearchEnvironmentFiles(const std::string& env_dir, bool with_directories) {
  EnvironmentSearch search;
  platform::DirectoryListing listing;
  if (!listing.Open(env_dir, kEnvironmentPattern)) return search;
  platform::FindData entry;
  while (listing.Next(entry)) {
    // Set before directories are filtered out, so found can be true while files is empty.
    search.found = true;
    if (with_directories || !entry.directory) search.files.push_back(entry.name);
  }
  return search;
}

std::optional<EnvironmentFile> ResolveTypedName(const std::string& env_dir, std::string_view typed) {
  if (!IsPlainName(typed)) return std::nullopt;
  EnvironmentFile exact = platform::DiskName(typed);
  // The disk form is checked again because it, not the typed text, goes into the path. A name
  // accepted here need not end in ".WSE"; the later steps look only at files matching the pattern.
  if (IsPlainName(exact.bytes) && platform::SomethingAt(EnvironmentFilePath(env_dir, exact))) return exact;
  const std::vector<EnvironmentFile> files = SearchEnvironmentFiles(env_dir, false).files;
  std::vector<EnvironmentFile> same_form = FilesWhere(files, [typed](const std::string& name) { return name == typed; });
  if (!same_form.empty()) return OnlyOne(same_form);
  // With "A.WSE" and "A.wse" on disk, typing "a.wse" matches both here and so gives nothing.
  return OnlyOne(FilesWhere(files, [typed](const std::string& name) { return EqualIgnoringAsciiCase(name, typed); }));
}

std::string EnvironmentFilePath(const std::string& env_dir, const EnvironmentFile& file) {
  return env_dir + file.bytes;
}

std::string ShownPath(const std::string& env_dir, const EnvironmentFile& file) {
  return platform::Cp932FromUtf8(EnvironmentFilePath(env_dir, file));
}

bool DeleteEnvironmentFile(const std::string& env_dir, const EnvironmentFile& file) {
  return IsPlainName(file.bytes) && platform::DeleteFile(EnvironmentFilePath(env_dir, file));
}

}  // namespace manage
