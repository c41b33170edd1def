/*
 * Turns an indexed picture into the program's icon, either saved as one PNG or set on the
 * application in several sizes. Both paths first build a transparent square around the drawn
 * pixels and then scale it, so file and window icons look alike.
 */
#include "platform/toolkit/icon_file.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <cstdint>

#include "platform/text/error.h"
#include "platform/toolkit/qt_text.h"

namespace platform {
namespace {

// The smallest rectangle that holds every pixel drawn (not palette entry 0).
QRect DrawnPart(const TPicture& picture) {
  // The edges start inside out, so the first drawn pixel sets all four; if none is found, right
  // stays -1 and the result is a null rectangle.
  int left = picture.Width, top = picture.Height, right = -1, bottom = -1;
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* row = picture.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
    for (int x = 0; x < picture.Width; ++x) {
      if (row[x] == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = y;
    }
  }
  return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// The picture's drawn part, centred on a transparent square, premultiplied
// for smooth scaling.
QImage OnTransparentSquare(const TPicture& picture) {
  QImage indexed = ToQtImage(picture);
  // Must come before the conversion below, which turns palette entries into pixel colours.
  indexed.setColor(0, qRgba(0, 0, 0, 0));
  const QRect drawn = DrawnPart(picture);
  // Copying beyond the picture's edges fills with transparent pixels.
  int side = std::max(drawn.width(), drawn.height());
  // A part 10 wide and 6 high at (3, 0) gives side 10 and a copy from (3, -2), leaving two clear
  // rows above and below.
  return indexed.convertToFormat(QImage::Format_ARGB32_Premultiplied)
      .copy(drawn.x() - (side - drawn.width()) / 2, drawn.y() - (side - drawn.height()) / 2, side, side);
}

QImage Scaled(const QImage& square, int size) {
  return square.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

void SaveIconPng(const TPicture& picture, int size, const std::filesystem::path& path) {
  if (!Scaled(OnTransparentSquare(picture), size).save(QString::fromStdString(path.string()), "PNG")) {
    throw Error("cannot write " + path.string());
  }
}

void SetProgramIcon(const TPicture& picture) {
  const QImage square = OnTransparentSquare(picture);
  QIcon icon;
  // Each size is scaled from the full square, not from the previous size, so blur does not build
  // up.
  for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(Scaled(square, size)));
  QApplication::setWindowIcon(icon);
}

}  // namespace platform
