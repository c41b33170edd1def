// A window built from its table: its client size, then one control a row, in
// the table's order, each into the variable given for that row.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "forms/layouts.h"
#include "platform/toolkit/forms.h"

namespace layouts {

constexpr Kind KindOf(std::type_identity<platform::TPanel>) { return Kind::Panel; }
constexpr Kind KindOf(std::type_identity<platform::TLabel>) { return Kind::Label; }
constexpr Kind KindOf(std::type_identity<platform::TButton>) { return Kind::Button; }
constexpr Kind KindOf(std::type_identity<platform::TEdit>) { return Kind::Edit; }
constexpr Kind KindOf(std::type_identity<platform::TCheckBox>) { return Kind::CheckBox; }
constexpr Kind KindOf(std::type_identity<platform::TComboBox>) { return Kind::ComboBox; }
constexpr Kind KindOf(std::type_identity<platform::TListBox>) { return Kind::ListBox; }
constexpr Kind KindOf(std::type_identity<platform::TImage>) { return Kind::Image; }

class WindowBuilder {
 public:
  // Throws std::logic_error when `rows` is not the number of rows.
  WindowBuilder(platform::TForm& window, const Layout& layout, size_t rows);

  // Makes the next row's control, which must be of the kind `Control` is;
  // std::logic_error otherwise.
  template <typename Control>
  void Make(Control*& control) {
    const ControlRow& row = Next(KindOf(std::type_identity<Control>()));
    control = window_.Make<Control>(ParentOf(row), row.name);
    Place(*control, row);
    if (row.text) StartText(*control, *row.text);
    made_.emplace_back(row.name, control);
  }

 private:
  const ControlRow& Next(Kind kind);
  platform::TControl& ParentOf(const ControlRow& row) const;
  static void Place(platform::TControl& control, const ControlRow& row);

  template <typename Control>
  static void StartText(Control& control, const std::string& text) {
    if constexpr (requires { control.SetCaption(text); }) {
      control.SetCaption(text);
    } else if constexpr (requires { control.SetText(text); }) {
      control.SetText(text);
    } else {
      NoText();
    }
  }
  [[noreturn]] static void NoText();

  platform::TForm& window_;
  const Layout& layout_;
  size_t next_ = 0;
  std::vector<std::pair<std::string_view, platform::TControl*>> made_;
};

// Sizes `window` and makes its controls from `layout`, one variable a row.
template <typename... Controls>
void Build(platform::TForm& window, const Layout& layout, Controls*&... controls) {
  WindowBuilder builder(window, layout, sizeof...(controls));
  (builder.Make(controls), ...);
}

}  // namespace layouts
