// Inside the platform layer only: CP932 text to and from the toolkit's
// strings, fonts, colours and images.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>

#include <string>

#include "platform/picture/picture.h"
#include "platform/toolkit/controls.h"

namespace platform {

QString ToQt(const std::string& cp932);
std::string FromQt(const QString& text);
QFont ToQtFont(const TFont& font);
QColor ToQtColor(TColor color);
QImage ToQtImage(const TPicture& picture);

}  // namespace platform
