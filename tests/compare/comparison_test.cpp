/*
 * Checks the comparison of two environments' entry tables, from its byte-level helpers up to whole
 * runs that list what was deleted, added and changed. A Scenario holds the four tables, the
 * options and the fakes for progress and results; a test fills the tables, calls Compare and reads
 * the three lists. Compare goes through RelationStart, which also fills the shared bucket index,
 * and the nested reference search reads that index afterwards. A few tests call a single step
 * directly instead. The last two tests take their expectations from a plain search over random
 * tables and from rules applied to generated names.
 */
#include <algorithm>
#include <random>

#include <gtest/gtest.h>

#include "compare/comparison.h"
#include "platform/text/text_codec.h"

namespace {

using compare::Checks;
using compare::Comparison;
using model::EnvironmentTable;
using platform::literals::operator""_sjis;
using Lines = std::vector<std::string>;

// Keeps the listed lines in memory so that a test can compare a whole list, order included. Tests
// that run one Scenario several times depend on the comparison calling Clear before it lists
// anything.
class StoredLines : public compare::ResultList {
 public:
  void Clear() override { lines.clear(); }
  void Add(std::string_view line) override { lines.emplace_back(line); }
  Lines lines;
};

// Progress of a comparison; the user's cancel arrives during a chosen tick.
class FakeHooks : public progress::Progress {
 public:
  // Reading the flag does not reset it; only ClearCancel does. A test can therefore tell a cancel
  // that was merely noticed from one that was also cleared.
  bool CancelRequested() override { return cancel; }
  void ClearCancel() override { cancel = false; }
  void SetText(const std::string& text) override { texts.push_back(text); }
  // Ordinary ticks are not counted, so ticks holds the number of forced ones alone.
  void Tick() override {}
  void ForcedTick() override {
    // The count rises before the test, so the first forced tick is number 1 and the default
    // cancel_at_tick of 0 never matches. Testing for equality sets the flag once: after
    // ClearCancel a later tick does not bring the cancel back.
    if (++ticks == cancel_at_tick) cancel = true;
  }
  void Breathe() override {}
  void LetMessagesThrough() override { ++pumps; }

  bool cancel = false;
  int cancel_at_tick = 0;
  int ticks = 0;
  int pumps = 0;
  Lines texts;
};

// Builds a table whose count agrees with its entries, which are separate fields. An empty table is
// marked as not owned, any other as owned.
EnvironmentTable Table(Lines entries) {
  EnvironmentTable table;
  table.count = static_cast<std::int32_t>(entries.size());
  table.owned = !entries.empty();
  table.entries = model::EntryList(entries);
  return table;
}

// Entries as a saved file holds them.
Lines WithLineFeeds(Lines entries) {
  for (auto& e : entries) e += "\n";
  return entries;
}

// Everything one comparison needs. Make passes pointers to the tables of this object, so the
// Scenario must outlive the Comparison. The order base_win, base_sys, cmp_win, cmp_sys gives rows
// 0 to 3 of the index: base rows first, and the comparison row of a folder two above its base row.
struct Scenario {
  EnvironmentTable base_win, base_sys, cmp_win, cmp_sys;
  Checks checks;
  FakeHooks hooks;
  compare::BucketIndex index;
  StoredLines deleted, added, changed;

  // Can be replaced before Make, for example by a hash that makes different names collide.
  compare::NameHasher hash = compare::NameHash;

  Comparison Make() {
    return Comparison({&base_win, &base_sys, &cmp_win, &cmp_sys}, index, checks, {deleted, added, changed}, hooks,
                      hash);
  }
  // Builds a new Comparison on every call but keeps the same index and lists, so a second call on
  // one Scenario also shows whether leftovers of the first are cleared.
  void Compare() { Make().RelationStart(); }
};

// Headings of the two folders. A complete run puts both into the deleted and added lists even when
// nothing is listed below them, and into the changed list only when a check is switched on.
const std::string W = "[Windows\xCC\xAB\xD9\xC0\xDE\xB0]";  // [Windowsﾌｫﾙﾀﾞｰ]
const std::string S = "[System\xCC\xAB\xD9\xC0\xDE\xB0]";   // [Systemﾌｫﾙﾀﾞｰ]

// A count of zero or less compares nothing and gives equal. A count beyond the texts is equal only
// if both end at the same place: "ab" and "ab" match for 9 bytes, while "ab" and "abc" match for 2
// but not for 3.
TEST(RelationWords, ComparesTheFirstBytesAndNothingBeyondTheTexts) {
  struct Case {
    std::string_view a, b;
    std::int64_t n;
    bool equal;
  };
  const Case cases[] = {
      {"abc", "abd", 2, true}, {"abc", "abd", 3, false}, {"abc", "xyz", 0, true}, {"abc", "xyz", -4, true},
      {"ab", "ab", 9, true},   {"ab", "abc", 3, false},  {"abc", "ab", 3, false}, {"ab", "abc", 2, true},
      {"", "", 5, true},       {"", "a", 1, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare::RelationWords(c.a, c.b, c.n), c.equal) << c.a << " / " << c.b << " / " << c.n;
  }
}

// Each marker is replaced by one space, not removed, so the line keeps its length. With the space
// already before it, " *5" becomes two spaces and "5". A line feed is kept if the entry has one,
// and none is added.
TEST(ListAddEntry, TurnsMarkersIntoSpacesButKeepsDoubleByteCharacters) {
  const std::pair<std::string, std::string> cases[] = {
      {"win.ini \t *1234 \t \\03/07/1999 \t 14:05:09\n", "win.ini \t  1234 \t  03/07/1999 \t 14:05:09\n"},
      {"win.ini \t *1234 \t \\03/07/1999 \t 14:05:09", "win.ini \t  1234 \t  03/07/1999 \t 14:05:09"},
      {"system\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B", "system\t \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B"},
      // 表示.txt: the 0x5C of 表 stays
      {"\x95\x5C\x8E\xA6.txt \t *5 \t \\01/02/2003 \t 04:05:06\n", "\x95\x5C\x8E\xA6.txt \t  5 \t  01/02/2003 \t 04:05:06\n"},
      // a lead byte before "*" is no character with it; one at the very end stays
      {"\x95*\x95", "\x95 \x95"},
  };
  for (const auto& [entry, listed] : cases) {
    StoredLines list;
    compare::ListAddEntry(list, entry);
    EXPECT_EQ(list.lines, Lines{listed});
  }
}

// A bucket counts only if its run begins exactly where the previous runs ended. In row 0 the keys
// 0, a, c and z take 2, 1, 2 and 1 entries, so z starts at 5 and the last two entries, from
// position 6 on, belong to no bucket.
TEST(TopWordCheck, IndexesRunsOfKeysEndToEnd) {
  Scenario run;
  run.base_win = Table({"0a", "0b", "a1", "c1", "c2", "z9", "_x", "\x95\x5C"});
  run.base_sys = Table({"_first", "a1"});           // starts with a non-key entry
  run.cmp_win = Table({"a1", "b1", "a2", "c1"});    // out of order
  run.cmp_sys = Table({});
  run.index.TopCount[0][36] = 9;  // stale values are cleared
  run.Make().TopWordCheck();
  const auto& count = run.index.TopCount;
  const auto& start = run.index.TopStart;
  // 148 is 4 rows times the 37 slots 0 to 36, so messages are let through once per slot even for
  // empty tables.
  EXPECT_EQ(run.hooks.pumps, 148);

  // Digits give 0 to 9 and letters 10 to 35. Only characters of this string may be passed, since a
  // failed find would give no valid slot.
  auto slot = [](char key) { return static_cast<int>(std::string_view("0123456789abcdefghijklmnopqrstuvwxyz").find(key)); };
  EXPECT_EQ(count[0][slot('0')], 2);
  EXPECT_EQ(count[0][slot('a')], 1);
  EXPECT_EQ(start[0][slot('a')], 2);
  EXPECT_EQ(count[0][slot('c')], 2);
  EXPECT_EQ(start[0][slot('c')], 3);
  EXPECT_EQ(count[0][slot('z')], 1);
  EXPECT_EQ(start[0][slot('z')], 5);

  EXPECT_EQ(count[2][slot('a')], 1);
  EXPECT_EQ(count[2][slot('b')], 1);
  // After a1 and b1 the next run has to begin at position 2, but a2 stands there, so c1 at
  // position 3 is left to the remainder.
  EXPECT_EQ(count[2][slot('c')], 0) << "the run of c does not begin where b ended";
  // Slots without entries carry the running start along, so the start of slot 35 plus its count is
  // where the remainder begins, here position 2.
  EXPECT_EQ(start[2][35], 2);

  for (int row = 0; row < compare::kRows; ++row) {
    EXPECT_EQ(start[row][0], 0);
    // The starts are the running sum of the counts, with no gaps. Slot 36 stays outside this chain
    // and is zero, including the stale 9 set above.
    for (int s = 1; s <= 35; ++s) EXPECT_EQ(start[row][s], start[row][s - 1] + count[row][s - 1]);
    EXPECT_EQ(count[row][36], 0);
    EXPECT_EQ(start[row][36], 0);
  }
  // Row 1 begins with a non-key entry, so no run can begin at position 0 and even its a1 is not
  // counted. Row 3 is empty.
  for (int s = 0; s <= 35; ++s) EXPECT_EQ(count[1][s] + count[3][s], 0);
}

// Tables large enough for the rows to be counted on two threads, each row
// laid out differently.
TEST(TopWordCheck, IndexesEachRowOfLargeTables) {
  // Numbers are appended without padding, so a run is not in sorted order inside; its entries
  // share the first character, which is what these counts depend on.
  auto run_of = [](std::string_view key, int count) {
    Lines entries;
    for (int i = 0; i < count; ++i) entries.push_back(std::string(key) + std::to_string(i));
    return entries;
  };
  auto joined = [](std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  Scenario run;
  run.base_win = Table(joined({run_of("a", 3000), run_of("c", 2000)}));
  run.base_sys = Table(run_of("0", 1000));
  run.cmp_win = Table(joined({run_of("b", 2500), run_of("_", 10)}));
  run.cmp_sys = Table(joined({run_of("9", 700), run_of("z", 800)}));
  run.Make().TopWordCheck();

  auto slot = [](char key) { return static_cast<int>(std::string_view("0123456789abcdefghijklmnopqrstuvwxyz").find(key)); };
  struct Run {
    int row;
    char key;
    std::int32_t start, count;
  };
  // The entry for z in row 2 has no entries of its own: its start is 2500, the end of the b run,
  // and the ten "_" names behind that run are not counted.
  const Run runs[] = {{0, 'a', 0, 3000}, {0, 'c', 3000, 2000}, {1, '0', 0, 1000}, {2, 'b', 0, 2500},
                      {2, 'z', 2500, 0},  {3, '9', 0, 700},     {3, 'z', 700, 800}};
  for (const Run& r : runs) {
    EXPECT_EQ(run.index.TopStart[r.row][slot(r.key)], r.start) << r.row << " " << r.key;
    EXPECT_EQ(run.index.TopCount[r.row][slot(r.key)], r.count) << r.row << " " << r.key;
  }
  // Adding up all slots shows that nothing was counted under a key missing from the list above.
  // Row 2 gives 2500 although its table has 2510 entries.
  std::int32_t counted[compare::kRows] = {};
  for (int row = 0; row < compare::kRows; ++row) {
    for (int s = 0; s < compare::kSlots; ++s) counted[row] += run.index.TopCount[row][s];
  }
  EXPECT_EQ(counted[0], 5000);
  EXPECT_EQ(counted[1], 1000);
  EXPECT_EQ(counted[2], 2500);
  EXPECT_EQ(counted[3], 1500);
}

// A live base (no line feeds) against a saved comparison environment.
TEST(Comparison, ListsDeletedAddedAndChangedInBucketAndTableOrder) {
  // The run covers every outcome for an entry: same, changed in size, time or both, folder on both
  // sides, folder against file, and present on one side only, in buckets as well as in the
  // remainder.
  Scenario run;
  run.base_win = Table({
      "a.txt \t *10 \t \\01/01/2000 \t 00:00:00",
      "b.txt \t *20 \t \\01/01/2000 \t 00:00:00",          // size differs
      "c.txt \t *30 \t \\01/01/2000 \t 00:00:01",          // time differs
      "d.txt \t *41 \t \\01/02/2000 \t 00:00:00",          // both differ
      "e\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B",      // folder on both sides
      "f.txt\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B",  // a folder here, a file there
      "n.new \t *1 \t \\01/01/2000 \t 00:00:00",           // added, one-sided bucket
      "_u.txt \t *7 \t \\01/01/2000 \t 00:00:00",          // remainder, same
      "\x95\x5C.txt \t *200 \t \\01/01/2000 \t 00:00:00",  // 表.txt, size differs
  });
  // Only this side ends in line feeds. The entries a.txt and _u.txt must still count as unchanged,
  // so the line feed may not take part in the date comparison.
  run.cmp_win = Table(WithLineFeeds({
      "a.txt \t *10 \t \\01/01/2000 \t 00:00:00",
      "b.txt \t *21 \t \\01/01/2000 \t 00:00:00",
      "c.txt \t *30 \t \\01/01/2000 \t 00:00:00",
      "d.txt \t *40 \t \\01/01/2000 \t 00:00:00",
      "e\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B",
      "f.txt \t *5 \t \\01/01/2000 \t 00:00:00",
      "m.old \t *1 \t \\01/01/2000 \t 00:00:00",  // deleted, one-sided bucket
      "_u.txt \t *7 \t \\01/01/2000 \t 00:00:00",
      "_v.txt \t *8 \t \\01/01/2000 \t 00:00:00",  // deleted from the remainder
      "\x95\x5C.txt \t *100 \t \\01/01/2000 \t 00:00:00",
  }));
  run.base_sys = Table({"k.sys \t *1 \t \\01/01/2000 \t 00:00:00"});
  run.cmp_sys = Table(WithLineFeeds({"k.sys \t *1 \t \\01/01/2000 \t 00:00:09"}));

  // Only the changed list depends on the checks; the deleted and added lists are the same for all
  // four settings.
  struct Case {
    Checks checks;
    Lines changed;
  };
  // The entry f.txt is both deleted and added: the folder is written "f.txt\t*" and the file
  // "f.txt \t *", so their name parts up to the asterisk differ.
  const Lines deleted = {W,
                         "f.txt \t  5 \t  01/01/2000 \t 00:00:00\n",
                         "m.old \t  1 \t  01/01/2000 \t 00:00:00\n",
                         "_v.txt \t  8 \t  01/01/2000 \t 00:00:00\n",
                         S};
  const Lines added = {W, "f.txt\t \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B", "n.new \t  1 \t  01/01/2000 \t 00:00:00", S};
  const Case cases[] = {
      {{false, false}, {}},
      {{true, false},
       {W, "b.txt \t  21 \t  01/01/2000 \t 00:00:00\n", "b.txt \t  20 \t  01/01/2000 \t 00:00:00",
        "d.txt \t  40 \t  01/01/2000 \t 00:00:00\n", "d.txt \t  41 \t  01/02/2000 \t 00:00:00",
        "\x95\x5C.txt \t  100 \t  01/01/2000 \t 00:00:00\n", "\x95\x5C.txt \t  200 \t  01/01/2000 \t 00:00:00", S}},
      {{false, true},
       {W, "c.txt \t  30 \t  01/01/2000 \t 00:00:00\n", "c.txt \t  30 \t  01/01/2000 \t 00:00:01",
        "d.txt \t  40 \t  01/01/2000 \t 00:00:00\n", "d.txt \t  41 \t  01/02/2000 \t 00:00:00", S,
        "k.sys \t  1 \t  01/01/2000 \t 00:00:09\n", "k.sys \t  1 \t  01/01/2000 \t 00:00:00"}},
      {{true, true},
       {W, "b.txt \t  21 \t  01/01/2000 \t 00:00:00\n", "b.txt \t  20 \t  01/01/2000 \t 00:00:00",
        "c.txt \t  30 \t  01/01/2000 \t 00:00:00\n", "c.txt \t  30 \t  01/01/2000 \t 00:00:01",
        "d.txt \t  40 \t  01/01/2000 \t 00:00:00\n", "d.txt \t  41 \t  01/02/2000 \t 00:00:00",
        "\x95\x5C.txt \t  100 \t  01/01/2000 \t 00:00:00\n", "\x95\x5C.txt \t  200 \t  01/01/2000 \t 00:00:00", S,
        "k.sys \t  1 \t  01/01/2000 \t 00:00:09\n", "k.sys \t  1 \t  01/01/2000 \t 00:00:00"}},
  };
  // One Scenario serves all four settings, so each run has to empty the lists of the one before.
  // For a changed entry the comparison environment's line comes first, then the base's line, each
  // with or without a line feed as it was stored.
  for (const Case& c : cases) {
    run.checks = c.checks;
    run.Compare();
    SCOPED_TRACE(testing::Message() << "size " << c.checks.size << " date " << c.checks.date);
    EXPECT_EQ(run.deleted.lines, deleted);
    EXPECT_EQ(run.added.lines, added);
    EXPECT_EQ(run.changed.lines, c.changed);
  }
}

TEST(Comparison, ProgressTextsAndTicks) {
  Scenario run;
  run.base_win = run.base_sys = run.cmp_win = run.cmp_sys = Table({});
  run.Compare();
  Lines expected = {"比較準備中"_sjis};
  // Integer division: slot 35 of the first folder gives 3500 / 74 = 47. The second folder adds
  // 3600, so its slot 0 gives 3600 / 74 = 48 and its slot 35 gives 7100 / 74 = 95.
  for (int s = 0; s < 36; ++s) expected.push_back("比較中 "_sjis + std::to_string(s * 100 / 74) + " ％"_sjis);
  expected.push_back("比較中 49%"_sjis);
  for (int s = 0; s < 36; ++s) expected.push_back("比較中 "_sjis + std::to_string((s * 100 + 3600) / 74) + " ％"_sjis);
  expected.push_back("比較中 99%"_sjis);
  EXPECT_EQ(run.hooks.texts, expected);
  // Text 0 is the preparing message, so slot s of the first folder is text s + 1. Text 37 is the
  // fixed 49 percent line, and text 38 opens the second folder at 48.
  EXPECT_EQ(run.hooks.texts[36], "比較中 47 ％"_sjis);
  EXPECT_EQ(run.hooks.texts[38], "比較中 48 ％"_sjis);
  // One forced tick while preparing and one for each of the 36 slots in both folders: 1 + 2 * 36 =
  // 73. The cancel test below counts its ticks by this.
  EXPECT_EQ(run.hooks.ticks, 73);
  EXPECT_EQ(run.deleted.lines, (Lines{W, S}));
  EXPECT_EQ(run.added.lines, (Lines{W, S}));
  EXPECT_TRUE(run.changed.lines.empty());
}

// The tables reach the first slot, the last slot and the remainder. Both checks are on and only
// one side has line feeds, so a line feed taken for a difference would show up in the changed
// list.
TEST(Comparison, IdenticalEnvironmentsGiveHeadingsOnly) {
  Lines win = {"0.dat \t *1 \t \\01/01/2000 \t 00:00:00", "a\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B",
               "zz \t *3 \t \\01/01/2000 \t 00:00:00", "~x \t *4 \t \\01/01/2000 \t 00:00:00"};
  Scenario run;
  run.base_win = Table(win);
  run.base_sys = Table({"zlast \t *9 \t \\01/01/2000 \t 00:00:00"});
  run.cmp_win = Table(WithLineFeeds(win));
  run.cmp_sys = Table(WithLineFeeds({"zlast \t *9 \t \\01/01/2000 \t 00:00:00"}));
  run.checks = {true, true};
  run.Compare();
  EXPECT_EQ(run.deleted.lines, (Lines{W, S}));
  EXPECT_EQ(run.added.lines, (Lines{W, S}));
  EXPECT_EQ(run.changed.lines, (Lines{W, S}));
}

// Lines that are identical are paired first, and what is left is paired in table order. With base
// {seven} and comparison {five, seven}, pairing by order alone would report a change from 5 to 7
// bytes; here five is deleted and nothing has changed.
TEST(Comparison, EntriesSharingANamePartArePairedInOrder) {
  // Readme.txt (5 bytes) and README.TXT (7 bytes) both become readme.txt.
  const std::string five = "readme.txt \t *5 \t \\01/01/2000 \t 00:00:00";
  const std::string seven = "readme.txt \t *7 \t \\01/01/2000 \t 00:00:00";
  const std::string five_listed = "readme.txt \t  5 \t  01/01/2000 \t 00:00:00";
  const std::string seven_listed = "readme.txt \t  7 \t  01/01/2000 \t 00:00:00";
  struct Case {
    const char* what;
    Lines base, cmp;
    Lines deleted, added, changed;
  };
  const Case cases[] = {
      {"unchanged", {five, seven}, {five, seven}, {W, S}, {W, S}, {W, S}},
      {"one added", {five, seven}, {five}, {W, S}, {W, seven_listed, S}, {W, S}},
      {"one removed", {five}, {five, seven}, {W, seven_listed + "\n", S}, {W, S}, {W, S}},
      {"first of two removed", {seven}, {five, seven}, {W, five_listed + "\n", S}, {W, S}, {W, S}},
      {"first of two added", {five, seven}, {seven}, {W, S}, {W, five_listed, S}, {W, S}},
      {"both changed: paired in order",
       {"readme.txt \t *6 \t \\01/01/2000 \t 00:00:00", "readme.txt \t *8 \t \\01/01/2000 \t 00:00:00"},
       {five, seven},
       {W, S},
       {W, S},
       {W, five_listed + "\n", "readme.txt \t  6 \t  01/01/2000 \t 00:00:00", seven_listed + "\n",
        "readme.txt \t  8 \t  01/01/2000 \t 00:00:00", S}},
      {"three against two", {five, five, five}, {five, five}, {W, S}, {W, five_listed, S}, {W, S}},
  };
  for (const Case& c : cases) {
    // A leading "_" moves the same entries from the bucket of r to the remainder, so both ways of
    // searching have to pair them alike.
    for (bool remainder : {false, true}) {
      Scenario run;
      auto in_place = [&](Lines entries) {
        for (auto& e : entries) e = (remainder ? "_" : "") + e;
        return entries;
      };
      auto listed = [&](Lines lines) {
        for (auto& l : lines) {
          // The headings are never prefixed; only entry lines carry the "_" in the remainder
          // variant.
          if (l != W && l != S && remainder) l = "_" + l;
        }
        return lines;
      };
      run.base_win = Table(in_place(c.base));
      run.cmp_win = Table(WithLineFeeds(in_place(c.cmp)));
      run.base_sys = run.cmp_sys = Table({});
      run.checks = {true, true};
      run.Compare();
      SCOPED_TRACE(testing::Message() << c.what << (remainder ? " (remainder)" : " (bucket)"));
      EXPECT_EQ(run.deleted.lines, listed(c.deleted));
      EXPECT_EQ(run.added.lines, listed(c.added));
      EXPECT_EQ(run.changed.lines, listed(c.changed));
    }
  }
}

// The second bytes 0x56 and 0x4B lie in the range of "A" to "Z", and adding 0x20 gives 0x76 and
// 0x6B. Names therefore have to match after lowering byte by byte, or every such file would be
// reported as deleted and added.
TEST(Comparison, NamesLowerCasedByteByByteMeetTheSameNamesLowerCasedByCharacter) {
  // 新規.txt (90 56 8B 4B) as a capture now stores it, and as older captures
  // stored it with every byte "A"-"Z" lowered (90 76 8B 6B, shown as 迅橘).
  const std::string now = "\x90\x56\x8B\x4B.txt \t *1 \t \\01/01/2000 \t 00:00:00";
  const std::string old_style = "\x90\x76\x8B\x6B.txt \t *1 \t \\01/01/2000 \t 00:00:00";
  const std::string old_style_bigger = "\x90\x76\x8B\x6B.txt \t *2 \t \\01/01/2000 \t 00:00:00";
  Scenario same;
  same.base_win = same.base_sys = Table({now});
  same.cmp_win = same.cmp_sys = Table(WithLineFeeds({old_style}));
  same.checks = {true, true};
  same.Compare();
  EXPECT_EQ(same.deleted.lines, (Lines{W, S}));
  EXPECT_EQ(same.added.lines, (Lines{W, S}));
  EXPECT_EQ(same.changed.lines, (Lines{W, S}));

  Scenario bigger;
  bigger.base_win = Table({now});
  bigger.cmp_win = Table(WithLineFeeds({old_style_bigger}));
  bigger.base_sys = bigger.cmp_sys = Table({});
  bigger.checks = {true, false};
  bigger.Compare();
  // Although the names are matched in lowered form, each line is listed with the bytes its own
  // table holds.
  EXPECT_EQ(bigger.changed.lines, (Lines{W, "\x90\x76\x8B\x6B.txt \t  2 \t  01/01/2000 \t 00:00:00\n",
                                         "\x90\x56\x8B\x4B.txt \t  1 \t  01/01/2000 \t 00:00:00", S}));
}

// The names part only at their fourth byte, "*" for the folder and a space for the file, so a
// comparison that stopped at the name itself would wrongly pair them.
TEST(Comparison, NamesMatchWithTheirSeparatorAndAsteriskInBothFolders) {
  // A folder "x " is no partner of a file "x", in either folder.
  Scenario run;
  run.base_win = Table({"x \t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B"});
  run.cmp_win = Table(WithLineFeeds({"x \t *1 \t \\01/01/2000 \t 00:00:00"}));
  run.base_sys = run.base_win;
  run.cmp_sys = run.cmp_win;
  run.Compare();
  const Lines deleted = {W, "x \t  1 \t  01/01/2000 \t 00:00:00\n", S, "x \t  1 \t  01/01/2000 \t 00:00:00\n"};
  const Lines added = {W, "x \t \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B", S, "x \t \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B"};
  EXPECT_EQ(run.deleted.lines, deleted);
  EXPECT_EQ(run.added.lines, added);
}

// The name contains the very characters that mark a folder after the asterisk. Folders skip the
// size and date checks, so finding that word anywhere in the line would hide the change from 1 to
// 2; it counts only directly behind the asterisk.
TEST(Comparison, FileNamedLikeTheFolderWordStillGetsItsSizeChecked) {
  const std::string name = "新しいフォルダー.txt"_sjis;
  Scenario run;
  run.base_win = Table({name + " \t *2 \t \\01/01/2000 \t 00:00:00"});
  run.cmp_win = Table(WithLineFeeds({name + " \t *1 \t \\01/01/2000 \t 00:00:00"}));
  run.base_sys = run.cmp_sys = Table({});
  run.checks = {true, false};
  run.Compare();
  EXPECT_EQ(run.changed.lines,
            (Lines{W, name + " \t  1 \t  01/01/2000 \t 00:00:00\n", name + " \t  2 \t  01/01/2000 \t 00:00:00", S}));
}

TEST(Comparison, RemainderAndEmptyTables) {
  Scenario run;
  // The base starts with a non-key entry: all of it is remainder, and its z
  // entry is found among the comparison's z bucket.
  run.base_win = Table({"_a \t *1 \t \\01/01/2000 \t 00:00:00", "zed \t *1 \t \\01/01/2000 \t 00:00:00"});
  run.cmp_win = Table(WithLineFeeds({"zed \t *1 \t \\01/01/2000 \t 00:00:00"}));
  run.base_sys = Table({});
  // The System base is empty, so each comparison entry is deleted: first the one in the bucket of
  // a, then the one whose first byte is no key, from the remainder.
  run.cmp_sys = Table(WithLineFeeds({"a \t *1 \t \\01/01/2000 \t 00:00:00", "\x82\xA0 \t *1 \t \\01/01/2000 \t 00:00:00"}));
  run.Compare();
  // The comparison's zed lies in a bucket whose base side is empty, so it is listed as deleted.
  // The base's zed is looked up from the start of the z bucket and found, so it is not listed as
  // added.
  EXPECT_EQ(run.deleted.lines, (Lines{W, "zed \t  1 \t  01/01/2000 \t 00:00:00\n", S, "a \t  1 \t  01/01/2000 \t 00:00:00\n",
                                      "\x82\xA0 \t  1 \t  01/01/2000 \t 00:00:00\n"}));
  EXPECT_EQ(run.added.lines, (Lines{W, "_a \t  1 \t  01/01/2000 \t 00:00:00", S}));
}

// Entries may lack the asterisk or the backslash. Without an asterisk the whole line is the name,
// line feed included: "junk" and "junk\n" do not pair, whereas in the System tables one "junk\n"
// pairs and the second is left over as added.
TEST(Comparison, MalformedEntriesAreComparedWithinTheirBytes) {
  Scenario run;
  run.base_win = Table({"junk", "x \t *13 \t \\01/01/2000 \t 00:00:00", "y \t *5"});
  run.cmp_win = Table(WithLineFeeds({"junk", "x \t *12", "y \t *5 \t \\01/01/2000 \t 00:00:00", "other"}));
  // Twins without "*", both read from files: the name part is the whole line.
  run.base_sys = Table(WithLineFeeds({"junk", "junk"}));
  run.cmp_sys = Table(WithLineFeeds({"junk"}));
  run.checks = {true, true};
  run.Compare();
  EXPECT_EQ(run.deleted.lines, (Lines{W, "junk\n", "other\n", S}));
  EXPECT_EQ(run.added.lines, (Lines{W, "junk", S, "junk\n"}));
  // A part missing on one side counts as a difference: y has the size 5 in both tables, but the
  // base line ends right behind it, so the pair is listed.
  EXPECT_EQ(run.changed.lines, (Lines{W, "x \t  12\n", "x \t  13 \t  01/01/2000 \t 00:00:00", "y \t  5 \t  01/01/2000 \t 00:00:00\n",
                                      "y \t  5", S}));
}

// Tick 1 belongs to the preparation, ticks 2 to 37 to slots 0 to 35 of the Windows folder and
// ticks 38 to 73 to the System folder. Slot a is number 10, hence tick 12.
TEST(Comparison, CancelStopsBetweenBucketsAndIsCleared) {
  auto prepare = [](Scenario& run) {
    run.base_win = Table({"a \t *1 \t \\01/01/2000 \t 00:00:00", "b \t *1 \t \\01/01/2000 \t 00:00:00",
                          "_r \t *1 \t \\01/01/2000 \t 00:00:00"});
    run.cmp_win = Table(WithLineFeeds({"a \t *2 \t \\01/01/2000 \t 00:00:00", "c \t *1 \t \\01/01/2000 \t 00:00:00",
                                       "_s \t *1 \t \\01/01/2000 \t 00:00:00"}));
    run.base_sys = run.base_win;
    run.cmp_sys = run.cmp_win;
    run.checks = {true, false};
    // An old line in the list shows when the lists are emptied: a cancel during preparation leaves
    // it there, and from the first slot on it is gone.
    run.deleted.lines = {"earlier"};
  };
  struct Case {
    int tick;
    Lines deleted, added, changed;
  };
  const std::string a2 = "a \t  2 \t  01/01/2000 \t 00:00:00\n", a1 = "a \t  1 \t  01/01/2000 \t 00:00:00";
  const std::string b = "b \t  1 \t  01/01/2000 \t 00:00:00", c = "c \t  1 \t  01/01/2000 \t 00:00:00\n";
  const std::string s = "_s \t  1 \t  01/01/2000 \t 00:00:00\n", r = "_r \t  1 \t  01/01/2000 \t 00:00:00";
  const Case cases[] = {
      {1, {"earlier"}, {}, {}},                          // while preparing: lists untouched
      {2, {W}, {W}, {W}},                                // at slot 0 of the Windows folder
      {12, {W}, {W}, {W}},                               // at slot a: its pair is not compared
      {13, {W}, {W, b}, {W, a2, a1}},                    // at slot b: a one-sided bucket is still listed
      {37, {W, c, S}, {W, b, S}, {W, a2, a1, S}},        // at slot z: the remainder stops, System headings come
      {73, {W, c, s, S, c}, {W, b, r, S, b}, {W, a2, a1, S, a2, a1}},  // at the last slot
      {0, {W, c, s, S, c, s}, {W, b, r, S, b, r}, {W, a2, a1, S, a2, a1}},
  };
  for (const Case& k : cases) {
    Scenario run;
    prepare(run);
    run.hooks.cancel_at_tick = k.tick;
    run.Compare();
    SCOPED_TRACE(testing::Message() << "cancel at tick " << k.tick);
    // The request must not outlive the run, wherever it arrived, or the next comparison would stop
    // at once.
    EXPECT_FALSE(run.hooks.cancel);
    EXPECT_EQ(run.deleted.lines, k.deleted);
    EXPECT_EQ(run.added.lines, k.added);
    EXPECT_EQ(run.changed.lines, k.changed);
  }
}

// Calls the remainder step without RelationStart, so there are no headings and the cancel set
// beforehand is still pending. The step reads the request but leaves it set, as the first
// expectation shows.
TEST(Comparison, RemainderWithPendingCancelListsOnlyWhatIsNotSearched) {
  Scenario run;
  run.base_win = Table({"_r \t *1 \t \\01/01/2000 \t 00:00:00"});
  run.cmp_win = Table({});
  run.base_sys = Table({"_r \t *1 \t \\01/01/2000 \t 00:00:00"});
  run.cmp_sys = Table(WithLineFeeds({"_s \t *1 \t \\01/01/2000 \t 00:00:00"}));
  run.hooks.cancel = true;
  Comparison comparison = run.Make();
  comparison.ListAddCheckJP(0, 2, 0);  // nothing to search in: listed all the same
  comparison.ListAddCheckJP(1, 3, 1);  // searched: stops at once
  EXPECT_TRUE(run.hooks.cancel);
  EXPECT_EQ(run.added.lines, Lines{"_r \t  1 \t  01/01/2000 \t 00:00:00"});
  EXPECT_TRUE(run.deleted.lines.empty());
}

}  // namespace

namespace {

// A plain reference: nested searches, with the name parts compared as
// lower case throughout and partners taken the same size and date first,
// then in order: every entry's partner is found by walking the other side's range,
// the first match not yet taken ending the search.
class NestedSearches {
 public:
  // Holds only references, so the Scenario and the lists have to outlive this object. The
  // Scenario's index must already be filled when Folder is called.
  NestedSearches(const Scenario& run, StoredLines& deleted, StoredLines& added, StoredLines& changed)
      : run_(run), deleted_(deleted), added_(added), changed_(changed) {}

  // Goes through the 36 buckets and then the remainder, the order in which the comparison lists.
  // In a bucket the search range equals the comparison range; for the remainder it begins earlier,
  // at the z bucket, so a base entry in the remainder can also find a comparison entry there.
  void Folder(int kind) {
    const int cmp_row = 2 + kind, base_row = kind;
    const auto& count = run_.index.TopCount;
    const auto& start = run_.index.TopStart;
    for (int s = 0; s <= 35; ++s) {
      Ranges(kind, start[cmp_row][s], start[cmp_row][s] + count[cmp_row][s], start[base_row][s],
             start[base_row][s] + count[base_row][s], start[cmp_row][s], start[cmp_row][s] + count[cmp_row][s]);
    }
    const int cmp_rest = start[cmp_row][35] + count[cmp_row][35], base_rest = start[base_row][35] + count[base_row][35];
    Ranges(kind, cmp_rest, Cmp(kind).count, base_rest, Base(kind).count, start[cmp_row][35], Cmp(kind).count);
  }

 private:
  const EnvironmentTable& Cmp(int kind) const { return kind == 0 ? run_.cmp_win : run_.cmp_sys; }
  const EnvironmentTable& Base(int kind) const { return kind == 0 ? run_.base_win : run_.base_sys; }

  // Lowers single bytes without regard to double-byte characters, so second bytes from 0x41 to
  // 0x5A change as well.
  static std::string Lower(std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
    }
    return text;
  }
  static std::string WithoutLineFeed(std::string line) {
    if (line.ends_with('\n')) line.pop_back();
    return line;
  }
  // n counts the name up to and including the asterisk. An entry without one would give a count of
  // 0 and match everything, so the tables must be well formed, as RandomEntries makes them.
  static bool SameName(const std::string& a, const std::string& b, size_t n) {
    return compare::RelationWords(Lower(a), Lower(b), static_cast<std::int64_t>(n));
  }

  void Ranges(int kind, int cmp_first, int cmp_end, int base_first, int base_end, int search_first, int search_end) {
    const Lines cmp(Cmp(kind).entries.begin(), Cmp(kind).entries.end());
    const Lines base(Base(kind).entries.begin(), Base(kind).entries.end());
    // These vectors are indexed by position in the whole table, not within the range. They start
    // empty on each call, so pairs made for one bucket are not known when the remainder is
    // searched.
    std::vector<bool> taken(base.size()), taken_in_search(cmp.size());
    std::vector<int> partners(cmp.size(), -1);
    // The first pass accepts only partners whose text from the asterisk on is the same, and the
    // second takes any free entry of that name. Both in one pass would let an early entry take the
    // exact partner of a later one.
    for (bool same_line : {true, false}) {
      for (int i = cmp_first; i < cmp_end; ++i) {
        const std::string& c = cmp[i];
        const size_t s = c.find('*');
        for (int j = base_first; j < base_end && partners[i] < 0; ++j) {
          // The name test has to come before substr: once it holds, the base line is known to have
          // its asterisk at s too, whereas substr on a shorter line would throw.
          if (!taken[j] && SameName(base[j], c, s + 1) && (!same_line || WithoutLineFeed(base[j]).substr(s) == WithoutLineFeed(c).substr(s))) {
            partners[i] = j;
            taken[j] = true;
          }
        }
      }
    }
    for (int i = cmp_first; i < cmp_end; ++i) {
      const std::string& c = cmp[i];
      // The search begins behind the asterisk because the name may itself contain the byte 0x5C as
      // half of a double-byte character.
      const size_t s = c.find('*'), d = c.find('\\', s + 1);
      const int partner = partners[i];
      if (partner < 0) {
        compare::ListAddEntry(deleted_, c);
        continue;
      }
      if (c.compare(s + 1, 10, "\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B") == 0) continue;  // a folder
      const std::string& b = base[partner];
      // The base needs a backslash position of its own: with sizes of different length, such as 9
      // and 10, the date begins at another place.
      const size_t bd = b.find('\\', s + 1);
      bool listed = false;
      // Compares from the asterisk through the backslash. For "b \t *1 \t \\01/..." s is 4 and d
      // is 9, which makes 6 bytes; including the backslash also catches a size that merely begins
      // with the same digits.
      if (run_.checks.size && !compare::RelationWords(b.substr(s), c.substr(s), static_cast<std::int64_t>(d - s) + 1)) {
        listed = true;
      } else if (run_.checks.date &&
                 !compare::RelationWords(b.substr(bd), c.substr(d), static_cast<std::int64_t>(c.size() - d) - 1)) {
        // The count of c.size() - d - 1 leaves out the line feed that ends c: from the backslash a
        // line has 23 bytes, of which 22 are compared. Being the else branch, it lists a pair once
        // even if size and date both differ.
        listed = true;
      }
      if (listed) {
        compare::ListAddEntry(changed_, c);
        compare::ListAddEntry(changed_, b);
      }
    }
    // Base entries without a partner may still find one, in order, among the
    // comparison entries searched before the comparison range.
    std::vector<int> found(base.size(), -1);
    for (int j = base_first; j < base_end; ++j) {
      if (taken[j]) found[j] = j;
      // For a bucket search_first equals cmp_first and the loop does nothing. Only the remainder
      // gets here with entries to search, those of the z bucket, and each can serve one base
      // entry.
      for (int i = search_first; i < std::min(search_end, cmp_first) && found[j] < 0; ++i) {
        if (!taken_in_search[i] && SameName(cmp[i], base[j], base[j].find('*') + 1)) {
          found[j] = i;
          taken_in_search[i] = true;
        }
      }
    }
    for (int j = base_first; j < base_end; ++j) {
      if (found[j] < 0) compare::ListAddEntry(added_, base[j]);
    }
  }

  const Scenario& run_;
  StoredLines& deleted_;
  StoredLines& added_;
  StoredLines& changed_;
};

// Random well-formed tables, in order or not, with names repeated, files and
// folders of one name, double-byte names, and names that differ only in
// bytes "A" to "Z" (second bytes of double-byte characters, or letters).
Lines RandomEntries(std::mt19937& random, bool line_feeds) {
  // "\x95\\b" is written with an escaped backslash because in "\x5Cb" the b would be read as
  // another hex digit.
  static const char* const names[] = {"a",        "a1",       "b",        "z",  "zz", "_x", "\x95\x5C", "\x95\\b",
                                      "0",        "\x83\x41", "\x83\x61", "aB", "ab"};
  // From 0 to 11 entries out of a short list of names, so empty tables, repeated names and names
  // on both sides all come up often.
  Lines entries(random() % 12);
  for (auto& e : entries) {
    std::string name = names[random() % std::size(names)];
    if (random() % 5 == 0) {
      e = name + "\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B";
    } else {
      // Three sizes, two days and two seconds keep the choice small, which makes exact twins as
      // likely to appear as near ones.
      e = name + " \t *" + std::to_string(random() % 3) + " \t \\01/0" + std::to_string(1 + random() % 2) +
          "/2000 \t 00:00:0" + std::to_string(random() % 2);
    }
    if (line_feeds) e += "\n";
  }
  // About half the tables stay unsorted, so their runs break off early and many key entries fall
  // into the remainder.
  if (random() % 2) std::sort(entries.begin(), entries.end());
  return entries;
}

// Every name of one length shares a hash: the names are paired one by one.
std::uint64_t LengthOnly(std::string_view name) { return name.size(); }

TEST(Comparison, ListsWhatTheNestedSearchesList) {
  // The fixed seed lets the round number in a failure message lead back to the same tables when
  // the test is run again.
  std::mt19937 random(20261216);
  for (int round = 0; round < 4000; ++round) {
    Scenario run;
    // Odd rounds use the real hash and even rounds the one that collides for names of equal
    // length; the lists must not depend on which it is.
    run.hash = round % 2 ? compare::NameHash : LengthOnly;
    const bool base_from_file = random() % 2;
    run.base_win = Table(RandomEntries(random, base_from_file));
    run.base_sys = Table(RandomEntries(random, base_from_file));
    run.cmp_win = Table(RandomEntries(random, true));
    run.cmp_sys = Table(RandomEntries(random, true));
    run.checks = {random() % 2 == 0, random() % 2 == 0};
    run.Compare();

    StoredLines deleted, added, changed;
    // Created after Compare because it reads the bucket index that the run has filled.
    NestedSearches nested(run, deleted, added, changed);
    for (int kind : {0, 1}) {
      const std::string& heading = kind == 0 ? W : S;
      deleted.Add(heading);
      added.Add(heading);
      // The changed list gets a heading only if at least one check is on, unlike the other two
      // lists.
      if (run.checks.Any()) changed.Add(heading);
      nested.Folder(kind);
    }
    ASSERT_EQ(run.deleted.lines, deleted.lines) << "round " << round;
    ASSERT_EQ(run.added.lines, added.lines) << "round " << round;
    ASSERT_EQ(run.changed.lines, changed.lines) << "round " << round;
  }
}

}  // namespace

namespace {

// Tables large enough that the work is shared between two threads: one
// bucket and the remainder of 40,000 names each, every tenth entry only in
// the comparison environment, only in the base, or changed in size. What is
// listed follows from the names alone, in table order.
TEST(Comparison, LargeTablesListInTableOrder) {
  auto entry = [](const std::string& name, int size) {
    return name + " \t *" + std::to_string(size) + " \t \\01/01/2000 \t 00:00:00\n";
  };
  auto listed = [](const std::string& name, int size) {
    return name + " \t  " + std::to_string(size) + " \t  01/01/2000 \t 00:00:00\n";
  };
  Lines base, cmp, deleted{W}, added{W}, changed{W};
  for (const char* prefix : {"a", "_"}) {
    for (int i = 0; i < 40000; ++i) {
      // Starting from 1000000 gives all numbers seven digits, so the names are distinct and in
      // sorted order.
      const std::string name = prefix + std::to_string(1000000 + i);
      // The last digit decides: 3 is only in the comparison table, 6 only in the base, and 8 has
      // size 1 there and 2 in the base. So a1000003 is deleted, a1000006 added and a1000008 listed
      // twice as changed.
      const int kind = i % 10;
      if (kind != 6) cmp.push_back(entry(name, 1));
      if (kind != 3) base.push_back(entry(name, kind == 8 ? 2 : 1));
      if (kind == 3) deleted.push_back(listed(name, 1));
      if (kind == 6) added.push_back(listed(name, 1));
      if (kind == 8) changed.insert(changed.end(), {listed(name, 1), listed(name, 2)});
    }
  }
  // The System tables stay empty, so just their heading follows the Windows lines in each list.
  for (Lines* list : {&deleted, &added, &changed}) list->push_back(S);
  Scenario run;
  run.base_win = Table(base);
  run.cmp_win = Table(cmp);
  run.checks = {true, true};
  run.Compare();
  EXPECT_EQ(run.deleted.lines, deleted);
  EXPECT_EQ(run.added.lines, added);
  EXPECT_EQ(run.changed.lines, changed);
}

}  // namespace
