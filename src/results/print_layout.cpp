#include "results/print_layout.h"

#include "forms/texts.h"

namespace results {
namespace {

constexpr int kLeft = 35;

class PageWriter {
 public:
  // The pitch is measured on the deleted list's first line, normally its
  // folder heading; an empty list is measured on that heading.
  PageWriter(platform::TPrintCanvas& canvas, const platform::TStrings& deleted)
      : canvas_(canvas),
        pitch_(canvas.TextHeight(deleted.Count() == 0 ? texts::kWindowsHeading : std::string(deleted[0])) + 10),
        page_height_(canvas.PageHeight()) {}

  // The first title stands at the top of the first page.
  void FirstTitle(const std::string& title) { canvas_.TextOut(kLeft, 0, title); }

  // A later title, one empty pitch below the lines before it.
  void Title(const std::string& title) {
    if (y_ + 2 * pitch_ >= page_height_) NextPage();
    y_ += 2 * pitch_;
    canvas_.TextOut(kLeft, y_, title);
  }

  void Lines(const platform::TStrings& lines) {
    for (std::string_view line : lines) {
      if (y_ + pitch_ >= page_height_) NextPage();
      y_ += pitch_;
      canvas_.TextOut(kLeft, y_, std::string(line));
    }
  }

 private:
  void NextPage() {
    canvas_.NewPage();
    y_ = 0;
  }

  platform::TPrintCanvas& canvas_;
  const int pitch_;
  const int page_height_;
  int y_ = 0;
};

}  // namespace

void PrintResultLists(platform::TPrintCanvas& canvas, const platform::TStrings& deleted,
                      const platform::TStrings& added, const platform::TStrings& differing) {
  PageWriter page(canvas, deleted);
  page.FirstTitle(texts::kPrintDeletedTitle);
  page.Lines(deleted);
  page.Title(texts::kPrintAddedTitle);
  page.Lines(added);
  page.Title(texts::kPrintDifferingTitle);
  page.Lines(differing);
}

}  // namespace results
