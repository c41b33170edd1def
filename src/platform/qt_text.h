// Inside the platform layer only: CP932 text to and from the toolkit's
// strings, fonts and colours.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>

#include <string>

#include "platform/controls.h"

namespace platform {

QString ToQt(const std::string& cp932);
std::string FromQt(const QString& text);
QFont ToQtFont(const TFont& font);
QColor ToQtColor(TColor color);

}  // namespace platform
