// The entry line: the text that describes one file or one sub-folder.
//
//   file:   name " \t *" size " \t \\" MM/DD/YYYY " \t " HH:MM:SS
//   folder: name "\t*フォルダー"
//
// Names are lower-cased in their single-byte letters. Entries read from an
// environment file keep the line feed that ended their line; entries of a
// live scan have none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/files/file_system.h"

namespace model {

using EntryLine = std::string;

// A file line from the name as listed, the full size (only its low 32 bits
// are written, as a signed number) and the local last-write time.
EntryLine FormFileLine(std::string_view name, std::uint64_t size, const platform::LocalTime& time);

// A folder line from the name as listed.
EntryLine FormFolderLine(std::string_view name);

// The same two written over the text of `line`, reusing its room.
void WriteFileLine(EntryLine& line, std::string_view name, std::uint64_t size, const platform::LocalTime& time);
void WriteFolderLine(EntryLine& line, std::string_view name);

// The entries are grouped by their first byte into 36 buckets, "0" to "9"
// and then "a" to "z"; entries of other first bytes are in none.
inline constexpr int kBuckets = 36;

// The bucket of an entry, 0 to 35, or -1 when it is in none.
inline int BucketOf(std::string_view entry) {
  if (entry.empty()) return -1;
  const char c = entry.front();
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return 10 + (c - 'a');
  return -1;
}

// Whether an entry belongs to one of the buckets.
inline bool StartsWithBucketKey(std::string_view entry) { return BucketOf(entry) >= 0; }

}  // namespace model
