/*
 * Fills, joins and empties lists kept as one run of bytes plus the offset where each line ends; an
 * empty line just repeats the previous end.
 */
#include "platform/lists/line_list.h"

#include <algorithm>

namespace platform {

LineList::LineList(const std::vector<std::string>& lines) {
  // Summed first, so that the text is reserved once and not moved while filling.
  size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  text_.reserve(bytes);
  ends_.reserve(lines.size());
  for (const std::string& line : lines) push_back(line);
}

LineList::LineList(std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) push_back(line);
}

void LineList::push_back(std::string_view line) {
  Extend(line);
  Close();
}

void LineList::Append(const LineList& other) {
  const size_t offset = text_.size();
  text_.append(std::string_view(other.text_.data(), other.text_.size()));
  ends_.reserve(ends_.size() + other.ends_.size());
  // Ends count from the start of the joined text: after 5 bytes, ends 2 and 3 become 7 and 8.
  for (size_t end : other.ends_) ends_.push_back(offset + end);
}

void LineList::assign(size_t count, std::string_view line) {
  // Frees the old text, so `line` must not point into this list.
  clear();
  for (size_t i = 0; i < count; ++i) push_back(line);
}

void LineList::clear() {
  text_ = ByteBuffer();
  // Swapped, since clearing the vector would keep its capacity.
  decltype(ends_)().swap(ends_);
}

bool operator==(const LineList& list, const std::vector<std::string>& lines) {
  return std::equal(list.begin(), list.end(), lines.begin(), lines.end(),
                    [](std::string_view a, const std::string& b) { return a == b; });
}

}  // namespace platform
