// Pairing the entries of a comparison run with those of a base run by name
// part, as NameIndex pairs them, for runs of any size: the entries are
// grouped by a hash of their name part in small partitions that stay in the
// cache, the partitions shared between two threads.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "model/environment_table.h"
#include "platform/memory/large_memory.h"

namespace compare {

// Slots first to end-1 of a list of entries.
struct EntryRun {
  const model::EntryList* entries = nullptr;
  std::int32_t first = 0;
  std::int32_t end = 0;
  std::int32_t Size() const { return end > first ? end - first : 0; }
  std::string_view operator[](std::int32_t slot) const { return (*entries)[static_cast<size_t>(slot)]; }
};

// How many entries of a name, from its first unclaimed one, are looked at
// for the same line.
inline constexpr size_t kIdenticalSearch = 64;

// What pairing found, by offset in each run.
struct Pairs {
  std::vector<std::int32_t, platform::LargeAllocator<std::int32_t>> partner;  // of each comparison entry: a base slot, or -1
  std::vector<char, platform::LargeAllocator<char>> claimed;                  // of each base entry: whether it has a partner
  void Reset(std::int32_t cmp_size, std::int32_t base_size) {
    partner.assign(static_cast<size_t>(cmp_size), -1);
    claimed.assign(static_cast<size_t>(base_size), 0);
  }
};

// A hash of a name part with its letters "A" to "Z" taken as lower case.
using NameHasher = std::uint64_t (*)(std::string_view name_part);
std::uint64_t NameHash(std::string_view name_part);

// The name part of an entry: up to and including its first "*"; an entry
// without one is its own name part.
std::string_view NameKey(std::string_view entry);

// Runs part(0) on a thread of its own and part(1) on this one when there is
// enough work (`items`) and a second processor; else both here, in turn
// (`here` tells which). Returns when both are done; an exception of either
// is thrown here.
void InTwo(size_t items, const std::function<void(int part, bool here)>& part, const std::function<void()>& waiting);

// What long work calls on the thread that started it, never on another:
// `step` once per entry or so, `waiting` every few milliseconds while that
// thread waits for the other.
struct Pace {
  std::function<void()> step;
  std::function<void()> waiting;
};

// Pairs each comparison entry with a base entry of the same name part, as
// NameIndex does: entries sharing a name take the base entry with the same
// line first, then the rest of the name in order. False when two different
// name parts were found to share a hash: `pairs` then tells nothing.
bool PairByName(EntryRun cmp, EntryRun base, Pairs& pairs, const Pace& pace, NameHasher hash = NameHash);

// Whether two name parts are the same, bytes "A" to "Z" taken as lower case.
bool SameName(std::string_view a, std::string_view b);

// Two entries of one name part, the same line but for a line feed at the end.
bool SameLine(std::string_view a, std::string_view b, size_t name_length);

}  // namespace compare
