// The text report of a comparison: three titled sections, one tagged line
// for each line of the deleted, added and differences lists, CP932 with
// CR LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "platform/files/atomic_file.h"
#include "platform/lists/list_items.h"
#include "progress/progress.h"

namespace results {

// The lines of the three result lists, as the lists hold them.
struct ReportLists {
  const platform::TStrings& deleted;
  const platform::TStrings& added;
  const platform::TStrings& differing;
};

// The report's file name: the chosen name with ".TXT" appended, whatever it
// ends with.
std::string ReportFileName(std::string_view chosen);

// Writes the three sections one after the other into the file (which the
// caller commits), ticking once before each section and once for each line.
// Stops at the first line the file does not take and returns false.
bool WriteReport(platform::AtomicFile& file, const ReportLists& lists, progress::Progress& progress);

}  // namespace results
