// A file written as a byte stream, created or emptied when it is opened.
#pragma once

#include <string>
#include <string_view>

namespace platform {

class TFileStream {
 public:
  // Creates the file (CP932 path), emptying one that exists. Throws
  // platform::Error "ﾌｧｲﾙ %s を作成できません" when it cannot.
  explicit TFileStream(std::string_view path);
  ~TFileStream();
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // Writes the bytes and returns how many the file took.
  int Write(std::string_view bytes);

 private:
  int fd_;
};

// The text of the error a file that cannot be created raises.
std::string CannotCreateMessage(std::string_view path);

}  // namespace platform
