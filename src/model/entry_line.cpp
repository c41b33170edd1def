#include "model/entry_line.h"

#include <cstdio>

#include "platform/text_codec.h"

namespace model {

bool IsDoubleByteAt(std::string_view text, size_t at) {
  if (at + 1 >= text.size() || !platform::IsCp932LeadByte(static_cast<unsigned char>(text[at]))) return false;
  auto second = static_cast<unsigned char>(text[at + 1]);
  return second >= 0x40 && second <= 0xFC && second != 0x7F;
}

void LowerAsciiLetters(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsDoubleByteAt(text, i)) {
      ++i;
    } else {
      text[i] = platform::AsciiLower(text[i]);
    }
  }
}

EntryLine FormFileLine(std::string_view name, std::uint64_t size, const platform::LocalTime& time) {
  auto low_part = static_cast<std::int32_t>(static_cast<std::uint32_t>(size));
  char fields[96];
  int n = std::snprintf(fields, sizeof fields, " \t *%d \t \\%.2d/%.2d/%.4d \t %.2d:%.2d:%.2d", low_part,
                        time.month, time.day, time.year, time.hour, time.minute, time.second);
  EntryLine line(name);
  LowerAsciiLetters(line);
  line.append(fields, static_cast<size_t>(n));
  return line;
}

EntryLine FormFolderLine(std::string_view name) {
  EntryLine line(name);
  LowerAsciiLetters(line);
  using platform::literals::operator""_sjis;
  static const std::string kFolderMark = "\t*フォルダー"_sjis;
  line += kFolderMark;
  return line;
}

bool StartsWithBucketKey(std::string_view entry) {
  if (entry.empty()) return false;
  char c = entry.front();
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
}

}  // namespace model
