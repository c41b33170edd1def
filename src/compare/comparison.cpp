#include "compare/comparison.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>

#include "forms/texts.h"
#include "platform/text/characters.h"

namespace compare {
namespace {

std::string_view From(std::string_view text, size_t offset) {
  return offset <= text.size() ? text.substr(offset) : std::string_view();
}

// The date marker: the first backslash after the size marker.
size_t DateMarker(std::string_view entry, size_t star) { return entry.find('\\', star + 1); }

bool IsFolderLine(std::string_view entry, size_t star) {
  return From(entry, star + 1).starts_with(texts::kFolderWord);
}

// How many entries ahead the place of a name is brought into the cache.
constexpr std::int32_t kLookAhead = 8;

std::string ProgressPercent(int percent) {
  char text[64];
  std::snprintf(text, sizeof text, texts::kComparingPercent.c_str(), percent);
  return text;
}

}  // namespace

bool RelationWords(std::string_view a, std::string_view b, std::int64_t n) {
  if (n <= 0) return true;
  auto limit = static_cast<size_t>(n);
  std::string_view x = a.substr(0, std::min(a.size(), limit));
  std::string_view y = b.substr(0, std::min(b.size(), limit));
  size_t common = std::min(x.size(), y.size());
  if (x.substr(0, common) != y.substr(0, common)) return false;
  // Where one text has ended it reads as zero bytes.
  std::string_view rest = x.size() > common ? x.substr(common) : y.substr(common);
  return rest.find_first_not_of('\0') == std::string_view::npos;
}

void ListAddEntry(ResultList& list, std::string_view entry) {
  thread_local std::string listed;
  listed.assign(entry);
  platform::ChangeCharacterStarts(listed, [](char c) { return c == '*' || c == '\\' ? ' ' : c; });
  list.Add(listed);
}

void NameIndex::Build(const model::EntryList& entries, std::int32_t first, std::int32_t end,
                      const std::function<void()>& step) {
  entries_ = &entries;
  first_ = first;
  const auto count = static_cast<size_t>(std::max(end - first, 0));
  names_.assign(std::bit_ceil(count + count / 2 + 2), Name{});
  next_same_.assign(count, -1);
  claimed_.assign(count, 0);
  // From the last entry back, so that each name's entries run in table order.
  for (std::int32_t slot = end - 1; slot >= first; --slot) {
    if (slot - kLookAhead >= first) Prefetch(entries[slot - kLookAhead]);
    const std::string_view name_part = NameKey(entries[slot]);
    Name* name = Find(name_part, NameHash(name_part));
    if (name->first >= 0) next_same_[static_cast<size_t>(slot - first)] = name->first;
    name->first = name->next_unclaimed = slot;
    step();
  }
}

void NameIndex::Clear() {
  names_.clear();
  next_same_.clear();
  claimed_.clear();
}

NameIndex::Name* NameIndex::Find(std::string_view name_part, std::uint64_t hash) {
  const size_t mask = names_.size() - 1;
  for (size_t at = hash & mask;; at = (at + 1) & mask) {
    Name& name = names_[at];
    if (name.first < 0) {
      name.hash = hash;
      return &name;
    }
    if (name.hash == hash && SameName(NameKey((*entries_)[name.first]), name_part)) return &name;
  }
}

void NameIndex::Prefetch(std::string_view entry) const {
  if (!names_.empty()) __builtin_prefetch(&names_[NameHash(NameKey(entry)) & (names_.size() - 1)]);
}

// Marks an entry of the name claimed; the name's next unclaimed entry moves
// past every claimed one.
void NameIndex::Take(Name& name, std::int32_t slot) {
  claimed_[Offset(slot)] = 1;
  while (name.next_unclaimed >= 0 && claimed_[Offset(name.next_unclaimed)] != 0) {
    name.next_unclaimed = next_same_[Offset(name.next_unclaimed)];
  }
}

NameIndex::Pairing NameIndex::ClaimIdentical(std::string_view entry) {
  if (names_.empty()) return {};
  const std::string_view name_part = NameKey(entry);
  Name* name = Find(name_part, NameHash(name_part));
  if (name->first < 0) return {};  // a free place: no entry of that name
  Pairing claimed{-1, static_cast<std::int32_t>(name - names_.data())};
  std::int32_t slot = name->next_unclaimed;
  for (size_t looked = 0; slot >= 0 && looked < kIdenticalSearch; ++looked, slot = next_same_[Offset(slot)]) {
    if (claimed_[Offset(slot)] == 0 && SameLine(entry, (*entries_)[slot], name_part.size())) {
      Take(*name, slot);
      claimed.partner = slot;
      break;
    }
  }
  return claimed;
}

std::int32_t NameIndex::ClaimInOrder(std::int32_t name) {
  Name& held = names_[static_cast<size_t>(name)];
  const std::int32_t partner = held.next_unclaimed;
  if (partner >= 0) Take(held, partner);
  return partner;
}

std::int32_t NameIndex::Claim(std::string_view entry) {
  if (names_.empty()) return -1;
  const std::string_view name_part = NameKey(entry);
  Name* name = Find(name_part, NameHash(name_part));
  const std::int32_t partner = name->next_unclaimed;
  if (partner >= 0) Take(*name, partner);  // -1: a free place found, or every partner taken
  return partner;
}

Comparison::Comparison(TableRows tables, BucketIndex& index, Checks checks, ResultLists lists, progress::Progress& progress,
                       NameHasher hash)
    : tables_(tables), index_(index), checks_(checks), lists_(lists), progress_(progress), hash_(hash) {}

void Comparison::TopWordCheck() {
  for (int row = 0; row < kRows; ++row) {
    for (int slot = 0; slot < kSlots; ++slot) {
      index_.TopCount[row][slot] = 0;
      index_.TopStart[row][slot] = 0;
      progress_.LetMessagesThrough();
    }
  }
  // Rows do not depend on each other: the base rows on one thread, the
  // comparison rows on the other.
  size_t entries = 0;
  for (const model::EnvironmentTable* table : tables_) entries += static_cast<size_t>(std::max(table->Readable(), 0));
  InTwo(entries, [this](int part, bool) {
    for (int row = 2 * part; row < 2 * part + 2; ++row) CountBuckets(row);
  }, [this] { progress_.Breathe(); });
}

void Comparison::CountBuckets(int row) {
  const model::EnvironmentTable& table = *tables_[row];
  const std::int32_t readable = table.Readable();
  for (int slot = 0; slot <= kLastBucket; ++slot) {
    std::int32_t& start = index_.TopStart[row][slot];
    std::int32_t& count = index_.TopCount[row][slot];
    if (slot > 0) start = index_.TopStart[row][slot - 1] + index_.TopCount[row][slot - 1];
    for (std::int32_t j = start; j < readable && model::BucketOf(table.entries[j]) == slot; ++j) ++count;
  }
}

bool Comparison::StopRequested() {
  if (!progress_.CancelRequested()) return false;
  progress_.ClearCancel();
  return true;
}

void Comparison::RelationStart() {
  progress_.SetText(texts::kPreparing);
  progress_.ForcedTick();
  TopWordCheck();
  if (StopRequested()) return;
  lists_.deleted.Clear();
  lists_.added.Clear();
  lists_.changed.Clear();
  if (!CompareFolder(0) || !CompareFolder(1)) return;
  if (progress_.CancelRequested()) progress_.ClearCancel();
}

// Headings, the 36 buckets with their progress, then the remainder. False
// when a cancel stopped it.
bool Comparison::CompareFolder(int folder_kind) {
  const bool windows = folder_kind == 0;
  const std::string& heading = windows ? texts::kWindowsHeading : texts::kSystemHeading;
  lists_.deleted.Add(heading);
  lists_.added.Add(heading);
  if (checks_.Any()) lists_.changed.Add(heading);
  const int cmp_row = 2 + folder_kind;
  const int base_row = folder_kind;
  for (int slot = 0; slot <= kLastBucket; ++slot) {
    if (StopRequested()) return false;
    progress_.SetText(ProgressPercent((slot * 100 + (windows ? 0 : 3600)) / 74));
    progress_.ForcedTick();
    ListAddCheck(folder_kind, cmp_row, base_row, slot);
  }
  progress_.SetText(windows ? texts::kComparingWindowsRest : texts::kComparingSystemRest);
  ListAddCheckJP(folder_kind, cmp_row, base_row);
  return true;
}

Comparison::Range Comparison::MakeRange(int folder_kind, bool comparison_side, std::int32_t first,
                                        std::int32_t end) const {
  const model::EnvironmentTable* table = tables_[(comparison_side ? 2 : 0) + folder_kind];
  first = std::max<std::int32_t>(first, 0);
  end = std::min(end, table->Readable());
  return {table, first, end};
}

void Comparison::ListAddCheck(int FolderKind, int CmpTable, int BaseTable, int Bucket) {
  auto bucket = [&](bool comparison_side, int row) {
    std::int32_t first = index_.TopStart[row][Bucket];
    return MakeRange(FolderKind, comparison_side, first, first + index_.TopCount[row][Bucket]);
  };
  Range cmp = bucket(true, CmpTable);
  CompareRanges(cmp, bucket(false, BaseTable), cmp);
}

void Comparison::ListAddCheckJP(int FolderKind, int CmpTable, int BaseTable) {
  auto rest_start = [&](int row) { return index_.TopStart[row][kLastBucket] + index_.TopCount[row][kLastBucket]; };
  constexpr std::int32_t kToTheEnd = INT32_MAX;
  Range cmp = MakeRange(FolderKind, true, rest_start(CmpTable), kToTheEnd);
  Range base = MakeRange(FolderKind, false, rest_start(BaseTable), kToTheEnd);
  // Base entries are also searched among the comparison entries that begin with z.
  Range cmp_search = MakeRange(FolderKind, true, index_.TopStart[CmpTable][kLastBucket], kToTheEnd);
  CompareRanges(cmp, base, cmp_search);
}

void Comparison::CompareRanges(const Range& cmp, const Range& base, const Range& cmp_search) {
  if (ListDeletedAndChanged(cmp, base)) ListAdded(base, cmp, cmp_search);
}

void Comparison::Step() {
  constexpr std::uint32_t kStepsPerLook = 1024;
  if (++steps_ % kStepsPerLook == 0) progress_.Breathe();
}
// The base partner of each comparison entry. Entries sharing a name part
// (case twins) take the base entry with the same line first, then the rest
// of that name in order, so that of two twins the one removed or added is
// the one listed.
void Comparison::FindPartners(const Range& cmp, const Range& base) {
  auto run = [](const Range& range) { return EntryRun{&range.table->entries, range.first, range.end}; };
  const Pace pace{[this] { Step(); }, [this] { progress_.Breathe(); }};
  if (!PairByName(run(cmp), run(base), pairs_, pace, hash_)) FindPartnersOneByOne(cmp, base);
}

void Comparison::FindPartnersOneByOne(const Range& cmp, const Range& base) {
  pairs_.Reset(std::max(cmp.end - cmp.first, 0), std::max(base.end - base.first, 0));
  NameIndex names;
  names.Build(base.table->entries, base.first, base.end, [this] { Step(); });
  std::vector<NameIndex::Pairing> claims(pairs_.partner.size());
  for (std::int32_t i = cmp.first; i < cmp.end; ++i) {
    if (i + kLookAhead < cmp.end) names.Prefetch(cmp.table->entries[i + kLookAhead]);
    claims[static_cast<size_t>(i - cmp.first)] = names.ClaimIdentical(cmp.table->entries[i]);
    Step();
  }
  for (size_t i = 0; i < claims.size(); ++i) {
    std::int32_t partner = claims[i].partner;
    if (partner < 0 && claims[i].name >= 0) partner = names.ClaimInOrder(claims[i].name);
    pairs_.partner[i] = partner;
  }
  for (std::int32_t slot = base.first; slot < base.end; ++slot) pairs_.claimed[static_cast<size_t>(slot - base.first)] = names.Claimed(slot);
}

// False when a cancel stopped it. The cancel is tested wherever an entry is
// searched for, so an empty range searched lists without a test.
bool Comparison::ListDeletedAndChanged(const Range& cmp, const Range& base) {
  FindPartners(cmp, base);
  return ListInTwo(cmp.first, cmp.end, !base.Empty(), [&](std::int32_t i, ResultLists& lists) {
    const std::string_view entry = cmp.table->entries[i];
    const std::int32_t partner = pairs_.partner[static_cast<size_t>(i - cmp.first)];
    if (partner < 0) {
      ListAddEntry(lists.deleted, entry);
    } else {
      CheckSizeAndDate(entry, base.table->entries[partner], lists.changed);
    }
  });
}

// The base entries left without a partner, unless the comparison entries
// searched before the comparison range (the "z" bucket, for the remainder)
// hold one for them, again in order.
void Comparison::ListAdded(const Range& base, const Range& cmp, const Range& cmp_search) {
  const std::int32_t before_end = std::min(cmp_search.end, cmp.first);
  auto unclaimed = [&](std::int32_t i) { return pairs_.claimed[static_cast<size_t>(i - base.first)] == 0; };
  if (base.Empty() || cmp_search.first >= before_end) {
    ListInTwo(base.first, base.end, !cmp_search.Empty(), [&](std::int32_t i, ResultLists& lists) {
      if (unclaimed(i)) ListAddEntry(lists.added, base.table->entries[i]);
    });
    return;
  }
  z_names_.Clear();
  z_names_.Build(cmp_search.table->entries, cmp_search.first, before_end, [this] { Step(); });
  for (std::int32_t i = base.first; i < base.end; ++i) {
    if (progress_.CancelRequested()) return;
    const std::string_view entry = base.table->entries[i];
    if (unclaimed(i) && z_names_.Claim(entry) < 0) ListAddEntry(lists_.added, entry);
    Step();
  }
}

// The first half here, straight into the result lists, testing the cancel
// before each entry when `test_cancel`; the second half on another thread
// into lines of its own, added after. A cancel met here, or pending when
// both halves are done, drops the second half, as if met at its first entry.
bool Comparison::ListInTwo(std::int32_t first, std::int32_t end, bool test_cancel,
                           const std::function<void(std::int32_t, ResultLists&)>& list_one) {
  const std::int32_t middle = first + std::max(end - first, 0) / 2;
  LineSink later[3];
  ResultLists later_lists{later[0], later[1], later[2]};
  bool stopped = false;
  auto list_here = [&] {
    for (std::int32_t i = first; i < middle; ++i) {
      if (test_cancel && progress_.CancelRequested()) {
        stopped = true;
        return;
      }
      list_one(i, lists_);
      Step();
    }
  };
  InTwo(static_cast<size_t>(std::max(end - first, 0)), [&](int part, bool here) {
    if (part == 1) return list_here();
    for (std::int32_t i = middle; i < end; ++i) {
      list_one(i, later_lists);
      if (here) Step();
    }
  }, [this] { progress_.Breathe(); });
  if (stopped || (test_cancel && middle < end && progress_.CancelRequested())) return false;
  lists_.deleted.AddAll(later[0].lines);
  lists_.added.AddAll(later[1].lines);
  lists_.changed.AddAll(later[2].lines);
  return true;
}

// Partners share their name part, so both have their "*" at the same place.
// Folders, and entries without "*", have no size or date. A size difference
// is listed once, without looking at the date.
void Comparison::CheckSizeAndDate(std::string_view cmp_entry, std::string_view base_entry, ResultList& changed) const {
  if (cmp_entry == base_entry) return;  // most pairs: nothing differs
  const size_t star = cmp_entry.find('*');
  if (star == std::string_view::npos || IsFolderLine(cmp_entry, star)) return;
  const size_t cmp_date = DateMarker(cmp_entry, star);
  auto list_pair = [&] {
    ListAddEntry(changed, cmp_entry);
    ListAddEntry(changed, base_entry);
  };
  if (checks_.size) {
    // Without a date marker the size part runs to the end of the line.
    size_t size_end = cmp_date != std::string_view::npos ? cmp_date + 1 : cmp_entry.size();
    if (cmp_date == std::string_view::npos && cmp_entry.ends_with('\n')) --size_end;
    if (!RelationWords(From(base_entry, star), From(cmp_entry, star), static_cast<std::int64_t>(size_end - star))) {
      list_pair();
      return;
    }
  }
  if (checks_.date && cmp_date != std::string_view::npos) {
    // Measured on the comparison entry, which ends with its line feed.
    auto length = static_cast<std::int64_t>(cmp_entry.size() - cmp_date) - 1;
    size_t base_date = DateMarker(base_entry, star);
    std::string_view base_part = base_date == std::string_view::npos ? std::string_view() : From(base_entry, base_date);
    if (!RelationWords(base_part, From(cmp_entry, cmp_date), length)) list_pair();
  }
}

}  // namespace compare
