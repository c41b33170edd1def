/*
 * Keeps the language choice in one flag, English until ChooseLanguage has read the locale.
 */
#include "cli/language.h"

#include <clocale>

#include "platform/text/text_codec.h"

namespace cli {
namespace {

bool japanese = false;

}  // namespace

void ChooseLanguage() {
  // A null locale asks for the current setting and changes nothing.
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  japanese = messages && std::string_view(messages).starts_with("ja") && platform::LocaleHoldsJapanese();
}

bool InJapanese() { return japanese; }

std::string Say(std::string_view english, std::string_view japanese_text) {
  return std::string(japanese ? japanese_text : english);
}

}  // namespace cli
