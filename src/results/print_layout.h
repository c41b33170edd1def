// The printout of the three result lists: titles and lines in one column,
// broken into pages.
#pragma once

#include <string>
#include <vector>

#include "platform/print_canvas.h"

namespace results {

// Prints the deleted, added and differing lists under their titles on a
// canvas whose document has begun.
void PrintResultLists(platform::TPrintCanvas& canvas, const std::vector<std::string>& deleted,
                      const std::vector<std::string>& added, const std::vector<std::string>& differing);

}  // namespace results
