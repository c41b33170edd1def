/*
 * Checks the exact bytes of an environment file, the path it is saved under and the names it may
 * bear. Tables built from plain lists of lines go through the writer into a string, so a whole
 * file can be compared byte for byte. The path and name tests run on tables of cases and touch no
 * disk.
 */
#include "capture/environment_file.h"

#include <gtest/gtest.h>

namespace {

// The count follows from the list, so a table starts out consistent; a test that wants a wrong
// count sets it afterwards.
model::EnvironmentTable Table(std::vector<std::string> entries) {
  model::EnvironmentTable table;
  table.count = static_cast<std::int32_t>(entries.size());
  table.owned = !entries.empty();
  table.entries = model::EntryList(entries);
  return table;
}

// The file as written to a sink that takes everything, and the ticks.
struct Written {
  std::string bytes;
  int ticks = 0;
};
Written Write(const model::EnvironmentTable& windows, const model::EnvironmentTable& system) {
  Written written;
  // True tells the writer that the bytes were taken; the pieces are joined in the order they come.
  auto sink = [&written](std::string_view bytes) {
    written.bytes.append(bytes);
    return true;
  };
  EXPECT_TRUE(capture::WriteEnvironmentFile(sink, windows, system, [&written] { ++written.ticks; }));
  return written;
}

TEST(EnvironmentFile, BytesOfOneFileAndOneFolder) {
  auto windows = Table({"win.ini \t *1234 \t \\03/07/1999 \t 14:05:09"});
  auto system = Table({"iosubsys\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B"});
  Written written = Write(windows, system);
  EXPECT_EQ(written.bytes,
            "[* Windows Folder *]\r\n"
            "1\r\n"
            "win.ini \t *1234 \t \\03/07/1999 \t 14:05:09\r\n"
            "[* System Folder *]\r\n"
            "1\r\n"
            "iosubsys\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B\r\n");
  EXPECT_EQ(written.ticks, 2) << "one tick per entry";
}

TEST(EnvironmentFile, TwoEmptyFoldersGive49Bytes) {
  std::string file = Write(Table({}), Table({})).bytes;
  EXPECT_EQ(file, "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n0\r\n");
  EXPECT_EQ(file.size(), 49u);
}

TEST(EnvironmentFile, OnlyTheEntriesHeldAreWrittenAndCounted) {
  auto windows = Table({"a\t*x", "b\t*x"});
  windows.count = 500;  // a count left from before
  auto system = Table({});
  // Neither 500 nor -3 may reach the file, whose count lines must give the lengths of the lists, 2
  // and 0.
  system.count = -3;
  EXPECT_EQ(Write(windows, system).bytes,
            "[* Windows Folder *]\r\n2\r\na\t*x\r\nb\t*x\r\n[* System Folder *]\r\n0\r\n");
}

// The text is cut at its first dot before ".WSE" is added: "my.env.1" gives "my.WSE", and
// ".hidden" leaves nothing before the dot. A star passes here; it is IsAcceptableName that refuses
// it.
TEST(EnvironmentFile, PathFromTheTypedText) {
  struct Case {
    const char* typed;
    const char* path;
  } cases[] = {
      {"myenv", "/env/myenv.WSE"},     {"myenv.WES", "/env/myenv.WSE"}, {"myenv.txt", "/env/myenv.WSE"},
      {"my.env.1", "/env/my.WSE"},     {"", "/env/.WSE"},               {".hidden", "/env/.WSE"},
      {"*.WES", "/env/*.WSE"},
  };
  for (const auto& c : cases) EXPECT_EQ(capture::SavePath("/env/", c.typed), c.path) << c.typed;
}

// A lead byte and the one after it are judged as a pair, so in "\x82\xa0/" only the slash stands
// alone and is refused. The literal "a\x01" "b" is in two parts because the hex escape would
// otherwise take the b as a digit.
TEST(EnvironmentFile, NamesThatCannotStandInAFileName) {
  struct Case {
    const char* name;
    bool acceptable;
  } cases[] = {
      {"myenv", true},   {"", true},           {"my env", true},       {"*", false},       {"a/b", false},
      {"a\\b", false},   {"a:b", false},       {"a?b", false},         {"a\"b", false},    {"a<b", false},
      {"a>b", false},    {"a|b", false},       {"a\tb", false},        {"a\x01" "b", false}, {"\x1f", false},
      {"\x95\x5c", true},  // 表: its second byte is a backslash
      {"\x83\x5c", true},  // ソ
      {"\x83\x7c", true},  // a second byte "|"
      {"\x83*", true},    // a lead byte takes whatever byte follows it
      {"a\x83", true},
      {"\xb1\x5c", false},  // half-width ｱ is one byte: the backslash stands alone
      {"\x82\xa0/", false},
  };
  for (const auto& c : cases) EXPECT_EQ(capture::IsAcceptableName(c.name), c.acceptable) << c.name;
}

}  // namespace
