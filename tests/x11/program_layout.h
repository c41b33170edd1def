// The program's windows as the real-display tests meet them: captions as the
// window system shows them, client sizes, where a person clicks, and a
// capture made through them.
#pragma once

#include <filesystem>
#include <string>

#include "x11/display_session.h"

namespace program_layout {

using x_session::Point;

// Window captions as the window system shows them, and client sizes.
const char kMain[] = "ヌペルカ　Ver1.30";
const char kMessage[] = "ヌペルカ";  // a message box: the application title
const char kNaming[] = "環境ファイル群名保存！！";
const char kList[] = "環境保存ファイル一覧";
const char kDelete[] = "登録環境の削除";
const char kComparison[] = "Form3";
const char kResult[] = "環境ファイル群比較結果一覧";
const char kSaveQuestion[] = "結果保存確認ウインドウ";
const char kSaveAs[] = "名前を付けて保存";
constexpr Point kMainSize{212, 45};
constexpr Point kComparisonSize{446, 112};
constexpr Point kProgressSize{132, 206};

// Where a person clicks, in each window's own pixels.
constexpr Point kSaveEnvButton{53, 12};
constexpr Point kRelationEnvButton{158, 12};
constexpr Point kEndButton{158, 34};
constexpr Point kMinimizeButton{106, 24};
constexpr Point kDeleteEnvButton{53, 34};
constexpr Point kNamingEdit{166, 68};
struct Rectangle {
  Point at;
  Point size;
};
constexpr Rectangle kNamingEditArea{{6, 58}, {321, 20}};
constexpr Point kNamingOk{56, 94};
constexpr Point kNamingCancel{166, 94};
constexpr Point kNamingList{278, 94};
constexpr Point kListOk{182, 136};
constexpr Point kDeleteEnd{293, 156};
constexpr Point kEnv1{261, 20};
constexpr Point kEnv2{261, 44};
constexpr Point kSizeCheck{248, 69};
constexpr Point kDateCheck{350, 69};
constexpr Point kCompareStart{122, 94};
constexpr Point kCompareEnd{322, 94};
constexpr Point kResultEnd{65, 391};
constexpr Point kResultSave{179, 391};
constexpr Point kCancelButton{64, 152};

// Saves the current environment as `name` through the naming dialog; whether
// the file came.
inline bool Captures(x_session::DisplaySession& session, Window main, const std::string& name) {
  session.Click(main, kSaveEnvButton);
  Window naming = session.WaitWindow(kNaming);
  if (!naming) return false;
  session.Click(naming, kNamingEdit);
  session.Key("a", ControlMask);
  session.Type(name);
  session.Click(naming, kNamingOk);
  return x_session::DisplaySession::WaitUntil(
      [&] { return std::filesystem::exists(session.StartDirectory() / (name + ".WSE")); });
}

}  // namespace program_layout
