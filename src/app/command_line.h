// The two command lines the program answers without opening a window,
// `nupeluka --help` and `nupeluka --version`; every other one is ignored.
#pragma once

#include <optional>
#include <string>

struct ProgramFacts {
  std::string version;
  std::string maintainer;  // "Name <address>", where bugs are reported
  std::string homepage;
};

// The text to print for this command line, or nothing when the program
// starts as usual. The help is in Japanese when `japanese` is set.
std::optional<std::string> AnswerToCommandLine(int argc, const char* const* argv, const ProgramFacts& facts,
                                               bool japanese);

// Answers `--help` or `--version` on standard output: the status to end
// the program with (1 when the text cannot be written), or nothing when the
// program starts as usual.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

// Whether the user reads messages in Japanese: the message locale (LC_ALL,
// else LC_MESSAGES, else LANG) is a Japanese one in UTF-8.
bool JapaneseMessageLocale(const char* lc_all, const char* lc_messages, const char* lang);
