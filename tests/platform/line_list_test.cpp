#include "platform/lists/line_list.h"

#include <gtest/gtest.h>

#include "platform/lists/list_items.h"

#include <string>

namespace {

std::string NumberedLine(size_t i) { return "line " + std::to_string(i) + std::string(i % 97, 'x') + "\n"; }

// Past 2 MB the lines live in mapped memory that moves as it grows; every
// line must come back as written, whichever way the buffer grew.
TEST(LineList, KeepsEveryLineThroughGrowth) {
  constexpr size_t kLines = 200000;  // about 14 MB
  for (bool reserved : {false, true}) {
    platform::LineList lines;
    if (reserved) lines.ReserveBytes(3 << 20);
    for (size_t i = 0; i < kLines; ++i) lines.push_back(NumberedLine(i));
    ASSERT_EQ(lines.size(), kLines);
    for (size_t i = 0; i < kLines; i += 997) ASSERT_EQ(lines[i], NumberedLine(i)) << i;
    EXPECT_EQ(lines[kLines - 1], NumberedLine(kLines - 1));

    platform::LineList copy = lines;
    lines.clear();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(copy[kLines / 2], NumberedLine(kLines / 2));
  }
}

TEST(LineList, ALineOfItsOwnAddedAsItGrows) {
  platform::LineList lines{"first"};
  for (int i = 0; i < 20; ++i) lines.push_back(lines[0]);
  std::string big(3 << 20, 'b');
  lines.push_back(big);
  lines.push_back(lines[lines.size() - 1]);  // its own 3 MB line, moved by the growth it causes
  EXPECT_EQ(lines[21], big);
  EXPECT_EQ(lines[22], big);
  EXPECT_EQ(lines[20], "first");
}

}  // namespace

namespace {

// Mapped blocks given back are kept and handed out again, old bytes and all:
// lists that grow in turn, dropped and made again, and appended to one
// another, still give back every line as written.
TEST(LineList, KeepsItsLinesInMemoryUsedBefore) {
  for (int round = 0; round < 3; ++round) {
    platform::LineList even, odd;
    for (size_t i = 0; i < 120000; ++i) (i % 2 ? odd : even).push_back(NumberedLine(i + round));
    platform::LineList both = even;
    both.Append(odd);
    ASSERT_EQ(both.size(), 120000u);
    for (size_t i = 0; i < 60000; i += 331) {
      ASSERT_EQ(both[i], NumberedLine(2 * i + round)) << round << " " << i;
      ASSERT_EQ(both[60000 + i], NumberedLine(2 * i + 1 + round)) << round << " " << i;
    }
  }
}

// A long line is shown by as many whole characters as fit in 4096 bytes; a
// lead byte counts two bytes even where its line ends after it.
TEST(ShownForm, CutBetweenCharacters) {
  const std::string a4094(4094, 'a'), a4095(4095, 'a');
  struct Case {
    const char* what;
    std::string line, shown;
  } cases[] = {
      {"double-byte character at the limit", a4094 + "\x83\x41" "b", a4094 + "\x83\x41"},
      {"double-byte character across the limit", a4095 + "\x83\x41", a4095},
      {"lone lead byte at the limit", a4095 + "\x83", a4095},
      {"lead byte before the line feed at the limit", a4095 + "\x83\n", a4095},
      {"lone lead byte of a short line", "ab\x83", "ab\x83"},
      {"lead byte before the line end", "a\x83\r\n", "a\x83"},
      {"tabs and line end", "x\ty\r\n", "x y"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::ShownForm(c.line), c.shown) << c.what;
}

}  // namespace
