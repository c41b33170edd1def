#include "platform/text/characters.h"

#include <gtest/gtest.h>

namespace {

using platform::SecondByte;

TEST(Characters, LengthOfTheCharacterAtAPlace) {
  struct Case {
    std::string text;
    size_t at;
    size_t any, valid;  // the length by SecondByte::Any and by SecondByte::Valid
  } cases[] = {
      {"a", 0, 1, 1},
      {"\x83\x41", 0, 2, 2},          // ア
      {"\x95\x5C", 0, 2, 2},          // 表: its second byte is a backslash
      {"x\x83\x41", 1, 2, 2},
      {"\x81\x40", 0, 2, 2},          // the lowest lead and second bytes
      {"\x9F\xFC", 0, 2, 2},
      {"\xE0\x40", 0, 2, 2},
      {"\xFC\xFC", 0, 2, 2},          // the highest
      {"\x80\x41", 0, 1, 1},          // not lead bytes
      {"\xA0\x41", 0, 1, 1},
      {"\xB1\x41", 0, 1, 1},          // half-width katakana
      {"\xDF\x41", 0, 1, 1},
      {"\xFD\x41", 0, 1, 1},
      {"\x83", 0, 2, 1},              // a lone lead byte at the end
      {"\x83\x3F", 0, 2, 1},          // below the second bytes
      {"\x83*", 0, 2, 1},
      {"\x83\x7F", 0, 2, 1},          // DEL is no second byte
      {"\x83\xFD", 0, 2, 1},          // above the second bytes
      {"\x83\tA", 0, 2, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Cp932CharacterLength(c.text, c.at, SecondByte::Any), c.any) << testing::PrintToString(c.text);
    EXPECT_EQ(platform::Cp932CharacterLength(c.text, c.at, SecondByte::Valid), c.valid)
        << testing::PrintToString(c.text);
  }
}

TEST(Characters, LowerCasingOnlySingleByteLetters) {
  struct Case {
    std::string text, lowered;
  } cases[] = {
      {"AZaz@[`{09", "azaz@[`{09"},
      {"\x90\x56\x8B\x4B.TXT", "\x90\x56\x8B\x4B.txt"},  // 新規: second bytes "V" and "K" stay
      {"\x83\x41Z", "\x83\x41z"},
      {"\x83\x3F" "A", "\x83\x3F" "a"},  // a lead byte without a second byte
      {"\x83", "\x83"},
      {"", ""},
  };
  for (Case& c : cases) {
    std::string text = c.text;
    platform::LowerAsciiLetters(text);
    EXPECT_EQ(text, c.lowered) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(platform::AsciiLower('Q'), 'q');
  EXPECT_EQ(platform::AsciiLower('\xC1'), '\xC1');
  // Eight bytes at once: "@AZ[`az" and 0xC1, the high bit over "A"
  EXPECT_EQ(platform::AsciiLowerWord(0x40415A5B60617AC1ULL), 0x40617A5B60617AC1ULL);
  EXPECT_EQ(platform::AsciiLowerWord(0xDADBC0FF7F00414DULL), 0xDADBC0FF7F00616DULL);
}

}  // namespace
