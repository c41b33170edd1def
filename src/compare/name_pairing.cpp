#include "compare/name_pairing.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <cstring>
#include <future>
#include <span>
#include <thread>

#include "platform/process/background_work.h"
#include "platform/text/characters.h"

namespace compare {
namespace {

// An entry by its offset in its run, with the hash of its name part; packed,
// as there is one for each entry.
struct [[gnu::packed]] Keyed {
  std::uint64_t hash;
  std::int32_t offset;
};
static_assert(sizeof(Keyed) == 12);
using KeyedList = std::vector<Keyed, platform::LargeAllocator<Keyed>>;
using Hashes = std::vector<std::uint64_t, platform::LargeAllocator<std::uint64_t>>;

// A run's entries by partition (the top bits of the hash), in run order
// within each: partition p is items[starts[p]] to items[starts[p + 1] - 1].
struct Partitioned {
  KeyedList items;
  std::vector<std::int32_t> starts;
  std::span<const Keyed> Part(size_t p) const {
    return {items.data() + starts[p], static_cast<size_t>(starts[p + 1] - starts[p])};
  }
};

// Entries of one side a partition holds, about: its groups stay in the cache.
constexpr size_t kPartitionItems = 1024;

int PartitionBits(size_t items) {
  int bits = 0;
  while (bits < 16 && (items >> bits) > kPartitionItems) ++bits;
  return bits;
}

size_t PartitionOf(std::uint64_t hash, int bits) { return bits == 0 ? 0 : static_cast<size_t>(hash >> (64 - bits)); }

// The entries of a run by partition; `step` is called once per entry.
Partitioned Partition(EntryRun run, NameHasher hash, int bits, const std::function<void()>& step) {
  Hashes hashes(static_cast<size_t>(run.Size()));
  Partitioned result;
  result.starts.assign((size_t{1} << bits) + 1, 0);
  for (size_t i = 0; i < hashes.size(); ++i) {
    hashes[i] = hash(NameKey(run[run.first + static_cast<std::int32_t>(i)]));
    ++result.starts[PartitionOf(hashes[i], bits) + 1];
    step();
  }
  for (size_t p = 1; p < result.starts.size(); ++p) result.starts[p] += result.starts[p - 1];
  std::vector<std::int32_t> next(result.starts.begin(), result.starts.end() - 1);
  result.items.resize(hashes.size());
  for (size_t i = 0; i < hashes.size(); ++i) {
    result.items[static_cast<size_t>(next[PartitionOf(hashes[i], bits)]++)] = {hashes[i], static_cast<std::int32_t>(i)};
    step();
  }
  return result;
}

// Pairs the entries of one partition, name by name. Scratch memory is kept
// from one partition to the next.
class GroupPairer {
 public:
  GroupPairer(EntryRun cmp, EntryRun base, Pairs& pairs) : cmp_(cmp), base_(base), pairs_(pairs) {}

  // False when two different name parts share a hash.
  bool Pair(std::span<const Keyed> cmp, std::span<const Keyed> base) {
    table_.assign(std::bit_ceil(2 * (cmp.size() + base.size()) + 2), -1);
    groups_.clear();
    base_next_.resize(base.size());
    cmp_next_.resize(cmp.size());
    cmp_group_.resize(cmp.size());
    for (size_t i = base.size(); i-- > 0;) {
      Group& group = groups_[Find(base[i].hash)];
      base_next_[i] = group.base_head;
      group.base_head = static_cast<std::int32_t>(i);
      ++group.base_count;
    }
    for (size_t i = cmp.size(); i-- > 0;) {
      const std::int32_t at = Find(cmp[i].hash);
      Group& group = groups_[at];
      cmp_next_[i] = group.cmp_head;
      group.cmp_head = static_cast<std::int32_t>(i);
      ++group.cmp_count;
      cmp_group_[i] = at;
    }
    for (size_t i = 0; i < cmp.size(); ++i) {
      const Group& group = groups_[cmp_group_[i]];
      if (group.base_count == 0) continue;
      if (group.base_count == 1 && group.cmp_count == 1) {
        Claim(cmp[i].offset, base[static_cast<size_t>(group.base_head)].offset);
      } else if (group.cmp_head == static_cast<std::int32_t>(i) && !PairTwins(group, cmp, base)) {
        return false;
      }
    }
    return true;
  }

 private:
  struct Group {
    std::uint64_t hash;
    std::int32_t base_head = -1;
    std::int32_t base_count = 0;
    std::int32_t cmp_head = -1;
    std::int32_t cmp_count = 0;
  };

  // The group of a hash, made when there is none.
  std::int32_t Find(std::uint64_t hash) {
    const size_t mask = table_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      std::int32_t& held = table_[at];
      if (held < 0) {
        held = static_cast<std::int32_t>(groups_.size());
        groups_.push_back({hash});
        return held;
      }
      if (groups_[static_cast<size_t>(held)].hash == hash) return held;
    }
  }

  void Claim(std::int32_t cmp_offset, std::int32_t base_offset) {
    pairs_.partner[static_cast<size_t>(cmp_offset)] = base_.first + base_offset;
    pairs_.claimed[static_cast<size_t>(base_offset)] = 1;
  }

  static std::vector<std::int32_t>& Offsets(std::int32_t head, const std::vector<std::int32_t>& next,
                                           std::span<const Keyed> items, std::vector<std::int32_t>& out) {
    out.clear();
    for (std::int32_t i = head; i >= 0; i = next[static_cast<size_t>(i)]) out.push_back(items[static_cast<size_t>(i)].offset);
    return out;
  }

  // Entries sharing a name part: the same line first, among the next
  // kIdenticalSearch entries of the name from the first unclaimed one, then
  // the rest in order. False when the group holds two different names.
  bool PairTwins(const Group& group, std::span<const Keyed> cmp, std::span<const Keyed> base) {
    const auto& cmp_offsets = Offsets(group.cmp_head, cmp_next_, cmp, twin_cmp_);
    const auto& base_offsets = Offsets(group.base_head, base_next_, base, twin_base_);
    const std::string_view name = NameKey(cmp_[cmp_.first + cmp_offsets.front()]);
    auto same = [&](EntryRun run, std::int32_t offset) { return SameName(NameKey(run[run.first + offset]), name); };
    if (!std::ranges::all_of(cmp_offsets, [&](std::int32_t o) { return same(cmp_, o); }) ||
        !std::ranges::all_of(base_offsets, [&](std::int32_t o) { return same(base_, o); })) {
      return false;
    }
    taken_.assign(base_offsets.size(), 0);
    size_t next_unclaimed = 0;
    auto take = [&](size_t j, std::int32_t cmp_offset) {
      taken_[j] = 1;
      Claim(cmp_offset, base_offsets[j]);
      while (next_unclaimed < taken_.size() && taken_[next_unclaimed] != 0) ++next_unclaimed;
    };
    deferred_.clear();
    for (std::int32_t cmp_offset : cmp_offsets) {
      const std::string_view entry = cmp_[cmp_.first + cmp_offset];
      size_t found = base_offsets.size();
      for (size_t j = next_unclaimed; j < base_offsets.size() && j - next_unclaimed < kIdenticalSearch; ++j) {
        if (taken_[j] == 0 && SameLine(entry, base_[base_.first + base_offsets[j]], name.size())) {
          found = j;
          break;
        }
      }
      if (found < base_offsets.size()) {
        take(found, cmp_offset);
      } else {
        deferred_.push_back(cmp_offset);
      }
    }
    for (std::int32_t cmp_offset : deferred_) {
      if (next_unclaimed < base_offsets.size()) take(next_unclaimed, cmp_offset);
    }
    return true;
  }

  EntryRun cmp_;
  EntryRun base_;
  Pairs& pairs_;
  std::vector<std::int32_t> table_;  // open addressing: a group's index, -1 free
  std::vector<Group> groups_;
  std::vector<std::int32_t> base_next_, cmp_next_, cmp_group_;
  std::vector<std::int32_t> twin_cmp_, twin_base_, deferred_;
  std::vector<char> taken_;
};

// The first or the second half of `count` items.
std::pair<size_t, size_t> Half(size_t count, int part) {
  const size_t middle = count / 2;
  return part == 0 ? std::pair{size_t{0}, middle} : std::pair{middle, count};
}

// Whether two entries share their name part; equal lines, most pairs, at once.
bool SameEntryName(std::string_view a, std::string_view b) { return a == b || SameName(NameKey(a), NameKey(b)); }

// Whether every pair found shares its name part: a hash shared by two names
// pairs them.
bool PairsShareNames(EntryRun cmp, EntryRun base, const Pairs& pairs, const Pace& pace) {
  std::atomic<bool> differ = false;
  InTwo(pairs.partner.size(), [&](int part, bool here) {
    const auto [from, to] = Half(pairs.partner.size(), part);
    for (size_t i = from; i < to && !differ; ++i) {
      const std::int32_t partner = pairs.partner[i];
      if (partner >= 0 && !SameEntryName(cmp[cmp.first + static_cast<std::int32_t>(i)], base[partner])) differ = true;
      if (here) pace.step();
    }
  }, pace.waiting);
  return !differ;
}

}  // namespace

std::uint64_t NameHash(std::string_view name) {
  std::uint64_t hash = name.size() * 0x9E3779B97F4A7C15ULL;
  auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ platform::AsciiLowerWord(word)) * 0xFF51AFD7ED558CCDULL;
    hash ^= hash >> 32;
  };
  size_t at = 0;
  for (; at + 8 <= name.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, name.data() + at, 8);
    mix(word);
  }
  if (at < name.size()) {
    std::uint64_t word = 0;
    std::memcpy(&word, name.data() + at, name.size() - at);
    mix(word);
  }
  return hash ^ (hash >> 29);
}

std::string_view NameKey(std::string_view entry) {
  const size_t star = entry.find('*');
  return star == std::string_view::npos ? entry : entry.substr(0, star + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (platform::AsciiLower(a[i]) != platform::AsciiLower(b[i])) return false;
  }
  return true;
}

bool SameLine(std::string_view a, std::string_view b, size_t name_length) {
  if (a.ends_with('\n')) a.remove_suffix(1);
  if (b.ends_with('\n')) b.remove_suffix(1);
  if (a.size() != b.size()) return false;
  const size_t from = std::min(name_length, a.size());  // a name part that is the whole line
  return a.substr(from) == b.substr(from);
}

void InTwo(size_t items, const std::function<void(int part, bool here)>& part, const std::function<void()>& waiting) {
  constexpr size_t kWorthAThread = size_t{1} << 13;
  std::future<void> other;
  if (items >= kWorthAThread && std::thread::hardware_concurrency() >= 2) {
    other = platform::StartAside([&part] { part(0, false); });
  }
  try {
    if (!other.valid()) part(0, true);
    part(1, true);
  } catch (...) {
    if (other.valid()) other.wait();
    throw;
  }
  if (other.valid()) platform::WaitTicking(other, waiting, std::chrono::milliseconds(5));
}

bool PairByName(EntryRun cmp, EntryRun base, Pairs& pairs, const Pace& pace, NameHasher hash) {
  const auto cmp_size = static_cast<size_t>(cmp.Size()), base_size = static_cast<size_t>(base.Size());
  pairs.Reset(cmp.Size(), base.Size());
  if (cmp_size == 0 || base_size == 0) return true;
  const int bits = PartitionBits(std::max(cmp_size, base_size));
  Partitioned sides[2];
  InTwo(cmp_size + base_size, [&](int part, bool here) {
    sides[part] = Partition(part == 0 ? cmp : base, hash, bits, here ? pace.step : [] {});
  }, pace.waiting);
  std::atomic<bool> shared_hash = false;
  InTwo(cmp_size + base_size, [&](int part, bool here) {
    GroupPairer pairer(cmp, base, pairs);
    for (size_t p = static_cast<size_t>(part); p < (size_t{1} << bits) && !shared_hash; p += 2) {
      if (!pairer.Pair(sides[0].Part(p), sides[1].Part(p))) shared_hash = true;
      if (here) pace.step();
    }
  }, pace.waiting);
  return !shared_hash && PairsShareNames(cmp, base, pairs, pace);
}

}  // namespace compare
