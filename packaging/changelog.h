// The entries of a Debian changelog and the AppStream release notes made
// from them, so that the metainfo tells what the changelog tells.
#pragma once

#include <istream>
#include <string>
#include <vector>

namespace changelog {

struct Entry {
  std::string version;
  std::string date;                  // YYYY-MM-DD
  std::vector<std::string> changes;  // each "* ..." item, its lines joined
};

// The entries, latest first. Throws std::runtime_error naming the line
// that does not fit the changelog's format.
std::vector<Entry> Read(std::istream& text);

// The <releases> element listing the entries, each line indented by
// `indent` spaces.
std::string ReleasesXml(const std::vector<Entry>& entries, int indent);

}  // namespace changelog
