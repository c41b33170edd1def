// The result lists written for a person on a terminal, or for a program as
// JSON.
#pragma once

#include <string>

#include "cli/operations.h"
#include "cli/output.h"

namespace cli {

// Each list under its report title, its lines marked "-" (deleted), "+"
// (added), and "<" / ">" (the older and the newer line of a changed file),
// in the locale's encoding. A note on the folders recorded, when not empty,
// comes first.
void WriteListing(Output& out, const ResultLists& lists, const std::string& folders_note);

// {"deleted": [...], "added": [...], "changed": [...]}, in UTF-8: each entry
// with its folder ("windows" or "system"), name, type ("file", "folder", or
// "unknown" for a line of no entry form, its whole text as the name), and
// for files size and written; a changed file with its "before" and "after"
// size and written. A size is the number the recorded one stands for, or
// the recorded text when it is none; written is "YYYY-MM-DDThh:mm:ss" as
// recorded (local time), or the recorded text when it is not of that form.
// A text whose bytes are not valid CP932 is shown with U+FFFD for them, and
// its bytes follow in hex under the same key with "_cp932" added.
void WriteJson(Output& out, const ResultLists& lists);

}  // namespace cli
