// Reading a saved environment back from its file in the start directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/environment_table.h"
#include "platform/files/file_system.h"
#include "progress/progress.h"

namespace compare {

enum class ReadOutcome {
  Loaded,       // both sections read whole
  CannotOpen,   // no such file, not a regular file, or a name that leaves the start directory
  ReadFailure,  // the file ends before its counts are satisfied, or a read of it fails
  Cancelled,    // a cancel was pending: headers and counts read, no entry
  TooLarge,     // larger than the memory that can be had: nothing read
  OutOfMemory,  // memory ran out while reading
};

// Reads the file `name` in `env_dir` (both spelled exactly as on disk; a name
// holding "/" is never opened) into the Windows-folder and System-folder
// tables (see ReadEnvironmentContent).
ReadOutcome ReadEnvironmentFile(std::string_view env_dir, const platform::NativePath& name, model::EnvironmentTable& windows,
                                model::EnvironmentTable& system, progress::Progress& progress);

// The section header lines of a file as read, without their line ends;
// nothing when the file ends before them.
struct SectionHeads {
  std::optional<std::string> windows;
  std::optional<std::string> system;
};

// Reads the environment file at `disk_path`. Only a regular file (or a link
// to one) is read, never waiting on whatever else bears the name, and no
// further than the size it had when opened; a file that the memory that can
// be had would not hold twice over, as its entries and what a comparison
// lists of them, is not read at all. Each table's count is stored as
// read; its entries are the lines that follow, whole, each with the line
// feed that ended it (CR LF and LF alike). Nothing is allocated in advance
// by a count. After a failure the tables keep what was read, for the caller
// to release. The header lines are not examined; they are kept in `heads`
// when given. A cancel pending when the file is open reads the headers and
// counts, no entry (Cancelled); after every 4 MiB read the progress breathes.
ReadOutcome ReadEnvironmentContent(const std::string& disk_path, model::EnvironmentTable& windows,
                                   model::EnvironmentTable& system, progress::Progress& progress,
                                   SectionHeads* heads = nullptr);

// A count line read as atol reads it: leading blanks, an optional sign,
// decimal digits; no digits give 0; too large a number stops at the limit.
std::int32_t ParseCount(std::string_view line);

}  // namespace compare
