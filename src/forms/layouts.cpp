#include "forms/layouts.h"

#include <stdexcept>
#include <string>

namespace layouts {

const Bounds& Layout::Of(std::string_view name) const {
  for (const ControlBounds& control : controls) {
    if (name == control.name) return control.bounds;
  }
  throw std::out_of_range("no control " + std::string(name) + " in the layout");
}

namespace {

constexpr ControlBounds kForm1Controls[] = {
    {"SaveEnvButton", {0, 0, 107, 25}},
    {"RelationEnvButton", {106, 0, 105, 25}},
    {"EndButton", {106, 24, 105, 21}},
    {"FileList", {34, 4, 161, 29}},
    {"FolderList", {138, 6, 53, 27}},
    {"Button1", {0, 24, 107, 21}},
    // Over the point where the four large buttons meet, above them.
    {"MinimaizedButton", {96, 18, 21, 13}},
};

constexpr ControlBounds kForm2Controls[] = {
    {"Label1", {8, 4, 153, 12}},
    {"Label2", {8, 21, 240, 12}},
    {"Label3", {8, 38, 272, 12}},
    {"Edit1", {6, 58, 321, 20}},
    {"Button1", {6, 86, 100, 17}},
    {"Button2", {116, 86, 100, 17}},
    {"Button3", {228, 86, 100, 17}},
};

// Label1, Image1 and CancelButton stand in Panel1.
constexpr ControlBounds kMyGUIControls[] = {
    {"Panel1", {2, 0, 129, 205}},
    {"Label1", {1, 174, 127, 30}},
    {"Image1", {6, 4, 117, 131}},
    {"CancelButton", {4, 140, 117, 25}},
};

// All but Panel1 stand in Panel1.
constexpr ControlBounds kForm3Controls[] = {
    {"Panel1", {0, 0, 445, 111}},
    {"Label1", {12, 14, 61, 15}},
    {"Label2", {12, 36, 65, 15}},
    {"Label3", {12, 60, 65, 15}},
    {"Env1", {86, 10, 350, 20}},
    {"Env2", {86, 34, 350, 20}},
    {"CheckBox1", {86, 58, 103, 21}},
    {"SizeCheck", {202, 58, 93, 23}},
    {"DateCheck", {318, 56, 67, 27}},
    {"EnvStgart", {22, 84, 200, 21}},
    {"EnvEnd", {222, 84, 200, 21}},
};

// All but Panel1 stand in Panel1.
constexpr ControlBounds kForm4Controls[] = {
    {"Panel1", {2, 2, 355, 409}},
    {"Label1", {8, 6, 207, 15}},
    {"ListBox1", {6, 24, 340, 95}},
    {"Label2", {6, 130, 193, 15}},
    {"ListBox2", {6, 148, 340, 95}},
    {"Label3", {6, 252, 245, 15}},
    {"ListBox3", {6, 272, 340, 95}},
    {"EndButton", {6, 378, 115, 23}},
    {"SaveButton", {120, 378, 115, 23}},
    {"PrintButton", {234, 378, 115, 23}},
};

// DeleteList stands in Panel1, the two buttons in Panel2.
constexpr ControlBounds kForm5Controls[] = {
    {"Panel1", {4, 2, 369, 137}},
    {"DeleteList", {2, 2, 359, 127}},
    {"Panel2", {6, 142, 367, 33}},
    {"Button1", {10, 4, 135, 21}},
    {"Button2", {220, 4, 135, 21}},
};

constexpr ControlBounds kForm6Controls[] = {
    {"ListBox1", {4, 4, 339, 117}},
    {"Button1", {124, 126, 117, 21}},
};

}  // namespace

constinit const Layout kForm1{212, 45, kForm1Controls};
constinit const Layout kForm2{332, 107, kForm2Controls};
constinit const Layout kMyGUI{132, 206, kMyGUIControls};
constinit const Layout kForm3{446, 112, kForm3Controls};
constinit const Layout kForm4{360, 414, kForm4Controls};
constinit const Layout kForm5{377, 179, kForm5Controls};
constinit const Layout kForm6{350, 150, kForm6Controls};

}  // namespace layouts
