// CP932 text character by character: where a double-byte character begins,
// how far one reaches, and the case of the single-byte letters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Whether a byte begins a double-byte CP932 character.
inline bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Whether a byte can stand second in a double-byte character.
inline bool IsCp932SecondByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// What a lead byte takes for its second byte.
enum class SecondByte {
  Any,    // the byte after it, whatever it is; at the end of the text the
          // character still counts two bytes, one of them past the end
  Valid,  // the byte after it only when that can stand second; a lead byte
          // without one is a character of one byte
};

// The length in bytes of the character that begins at `at` (inside `text`).
inline size_t Cp932CharacterLength(std::string_view text, size_t at, SecondByte second) {
  if (!IsCp932LeadByte(static_cast<unsigned char>(text[at]))) return 1;
  if (second == SecondByte::Any) return 2;
  return at + 1 < text.size() && IsCp932SecondByte(static_cast<unsigned char>(text[at + 1])) ? 2 : 1;
}

// A byte "A" to "Z" as its lower-case letter; every other byte as it is.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// Every single-byte letter "A" to "Z" becomes its lower-case letter; the
// second byte of a double-byte character (SecondByte::Valid) stays as it is.
void LowerAsciiLetters(std::string& text);

}  // namespace platform
