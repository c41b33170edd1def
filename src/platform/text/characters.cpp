#include "platform/text/characters.h"

namespace platform {

void LowerAsciiLetters(std::string& text) {
  if (IsSingleByteText(text)) {
    for (char& c : text) c = AsciiLower(c);
    return;
  }
  for (size_t i = 0; i < text.size(); i += Cp932CharacterLength(text, i, SecondByte::Valid)) {
    text[i] = AsciiLower(text[i]);
  }
}

}  // namespace platform
