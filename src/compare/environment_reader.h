// Reading a saved environment back from its file in the start directory.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/environment_table.h"

namespace compare {

enum class ReadOutcome {
  Loaded,       // both sections read whole
  CannotOpen,   // no such file, a folder, or a name that leaves the start directory
  ReadFailure,  // the file ends (or fails) before its counts are satisfied
  Cancelled,    // a cancel was pending: headers and counts read, no entry
};

// Reads the file `name` in `env_dir` into the Windows-folder and System-folder
// tables. Each table's count is stored as read; its entries are the lines
// that follow, whole, each with the line feed that ended it (CR LF and LF
// alike). Nothing is allocated in advance by a count. After a failure the
// tables keep what was read, for the caller to release.
ReadOutcome ReadEnvironmentFile(std::string_view env_dir, std::string_view name, model::EnvironmentTable& windows,
                                model::EnvironmentTable& system, bool cancel_pending);

// A count line read as atol reads it: leading blanks, an optional sign,
// decimal digits; no digits give 0; too large a number stops at the limit.
std::int32_t ParseCount(std::string_view line);

}  // namespace compare
