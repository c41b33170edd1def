/*
 * Checks that PairByName, working on whole runs at once, finds the same partners as a NameIndex
 * asked entry by entry, and that it reports failure when different names share a hash. OneByOne
 * builds the expected Pairs from the index, and Entries generates large tables full of twins so
 * that the order of claiming matters.
 */
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compare/comparison.h"
#include "compare/name_pairing.h"

namespace {

using compare::EntryRun;
using compare::NameIndex;
using compare::Pairs;

// The pairs NameIndex finds, one entry after the other.
Pairs OneByOne(EntryRun cmp, EntryRun base) {
  Pairs pairs;
  pairs.Reset(cmp.Size(), base.Size());
  NameIndex names;
  names.Build(*base.entries, base.first, base.end, [] {});
  std::vector<NameIndex::Pairing> claims;
  // Identical lines are claimed for the whole run before anything is claimed in order; otherwise
  // an early entry could take the exact twin of a later one.
  for (std::int32_t i = cmp.first; i < cmp.end; ++i) claims.push_back(names.ClaimIdentical(cmp[i]));
  for (size_t i = 0; i < claims.size(); ++i) {
    std::int32_t partner = claims[i].partner;
    if (partner < 0 && claims[i].name >= 0) partner = names.ClaimInOrder(claims[i].name);
    pairs.partner[i] = partner;
  }
  for (std::int32_t slot = base.first; slot < base.end; ++slot) {
    // claimed counts from the start of the run, while a slot is a position in the whole table.
    pairs.claimed[static_cast<size_t>(slot - base.first)] = names.Claimed(slot);
  }
  return pairs;
}

// Entries of a few thousand names, many of them case twins or repeated
// (more than the identical-line search looks at for some), with two sizes,
// so that which twin pairs with which matters.
model::EntryList Entries(std::mt19937& random, size_t count, bool sorted) {
  std::vector<std::string> lines(count);
  for (std::string& line : lines) {
    const auto name = random() % 3000;
    std::string shown = "File" + std::to_string(name) + ".Dll";
    // Setting bit 0x20 lowers the letters and leaves digits and the dot as they are, since they
    // already have it.
    if (random() % 2) std::transform(shown.begin(), shown.end(), shown.begin(), [](char c) { return c | 0x20; });
    if (name % 500 == 0) shown = "common";  // hundreds of entries of one name
    line = shown + " \t *" + std::to_string(random() % 2) + " \t \\01/01/2000 \t 00:00:00\n";
  }
  if (sorted) std::sort(lines.begin(), lines.end());
  return model::EntryList(lines);
}

TEST(PairByName, PairsAsTheNameIndexDoesOnLargeRuns) {
  std::mt19937 random(20261217);
  for (bool sorted : {true, false}) {
    const model::EntryList cmp_entries = Entries(random, 60000, sorted);
    const model::EntryList base_entries = Entries(random, 50000, sorted);
    // Neither run begins at 0, so mixing up table positions and run positions would show.
    const EntryRun cmp{&cmp_entries, 1000, 59000};
    const EntryRun base{&base_entries, 7, 50000};
    Pairs pairs;
    int steps = 0;
    ASSERT_TRUE(compare::PairByName(cmp, base, pairs, {[&] { ++steps; }, [] {}}));
    const Pairs expected = OneByOne(cmp, base);
    EXPECT_EQ(pairs.partner, expected.partner) << "sorted " << sorted;
    EXPECT_EQ(pairs.claimed, expected.claimed) << "sorted " << sorted;
    EXPECT_GT(steps, 0);
  }
}

TEST(PairByName, GivesUpWhenTwoNamesShareAHash) {
  const model::EntryList cmp_entries{"abc *1\n", "abd *1\n"};
  const model::EntryList base_entries{"abd *1\n", "xyz *2\n"};
  auto by_length = [](std::string_view name) -> std::uint64_t { return name.size(); };
  Pairs pairs;
  EXPECT_FALSE(compare::PairByName({&cmp_entries, 0, 2}, {&base_entries, 0, 2}, pairs, {[] {}, [] {}}, by_length));
  // Here each side has a single name, so the clash lies between the sides: "abc" and "abd" are
  // equally long but different.
  EXPECT_FALSE(compare::PairByName({&cmp_entries, 0, 1}, {&base_entries, 0, 1}, pairs, {[] {}, [] {}}, by_length));
}

}  // namespace
