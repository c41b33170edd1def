// The messages of the platform's own errors.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "ﾌｧｲﾙ %s を作成できません" with the path (CP932).
std::string CannotCreateMessage(std::string_view path);

// Shown when memory runs out in the middle of an operation (CP932).
std::string OutOfMemoryMessage();

}  // namespace platform
