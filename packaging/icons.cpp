// Build tool: draws the program's icon, the running hamster of the progress
// window, as PNG files of the hicolor theme's sizes under the given folder
// (<folder>/<size>x<size>/apps/nupeluka.png).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "forms/hamster_pictures.h"
#include "platform/toolkit/icon_file.h"

namespace {

void SaveIcons(const std::filesystem::path& folder) {
  auto picture = forms::ProgramIconPicture();
  for (int size : platform::kIconSizes) {
    std::string name = std::to_string(size) + "x" + std::to_string(size);
    std::filesystem::path apps = folder / name / "apps";
    std::filesystem::create_directories(apps);
    platform::SaveIconPng(*picture, size, apps / "nupeluka.png");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  try {
    SaveIcons(argv[1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
