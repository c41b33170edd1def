#include "platform/list_items.h"

#include <algorithm>
#include <numeric>

#include "platform/text_codec.h"

namespace platform {
namespace {

constexpr std::ptrdiff_t kSortStep = std::ptrdiff_t{1} << 15;

using Order = std::vector<std::uint32_t>;
using OrderIt = Order::iterator;

class NoView : public ItemsView {
 public:
  void BeginReset() override {}
  void EndReset() override {}
  void BeginInsert(int, int) override {}
  void EndInsert() override {}
};

ItemsView& Unseen() {
  static NoView view;
  return view;
}

// Byte order of the lines an index names, sorted without any buffer: parts
// longer than kSortStep lines are split around the middle line of three
// (those before it, those equal, those after), shorter ones sorted whole;
// `pause` runs after every kSortStep lines of such work, inside a split
// too. Equal lines are equal bytes, so the order is that of any other sort.
// Splitting badly too often falls back on a whole sort of that part.
class SortInSteps {
 public:
  SortInSteps(const LineList& lines, const std::function<void()>& pause) : lines_(lines), pause_(pause) {}

  void Sort(OrderIt first, OrderIt last, int depth) {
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
    std::sort(first, last, [this](std::uint32_t a, std::uint32_t b) { return lines_[a] < lines_[b]; });
    Done(last - first);
  }

 private:
  std::string_view MiddleOfThree(OrderIt first, OrderIt last) const {
    std::string_view a = lines_[*first];
    std::string_view b = lines_[*(first + (last - first) / 2)];
    std::string_view c = lines_[*(last - 1)];
    if (a < b) return b < c ? b : (a < c ? c : a);
    return a < c ? a : (b < c ? c : b);
  }

  // Lines before the pivot first, then those equal to it, then those after
  // it; where the second and the third part begin.
  std::pair<OrderIt, OrderIt> Split(OrderIt first, OrderIt last, std::string_view pivot) {
    OrderIt before_end = first, at = first, after = last;
    while (at < after) {
      std::string_view line = lines_[*at];
      if (line < pivot) {
        std::swap(*before_end++, *at++);
      } else if (pivot < line) {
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

  const LineList& lines_;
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

TStrings::TStrings() : view_(Unseen()) {}

TStrings::TStrings(std::initializer_list<std::string_view> lines) : TStrings() { Assign(LineList(lines)); }

TStrings::TStrings(const std::vector<std::string>& lines) : TStrings() { Assign(LineList(lines)); }

void TStrings::Clear() {
  view_.BeginReset();
  lines_.clear();
  Order().swap(order_);
  view_.EndReset();
}

int TStrings::Add(std::string_view line) {
  auto at = sorted_ ? std::upper_bound(order_.begin(), order_.end(), line,
                                       [this](std::string_view added, std::uint32_t listed) {
                                         return added < lines_[listed];
                                       })
                    : order_.end();
  int index = static_cast<int>(at - order_.begin());
  view_.BeginInsert(index, index);
  order_.insert(at, static_cast<std::uint32_t>(lines_.size()));
  lines_.push_back(line);
  view_.EndInsert();
  return index;
}

void TStrings::AddLines(LineList& lines) {
  if (sorted_) {
    for (std::string_view line : lines) Add(line);
  } else if (!lines.empty()) {
    view_.BeginInsert(Count(), Count() + static_cast<int>(lines.size()) - 1);
    for (size_t i = 0; i < lines.size(); ++i) order_.push_back(static_cast<std::uint32_t>(lines_.size() + i));
    lines_.Append(lines);
    view_.EndInsert();
  }
  lines.clear();
}

void TStrings::Assign(LineList lines, const std::function<void()>& pause) {
  Order order(lines.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  if (sorted_) SortInSteps(lines, pause).Sort(order.begin(), order.end(), 64);
  view_.BeginReset();
  lines_ = std::move(lines);
  order_ = std::move(order);
  view_.EndReset();
}

void TStrings::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_ && !std::is_sorted(begin(), end())) {
    view_.BeginReset();
    SortInSteps(lines_, [] {}).Sort(order_.begin(), order_.end(), 64);
    view_.EndReset();
  }
}

}  // namespace platform
