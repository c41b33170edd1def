// Lines end to end in one buffer: a list that costs a few bytes a line
// beyond the lines themselves.
#pragma once

#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/large_memory.h"

namespace platform {

// The lines of a list that gives each by its index, one after the other.
template <typename Lines, typename Index>
class LineIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = std::string_view;
  using difference_type = std::ptrdiff_t;
  using pointer = void;
  using reference = std::string_view;

  LineIterator() = default;
  LineIterator(const Lines* lines, Index at) : lines_(lines), at_(at) {}
  std::string_view operator*() const { return (*lines_)[at_]; }
  LineIterator& operator++() {
    ++at_;
    return *this;
  }
  LineIterator operator++(int) { return {lines_, at_++}; }
  bool operator==(const LineIterator& other) const { return at_ == other.at_; }

 private:
  const Lines* lines_ = nullptr;
  Index at_ = 0;
};

// Lines held end to end in one buffer, each found by where it ends.
class LineList {
 public:
  using const_iterator = LineIterator<LineList, size_t>;
  using iterator = const_iterator;
  using value_type = std::string_view;

  LineList() = default;
  LineList(std::initializer_list<std::string_view> lines);
  explicit LineList(const std::vector<std::string>& lines);

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t slot) const {
    const size_t begin = slot == 0 ? 0 : ends_[slot - 1];
    return std::string_view(text_.data() + begin, ends_[slot] - begin);
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(std::string_view line);
  // The next line written in pieces: Extend, then Close.
  void Extend(std::string_view piece) { text_.append(piece); }
  void Close() { ends_.push_back(text_.size()); }
  void assign(size_t count, std::string_view line);
  // The lines of another list after these.
  void Append(const LineList& other);
  // Room for this many bytes of lines more.
  void ReserveBytes(size_t bytes) { text_.reserve(text_.size() + bytes); }
  // Room for this many lines more.
  void ReserveLines(size_t lines) { ends_.reserve(ends_.size() + lines); }
  void clear();

  friend bool operator==(const LineList& list, const std::vector<std::string>& lines);

 private:
  ByteBuffer text_;
  std::vector<size_t, LargeAllocator<size_t>> ends_;
};

}  // namespace platform
