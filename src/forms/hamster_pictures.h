// The five animation frames of the progress window: a hamster running on a
// grey ground, drawn here in 16 colours.
#pragma once

#include <array>
#include <memory>

#include "platform/picture/picture.h"

namespace forms {

std::array<std::shared_ptr<const platform::TPicture>, 5> HamsterPictures();

// The program's icon: the first frame drawn eight times as large, so that
// it stays smooth when scaled down to each icon size.
std::shared_ptr<const platform::TPicture> ProgramIconPicture();

}  // namespace forms
