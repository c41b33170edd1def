#include "platform/files/file_errors.h"

#include <cstring>

#include "platform/text/text_codec.h"

namespace platform {

std::string CannotCreateMessage(std::string_view path) {
  return Cp932FromUtf8("ﾌｧｲﾙ ") + std::string(path) + Cp932FromUtf8(" を作成できません");
}

std::string CannotReadMessage(std::string_view path, int error) {
  // The system's words come in the user's language, in UTF-8.
  return std::string(path) + Cp932FromUtf8(" を読み取れません（") + Cp932FromUtf8(std::strerror(error)) +
         Cp932FromUtf8("）");
}

std::string OutOfMemoryMessage() { return Cp932FromUtf8("メモリが足りないため、処理を中止しました。"); }

}  // namespace platform
