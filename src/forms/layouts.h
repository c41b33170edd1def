// Each window's controls: one table a window, one row a control in the order
// the controls are made (a later one lies above an earlier one), read by the
// window when it builds them and by the tests that check them.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace layouts {

enum class Kind { Panel, Label, Button, Edit, CheckBox, ComboBox, ListBox, Image };

// A control's place in pixels, relative to the window or panel holding it.
struct Bounds {
  int left;
  int top;
  int width;
  int height;
};

struct ControlRow {
  Kind kind;
  const char* parent;  // the panel holding it, made in an earlier row; nullptr for the window itself
  const char* name;    // the control's object name
  Bounds bounds;
  const std::string* text = nullptr;  // the caption or text it starts with, if any
};

struct Layout {
  int client_width;
  int client_height;
  std::span<const ControlRow> controls;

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

}  // namespace layouts
