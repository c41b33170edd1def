#include "compare/comparison.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>

#include "forms/texts.h"
#include "platform/text_codec.h"

namespace compare {
namespace {

bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// The name part with its "*"; an entry without one is its own name part and
// matches only an entry equal to it.
std::string_view NameKey(std::string_view entry) {
  size_t star = entry.find('*');
  return star == std::string_view::npos ? entry : entry.substr(0, star + 1);
}

std::string_view From(std::string_view text, size_t offset) {
  return offset <= text.size() ? text.substr(offset) : std::string_view();
}

// The date marker: the first backslash after the size marker.
size_t DateMarker(std::string_view entry, size_t star) { return entry.find('\\', star + 1); }

bool IsFolderLine(std::string_view entry, size_t star) {
  return From(entry, star + 1).starts_with(texts::kFolderWord);
}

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
  std::string listed(entry);
  for (size_t i = 0; i < listed.size(); ++i) {
    auto c = static_cast<unsigned char>(listed[i]);
    if (platform::IsCp932LeadByte(c) && i + 1 < listed.size() && IsTrailByte(static_cast<unsigned char>(listed[i + 1]))) {
      ++i;
    } else if (c == '*' || c == '\\') {
      listed[i] = ' ';
    }
  }
  list.Add(std::move(listed));
}

Comparison::Comparison(TableRows tables, BucketIndex& index, Checks checks, ResultLists lists, ProgressHooks& hooks)
    : tables_(tables), index_(index), checks_(checks), lists_(lists), hooks_(hooks) {}

void Comparison::TopWordCheck() {
  for (int row = 0; row < kRows; ++row) {
    for (int slot = 0; slot < kSlots; ++slot) {
      index_.TopCount[row][slot] = 0;
      index_.TopStart[row][slot] = 0;
      hooks_.LetMessagesThrough();
    }
  }
  for (int slot = 0; slot <= kLastBucket; ++slot) {
    for (int row = 0; row < kRows; ++row) {
      const model::EnvironmentTable& table = *tables_[row];
      std::int32_t& start = index_.TopStart[row][slot];
      std::int32_t& count = index_.TopCount[row][slot];
      if (slot > 0) start = index_.TopStart[row][slot - 1] + index_.TopCount[row][slot - 1];
      const std::int32_t readable = table.Readable();
      for (std::int32_t j = start; j < readable; ++j) {
        const std::string& entry = table.entries[j];
        if (entry.empty() || entry.front() != kBucketKeys[slot]) break;
        ++count;
      }
    }
  }
}

bool Comparison::StopRequested() {
  if (!hooks_.CancelRequested()) return false;
  hooks_.ClearCancel();
  return true;
}

void Comparison::RelationStart() {
  hooks_.SetText(texts::kPreparing);
  hooks_.ForcedTick();
  TopWordCheck();
  if (StopRequested()) return;
  lists_.deleted.Clear();
  lists_.added.Clear();
  lists_.changed.Clear();
  if (!CompareFolder(0) || !CompareFolder(1)) return;
  if (hooks_.CancelRequested()) hooks_.ClearCancel();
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
    hooks_.SetText(ProgressPercent((slot * 100 + (windows ? 0 : 3600)) / 74));
    hooks_.ForcedTick();
    ListAddCheck(folder_kind, cmp_row, base_row, slot);
  }
  hooks_.SetText(windows ? texts::kComparingWindowsRest : texts::kComparingSystemRest);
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
  if (ListDeletedAndChanged(cmp, base)) ListAdded(base, cmp_search);
}

// False when a cancel stopped it. The cancel is tested wherever an entry is
// searched for, so an empty range searched lists without a test.
bool Comparison::ListDeletedAndChanged(const Range& cmp, const Range& base) {
  std::unordered_map<std::string_view, std::int32_t> partners;
  if (!cmp.Empty()) {
    partners.reserve(static_cast<size_t>(std::max(base.end - base.first, 0)));
    for (std::int32_t j = base.first; j < base.end; ++j) partners.emplace(NameKey(base.table->entries[j]), j);
  }
  for (std::int32_t i = cmp.first; i < cmp.end; ++i) {
    if (!base.Empty() && hooks_.CancelRequested()) return false;
    std::string_view entry = cmp.table->entries[i];
    auto partner = partners.find(NameKey(entry));
    if (partner == partners.end()) {
      ListAddEntry(lists_.deleted, entry);
    } else {
      CheckSizeAndDate(entry, base.table->entries[partner->second]);
    }
  }
  return true;
}

void Comparison::ListAdded(const Range& base, const Range& cmp_search) {
  std::unordered_set<std::string_view> names;
  if (!base.Empty()) {
    names.reserve(static_cast<size_t>(std::max(cmp_search.end - cmp_search.first, 0)));
    for (std::int32_t j = cmp_search.first; j < cmp_search.end; ++j) {
      names.insert(NameKey(cmp_search.table->entries[j]));
    }
  }
  for (std::int32_t i = base.first; i < base.end; ++i) {
    if (!cmp_search.Empty() && hooks_.CancelRequested()) return;
    std::string_view entry = base.table->entries[i];
    if (!names.contains(NameKey(entry))) ListAddEntry(lists_.added, entry);
  }
}

// Partners share their name part, so both have their "*" at the same place.
// Folders, and entries without "*", have no size or date. A size difference
// is listed once, without looking at the date.
void Comparison::CheckSizeAndDate(std::string_view cmp_entry, std::string_view base_entry) {
  const size_t star = cmp_entry.find('*');
  if (star == std::string_view::npos || IsFolderLine(cmp_entry, star)) return;
  const size_t cmp_date = DateMarker(cmp_entry, star);
  auto list_pair = [&] {
    ListAddEntry(lists_.changed, cmp_entry);
    ListAddEntry(lists_.changed, base_entry);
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
