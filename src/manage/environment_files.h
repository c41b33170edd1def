// The environment files kept in the start directory: finding them and
// deleting one of them.
#pragma once

#include <string>
#include <vector>

namespace manage {

// What a search of the start directory for environment files returned.
struct EnvironmentSearch {
  bool found = false;              // the search matched at least one entry
  std::vector<std::string> names;  // CP932 names, in the order found
};

// Searches `env_dir` (ending with its separator) for "*.WSE", whatever the
// case of the extension. Matching directories are named only when
// `with_directories` is set, but count as found either way.
EnvironmentSearch SearchEnvironmentFiles(const std::string& env_dir, bool with_directories);

// The full path of a name found in `env_dir`.
std::string EnvironmentFilePath(const std::string& env_dir, const std::string& name);

// Deletes the file `name` of `env_dir`; false when it cannot be deleted.
// Only a plain name of that directory is ever deleted.
bool DeleteEnvironmentFile(const std::string& env_dir, const std::string& name);

}  // namespace manage
