// CP932 text character by character: where a double-byte character begins,
// how far one reaches, and the case of the single-byte letters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Whether a byte begins a double-byte CP932 character.
inline bool IsCp932LeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Whether a byte can stand second in a double-byte character.
inline bool IsCp932SecondByte(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// Whether every byte is below 0x80, so that each is a character of its own.
inline bool IsSingleByteText(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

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

// AsciiLower on each of eight bytes at once.
inline std::uint64_t AsciiLowerWord(std::uint64_t bytes) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  const std::uint64_t seven_bits = bytes & (0x7F * kOnes);
  const std::uint64_t above_z = seven_bits + (0x7F - 'Z') * kOnes;  // top bit set above "Z"
  const std::uint64_t from_a = seven_bits + (0x80 - 'A') * kOnes;   // top bit set from "A" on
  const std::uint64_t upper = from_a & ~above_z & ~bytes & (0x80 * kOnes);
  return bytes | (upper >> 2);
}

// Each character's first byte (a byte of its own, or the lead byte of a
// double-byte character, SecondByte::Valid) replaced by change(byte); second
// bytes stay as they are.
template <typename Change>
void ChangeCharacterStarts(std::string& text, Change change) {
  if (IsSingleByteText(text)) {  // most text: every byte starts a character
    for (char& c : text) c = change(c);
    return;
  }
  for (size_t i = 0; i < text.size(); i += Cp932CharacterLength(text, i, SecondByte::Valid)) text[i] = change(text[i]);
}

// Every single-byte letter "A" to "Z" becomes its lower-case letter; the
// second byte of a double-byte character (SecondByte::Valid) stays as it is.
void LowerAsciiLetters(std::string& text);

}  // namespace platform
