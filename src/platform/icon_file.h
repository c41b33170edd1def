// Pictures saved as the program's icon files.
#pragma once

#include <filesystem>

#include "platform/picture.h"

namespace platform {

// Saves a picture as a square PNG icon of size × size pixels: its ground
// (palette entry 0) transparent, the rest cut to what it shows, centred and
// smoothly scaled. Throws Error when the file cannot be written.
void SaveIconPng(const TPicture& picture, int size, const std::filesystem::path& path);

}  // namespace platform
