/*
 * Turns a palette picture into square icons with a transparent ground, written as one PNG or set
 * as the program's icon in several sizes.
 */
#include "platform/icon_file.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <algorithm>

#include "platform/error.h"
#include "platform/qt_text.h"

namespace platform {
namespace {

// The picture's drawn part, centred on a transparent square.
QImage OnTransparentSquare(const TPicture& picture) {
  QImage indexed = ToQtImage(picture);
  // Only the colour table changes; the pixels keep index 0, which the search below takes for
  // ground.
  indexed.setColor(0, qRgba(0, 0, 0, 0));
  QRect drawn;
  for (int y = 0; y < picture.Height; ++y) {
    for (int x = 0; x < picture.Width; ++x) {
      if (indexed.pixelIndex(x, y) != 0) drawn |= QRect(x, y, 1, 1);
    }
  }
  // Copying beyond the picture's edges fills with transparent pixels.
  int side = std::max(drawn.width(), drawn.height());
  // A drawn part 10 wide and 4 high at (3, 5) gives side 10 and a copy from (3, 2), with three
  // empty rows above and below.
  return indexed.convertToFormat(QImage::Format_ARGB32)
      .copy(drawn.x() - (side - drawn.width()) / 2, drawn.y() - (side - drawn.height()) / 2, side, side);
}

QImage Scaled(const QImage& square, int size) {
  // Smoothing premultiplied colours keeps the black of transparent pixels from darkening the
  // edges.
  return square.convertToFormat(QImage::Format_ARGB32_Premultiplied)
      .scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation)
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
  for (int size : kIconSizes) icon.addPixmap(QPixmap::fromImage(Scaled(square, size)));
  QApplication::setWindowIcon(icon);
}

}  // namespace platform
