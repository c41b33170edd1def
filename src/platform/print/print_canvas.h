// What a printout draws on: text lines on pages, in the printer's device
// units, with the origin at the top left corner of the printable area.
#pragma once

#include <string>

namespace platform {

class TPrintCanvas {
 public:
  virtual ~TPrintCanvas() = default;

  // The height of a CP932 text in the canvas's font.
  virtual int TextHeight(const std::string& text) = 0;
  // Draws a CP932 text with its top left corner at (x, y).
  virtual void TextOut(int x, int y, const std::string& text) = 0;
  // Ends the current page and begins the next.
  virtual void NewPage() = 0;
  // The printable height of a page.
  virtual int PageHeight() = 0;
};

}  // namespace platform
