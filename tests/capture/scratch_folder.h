// A fresh folder for one core test, removed afterwards, with helpers to
// lay out files of given sizes and times.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace capture_testing {

namespace fs = std::filesystem;

class ScratchFolder {
 public:
  ScratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "nupeluka-capture-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const fs::path& Path() const { return root_; }
  fs::path operator/(const fs::path& name) const { return root_ / name; }

 private:
  fs::path root_;
};

// Sets the last-write time of a file, or of a link itself.
inline void SetTime(const fs::path& path, std::time_t when) {
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

inline void Write(const fs::path& path, const std::string& bytes, std::time_t when = 0) {
  std::ofstream(path, std::ios::binary) << bytes;
  if (when != 0) SetTime(path, when);
}

inline std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The names in a folder, hidden ones included.
inline std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The names in a folder that start with a dot.
inline std::set<std::string> HiddenNames(const fs::path& folder) {
  std::set<std::string> hidden;
  for (const auto& name : Names(folder)) {
    if (name.starts_with('.')) hidden.insert(name);
  }
  return hidden;
}

// Fixes the time zone for the test: Japan, nine hours ahead of UTC.
inline void UseJapanTime() {
  setenv("TZ", "JST-9", 1);
  tzset();
}

// 7 March 1999 14:05:09 in Japan.
inline constexpr std::time_t kMarch7th1999 = 920783109;

}  // namespace capture_testing
