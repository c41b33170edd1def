// The text report of a comparison: three titled sections, one tagged line
// for each line of the deleted, added and differences lists, CP932 with
// CR LF line ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_stream.h"

namespace results {

// The lines of the three result lists, as the lists hold them.
struct ReportLists {
  const std::vector<std::string>& deleted;
  const std::vector<std::string>& added;
  const std::vector<std::string>& differing;
};

// The report's file name: the chosen name with ".TXT" appended, whatever it
// ends with.
std::string ReportFileName(std::string_view chosen);

// Writes the three sections one after the other, calling `before_section`
// once before each. Stops at the first line the file does not take whole and
// returns false; the lines before it stay written.
bool WriteReport(platform::TFileStream& file, const ReportLists& lists,
                 const std::function<void()>& before_section);

}  // namespace results
