/*
 * Puts the path, unchanged, between two pieces of text converted to CP932.
 */
#include "platform/file_errors.h"

#include "platform/text_codec.h"

namespace platform {

std::string CannotCreateMessage(std::string_view path) {
  return Cp932FromUtf8("ﾌｧｲﾙ ") + std::string(path) + Cp932FromUtf8(" を作成できません");
}

}  // namespace platform
