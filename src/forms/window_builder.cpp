/*
 * Turns a layout table into the controls of a window. The constructor checks the number of rows
 * and sizes the client area; each Make call then takes the next row, finds its parent among the
 * controls made so far and places the new control. Row order therefore matters: a parent has to
 * come before the rows that stand in it. A mismatch throws std::logic_error.
 */
#include "forms/window_builder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace layouts {

WindowBuilder::WindowBuilder(platform::TForm& window, const Layout& layout, size_t rows)
    : window_(window), layout_(layout) {
  if (rows != layout.controls.size()) {
    throw std::logic_error("a window's table has " + std::to_string(layout.controls.size()) + " rows, not " +
                           std::to_string(rows));
  }
  window_.SetClientSize(layout.client_width, layout.client_height);
}

const ControlRow& WindowBuilder::Next(Kind kind) {
  // The index needs no check as long as Make runs once per row, as Build does after the
  // constructor has compared the counts.
  const ControlRow& row = layout_.controls[next_++];
  if (row.kind != kind) throw std::logic_error(std::string(row.name) + " is of another kind in its window's table");
  return row;
}

platform::TControl& WindowBuilder::ParentOf(const ControlRow& row) const {
  if (!row.parent) return window_;
  const auto parent = std::ranges::find(made_, std::string_view(row.parent), [](const auto& made) { return made.first; });
  if (parent == made_.end()) throw std::logic_error(std::string(row.name) + " stands in " + row.parent + ", made later or never");
  return *parent->second;
}

void WindowBuilder::NoText() { throw std::logic_error("a control that shows no text has one in its window's table"); }

void WindowBuilder::Place(platform::TControl& control, const ControlRow& row) {
  const Bounds& b = row.bounds;
  control.SetBounds(b.left, b.top, b.width, b.height);
}

}  // namespace layouts
