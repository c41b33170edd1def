#include "platform/list_items.h"

#include <algorithm>

#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr std::ptrdiff_t kSortStep = std::ptrdiff_t{1} << 15;

using Lines = std::vector<std::string>;
using LineIt = Lines::iterator;

// Byte order, sorted without any buffer: parts longer than kSortStep lines
// are split around the middle line of three (those before it, those equal,
// those after), shorter ones sorted whole; `pause` runs after every
// kSortStep lines of such work, inside a split too. Equal lines are equal
// bytes, so the order is that of any other sort. Splitting badly too often
// falls back on a whole sort of that part.
class SortInSteps {
 public:
  explicit SortInSteps(const std::function<void()>& pause) : pause_(pause) {}

  void Sort(LineIt first, LineIt last, int depth) {
    while (last - first > kSortStep && depth-- > 0) {
      auto [equal, greater] = Split(first, last, MiddleOfThree(first, last));
      if (equal - first < last - greater) {
        Sort(first, equal, depth);
        first = greater;
      } else {
        Sort(greater, last, depth);
        last = equal;
      }
    }
    std::sort(first, last);
    Done(last - first);
  }

 private:
  static const std::string& MiddleOfThree(LineIt first, LineIt last) {
    const std::string& a = *first;
    const std::string& b = *(first + (last - first) / 2);
    const std::string& c = *(last - 1);
    if (a < b) return b < c ? b : (a < c ? c : a);
    return a < c ? a : (b < c ? c : b);
  }

  // Lines before the pivot first, then those equal to it, then those after
  // it; where the second and the third part begin.
  std::pair<LineIt, LineIt> Split(LineIt first, LineIt last, std::string pivot) {
    LineIt before_end = first, at = first, after = last;
    while (at < after) {
      if (*at < pivot) {
        std::swap(*before_end++, *at++);
      } else if (pivot < *at) {
        std::swap(*at, *--after);
      } else {
        ++at;
      }
      Done(1);
    }
    return {before_end, after};
  }

  void Done(std::ptrdiff_t lines) {
    work_ += lines;
    if (work_ < kSortStep) return;
    work_ = 0;
    pause_();
  }

  const std::function<void()>& pause_;
  std::ptrdiff_t work_ = 0;
};

}  // namespace

std::string ShownForm(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
  size_t cut = 0;
  while (cut < end) {
    size_t next = cut + (IsCp932LeadByte(static_cast<unsigned char>(line[cut])) ? 2 : 1);
    if (next > kShownBytes) break;
    cut = std::min(next, end);
  }
  std::string shown(line.substr(0, cut));
  std::replace(shown.begin(), shown.end(), '\t', ' ');
  return shown;
}

void TStrings::Clear() {
  view_.BeginReset();
  lines_.clear();
  view_.EndReset();
}

int TStrings::Add(std::string line) {
  auto at = sorted_ ? std::upper_bound(lines_.begin(), lines_.end(), line) : lines_.end();
  int index = static_cast<int>(at - lines_.begin());
  view_.BeginInsert(index, index);
  lines_.insert(at, std::move(line));
  view_.EndInsert();
  return index;
}

void TStrings::AddLines(std::vector<std::string>& lines) {
  if (sorted_) {
    for (std::string& line : lines) Add(std::move(line));
  } else if (!lines.empty()) {
    view_.BeginInsert(Count(), Count() + static_cast<int>(lines.size()) - 1);
    lines_.insert(lines_.end(), std::make_move_iterator(lines.begin()), std::make_move_iterator(lines.end()));
    view_.EndInsert();
  }
  lines.clear();
}

void TStrings::Assign(std::vector<std::string> lines, const std::function<void()>& pause) {
  if (sorted_) SortInSteps(pause).Sort(lines.begin(), lines.end(), 64);
  view_.BeginReset();
  lines_ = std::move(lines);
  view_.EndReset();
}

void TStrings::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_ && !std::is_sorted(lines_.begin(), lines_.end())) Assign(std::move(lines_));
}

}  // namespace platform
