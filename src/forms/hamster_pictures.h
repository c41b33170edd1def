// The five animation frames of the progress window: a hamster running on a
// grey ground, drawn here in 16 colours.
#pragma once

#include <array>
#include <memory>

#include "platform/picture.h"

namespace forms {

std::array<std::shared_ptr<const platform::TPicture>, 5> HamsterPictures();

// The first frame drawn scale times as large, for the program's icon.
std::shared_ptr<const platform::TPicture> HamsterIconPicture(int scale);

}  // namespace forms
