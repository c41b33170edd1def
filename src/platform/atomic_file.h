// A file written under a temporary name beside its final place and put there
// only when it is complete: a file of that name stays untouched until then,
// and an abandoned file leaves nothing behind. Writes are buffered.
//
// A file that is replaced keeps its permission bits, and its owner and group
// as far as the user may set them; when the name is a symbolic link, the
// file the link leads to is replaced and the link stays.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace platform {

class AtomicFile {
 public:
  // Starts the file `path`. Throws platform::Error "ﾌｧｲﾙ %s を作成できません"
  // (with the path's CP932 form) when it cannot be created there, or when
  // anything but a writable regular file of that name stands in the way.
  explicit AtomicFile(const NativePath& path);
  // Abandons the file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Adds the bytes to the file. False once any bytes could not be written.
  bool Write(std::string_view bytes);
  // Stores the file on disk and puts it in place under its name. False, with
  // the file abandoned, when that fails.
  bool Commit();

 private:
  bool Flush();
  bool WriteThrough(std::string_view bytes);
  void Abandon();

  std::string path_;       // on disk: the file replaced, a link's target for a link
  std::string temporary_;  // on disk
  std::string buffer_;
  bool failed_ = false;
  int fd_ = -1;
};

// Removes the temporary files that programs no longer running left in
// `directory`; those of running programs stay.
void RemoveStaleTemporaryFiles(const NativePath& directory);

}  // namespace platform
