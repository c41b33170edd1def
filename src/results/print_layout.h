// The printout of the three result lists: titles and lines in one column,
// broken into pages.
#pragma once

#include "platform/lists/list_items.h"
#include "platform/print/print_canvas.h"

namespace results {

// Prints the deleted, added and differing lists under their titles on a
// canvas whose document has begun.
void PrintResultLists(platform::TPrintCanvas& canvas, const platform::TStrings& deleted,
                      const platform::TStrings& added, const platform::TStrings& differing);

}  // namespace results
