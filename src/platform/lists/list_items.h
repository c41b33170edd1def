// The lines of a list or combo box: CP932 bytes, given back exactly as
// added (a trailing line feed included). A sorted list keeps byte order.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/lists/line_list.h"

namespace platform {

// The form a list shows of a line: on one line (line ends at its end
// dropped, a tab as a space), and of a long line no more than a list can
// show, its first kShownBytes bytes cut between two characters, so that
// drawing costs the same for every line however long.
inline constexpr size_t kShownBytes = 4096;
std::string ShownForm(std::string_view line);

// What a widget showing the lines needs to hear of their changes.
class ItemsView {
 public:
  virtual ~ItemsView() = default;
  virtual void BeginReset() = 0;
  virtual void EndReset() = 0;
  virtual void BeginInsert(int first, int last) = 0;
  virtual void EndInsert() = 0;
};

// The lines are kept end to end in the order they came, and listed through
// an index of where each stands; a sort or an insertion moves only the
// index.
class TStrings {
 public:
  using const_iterator = LineIterator<TStrings, int>;

  explicit TStrings(ItemsView& view) : view_(view) {}
  // Lines that no widget shows.
  TStrings();
  TStrings(std::initializer_list<std::string_view> lines);
  TStrings(const std::vector<std::string>& lines);
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  void Clear();
  // Adds a line (at its place in byte order when sorted) and returns its index.
  int Add(std::string_view line);
  // Adds lines in one change: at the end, or each at its place when sorted.
  void AddLines(LineList& lines);
  // Replaces all lines: empties the list, then shows the new ones at once,
  // sorted first when the list is sorted, calling `pause` between the steps
  // of a long sort.
  void Assign(LineList lines, const std::function<void()>& pause = [] {});
  int Count() const { return static_cast<int>(order_.size()); }
  std::string_view Strings(int index) const { return lines_[order_.at(static_cast<size_t>(index))]; }
  std::string_view operator[](int index) const { return Strings(index); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, Count()}; }

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);

 private:
  ItemsView& view_;
  LineList lines_;                    // in the order they came
  std::vector<std::uint32_t> order_;  // where each listed line stands in lines_
  bool sorted_ = false;
};

}  // namespace platform
