// The program's icon: the same pictures on its windows and in the icon
// files it installs.
#pragma once

#include <array>
#include <filesystem>

#include "platform/picture/picture.h"

namespace platform {

// The sizes of the icon, in pixels: those of the hicolor icon theme.
inline constexpr std::array<int, 8> kIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

// Saves a picture as a square PNG icon of size × size pixels: its ground
// (palette entry 0) transparent, the rest cut to what it shows, centred and
// smoothly scaled. Throws Error when the file cannot be written.
void SaveIconPng(const TPicture& picture, int size, const std::filesystem::path& path);

// Gives every window of the program the picture as its icon, in each of the
// icon sizes, drawn as SaveIconPng draws them.
void SetProgramIcon(const TPicture& picture);

}  // namespace platform
