/*
 * Converts the platform layer's texts, fonts, colours and pictures to their Qt counterparts, and
 * Qt text back to CP932. Text passes through UTF-8 in both directions.
 */
#include "platform/toolkit/qt_text.h"

#include <algorithm>

#include "platform/text/text_codec.h"

namespace platform {

QString ToQt(const std::string& cp932) { return QString::fromStdString(DisplayUtf8FromCp932(cp932)); }

std::string FromQt(const QString& text) { return Cp932FromUtf8(text.toStdString()); }

QFont ToQtFont(const TFont& font) {
  // The layout tables name a Japanese proportional gothic that Linux does
  // not have; IPAPGothic, of the same kind, takes its place.
  static const std::string kMsPGothic = Cp932FromUtf8("ＭＳ Ｐゴシック");
  QFont qt_font(font.Name.empty() || font.Name == kMsPGothic ? QStringLiteral("IPAPGothic") : ToQt(font.Name));
  // Qt wants a positive pixel size, so -12 and 12 both give 12.
  qt_font.setPixelSize(font.Height < 0 ? -font.Height : font.Height);
  qt_font.setBold(font.Bold);
  return qt_font;
}

// The value is read as 0xRRGGBB, so clBlue, 0x0000FF, becomes pure blue.
QColor ToQtColor(TColor color) { return QColor::fromRgb(static_cast<QRgb>(color)); }

QImage ToQtImage(const TPicture& picture) {
  QImage image(picture.Width, picture.Height, QImage::Format_Indexed8);
  QList<QRgb> table;
  for (std::uint32_t rgb : picture.Palette) table.append(qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  image.setColorTable(table);
  for (int y = 0; y < picture.Height; ++y) {
    // Source rows are packed, while QImage pads its lines to four bytes: width 10 takes 12, so
    // rows are copied singly.
    const std::uint8_t* row = picture.Pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.Width);
    std::copy(row, row + picture.Width, image.scanLine(y));
  }
  return image;
}

}  // namespace platform
