// The error a file that cannot be created raises.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// "ﾌｧｲﾙ %s を作成できません" with the path (CP932).
std::string CannotCreateMessage(std::string_view path);

}  // namespace platform
