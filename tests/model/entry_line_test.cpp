/*
 * Checks the text lines made for files and folders, and the bucket found from a line's first byte.
 * A file line joins the lower-cased name, the size and the local time, a folder line the name and
 * a fixed CP932 mark. Whole lines are compared byte for byte, so a moved space or tab fails here.
 */
#include "model/entry_line.h"

#include <gtest/gtest.h>

namespace {

// Month, day, minute and second have one digit, so a lost leading zero shows.
const platform::LocalTime kMarch7th1999{1999, 3, 7, 14, 5, 9};

TEST(EntryLine, FileLineOfWinIni) {
  std::string line = model::FormFileLine("WIN.INI", 1234, kMarch7th1999);
  EXPECT_EQ(line, std::string("win.ini \t *1234 \t \\03/07/1999 \t 14:05:09"));
  // Name 7, size 4, date 10 and time 8 bytes, plus 11 for the blanks, tabs, "*" and backslash
  // between them.
  EXPECT_EQ(line.size(), 40u);
}

// The low 32 bits are read as signed: 3000000000 - 4294967296 gives -1294967296, while 5368709120
// - 4294967296 gives 1073741824.
TEST(EntryLine, SizeIsTheLowPartAsSignedNumber) {
  struct Case {
    std::uint64_t size;
    const char* expected;
  } cases[] = {
      {0, "a \t *0 \t \\03/07/1999 \t 14:05:09"},
      {3000000000ULL, "a \t *-1294967296 \t \\03/07/1999 \t 14:05:09"},
      {5368709120ULL, "a \t *1073741824 \t \\03/07/1999 \t 14:05:09"},
      {2147483648ULL, "a \t *-2147483648 \t \\03/07/1999 \t 14:05:09"},
      {4294967295ULL, "a \t *-1 \t \\03/07/1999 \t 14:05:09"},
  };
  for (const auto& c : cases) EXPECT_EQ(model::FormFileLine("A", c.size, kMarch7th1999), c.expected) << c.size;
}

// Fields as printf's "%.2d" and "%.4d" write them, for times no calendar of
// four-digit years holds and for a time that could not be converted.
TEST(EntryLine, DateFieldsOutsideTheUsualWidths) {
  // The precision counts digits without the sign, so year -44 becomes "-0044"; longer years are
  // not cut.
  struct Case {
    platform::LocalTime time;
    const char* expected;
  } cases[] = {
      {{}, "a \t *7 \t \\00/00/0000 \t 00:00:00"},
      {{12345, 12, 31, 23, 59, 60}, "a \t *7 \t \\12/31/12345 \t 23:59:60"},
      {{-44, 3, 15, 1, 2, 3}, "a \t *7 \t \\03/15/-0044 \t 01:02:03"},
      {{-12345, 1, 1, 0, 0, 0}, "a \t *7 \t \\01/01/-12345 \t 00:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(model::FormFileLine("A", 7, c.time), c.expected) << c.time.year;
}

TEST(EntryLine, FolderLineOfSystem) {
  std::string line = model::FormFolderLine("System");
  EXPECT_EQ(line, std::string("system\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B"));
  // 6 bytes of name, a tab, "*" and five characters of two bytes.
  EXPECT_EQ(line.size(), 18u);
}

TEST(EntryLine, LowerCasingChangesOnlySingleByteLetters) {
  struct Case {
    const char* what;
    // `stored` is the expected start of the line; what follows the name differs between file and
    // folder lines and is not compared.
    std::string name, stored;
  } cases[] = {
      {"letters", "WIN.Ini", "win.ini"},
      // 新規 is 90 56 8B 4B: its second bytes lie in "A"-"Z" and stay.
      {"second bytes", "\x90\x56\x8B\x4B.TXT", "\x90\x56\x8B\x4B.txt"},
      // ア is 83 41, ソ is 83 5C, Ａ is 82 60.
      {"mixed", "\x83\x41Z\x83\x5C_\x82\x60" "A", "\x83\x41z\x83\x5C_\x82\x60" "a"},
      // A lead byte without a second byte of its own is a byte like others.
      {"lone lead byte", "\x83", "\x83"},
      {"lead byte before a tab", "\x83\tA", "\x83\ta"},
      {"half-width katakana", "\xB1" "A", "\xB1" "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model::FormFolderLine(c.name).substr(0, c.stored.size()), c.stored) << c.what;
    EXPECT_EQ(model::FormFileLine(c.name, 1, kMarch7th1999).substr(0, c.stored.size()), c.stored) << c.what;
  }
}

TEST(EntryLine, LongNamesAreKeptWhole) {
  std::string name(300, 'n');
  // 300 bytes of name and the 12 of tab, "*" and mark.
  EXPECT_EQ(model::FormFolderLine(name).size(), 312u);
}

TEST(EntryLine, BucketKeys) {
  EXPECT_TRUE(model::StartsWithBucketKey("0a"));
  EXPECT_TRUE(model::StartsWithBucketKey("z"));
  EXPECT_FALSE(model::StartsWithBucketKey("_a"));
  EXPECT_FALSE(model::StartsWithBucketKey("A"));
  EXPECT_FALSE(model::StartsWithBucketKey("\x83\x41"));
  EXPECT_FALSE(model::StartsWithBucketKey(""));
}

TEST(EntryLine, BucketOfTheFirstByte) {
  struct Case {
    std::string entry;
    // "0" to "9" give 0 to 9 and "a" to "z" give 10 to 35, so "f" is 10 + 5 = 15; -1 means no
    // bucket, as for capitals.
    int bucket;
  } cases[] = {
      {"0", 0},   {"9x", 9},  {"a", 10},  {"f\t*", 15},     {"z", 35},      {"/", -1},
      {":", -1},  {"@", -1},  {"A", -1},  {"Z", -1},         {"`", -1},      {"{", -1},
      {" ", -1},  {"", -1},   {"\x83\x41", -1}, {"\xB1", -1}, {std::string(1, '\0'), -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(model::BucketOf(c.entry), c.bucket) << testing::PrintToString(c.entry);
    EXPECT_EQ(model::StartsWithBucketKey(c.entry), c.bucket >= 0) << testing::PrintToString(c.entry);
  }
}

}  // namespace
