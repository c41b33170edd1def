/*
 * Holds the control tables of seven windows as constant data, and the lookup of a control's bounds
 * by name. Each table is an array of rows wrapped in a Layout that adds the window's client size.
 * Rows are in creation order, so a panel has to come before the controls that name it as parent,
 * and of two overlapping controls the later row lies on top. Captions are pointers to strings kept
 * elsewhere, so a table holds no text of its own.
 */
#include "forms/layouts.h"

#include <stdexcept>
#include <string>

#include "forms/texts.h"

namespace layouts {

// A linear search, exact to the case, that stops at the first match, so a name repeated within one
// table would hide the later row. The reference points into the table itself and stays good for
// the whole run.
const Bounds& Layout::Of(std::string_view name) const {
  for (const ControlRow& control : controls) {
    if (name == control.name) return control.bounds;
  }
  throw std::out_of_range("no control " + std::string(name) + " in the layout");
}

namespace {

using enum Kind;
// Stands in the parent column for a control placed directly on the window.
constexpr const char* kWindow = nullptr;

// Neighbouring buttons overlap by one pixel so that their borders coincide: SaveEnvButton ends at
// 107 and RelationEnvButton starts at 106. The small button spans 96 to 117 across and 18 to 31
// down, around the meeting point at 106, 24, and must stay last to lie on top.
constexpr ControlRow kForm1Controls[] = {
    {Button, kWindow, "SaveEnvButton", {0, 0, 107, 25}, &texts::kSaveEnvButton},
    {Button, kWindow, "RelationEnvButton", {106, 0, 105, 25}, &texts::kRelationEnvButton},
    {Button, kWindow, "EndButton", {106, 24, 105, 21}, &texts::kEndButton},
    {ListBox, kWindow, "FileList", {34, 4, 161, 29}},
    {ListBox, kWindow, "FolderList", {138, 6, 53, 27}},
    {Button, kWindow, "Button1", {0, 24, 107, 21}, &texts::kDeleteEnvButton},
    // Over the point where the four large buttons meet, above them.
    {Button, kWindow, "MinimaizedButton", {96, 18, 21, 13}, &texts::kMinimizeButton},
};

// Names such as Button1 occur in several tables, so a lookup has to go through the right window's
// Layout.
constexpr ControlRow kForm2Controls[] = {
    {Label, kWindow, "Label1", {8, 4, 153, 12}, &texts::kNamingLabel1},
    {Label, kWindow, "Label2", {8, 21, 240, 12}, &texts::kNamingLabel2},
    {Label, kWindow, "Label3", {8, 38, 272, 12}, &texts::kNamingLabel3},
    {Edit, kWindow, "Edit1", {6, 58, 321, 20}, &texts::kNamingInitialText},
    {Button, kWindow, "Button1", {6, 86, 100, 17}, &texts::kNamingOkButton},
    {Button, kWindow, "Button2", {116, 86, 100, 17}, &texts::kNamingCancelButton},
    {Button, kWindow, "Button3", {228, 86, 100, 17}, &texts::kNamingListButton},
};

// Image1 has the size of the first hamster pose, 117 by 131.
constexpr ControlRow kMyGUIControls[] = {
    {Panel, kWindow, "Panel1", {2, 0, 129, 205}},
    {Label, "Panel1", "Label1", {1, 174, 127, 30}, &texts::kProgressInitial},
    {Image, "Panel1", "Image1", {6, 4, 117, 131}},
    {Button, "Panel1", "CancelButton", {4, 140, 117, 25}, &texts::kCancelButton},
};

constexpr ControlRow kForm3Controls[] = {
    {Panel, kWindow, "Panel1", {0, 0, 445, 111}},
    {Label, "Panel1", "Label1", {12, 14, 61, 15}, &texts::kEnv1Label},
    {Label, "Panel1", "Label2", {12, 36, 65, 15}, &texts::kEnv2Label},
    {Label, "Panel1", "Label3", {12, 60, 65, 15}, &texts::kTargetLabel},
    {ComboBox, "Panel1", "Env1", {86, 10, 350, 20}},
    {ComboBox, "Panel1", "Env2", {86, 34, 350, 20}},
    {CheckBox, "Panel1", "CheckBox1", {86, 58, 103, 21}, &texts::kNameCheck},
    {CheckBox, "Panel1", "SizeCheck", {202, 58, 93, 23}, &texts::kSizeCheck},
    {CheckBox, "Panel1", "DateCheck", {318, 56, 67, 27}, &texts::kDateCheck},
    {Button, "Panel1", "EnvStgart", {22, 84, 200, 21}, &texts::kCompareStartButton},
    {Button, "Panel1", "EnvEnd", {222, 84, 200, 21}, &texts::kCompareEndButton},
};

// Three labels, each with its list below, then a row of buttons 115 wide set 114 apart, so that
// they share an edge.
constexpr ControlRow kForm4Controls[] = {
    {Panel, kWindow, "Panel1", {2, 2, 355, 409}},
    {Label, "Panel1", "Label1", {8, 6, 207, 15}, &texts::kDeletedLabel},
    {ListBox, "Panel1", "ListBox1", {6, 24, 340, 95}},
    {Label, "Panel1", "Label2", {6, 130, 193, 15}, &texts::kAddedLabel},
    {ListBox, "Panel1", "ListBox2", {6, 148, 340, 95}},
    {Label, "Panel1", "Label3", {6, 252, 245, 15}, &texts::kDifferingLabel},
    {ListBox, "Panel1", "ListBox3", {6, 272, 340, 95}},
    {Button, "Panel1", "EndButton", {6, 378, 115, 23}, &texts::kResultEndButton},
    {Button, "Panel1", "SaveButton", {120, 378, 115, 23}, &texts::kResultSaveButton},
    {Button, "Panel1", "PrintButton", {234, 378, 115, 23}, &texts::kResultPrintButton},
};

// Positions count from the holding panel: Button1 at 10, 4 in Panel2, itself at 6, 142, appears at
// 16, 146 in the window.
constexpr ControlRow kForm5Controls[] = {
    {Panel, kWindow, "Panel1", {4, 2, 369, 137}},
    {ListBox, "Panel1", "DeleteList", {2, 2, 359, 127}},
    {Panel, kWindow, "Panel2", {6, 142, 367, 33}},
    {Button, "Panel2", "Button1", {10, 4, 135, 21}, &texts::kDeleteButton},
    {Button, "Panel2", "Button2", {220, 4, 135, 21}, &texts::kDeleteEndButton},
};

constexpr ControlRow kForm6Controls[] = {
    {ListBox, kWindow, "ListBox1", {4, 4, 339, 117}},
    {Button, kWindow, "Button1", {124, 126, 117, 21}, &texts::kListConfirmButton},
};

}  // namespace

// Constant initialisation makes the layouts ready before any start-up code runs. The extern
// declarations in the header give these const objects external linkage; without them each would be
// local to this file.
constinit const Layout kForm1{212, 45, kForm1Controls};
constinit const Layout kForm2{332, 107, kForm2Controls};
constinit const Layout kMyGUI{132, 206, kMyGUIControls};
constinit const Layout kForm3{446, 112, kForm3Controls};
constinit const Layout kForm4{360, 414, kForm4Controls};
constinit const Layout kForm5{377, 179, kForm5Controls};
constinit const Layout kForm6{350, 150, kForm6Controls};

}  // namespace layouts
