#include "platform/files/file_errors.h"

#include "platform/text/text_codec.h"

namespace platform {

std::string CannotCreateMessage(std::string_view path) {
  return Cp932FromUtf8("ﾌｧｲﾙ ") + std::string(path) + Cp932FromUtf8(" を作成できません");
}

std::string OutOfMemoryMessage() { return Cp932FromUtf8("メモリが足りないため、処理を中止しました。"); }

}  // namespace platform
