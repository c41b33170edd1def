#include "platform/list_items.h"

#include <algorithm>

namespace platform {
namespace {

constexpr size_t kSortStep = size_t{1} << 15;

// Byte order, sorted in runs of kSortStep lines merged pairwise, with a
// pause between two steps. Equal lines are equal bytes, so the order is
// that of any other sort.
void SortInSteps(std::vector<std::string>& lines, const std::function<void()>& pause) {
  const auto begin = lines.begin();
  const size_t count = lines.size();
  auto at = [&](size_t index) { return begin + static_cast<std::ptrdiff_t>(std::min(index, count)); };
  bool first = true;
  auto step = [&] {
    if (!first) pause();
    first = false;
  };
  for (size_t from = 0; from < count; from += kSortStep) {
    step();
    std::sort(at(from), at(from + kSortStep));
  }
  for (size_t width = kSortStep; width < count; width *= 2) {
    for (size_t from = 0; from + width < count; from += 2 * width) {
      step();
      std::inplace_merge(at(from), at(from + width), at(from + 2 * width));
    }
  }
}

}  // namespace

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

void TStrings::Assign(std::vector<std::string> lines, const std::function<void()>& pause) {
  if (sorted_ && !std::is_sorted(lines.begin(), lines.end())) SortInSteps(lines, pause);
  view_.BeginReset();
  lines_ = std::move(lines);
  view_.EndReset();
}

std::vector<std::string> TStrings::Take() {
  view_.BeginReset();
  std::vector<std::string> taken = std::move(lines_);
  lines_.clear();
  view_.EndReset();
  return taken;
}

void TStrings::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_ && !std::is_sorted(lines_.begin(), lines_.end())) Assign(std::move(lines_));
}

}  // namespace platform
