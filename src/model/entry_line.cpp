/*
 * Builds the text lines that describe files and folders. The Write functions replace the text of a
 * line the caller supplies, so one string can serve many entries; the Form functions wrap them and
 * return a new line. Both kinds start with the lower-cased name.
 */
#include "model/entry_line.h"

#include "platform/text/characters.h"
#include "platform/text/text_codec.h"

namespace model {

namespace {

// A number as printf's "%.<digits>d" writes it: a minus sign for a negative
// one, then at least `digits` digits.
void AppendNumber(std::string& out, std::int64_t value, int digits) {
  char reversed[24];
  int length = 0;
  // Negating in unsigned arithmetic also works for the lowest 64-bit value, which has no positive
  // counterpart.
  std::uint64_t magnitude = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  // Runs at least once, so that 0 yields a digit.
  do {
    reversed[length++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (length < digits) reversed[length++] = '0';
  if (value < 0) out += '-';
  while (length > 0) out += reversed[--length];
}

void WriteName(EntryLine& line, std::string_view name) {
  line.assign(name);
  platform::LowerAsciiLetters(line);
}

}  // namespace

void WriteFileLine(EntryLine& line, std::string_view name, std::uint64_t size, const platform::LocalTime& time) {
  WriteName(line, name);
  line += " \t *";
  // Sizes from 2 GiB up to 4 GiB come out negative: 3000000000 is written as -1294967296.
  AppendNumber(line, static_cast<std::int32_t>(static_cast<std::uint32_t>(size)), 1);
  line += " \t \\";
  AppendNumber(line, time.month, 2);
  line += '/';
  AppendNumber(line, time.day, 2);
  line += '/';
  AppendNumber(line, time.year, 4);
  line += " \t ";
  AppendNumber(line, time.hour, 2);
  line += ':';
  AppendNumber(line, time.minute, 2);
  line += ':';
  AppendNumber(line, time.second, 2);
}

void WriteFolderLine(EntryLine& line, std::string_view name) {
  using platform::literals::operator""_sjis;
  static const std::string kFolderMark = "\t*フォルダー"_sjis;
  WriteName(line, name);
  line += kFolderMark;
}

EntryLine FormFileLine(std::string_view name, std::uint64_t size, const platform::LocalTime& time) {
  EntryLine line;
  WriteFileLine(line, name, size, time);
  return line;
}

EntryLine FormFolderLine(std::string_view name) {
  EntryLine line;
  WriteFolderLine(line, name);
  return line;
}

}  // namespace model
