/*
 * Checks where PrintResultLists puts titles and lines, and when it begins a page. The printing
 * code draws on a RecordingCanvas, which notes each text with its page and position in place of
 * printing it, and a test compares that record with the expected one. Text height and page height
 * are fixed per canvas, so the positions follow by arithmetic: the pitch is the text height plus
 * 10, a line lies one pitch below what came before and a title two.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/text_codec.h"
#include "results/print_layout.h"

namespace {

using platform::literals::operator""_sjis;

struct Drawn {
  int page;
  int x;
  int y;
  std::string text;
  bool operator==(const Drawn&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Drawn& d) {
  // gtest prints a failed comparison through this operator; UTF-8 keeps the Japanese titles
  // readable there.
  return out << "{page " << d.page << ", " << d.x << ", " << d.y << ", \"" << *platform::Utf8FromCp932(d.text)
             << "\"}";
}

// A canvas that records what is drawn where, with fixed metrics.
class RecordingCanvas : public platform::TPrintCanvas {
 public:
  RecordingCanvas(int text_height, int page_height) : text_height_(text_height), page_height_(page_height) {}

  // The answer is the same for any text, so the text asked about is recorded to show which line
  // the pitch was taken from.
  int TextHeight(const std::string& text) override {
    measured.push_back(text);
    return text_height_;
  }
  // Stores the page current at the time of the call, so NewPage must come before the texts of the
  // new page.
  void TextOut(int x, int y, const std::string& text) override { drawn.push_back({page_, x, y, text}); }
  void NewPage() override { ++page_; }
  int PageHeight() override {
    // Counted so that the tests can require a single read for a whole printout.
    ++page_height_reads;
    return page_height_;
  }

  std::vector<Drawn> drawn;
  std::vector<std::string> measured;
  int page_height_reads = 0;

 private:
  int text_height_;
  int page_height_;
  int page_ = 0;
};

const std::string kTitle1 = "[削除されたファイル群]"_sjis;
const std::string kTitle2 = "[追加されたファイル群]"_sjis;
const std::string kTitle3 = "[サイズ 日付の違うファイル群]"_sjis;
const std::string kWindows = "[Windowsﾌｫﾙﾀﾞｰ]"_sjis;
const std::string kSystem = "[Systemﾌｫﾙﾀﾞｰ]"_sjis;

std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int i = 1; i <= count; ++i) lines.push_back("L" + std::to_string(i));
  return lines;
}

// Lines L<first>..L<last> of one page at pitch 50, the first at `y`.
std::vector<Drawn> Column(int page, int first, int last, int y) {
  std::vector<Drawn> column;
  for (int i = first; i <= last; ++i, y += 50) column.push_back({page, 35, y, "L" + std::to_string(i)});
  return column;
}

// Lets a case be written as title, column of lines, titles, in the order of drawing, which the
// comparison also checks.
std::vector<Drawn> Joined(std::initializer_list<std::vector<Drawn>> parts) {
  std::vector<Drawn> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct PageCase {
  const char* name;
  int deleted_lines;
  int page_height;
  std::vector<Drawn> expected;
};

// Text height 40, so the pitch is 50.
TEST(PrintLayout, PageBreaksOfTheDeletedList) {
  const PageCase cases[] = {
      {"twentieth line starts page two",
       20,
       1000,
       Joined({{{0, 35, 0, kTitle1}},
               Column(0, 1, 19, 50),
               {{1, 35, 50, "L20"}, {1, 35, 150, kTitle2}, {1, 35, 250, kTitle3}}})},
      {"a line whose top lies above the page end stays on the page",
       20,
       1001,
       Joined({{{0, 35, 0, kTitle1}}, Column(0, 1, 20, 50), {{1, 35, 100, kTitle2}, {1, 35, 200, kTitle3}}})},
      {"title after the nineteenth line: 950 + 100 >= 1000 begins a page",
       19,
       1000,
       Joined({{{0, 35, 0, kTitle1}}, Column(0, 1, 19, 50), {{1, 35, 100, kTitle2}, {1, 35, 200, kTitle3}}})},
      {"page height 980: the nineteenth line at 950 reaches past it",
       20,
       980,
       Joined({{{0, 35, 0, kTitle1}},
               Column(0, 1, 19, 50),
               {{1, 35, 50, "L20"}, {1, 35, 150, kTitle2}, {1, 35, 250, kTitle3}}})},
      {"a page lower than the pitch takes one line each",
       2,
       40,
       {{0, 35, 0, kTitle1}, {1, 35, 50, "L1"}, {2, 35, 50, "L2"}, {3, 35, 100, kTitle2}, {4, 35, 100, kTitle3}}},
  };
  for (const auto& c : cases) {
    RecordingCanvas canvas(40, c.page_height);
    results::PrintResultLists(canvas, NumberedLines(c.deleted_lines), {}, {});
    EXPECT_EQ(canvas.drawn, c.expected) << c.name;
    EXPECT_EQ(canvas.page_height_reads, 1) << c.name;
  }
}

TEST(PrintLayout, HeadingsOnlyFitOnePage) {
  RecordingCanvas canvas(40, 1000);
  results::PrintResultLists(canvas, {kWindows, kSystem}, {kWindows, kSystem}, {});
  const std::vector<Drawn> expected = {
      {0, 35, 0, kTitle1},   {0, 35, 50, kWindows},  {0, 35, 100, kSystem}, {0, 35, 200, kTitle2},
      {0, 35, 250, kWindows}, {0, 35, 300, kSystem}, {0, 35, 400, kTitle3},
  };
  EXPECT_EQ(canvas.drawn, expected);
  // One measurement, on the first deleted line, serves all three lists.
  EXPECT_EQ(canvas.measured, std::vector<std::string>{kWindows});
}

TEST(PrintLayout, EveryListUnderItsTitleLinesAsTheyAre) {
  // Tabs and the line feed must reach the canvas untouched.
  const std::string entry = "a.dll \t  1024 \t  03/04/2025 \t 10:20:30\n";
  RecordingCanvas canvas(40, 1000);
  results::PrintResultLists(canvas, {"d1"}, {"a1", entry}, {"c1", "c2"});
  const std::vector<Drawn> expected = {
      {0, 35, 0, kTitle1},  {0, 35, 50, "d1"},  {0, 35, 150, kTitle2}, {0, 35, 200, "a1"},
      {0, 35, 250, entry},  {0, 35, 350, kTitle3}, {0, 35, 400, "c1"}, {0, 35, 450, "c2"},
  };
  EXPECT_EQ(canvas.drawn, expected);
  EXPECT_EQ(canvas.measured, std::vector<std::string>{"d1"}) << "the pitch comes from the deleted list's first line";
}

// A first comparison cancelled before its lists were filled.
TEST(PrintLayout, EmptyListsAreMeasuredOnTheWindowsHeading) {
  RecordingCanvas canvas(40, 1000);
  results::PrintResultLists(canvas, {}, {}, {});
  EXPECT_EQ(canvas.measured, std::vector<std::string>{kWindows});
  // Empty lists still get their titles, 100 apart, with no room kept for lines.
  const std::vector<Drawn> expected = {{0, 35, 0, kTitle1}, {0, 35, 100, kTitle2}, {0, 35, 200, kTitle3}};
  EXPECT_EQ(canvas.drawn, expected);
}

}  // namespace
