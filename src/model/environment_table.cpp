#include "model/environment_table.h"

#include <algorithm>

namespace model {

EntryList& EntryList::operator=(const std::vector<EntryLine>& lines) {
  clear();
  size_t bytes = 0;
  for (const EntryLine& line : lines) bytes += line.size();
  text_.reserve(bytes);
  ends_.reserve(lines.size());
  for (const EntryLine& line : lines) push_back(line);
  return *this;
}

EntryList& EntryList::operator=(std::initializer_list<std::string_view> lines) {
  clear();
  for (std::string_view line : lines) push_back(line);
  return *this;
}

void EntryList::push_back(std::string_view line) {
  Extend(line);
  Close();
}

void EntryList::assign(size_t entries, std::string_view line) {
  clear();
  for (size_t i = 0; i < entries; ++i) push_back(line);
}

void EntryList::clear() {
  std::string().swap(text_);
  std::vector<size_t>().swap(ends_);
}

bool operator==(const EntryList& list, const std::vector<std::string>& lines) {
  return std::equal(list.begin(), list.end(), lines.begin(), lines.end(),
                    [](std::string_view a, const std::string& b) { return a == b; });
}

void ReleaseTable(EnvironmentTable& table) {
  if (!table.owned) return;
  table.owned = false;
  table.entries.clear();
}

std::string MakeEnvDir(const std::string& directory) { return directory + "/"; }

}  // namespace model
