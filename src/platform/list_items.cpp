#include "platform/list_items.h"

#include <algorithm>

namespace platform {

void TStrings::Clear() {
  view_.BeginReset();
  lines_.clear();
  view_.EndReset();
}

int TStrings::Add(std::string line) {
  auto at = sorted_ ? std::upper_bound(lines_.begin(), lines_.end(), line) : lines_.end();
  int index = static_cast<int>(at - lines_.begin());
  view_.BeginInsert(index);
  lines_.insert(at, std::move(line));
  view_.EndInsert();
  return index;
}

void TStrings::Assign(std::vector<std::string> lines) {
  if (sorted_) std::stable_sort(lines.begin(), lines.end());
  view_.BeginReset();
  lines_ = std::move(lines);
  view_.EndReset();
}

void TStrings::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_ && !std::is_sorted(lines_.begin(), lines_.end())) Assign(std::move(lines_));
}

}  // namespace platform
