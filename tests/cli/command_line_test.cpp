/*
 * Checks how argument lists become an Invocation and which ones end in a UsageError instead. The
 * parser is called directly with string lists that leave out the program name, so no process is
 * started.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace {

using cli::Action;
using cli::ParseCommandLine;
using Args = std::vector<std::string>;

TEST(CommandLine, CommandsAndTheirOptions) {
  // --prefix takes the next word as its value and may stand before the command. Options and
  // operands may mix, and date_check stays true because no --no-date is given.
  cli::Invocation live = ParseCommandLine({"--prefix", "/p", "compare", "--live", "old.WSE", "--no-size", "--json"});
  EXPECT_EQ(live.action, Action::Compare);
  EXPECT_EQ(live.prefix, "/p");
  EXPECT_TRUE(live.live && live.json && live.date_check);
  EXPECT_FALSE(live.size_check);
  EXPECT_EQ(live.operands, Args{"old.WSE"});

  // "--" ends the options, so "--old.WSE" becomes an operand in spite of its dashes.
  cli::Invocation files = ParseCommandLine({"compare", "--report=r.TXT", "--no-date", "--", "--old.WSE", "new.WSE"});
  EXPECT_EQ(files.report, "r.TXT");
  EXPECT_FALSE(files.date_check);
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(files.operands, (Args{"--old.WSE", "new.WSE"}));

  EXPECT_EQ(ParseCommandLine({"delete", "a", "b"}).operands, (Args{"a", "b"}));
  EXPECT_EQ(ParseCommandLine({"capture", "--help"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"--version"}).action, Action::Version);
  EXPECT_EQ(ParseCommandLine({"-h"}).action, Action::Help);
  EXPECT_EQ(ParseCommandLine({"delete", "--", "-x"}).operands, Args{"-x"});
  EXPECT_EQ(ParseCommandLine({"delete", "-"}).operands, Args{"-"});
}

TEST(CommandLine, WhatItRefuses) {
  // An option must suit its command: --json is accepted by compare above but refused after
  // capture. An empty value is refused in both spellings, "--report=" and "--report" followed by
  // "".
  const Args refused[] = {{},
                          {"frob"},
                          {"capture"},
                          {"capture", "a", "b"},
                          {"compare", "old.WSE"},
                          {"compare", "--live", "old.WSE", "new.WSE"},
                          {"list", "x"},
                          {"delete"},
                          {"capture", "a", "--json"},
                          {"compare", "a", "b", "--report"},
                          {"compare", "a", "b", "--sizes"},
                          {"compare", "a", "b", "-x"},
                          {"-x", "list"},
                          {"compare", "a", "b", "--report="},
                          {"compare", "a", "b", "--report", ""},
                          {"--prefix=", "list"}};
  for (const Args& arguments : refused) {
    std::string shown;
    for (const auto& argument : arguments) shown += argument + " ";
    EXPECT_THROW(ParseCommandLine(arguments), cli::UsageError) << shown;
  }
}

TEST(CommandLine, UnknownOptionsAreNamedAsSuch) {
  try {
    ParseCommandLine({"compare", "a", "b", "-x"});
    FAIL();
  } catch (const cli::UsageError& error) {
    EXPECT_STREQ(error.what(), "unknown option -x");
  }
}

}  // namespace
