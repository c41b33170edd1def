// An environment table: the entry lines of one folder, with the count that
// was recorded for them and whether the table holds entries to release.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/entry_line.h"
#include "platform/lists/line_list.h"

namespace model {

// Entry lines held end to end in one buffer.
using EntryList = platform::LineList;

struct EnvironmentTable {
  // The entries held, from slot 0. A fill that stopped early holds fewer
  // entries than `count` says; nothing ever reads past what is held.
  EntryList entries;
  std::int32_t count = 0;
  bool owned = false;

  // Entries that can be read: slots 0 to count-1 that hold an entry.
  std::int32_t Readable() const {
    auto held = static_cast<std::int32_t>(entries.size());
    return count < 0 ? 0 : (count < held ? count : held);
  }
};

// Frees the entries of a table that owns them; the count stays.
void ReleaseTable(EnvironmentTable& table);

// The start directory: the directory followed by one "/".
std::string MakeEnvDir(const std::string& directory);

}  // namespace model
