// Comparing two environments: the bucket index over the first characters of
// the entries, the comparison of each bucket and of the remaining entries,
// and the driver that walks both folders into the three result lists.
//
// An entry is seen as its name part (up to and including the first "*"),
// its size part (from that "*" through the date marker, the first backslash
// after it) and its date part (from the date marker to the end). Two entries
// are partners when their name parts are equal with every byte "A" to "Z"
// taken as lower case (so names lower-cased byte by byte, as older captures
// stored them, meet the same names lower-cased by character). Entries that
// share a name part (case twins) are paired the same line with the same line
// first, then the rest in order: the k-th left of the comparison side with
// the k-th left of the base side.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "compare/name_pairing.h"
#include "model/entry_line.h"
#include "model/environment_table.h"
#include "platform/memory/large_memory.h"
#include "progress/progress.h"

namespace compare {

// One slot a bucket (model::BucketOf); slot 36 stays 0.
inline constexpr int kRows = 4;
inline constexpr int kSlots = model::kBuckets + 1;
inline constexpr int kLastBucket = model::kBuckets - 1;

// Rows of the index and of TableRows: 0 base Windows, 1 base System,
// 2 comparison Windows, 3 comparison System.
struct BucketIndex {
  std::int32_t TopCount[kRows][kSlots] = {};
  std::int32_t TopStart[kRows][kSlots] = {};
};
using TableRows = std::array<const model::EnvironmentTable*, kRows>;

// A result list; lines stay in the order they are added.
class ResultList {
 public:
  virtual ~ResultList() = default;
  virtual void Clear() = 0;
  virtual void Add(std::string_view line) = 0;
  virtual void AddAll(const platform::LineList& lines) {
    for (std::string_view line : lines) Add(line);
  }
};

// A result list of lines kept here.
class LineSink : public ResultList {
 public:
  void Clear() override { lines.clear(); }
  void Add(std::string_view line) override { lines.push_back(line); }
  void AddAll(const platform::LineList& more) override { lines.Append(more); }
  platform::LineList lines;
};

struct ResultLists {
  ResultList& deleted;  // entries only the comparison environment holds
  ResultList& added;    // entries only the base environment holds
  ResultList& changed;  // per file whose size or date differ: comparison line, base line
};

struct Checks {
  bool size = false;
  bool date = false;
  bool Any() const { return size || date; }
};

// Whether the first n bytes of a and b are equal (true for n <= 0). Past
// its end a text reads as zero bytes: nothing outside it is read.
bool RelationWords(std::string_view a, std::string_view b, std::int64_t n);

// Appends the listed form of an entry: every "*" and backslash that is a
// character of its own becomes a space; the second byte of a double-byte
// character, tabs and a trailing line feed stay.
void ListAddEntry(ResultList& list, std::string_view entry);

// The name parts of a run of entries, each with the entries that share it
// in table order, handed out one by one as partners are claimed.
class NameIndex {
 public:
  // `step` is called once per entry indexed.
  void Build(const model::EntryList& entries, std::int32_t first, std::int32_t end, const std::function<void()>& step);
  // Nothing indexed, nothing claimed.
  void Clear();
  // What claiming found for an entry: the entry claimed (-1: none), and
  // where its name is held (-1: no entry has that name).
  struct Pairing {
    std::int32_t partner = -1;
    std::int32_t name = -1;
  };
  // The first unclaimed entry of the name of `entry` whose line is the same
  // but for a line feed at its end, looked for among the next kIdenticalSearch
  // entries of the name.
  Pairing ClaimIdentical(std::string_view entry);
  // The next unclaimed entry of a name found by ClaimIdentical, in table
  // order; -1 when there is none left.
  std::int32_t ClaimInOrder(std::int32_t name);
  // The next unclaimed entry whose name part matches that of `entry`, in
  // table order; -1 when there is none left.
  std::int32_t Claim(std::string_view entry);
  // Brings the place where `entry` would be claimed into the cache.
  void Prefetch(std::string_view entry) const;
  bool Claimed(std::int32_t slot) const {
    return !claimed_.empty() && claimed_[static_cast<size_t>(slot - first_)] != 0;
  }

 private:
  struct Name {
    std::uint64_t hash = 0;
    std::int32_t first = -1;  // -1: free
    std::int32_t next_unclaimed = -1;
  };
  Name* Find(std::string_view name_part, std::uint64_t hash);
  size_t Offset(std::int32_t slot) const { return static_cast<size_t>(slot - first_); }
  void Take(Name& name, std::int32_t slot);

  const model::EntryList* entries_ = nullptr;
  std::int32_t first_ = 0;
  std::vector<Name, platform::LargeAllocator<Name>> names_;  // open addressing, a power of two long
  std::vector<std::int32_t, platform::LargeAllocator<std::int32_t>> next_same_;
  std::vector<char, platform::LargeAllocator<char>> claimed_;
};

class Comparison {
 public:
  // `hash` groups the names; entries whose names share a hash are paired one
  // by one.
  Comparison(TableRows tables, BucketIndex& index, Checks checks, ResultLists lists, progress::Progress& progress,
             NameHasher hash = NameHash);

  // Builds the index: per row, the runs of entries that begin with each key,
  // end to end from the first entry, in key order.
  void TopWordCheck();
  // The whole comparison: headings, buckets and remainder of the Windows
  // folder, then of the System folder. A cancel stops it between buckets.
  void RelationStart();
  // One bucket of one folder (FolderKind 0 Windows, 1 System; CmpTable and
  // BaseTable are index rows). A bucket held by one side only is listed whole.
  void ListAddCheck(int FolderKind, int CmpTable, int BaseTable, int Bucket);
  // The entries after the last bucket of one folder.
  void ListAddCheckJP(int FolderKind, int CmpTable, int BaseTable);

 private:
  struct Range {
    const model::EnvironmentTable* table;
    std::int32_t first;
    std::int32_t end;  // one past the last
    bool Empty() const { return first >= end; }
  };

  Range MakeRange(int folder_kind, bool comparison_side, std::int32_t first, std::int32_t end) const;
  bool StopRequested();
  // The runs of one row of the index.
  void CountBuckets(int row);
  bool CompareFolder(int folder_kind);
  // Pass 1: comparison entries against the base range (deleted, changed).
  // Pass 2: base entries against the comparison search range (added).
  void CompareRanges(const Range& cmp, const Range& base, const Range& cmp_search);
  bool ListDeletedAndChanged(const Range& cmp, const Range& base);
  void ListAdded(const Range& base, const Range& cmp, const Range& cmp_search);
  void CheckSizeAndDate(std::string_view cmp_entry, std::string_view base_entry, ResultList& changed) const;
  // Lists entries first to end-1 with `list_one`, half of them on another
  // thread; false when a cancel stopped it.
  bool ListInTwo(std::int32_t first, std::int32_t end, bool test_cancel,
                 const std::function<void(std::int32_t, ResultLists&)>& list_one);
  void FindPartners(const Range& cmp, const Range& base);
  // The same through a NameIndex, entry by entry.
  void FindPartnersOneByOne(const Range& cmp, const Range& base);
  // Counts an entry looked at; a long run of them lets the windows breathe.
  void Step();

  TableRows tables_;
  BucketIndex& index_;
  Checks checks_;
  ResultLists lists_;
  progress::Progress& progress_;
  NameHasher hash_;
  NameIndex z_names_;
  Pairs pairs_;  // of the ranges compared
  std::uint32_t steps_ = 0;
};

}  // namespace compare
