// Where each window's controls stand: one table a window, read by the window
// when it builds its controls and by the tests that check them.
#pragma once

#include <span>
#include <string_view>

namespace layouts {

// A control's place in pixels, relative to the window or panel holding it.
struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

struct ControlBounds {
  const char* name;  // the control's object name
  Bounds bounds;
};

struct Layout {
  int client_width;
  int client_height;
  std::span<const ControlBounds> controls;

  // The bounds of the named control; throws std::out_of_range for a name
  // the table lacks.
  const Bounds& Of(std::string_view name) const;
};

extern const Layout kForm1;  // main window
extern const Layout kForm2;  // naming dialog
extern const Layout kMyGUI;  // progress window
extern const Layout kForm3;  // comparison dialog
extern const Layout kForm4;  // result window
extern const Layout kForm5;  // delete dialog
extern const Layout kForm6;  // list dialog

// Gives a window its client size from its table.
template <typename Window>
void SizeFrom(Window& window, const Layout& layout) {
  window.SetClientSize(layout.client_width, layout.client_height);
}

// Gives a control the bounds its window's table holds under `name`.
template <typename Control>
void PlaceFrom(Control& control, const Layout& layout, std::string_view name) {
  const Bounds& b = layout.Of(name);
  control.SetBounds(b.left, b.top, b.width, b.height);
}

}  // namespace layouts
