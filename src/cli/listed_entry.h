// A line of a result list taken apart: the listed form of an entry line,
// whose "*" and backslash bytes became spaces.
//
//   file:   name " \t  " size " \t  " MM/DD/YYYY " \t " hh:mm:ss
//   folder: name "\t フォルダー"
//
// and a line feed at the end when the entry was read from a file. The parts
// are found from the end of the line, so a name may hold anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cli {

struct ListedEntry {
  enum class Kind { File, Folder, Unknown };
  Kind kind = Kind::Unknown;
  std::string name;  // CP932 as listed; for an unknown line, the whole line
  std::string size;  // as recorded
  std::string date;  // MM/DD/YYYY as recorded
  std::string time;  // hh:mm:ss as recorded
};

ListedEntry ParseListedLine(std::string_view line);

// The size a recorded size stands for: the file format keeps the low 32
// bits of a size as a signed number, so a negative one stands for that
// number plus 2^32. Nothing for a text that is no size of 64 bits.
std::optional<std::uint64_t> RecordedSize(std::string_view text);

// "YYYY-MM-DDThh:mm:ss" of a recorded date and time, or nothing when they
// are not of the recorded form.
std::optional<std::string> IsoTime(std::string_view date, std::string_view time);

}  // namespace cli
