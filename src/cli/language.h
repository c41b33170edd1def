// The one language rule of nupeluka-cli: every text it writes for a person
// (messages, the progress line, --help, --version) is Japanese when the
// message locale (LC_ALL, LC_MESSAGES, LANG) is a Japanese one whose
// encoding holds Japanese, and English otherwise; all of it is written in
// the locale's encoding.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Takes the rule from the locale set for the program.
void ChooseLanguage();
bool InJapanese();

// The text (UTF-8) in the chosen language.
std::string Say(std::string_view english, std::string_view japanese);

}  // namespace cli
