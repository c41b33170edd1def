#include "platform/lists/list_items.h"

#include <algorithm>
#include <numeric>
#include <random>

#include "platform/text/characters.h"

namespace platform {
namespace {

constexpr std::ptrdiff_t kSortStep = std::ptrdiff_t{1} << 15;

using Order = std::vector<std::uint32_t>;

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

// A line's place in byte order, told for most pairs by its first twelve
// bytes packed into two numbers (zeros after a shorter line's end); lines
// whose first twelve bytes agree are told apart by their bytes.
constexpr size_t kHeadBytes = 12;

struct SortKey {
  std::uint64_t high;
  std::uint32_t low;
  std::uint32_t line;
};

std::uint64_t Packed(std::string_view line, size_t from, size_t bytes) {
  std::uint64_t packed = 0;
  for (size_t i = from; i < from + bytes; ++i) {
    packed = (packed << 8) | (i < line.size() ? static_cast<unsigned char>(line[i]) : 0u);
  }
  return packed;
}

using Keys = std::vector<SortKey>;
using KeyIt = Keys::iterator;

// Byte order of the lines, sorted without any buffer beyond their keys:
// parts longer than kSortStep lines are split around the middle line of
// three (those before it, those equal, those after), shorter ones sorted
// whole; `pause` runs after every kSortStep lines of such work, inside a
// split too. Equal lines are equal bytes, so the order is that of any other
// sort. Splitting badly too often falls back on a whole sort of that part.
class SortInSteps {
 public:
  SortInSteps(const LineList& lines, const std::function<void()>& pause) : lines_(lines), pause_(pause) {}

  // The order of `lines` as indices, sorted.
  void Sort(Order& order) {
    // Filled as made, so that the fresh memory is met between pauses.
    Keys keys;
    keys.reserve(order.size());
    for (const std::uint32_t line : order) {
      std::string_view text = lines_[line];
      keys.push_back(SortKey{Packed(text, 0, 8), static_cast<std::uint32_t>(Packed(text, 8, 4)), line});
      Done(1);
    }
    Sort(keys.begin(), keys.end(), 64);
    for (size_t i = 0; i < keys.size(); ++i) {
      order[i] = keys[i].line;
      Done(1);
    }
  }

 private:
  bool Less(const SortKey& a, const SortKey& b) const {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    std::string_view x = lines_[a.line], y = lines_[b.line];
    if (x.size() >= kHeadBytes && y.size() >= kHeadBytes) return x.substr(kHeadBytes) < y.substr(kHeadBytes);
    return x < y;
  }

  void Sort(KeyIt first, KeyIt last, int depth) {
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
    std::sort(first, last, [this](const SortKey& a, const SortKey& b) { return Less(a, b); });
    Done(last - first);
  }

  // The middle of three lines taken at random places. Lines taken at fixed
  // places split some orders badly again and again: a folder read newest
  // first, once split, leaves its largest lines at the first, the middle and
  // the last place of the parts.
  SortKey MiddleOfThree(KeyIt first, KeyIt last) {
    auto any = [&] { return *(first + static_cast<std::ptrdiff_t>(random_() % static_cast<std::uint64_t>(last - first))); };
    const SortKey a = any(), b = any(), c = any();
    if (Less(a, b)) return Less(b, c) ? b : (Less(a, c) ? c : a);
    return Less(a, c) ? a : (Less(b, c) ? c : b);
  }

  // Lines before the pivot first, then those equal to it, then those after
  // it; where the second and the third part begin.
  std::pair<KeyIt, KeyIt> Split(KeyIt first, KeyIt last, SortKey pivot) {
    KeyIt before_end = first, at = first, after = last;
    while (at < after) {
      if (Less(*at, pivot)) {
        std::swap(*before_end++, *at++);
      } else if (Less(pivot, *at)) {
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
  std::minstd_rand random_;  // the same places each time: the same work
};

}  // namespace

std::string ShownForm(std::string_view line) {
  size_t end = line.size();
  while (end > 0 && (line[end - 1] == '\n' || line[end - 1] == '\r')) --end;
  size_t cut = 0;
  while (cut < end) {
    size_t next = cut + Cp932CharacterLength(line, cut, SecondByte::Any);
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
  Clear();  // the old lines make no room for the sort's keys
  Order order(lines.size());
  std::iota(order.begin(), order.end(), std::uint32_t{0});
  if (sorted_) SortInSteps(lines, pause).Sort(order);
  view_.BeginReset();
  lines_ = std::move(lines);
  order_ = std::move(order);
  view_.EndReset();
}

void TStrings::SetSorted(bool sorted) {
  sorted_ = sorted;
  if (sorted_ && !std::is_sorted(begin(), end())) {
    view_.BeginReset();
    SortInSteps(lines_, [] {}).Sort(order_);
    view_.EndReset();
  }
}

}  // namespace platform
