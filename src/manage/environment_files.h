// The environment files kept in the start directory: finding them, telling
// which one a name stands for, and deleting one of them. The start directory
// and every name on disk are spelled as the disk spells them; the CP932 form
// of a name is what the lists show.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/file_system.h"

namespace manage {

// One entry found, by its name on disk.
using EnvironmentFile = platform::NativePath;

// What a search of the start directory for environment files returned.
struct EnvironmentSearch {
  bool found = false;                  // the search matched at least one entry
  std::vector<EnvironmentFile> files;  // in the order found
};

// Searches `env_dir` (ending with its separator) for "*.WSE", whatever the
// case of the extension. Matching directories are named only when
// `with_directories` is set, but count as found either way.
EnvironmentSearch SearchEnvironmentFiles(const std::string& env_dir, bool with_directories);

// The file that a typed CP932 name stands for: the file of exactly that
// name, else the one environment file whose CP932 form is the name, else the
// one whose name matches it but for the case of ASCII letters. Nothing when
// no file, or more than one, answers at the step that decides.
std::optional<EnvironmentFile> ResolveTypedName(const std::string& env_dir, std::string_view typed);

// The full path of a file in `env_dir`.
std::string EnvironmentFilePath(const std::string& env_dir, const EnvironmentFile& file);

// The full path as the messages show it (CP932).
std::string ShownPath(const std::string& env_dir, const EnvironmentFile& file);

// Deletes the file of `env_dir`; false when it cannot be deleted. Only a
// plain name of that directory is ever deleted.
bool DeleteEnvironmentFile(const std::string& env_dir, const EnvironmentFile& file);

}  // namespace manage
