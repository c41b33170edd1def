/*
 * Shows that a table is released by its `owned` flag and that a directory gets its slash
 * unconditionally.
 */
#include "model/environment_table.h"

#include <gtest/gtest.h>

namespace {

TEST(ReleaseTable, DoesNothingWhileTheFlagIsClear) {
  model::EnvironmentTable table;
  table.entries = {"a\t*x"};
  table.count = 1;
  model::ReleaseTable(table);
  EXPECT_EQ(table.entries.size(), 1u);
}

TEST(ReleaseTable, FreesWhatIsHeldKeepsTheCountAndFreesNothingTwice) {
  model::EnvironmentTable table;
  table.entries.assign(11, "x");  // filled up to slot 10 of 500
  table.count = 500;
  table.owned = true;
  // The count says 500 but 11 strings are held, so 11 can be read.
  EXPECT_EQ(table.Readable(), 11);
  model::ReleaseTable(table);
  EXPECT_TRUE(table.entries.empty());
  EXPECT_FALSE(table.owned);
  // The count outlives the strings, so it is no bound for indexing after a release.
  EXPECT_EQ(table.count, 500);
  EXPECT_EQ(table.Readable(), 0);
  model::ReleaseTable(table);
  EXPECT_TRUE(table.entries.empty());
}

TEST(EnvDir, AddsOneSlash) {
  EXPECT_EQ(model::MakeEnvDir("/home/tool"), "/home/tool/");
  EXPECT_EQ(model::MakeEnvDir("/"), "//");
}

}  // namespace
