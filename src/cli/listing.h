// The result lists written for a person on a terminal, or for a program as
// JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "cli/operations.h"

namespace cli {

// One listed line read back: a listed entry is the entry line with its "*"
// and backslash bytes made spaces, and a line feed at its end when it was
// read from a file.
struct ListedEntry {
  std::string name;  // CP932, as listed
  bool folder = false;
  std::uint64_t size = 0;
  std::string written;  // "YYYY-MM-DDThh:mm:ss", local time as recorded
};
std::optional<ListedEntry> ParseListed(std::string_view line);

// Each list under its report title, its lines marked "-" (deleted), "+"
// (added), and "<" / ">" (the older and the newer line of a changed file),
// in the terminal's encoding.
void WriteListing(std::ostream& out, const ResultLists& lists);

// {"deleted": [...], "added": [...], "changed": [...]}: each entry with its
// folder ("windows" or "system"), name (UTF-8; where the listed name is not
// valid CP932, also "name_cp932" with its bytes in hex), type ("file" or
// "folder"), and for files size and written; a changed file with its
// "before" and "after" size and written.
void WriteJson(std::ostream& out, const ResultLists& lists);

}  // namespace cli
