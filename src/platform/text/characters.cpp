/*
 * Lower-cases in place; lead bytes pass AsciiLower unchanged, lying above "Z".
 */
#include "platform/text/characters.h"

namespace platform {

void LowerAsciiLetters(std::string& text) { ChangeCharacterStarts(text, AsciiLower); }

}  // namespace platform
