// The messages of the platform's own errors.
#pragma once

#include <string>
#include <string_view>

#include "platform/text/error.h"

namespace platform {

// "ﾌｧｲﾙ %s を作成できません" with the path (CP932).
std::string CannotCreateMessage(std::string_view path);

// A file that cannot be created: "ﾌｧｲﾙ %s を作成できません" with the path
// (CP932), and the system's error number for the cause.
class CannotCreate : public Error {
 public:
  CannotCreate(std::string_view path, int cause) : Error(CannotCreateMessage(path)), cause_(cause) {}
  int Cause() const { return cause_; }

 private:
  int cause_;
};

// "%s を読み取れません（cause）": a folder or a file (CP932 path) that could
// not be read, with the system's words for the error number.
std::string CannotReadMessage(std::string_view path, int error);

// Shown when memory runs out in the middle of an operation (CP932).
std::string OutOfMemoryMessage();

}  // namespace platform
