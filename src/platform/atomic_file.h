// A file written under a temporary name beside its final place and put there
// only when it is complete: a file of that name stays untouched until then,
// and an abandoned file leaves nothing behind.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

class AtomicFile {
 public:
  // Starts the file `path` (CP932). Throws platform::Error
  // "ﾌｧｲﾙ %s を作成できません" when it cannot be created there, or when a
  // folder or a write-protected file of that name stands in the way.
  explicit AtomicFile(std::string_view path);
  // The same for a path as the disk spells it.
  explicit AtomicFile(const NativePath& path);
  // Abandons the file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Writes the bytes and returns how many the file took.
  size_t Write(std::string_view bytes);
  // Stores the file on disk and puts it in place under its name. False, with
  // the file abandoned, when that fails.
  bool Commit();

 private:
  AtomicFile(const NativePath& path, const std::string& shown_path);
  void Abandon();

  std::string path_;       // on disk
  std::string temporary_;  // on disk
  int fd_ = -1;
};

}  // namespace platform
