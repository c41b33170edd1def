// A file written under a temporary name beside its final place and put there
// only when it is complete: a file of that name stays untouched until then,
// and an abandoned file leaves nothing behind. Writes are buffered.
//
// The file is put in place relative to its folder, opened once, so that no
// name changed meanwhile can send the bytes elsewhere. A file that is
// replaced keeps its permission bits, its extended attributes and access
// control list, and its owner and group as far as the user may set them; the
// new file has those permissions before its first byte. When the name is a
// symbolic link, the file the link leads to is replaced and the link stays,
// but only where the kernel would follow that link itself: in a sticky
// folder that everybody may write to, only a link of the user's own or of
// the folder's owner is followed, and only such a file replaced.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/file_system.h"
#include "platform/files/unique_fd.h"

namespace platform {

class AtomicFile {
 public:
  // Starts the file `path`. Throws CannotCreate "ﾌｧｲﾙ %s を作成できません"
  // (with the path's CP932 form and the system's error number for the
  // cause) when it cannot be created there, when anything but a writable
  // regular file of that name stands in the way (a file with other hard
  // links too, which a new file would split off, or another user's file in
  // a shared folder), when the name is a link that may not be followed, or
  // when what the replaced file has cannot be given to the new one. Removes
  // the temporary files that ended programs left in the file's folder.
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
  // The system's error number for the first write or commit that failed.
  int Error() const { return error_; }

 private:
  // Flushes the file, stores it on disk and renames it into place; false
  // when a step fails.
  bool PutInPlace();
  void Fail(int error);
  bool Flush();
  bool WriteThrough(std::string_view bytes);
  void Abandon();

  UniqueFd folder_;        // where the file is put
  std::string name_;       // its name there, as on disk
  std::string temporary_;  // the temporary's name there
  UniqueFd file_;          // the temporary, locked while it is written
  std::string buffer_;
  bool failed_ = false;
  int error_ = 0;
};

// Removes the temporary files that this user's programs left in `directory`
// when they ended before finishing them. A temporary still being written,
// by a program in any process namespace, and every file that is not this
// program's or not the user's stay; so do all where the file system refuses
// locks, since nothing there proves a temporary abandoned.
void RemoveStaleTemporaryFiles(const NativePath& directory);

}  // namespace platform
