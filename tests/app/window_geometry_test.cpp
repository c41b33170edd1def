// Each window's client size and where some of its controls stand, in its own
// pixels (a control in a panel, in the panel's), written out here apart from
// the layout tables the windows are built from: a wrong number in a table
// shows as a difference.
#include <QRect>
#include <QWidget>

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "forms/window_builder.h"
#include "support/gui.h"

namespace {

struct Placed {
  const char* window;
  const char* control;  // nullptr: the window's client area, at 0, 0
  QRect rect;
};

const Placed kPlaces[] = {
    {"Form1", nullptr, {0, 0, 212, 45}},
    {"Form1", "SaveEnvButton", {0, 0, 107, 25}},
    {"Form1", "RelationEnvButton", {106, 0, 105, 25}},
    {"Form1", "Button1", {0, 24, 107, 21}},
    {"Form1", "EndButton", {106, 24, 105, 21}},
    {"Form1", "MinimaizedButton", {96, 18, 21, 13}},

    {"Form2", nullptr, {0, 0, 332, 107}},
    {"Form2", "Label1", {8, 4, 153, 12}},
    {"Form2", "Edit1", {6, 58, 321, 20}},
    {"Form2", "Button1", {6, 86, 100, 17}},
    {"Form2", "Button3", {228, 86, 100, 17}},

    {"MyGUI", nullptr, {0, 0, 132, 206}},
    {"MyGUI", "Panel1", {2, 0, 129, 205}},
    {"MyGUI", "Image1", {6, 4, 117, 131}},
    {"MyGUI", "CancelButton", {4, 140, 117, 25}},

    {"Form3", nullptr, {0, 0, 446, 112}},
    {"Form3", "Panel1", {0, 0, 445, 111}},
    {"Form3", "Env1", {86, 10, 350, 20}},
    {"Form3", "Env2", {86, 34, 350, 20}},
    {"Form3", "SizeCheck", {202, 58, 93, 23}},
    {"Form3", "DateCheck", {318, 56, 67, 27}},
    {"Form3", "EnvStgart", {22, 84, 200, 21}},
    {"Form3", "EnvEnd", {222, 84, 200, 21}},

    {"Form4", nullptr, {0, 0, 360, 414}},
    {"Form4", "Panel1", {2, 2, 355, 409}},
    {"Form4", "ListBox1", {6, 24, 340, 95}},
    {"Form4", "ListBox3", {6, 272, 340, 95}},
    {"Form4", "EndButton", {6, 378, 115, 23}},
    {"Form4", "SaveButton", {120, 378, 115, 23}},
    {"Form4", "PrintButton", {234, 378, 115, 23}},

    {"Form5", nullptr, {0, 0, 377, 179}},
    {"Form5", "Panel1", {4, 2, 369, 137}},
    {"Form5", "DeleteList", {2, 2, 359, 127}},
    {"Form5", "Panel2", {6, 142, 367, 33}},
    {"Form5", "Button1", {10, 4, 135, 21}},
    {"Form5", "Button2", {220, 4, 135, 21}},

    {"Form6", nullptr, {0, 0, 350, 150}},
    {"Form6", "ListBox1", {4, 4, 339, 117}},
    {"Form6", "Button1", {124, 126, 117, 21}},
};

// "left,top widthxheight", for a readable difference.
std::string Text(const QRect& rect) {
  return std::to_string(rect.x()) + "," + std::to_string(rect.y()) + " " + std::to_string(rect.width()) + "x" +
         std::to_string(rect.height());
}

TEST(WindowGeometry, ClientSizesAndControlsStandWhereWritten) {
  testing_support::TempDir dir;
  ProgramWindows windows;
  for (const Placed& placed : kPlaces) {
    SCOPED_TRACE(std::string(placed.window) + "." + (placed.control ? placed.control : "client area"));
    if (!placed.control) {
      if (const QWidget* window = testing_support::Window(placed.window)) {
        EXPECT_EQ(Text(QRect(QPoint(0, 0), window->size())), Text(placed.rect));
      }
    } else if (const QWidget* control = testing_support::Find<QWidget>(placed.window, placed.control)) {
      EXPECT_EQ(Text(control->geometry()), Text(placed.rect));
    }
  }
}

// A control in a panel stands in that panel; the others in the window.
TEST(WindowGeometry, ControlsStandInTheirPanels) {
  testing_support::TempDir dir;
  ProgramWindows windows;
  const struct {
    const char* window;
    const char* control;
    const char* parent;
  } cases[] = {
      {"Form1", "MinimaizedButton", "Form1"}, {"Form2", "Edit1", "Form2"},     {"MyGUI", "Label1", "Panel1"},
      {"MyGUI", "CancelButton", "Panel1"},    {"Form3", "Env2", "Panel1"},     {"Form3", "EnvStgart", "Panel1"},
      {"Form4", "ListBox3", "Panel1"},        {"Form5", "DeleteList", "Panel1"}, {"Form5", "Button2", "Panel2"},
      {"Form6", "Button1", "Form6"},
  };
  for (const auto& c : cases) {
    if (const QWidget* control = testing_support::Find<QWidget>(c.window, c.control)) {
      EXPECT_EQ(control->parentWidget()->objectName().toStdString(), c.parent) << c.window << "." << c.control;
    }
  }
}

// A table that does not fit the variables given for it is refused while the
// window is built, not shown wrong.
TEST(WindowGeometry, ATableThatDoesNotFitIsRefused) {
  using enum layouts::Kind;
  const layouts::ControlRow rows[] = {
      {Panel, nullptr, "Panel1", {0, 0, 10, 10}},
      {Button, "Panel2", "Button1", {0, 0, 5, 5}},
  };
  const layouts::Layout layout{20, 20, rows};
  platform::TPanel* panel = nullptr;
  platform::TButton* button = nullptr;
  platform::TLabel* label = nullptr;
  platform::TForm wrong_count("Wrong1");
  EXPECT_THROW(layouts::Build(wrong_count, layout, panel), std::logic_error);
  platform::TForm wrong_kind("Wrong2");
  EXPECT_THROW(layouts::Build(wrong_kind, layout, panel, label), std::logic_error);
  platform::TForm unmade_panel("Wrong3");
  EXPECT_THROW(layouts::Build(unmade_panel, layout, panel, button), std::logic_error);
}

}  // namespace
