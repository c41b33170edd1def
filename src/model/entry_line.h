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

// Whether the byte at `at` begins a double-byte character: a CP932 lead
// byte followed by a byte that can be its second.
bool IsDoubleByteAt(std::string_view text, size_t at);

// Every single-byte letter "A" to "Z" becomes its lower-case letter; the
// second byte of a double-byte character stays as it is.
void LowerAsciiLetters(std::string& text);

// A file line from the name as listed, the full size (only its low 32 bits
// are written, as a signed number) and the local last-write time.
EntryLine FormFileLine(std::string_view name, std::uint64_t size, const platform::LocalTime& time);

// A folder line from the name as listed.
EntryLine FormFolderLine(std::string_view name);

// The same two written over the text of `line`, reusing its room.
void WriteFileLine(EntryLine& line, std::string_view name, std::uint64_t size, const platform::LocalTime& time);
void WriteFolderLine(EntryLine& line, std::string_view name);

// Whether an entry belongs to one of the 36 buckets "0"-"9", "a"-"z".
bool StartsWithBucketKey(std::string_view entry);

}  // namespace model
