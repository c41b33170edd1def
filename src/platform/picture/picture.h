// A 16-colour picture: palette indices row by row.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

struct TPicture {
  int Width = 0;
  int Height = 0;
  std::array<std::uint32_t, 16> Palette{};  // 0xRRGGBB
  std::vector<std::uint8_t> Pixels;          // Width * Height indices
};

}  // namespace platform
