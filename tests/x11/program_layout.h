// The program's windows as the real-display tests meet them: captions as the
// window system shows them, client sizes, where a person clicks, and a
// capture made through them.
#pragma once

#include <filesystem>
#include <string>

#include "forms/layouts.h"
#include "x11/display_session.h"

namespace program_layout {

using x_session::Point;

// Window captions as the window system shows them.
const char kMain[] = "ヌペルカ　Ver1.30";
const char kMessage[] = "ヌペルカ";  // a message box: the application title
const char kNaming[] = "環境ファイル群名保存！！";
const char kList[] = "環境保存ファイル一覧";
const char kDelete[] = "登録環境の削除";
const char kComparison[] = "Form3";
const char kResult[] = "環境ファイル群比較結果一覧";
const char kSaveQuestion[] = "結果保存確認ウインドウ";
const char kSaveAs[] = "名前を付けて保存";

// Control rectangles from the windows' layout tables, in each window's own
// pixels.
// Where a panel's own pixels start.
inline Point Origin(const layouts::Layout& layout, const char* panel) {
  const layouts::Bounds& b = layout.Of(panel);
  return {b.left, b.top};
}
// The centre of a control; `origin` is that of the panel holding it.
inline Point Centre(const layouts::Layout& layout, const char* control, Point origin = {0, 0}) {
  const layouts::Bounds& b = layout.Of(control);
  return {origin.x + b.left + b.width / 2, origin.y + b.top + b.height / 2};
}
struct Rectangle {
  Point at;
  Point size;
};
inline Rectangle Area(const layouts::Layout& layout, const char* control, Point origin = {0, 0}) {
  const layouts::Bounds& b = layout.Of(control);
  return {{origin.x + b.left, origin.y + b.top}, {b.width, b.height}};
}

// Client sizes a window is known by, written out apart from the tables.
constexpr Point kMainSize{212, 45};
constexpr Point kComparisonSize{446, 112};
constexpr Point kProgressSize{132, 206};

// Where a person clicks: a control's centre unless said otherwise.
inline const Point kSaveEnvButton = Centre(layouts::kForm1, "SaveEnvButton");
inline const Point kRelationEnvButton = Centre(layouts::kForm1, "RelationEnvButton");
inline const Point kEndButton = Centre(layouts::kForm1, "EndButton");
inline const Point kMinimizeButton = Centre(layouts::kForm1, "MinimaizedButton");
inline const Point kDeleteEnvButton = Centre(layouts::kForm1, "Button1");
inline const Point kNamingEdit = Centre(layouts::kForm2, "Edit1");
inline const Rectangle kNamingEditArea = Area(layouts::kForm2, "Edit1");
inline const Point kNamingOk = Centre(layouts::kForm2, "Button1");
inline const Point kNamingCancel = Centre(layouts::kForm2, "Button2");
inline const Point kNamingList = Centre(layouts::kForm2, "Button3");
inline const Point kListOk = Centre(layouts::kForm6, "Button1");
inline const Point kDeleteEnd = Centre(layouts::kForm5, "Button2", Origin(layouts::kForm5, "Panel2"));
inline const Point kEnv1 = Centre(layouts::kForm3, "Env1", Origin(layouts::kForm3, "Panel1"));
inline const Point kEnv2 = Centre(layouts::kForm3, "Env2", Origin(layouts::kForm3, "Panel1"));
inline const Rectangle kEnv2Area = Area(layouts::kForm3, "Env2", Origin(layouts::kForm3, "Panel1"));
inline const Point kSizeCheck = Centre(layouts::kForm3, "SizeCheck", Origin(layouts::kForm3, "Panel1"));
// A pixel left of the date box's centre: the point these tests have always
// clicked.
constexpr Point kDateCheck{350, 69};
inline const Point kCompareStart = Centre(layouts::kForm3, "EnvStgart", Origin(layouts::kForm3, "Panel1"));
inline const Point kCompareEnd = Centre(layouts::kForm3, "EnvEnd", Origin(layouts::kForm3, "Panel1"));
inline const Point kResultEnd = Centre(layouts::kForm4, "EndButton", Origin(layouts::kForm4, "Panel1"));
inline const Point kResultSave = Centre(layouts::kForm4, "SaveButton", Origin(layouts::kForm4, "Panel1"));
inline const Point kCancelButton = Centre(layouts::kMyGUI, "CancelButton", Origin(layouts::kMyGUI, "Panel1"));

// Saves the current environment as `name` through the naming dialog; whether
// the file came and the capture ended.
inline bool Captures(x_session::DisplaySession& session, Window main, const std::string& name) {
  session.Click(main, kSaveEnvButton);
  Window naming = session.WaitWindow(kNaming);
  if (!naming) return false;
  session.Click(naming, kNamingEdit);
  if (!session.PressIn(naming, "a", ControlMask) || !session.TypeIn(naming, name)) return false;
  session.Click(naming, kNamingOk);
  // Saved, and the progress window gone: the windows take input again.
  return x_session::DisplaySession::WaitUntil([&] {
    return std::filesystem::exists(session.StartDirectory() / (name + ".WSE")) &&
           session.FindWindow(nullptr, kProgressSize) == 0;
  });
}

}  // namespace program_layout
