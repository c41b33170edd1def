/*
 * Creates or empties a file for writing and holds its descriptor until destruction.
 */
#include "platform/file_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/error.h"
#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace platform {

std::string CannotCreateMessage(std::string_view path) {
  return Cp932FromUtf8("ﾌｧｲﾙ ") + std::string(path) + Cp932FromUtf8(" を作成できません");
}

TFileStream::TFileStream(std::string_view path) : fd_(-1) {
  std::string disk = DiskPath(path);
  // An empty disk path leaves the descriptor at -1, so it ends in the same error as a failed open.
  if (!disk.empty()) fd_ = open(disk.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw Error(CannotCreateMessage(path));
}

TFileStream::~TFileStream() { close(fd_); }

int TFileStream::Write(std::string_view bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = write(fd_, bytes.data() + written, bytes.size() - written);
    // A signal before any byte was taken is no failure; other errors end the loop with a short
    // count.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  return static_cast<int>(written);
}

}  // namespace platform
