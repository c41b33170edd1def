// Every list of the windows draws each name whole: an underscore is not a
// space, and the bottoms of g, y and p stay inside their row.
#include <QApplication>
#include <QImage>
#include <QListView>
#include <QWidget>

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "forms/windows.h"
#include "manage/delete_dialog.h"
#include "manage/list_dialog.h"
#include "platform/toolkit/forms.h"
#include "results/result_window.h"
#include "support/gui.h"

namespace {

using testing_support::Find;
using testing_support::TempDir;

struct ShownList {
  const char* window;
  const char* list;
};

const ShownList kLists[] = {
    {"Form4", "ListBox1"}, {"Form4", "ListBox2"},   {"Form4", "ListBox3"},
    {"Form5", "DeleteList"}, {"Form6", "ListBox1"},
};

// The lines drawn, below a first line that may carry the focus mark.
enum Row { kAce = 1, kUnderscore, kSpace, kDescenders };
const char* const kLines[] = {"first", "ace", "a_b", "a b", "gyp"};

platform::TListBox* ListOf(const ShownList& shown) {
  const std::string window = shown.window;
  if (window == "Form4") {
    const std::string list = shown.list;
    return list == "ListBox1" ? Form4->ListBox1 : list == "ListBox2" ? Form4->ListBox2 : Form4->ListBox3;
  }
  return window == "Form5" ? Form5->DeleteList : Form6->ListBox1;
}

platform::TForm& FormOf(const ShownList& shown) {
  const std::string window = shown.window;
  if (window == "Form4") return *Form4;
  if (window == "Form5") return *Form5;
  return *Form6;
}

QImage RowImage(QListView& view, const QImage& drawn, int row) {
  const QRect area = view.visualRect(view.model()->index(row, 0));
  return drawn.copy(area);
}

// The lowest pixel row of the image holding a pixel unlike the background
// (its top-right pixel); -1 when it is empty.
int LowestInk(const QImage& row) {
  const QRgb background = row.pixel(row.width() - 1, 0);
  for (int y = row.height() - 1; y >= 0; --y) {
    for (int x = 0; x < row.width(); ++x) {
      if (row.pixel(x, y) != background) return y;
    }
  }
  return -1;
}

void PrintTo(const ShownList& shown, std::ostream* out) { *out << shown.window << "." << shown.list; }

class ListDrawing : public testing::TestWithParam<ShownList> {};

TEST_P(ListDrawing, DrawsEveryNameWhole) {
  TempDir dir;
  testing_support::WriteFile(dir.Path() / "x.WSE", "");
  ProgramWindows windows;
  const ShownList& shown = GetParam();
  FormOf(shown).Show();
  platform::TListBox* list = ListOf(shown);
  list->Items().Clear();
  for (const char* line : kLines) list->Items().Add(line);
  auto* view = Find<QListView>(shown.window, shown.list);
  ASSERT_NE(view, nullptr);
  // The lines are laid out between passes of the message loop.
  while (view->visualRect(view->model()->index(kDescenders, 0)).isEmpty()) QApplication::processEvents();
  const QImage drawn = view->viewport()->grab().toImage();
  testing_support::SaveScreenshot(testing_support::Window(shown.window),
                                  std::string("list-") + shown.window + "-" + shown.list + ".png");

  EXPECT_NE(RowImage(*view, drawn, kUnderscore), RowImage(*view, drawn, kSpace))
      << "a_b is drawn as a b: the underscore is cut off";
  const int baseline_ink = LowestInk(RowImage(*view, drawn, kAce));
  const int descender_ink = LowestInk(RowImage(*view, drawn, kDescenders));
  ASSERT_GE(baseline_ink, 0) << "ace is not drawn";
  EXPECT_GE(descender_ink, baseline_ink + 2) << "the bottoms of g, y and p are cut off";
  FormOf(shown).Hide();
}

INSTANTIATE_TEST_SUITE_P(Lists, ListDrawing, testing::ValuesIn(kLists),
                         [](const testing::TestParamInfo<ShownList>& param_info) {
                           return std::string(param_info.param.window) + "_" + param_info.param.list;
                         });

}  // namespace
