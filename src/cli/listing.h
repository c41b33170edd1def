// The result lists written for a person on a terminal, or for a program as
// JSON.
#pragma once

#include <ostream>

#include "cli/operations.h"

namespace cli {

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
