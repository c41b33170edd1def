// Conversion between the system's CP932 (Shift-JIS) bytes and UTF-8, the
// encoding of the disk and of the window toolkit. The one place where text
// changes its encoding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// UTF-8 to CP932. A character without a CP932 form becomes '?', as an ANSI
// file listing shows it.
std::string Cp932FromUtf8(std::string_view utf8);

// CP932 to UTF-8, or nothing when the bytes are not valid CP932.
std::optional<std::string> Utf8FromCp932(std::string_view cp932);

// CP932 to UTF-8 for display: invalid bytes become U+FFFD.
std::string DisplayUtf8FromCp932(std::string_view cp932);

// The encoding of the user's locale (LC_CTYPE) below is UTF-8 for the C
// locale, whose ASCII holds no Japanese.

// CP932 to the encoding of the user's locale, for a terminal: a character
// it has no form for becomes '?'.
std::string TerminalFromCp932(std::string_view cp932);

// UTF-8 to the locale's encoding: a character it has no form for, or a byte
// that is not UTF-8, becomes '?'. In a UTF-8 locale the bytes stay as they
// are.
std::string LocaleFromUtf8(std::string_view utf8);

// The locale's encoding to UTF-8, or nothing when the bytes are not valid in
// it. In a UTF-8 locale the bytes stay as they are.
std::optional<std::string> Utf8FromLocale(std::string_view text);

// Whether the locale's encoding has a form for Japanese text.
bool LocaleHoldsJapanese();

// The system's texts are written in the source as UTF-8 literals and held as
// CP932: "ヌペルカ"_sjis.
namespace literals {
inline std::string operator""_sjis(const char* utf8, size_t length) {
  return Cp932FromUtf8(std::string_view(utf8, length));
}
}  // namespace literals

}  // namespace platform
