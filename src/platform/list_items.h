// The lines of a list or combo box: CP932 bytes, given back exactly as
// added (a trailing line feed included). A sorted list keeps byte order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

class TStrings {
 public:
  explicit TStrings(ItemsView& view) : view_(view) {}

  void Clear();
  // Adds a line (at its place in byte order when sorted) and returns its index.
  int Add(std::string line);
  // Adds lines in one change: at the end, or each at its place when sorted.
  void AddLines(std::vector<std::string>& lines);
  // Replaces all lines at once; sorts them when the list is sorted, calling
  // `pause` between the steps of a long sort.
  void Assign(std::vector<std::string> lines, const std::function<void()>& pause = [] {});
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int index) const { return lines_.at(static_cast<size_t>(index)); }
  const std::string& operator[](int index) const { return Strings(index); }
  const std::vector<std::string>& Lines() const { return lines_; }

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);

 private:
  ItemsView& view_;
  std::vector<std::string> lines_;
  bool sorted_ = false;
};

}  // namespace platform
