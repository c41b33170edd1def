/*
 * Checks the text helpers that take a listed line apart, turn its recorded size and date into
 * plain values, and escape control characters for output. Each test feeds byte strings straight to
 * a function, with no files or windows involved.
 */
#include "cli/listed_entry.h"

#include <gtest/gtest.h>

#include "cli/output.h"
#include "support/report_bytes.h"

namespace {

using cli::ListedEntry;
using Kind = cli::ListedEntry::Kind;
using report_bytes::kFolderWord;

// Listed lines: the entry lines with "*" and backslash made spaces.
TEST(ListedEntry, PartsAreFoundFromTheEnd) {
  // A name may itself hold separators, so only the last ones count: "a, 5, b, 7, date, time" gives
  // the size 7 and leaves the rest to the name. A folder word at the very end wins over a file
  // form before it. A line of neither form comes back whole as the name, without its newline.
  const struct {
    std::string line;
    Kind kind;
    std::string name, size, date, time;
  } cases[] = {
      {"win.ini \t  10 \t  01/02/2000 \t 03:04:05\n", Kind::File, "win.ini", "10", "01/02/2000", "03:04:05"},
      {"big.bin \t  -1294967296 \t  12/31/2025 \t 23:59:59", Kind::File, "big.bin", "-1294967296", "12/31/2025",
       "23:59:59"},
      // a name that holds the gaps and digits of a file line
      {"a \t  5 \t  b \t  7 \t  01/02/2000 \t 03:04:05\n", Kind::File, "a \t  5 \t  b", "7", "01/02/2000", "03:04:05"},
      // a name whose second byte is 0x5C and a name that ends like a folder line but is a file
      {"\x95\x5C \t  1 \t  01/02/2000 \t 03:04:05", Kind::File, "\x95\x5C", "1", "01/02/2000", "03:04:05"},
      {"x\t " + kFolderWord + " \t  2 \t  01/02/2000 \t 03:04:05", Kind::File, "x\t " + kFolderWord, "2",
       "01/02/2000", "03:04:05"},
      {"fonts\t " + kFolderWord + "\n", Kind::Folder, "fonts", "", "", ""},
      {"a \t  1 \t  01/02/2000 \t 03:04:05\t " + kFolderWord, Kind::Folder, "a \t  1 \t  01/02/2000 \t 03:04:05", "",
       "", ""},
      // hand-edited lines of no entry form
      {"no separators\n", Kind::Unknown, "no separators", "", "", ""},
      {"a \t  1 \t 03:04:05", Kind::Unknown, "a \t  1 \t 03:04:05", "", "", ""},
  };
  for (const auto& c : cases) {
    const ListedEntry entry = cli::ParseListedLine(c.line);
    EXPECT_EQ(entry.kind, c.kind) << c.line;
    EXPECT_EQ(entry.name, c.name) << c.line;
    EXPECT_EQ(entry.size, c.size) << c.line;
    EXPECT_EQ(entry.date, c.date) << c.line;
    EXPECT_EQ(entry.time, c.time) << c.line;
  }
}

TEST(ListedEntry, RecordedSizes) {
  // A negative text stands for a size that wrapped at 32 bits, so 2^32 is added back: -1294967296
  // + 4294967296 = 3000000000. Below -2147483648 no signed 32-bit value exists, hence nullopt.
  const struct {
    std::string text;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", 2147483648},      // 2^31
      {"-1294967296", 3000000000},      // 3,000,000,000 as the file format writes it
      {"-1", 4294967295},
      {"-0", 0},
      {"18446744073709551615", 18446744073709551615u},
      {"18446744073709551616", std::nullopt},  // more than 64 bits
      {"99999999999999999999999", std::nullopt},
      {"-2147483649", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"12a", std::nullopt},
      {"+5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(cli::RecordedSize(c.text), c.size) << c.text;
}

TEST(ListedEntry, IsoTimesOfTheRecordedFormOnly) {
  // The month comes first in the recorded form, so 01/02 is January 2.
  EXPECT_EQ(cli::IsoTime("01/02/2000", "03:04:05"), "2000-01-02T03:04:05");
  EXPECT_EQ(cli::IsoTime("1/02/2000", "03:04:05"), std::nullopt);
  EXPECT_EQ(cli::IsoTime("01/02/2000", "03:04:0\x82"), std::nullopt);
  EXPECT_EQ(cli::IsoTime("01-02-2000", "03:04:05"), std::nullopt);
}

TEST(Output, ControlCharactersEscapedButTabs) {
  EXPECT_EQ(cli::EscapeControls("a\tb"), "a\tb");
  // Each control byte becomes a backslash and three octal digits: 0x1B is 033, 0x0A is 012 and
  // 0x7F is 177.
  EXPECT_EQ(cli::EscapeControls("\x1B]0;title\a\x1B[2J\n\x7F"), "\\033]0;title\\007\\033[2J\\012\\177");
  // Bytes from 0x80 up must pass unchanged, or UTF-8 names would be broken apart.
  EXPECT_EQ(cli::EscapeControls("\xE5\x89\x8D"), "\xE5\x89\x8D");
}

}  // namespace
