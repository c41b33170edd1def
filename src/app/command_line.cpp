/*
 * Decides whether the program only prints a text and ends, or starts as usual. AnswerCommandLine
 * collects the build's facts and the locale settings, lets AnswerToCommandLine choose the text,
 * and prints it. The choice and the locale test work on their parameters alone, without reading
 * the environment or printing. An empty optional means "start as usual" at both levels.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/text/characters.h"

namespace {

// The two texts describe the same options and variables, so a change to one belongs in the other.
// Neighbouring literals are joined by the compiler before the first +, which therefore has a
// std::string on its right.
std::string Help(const ProgramFacts& facts, bool japanese) {
  if (japanese) {
    return "使い方: nupeluka [--help | --version]\n"
           "\n"
           "Windowsフォルダーとシステムフォルダーにあるファイルとサブフォルダーを記録して、\n"
           "起動したフォルダーに環境ファイル (.WSE) として保存し、二つの記録を比べます。\n"
           "Windowsフォルダーは Wine のプレフィックス ($WINEPREFIX、なければ ~/.wine) のもの、\n"
           "プレフィックスがなければ /etc と C ライブラリのフォルダーを記録します。\n"
           "システムフォルダーはプレフィックスの syswow64 に何かあればそれ、なければ system32 です\n"
           "(NUPELUKA_SYSTEM_FOLDER=system32|syswow64 で選べます)。\n"
           "\n"
           "  --help     この説明を表示して終了します\n"
           "  --version  版を表示して終了します\n"
           "\n"
           "ほかの引数は無視します。詳しくは man nupeluka を見てください。\n"
           "不具合の報告先: " +
           facts.maintainer + "\nホームページ: " + facts.homepage + "\n";
  }
  return "Usage: nupeluka [--help | --version]\n"
         "\n"
         "Records which files and sub-folders lie in the Windows folder and the\n"
         "System folder, saves each record as an environment file (.WSE) in the\n"
         "folder it is started from, and compares two records, in its windows.\n"
         "The Windows folder is that of the Wine prefix ($WINEPREFIX, or ~/.wine);\n"
         "without one, /etc and the C library's folder are recorded. The System\n"
         "folder is the prefix's syswow64 when that holds anything, else system32\n"
         "(NUPELUKA_SYSTEM_FOLDER=system32|syswow64 chooses).\n"
         "\n"
         "  --help     show this help and exit\n"
         "  --version  show the version and exit\n"
         "\n"
         "Any other argument is ignored. See man nupeluka.\n"
         "Report bugs to: " +
         facts.maintainer + "\nHome page: " + facts.homepage + "\n";
}

std::string Version(const ProgramFacts& facts) {
  return "nupeluka " + facts.version +
         "\n"
         "Copyright (c) 2026 The Nupeluka developers\n"
         "This is free software under the MIT License; there is NO WARRANTY.\n";
}

}  // namespace

std::optional<std::string> AnswerToCommandLine(int argc, const char* const* argv, const ProgramFacts& facts,
                                               bool japanese) {
  // Exactly one argument counts: `nupeluka --help --version` has argc 3 and starts the program.
  if (argc != 2) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argument == "--help") return Help(facts, japanese);
  if (argument == "--version") return Version(facts);
  return std::nullopt;
}

// The first setting that is neither null nor empty decides alone, even when a later one is
// Japanese: LC_ALL=C with LANG=ja_JP.UTF-8 gives false. With none set the name stays empty, which
// is false too.
bool JapaneseMessageLocale(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* locale = "";
  for (const char* setting : {lc_all, lc_messages, lang}) {
    if (setting && *setting) {
      locale = setting;
      break;
    }
  }
  std::string name = locale;
  // Lower case lets one comparison cover the spellings: "ja_JP.UTF-8" and "ja_JP.utf8" both pass,
  // while "ja_JP.eucJP" fails for lack of UTF-8.
  std::ranges::transform(name, name.begin(), platform::AsciiLower);
  const bool utf8 = name.find(".utf-8") != std::string::npos || name.find(".utf8") != std::string::npos;
  return name.starts_with("ja") && utf8;
}

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  const ProgramFacts facts{NUPELUKA_VERSION, NUPELUKA_MAINTAINER, NUPELUKA_HOMEPAGE};
  const bool japanese =
      JapaneseMessageLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG"));
  std::optional<std::string> answer = AnswerToCommandLine(argc, argv, facts, japanese);
  if (!answer) return std::nullopt;
  // Output is buffered, so a full disk or closed pipe may show only at the flush; both calls are
  // checked before success is reported.
  if (std::fputs(answer->c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "nupeluka: cannot write to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}
