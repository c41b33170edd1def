#include "platform/icon_file.h"

#include <algorithm>

#include "platform/error.h"
#include "platform/qt_text.h"

namespace platform {
namespace {

// The picture's drawn part, centred on a transparent square.
QImage OnTransparentSquare(const TPicture& picture) {
  QImage indexed = ToQtImage(picture);
  indexed.setColor(0, qRgba(0, 0, 0, 0));
  QRect drawn;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      if (indexed.pixelIndex(x, y) != 0) drawn |= QRect(x, y, 1, 1);
    }
  }
  // Copying beyond the picture's edges fills with transparent pixels.
  int side = std::max(drawn.width(), drawn.height());
  return indexed.convertToFormat(QImage::Format_ARGB32)
      .copy(drawn.x() - (side - drawn.width()) / 2, drawn.y() - (side - drawn.height()) / 2, side, side);
}

}  // namespace

void SaveIconPng(const TPicture& picture, int size, const std::filesystem::path& path) {
  QImage icon = OnTransparentSquare(picture)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)
                    .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32);
  if (!icon.save(QString::fromStdString(path.string()), "PNG")) {
    throw Error("cannot write " + path.string());
  }
}

}  // namespace platform
