// `nupeluka --help` and `nupeluka --version`: answered without a window,
// every other command line ignored.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

// The version, contact and home page here reappear word for word in the texts expected below, so a
// change to one needs a change to the other.
const ProgramFacts kFacts{"9.87", "Someone <someone@example.org>", "https://example.org/nupeluka"};

// Puts the program name in front, as a real command line has it: {} reaches the function with a
// count of 1, {"--version"} with 2. The list is taken by value, so the caller's stays as it was.
// No null pointer closes the array, so the count is its only bound.
std::optional<std::string> Answer(std::vector<const char*> arguments, bool japanese = false) {
  arguments.insert(arguments.begin(), "nupeluka");
  return AnswerToCommandLine(static_cast<int>(arguments.size()), arguments.data(), kFacts, japanese);
}

TEST(CommandLine, AnswersOnlyTheTwoExactArguments) {
  EXPECT_EQ(Answer({"--version"}),
            "nupeluka 9.87\n"
            "Copyright (c) 2026 The Nupeluka developers\n"
            "This is free software under the MIT License; there is NO WARRANTY.\n");
  const std::optional<std::string> help = Answer({"--help"});
  ASSERT_TRUE(help);
  EXPECT_TRUE(help->starts_with("Usage: nupeluka [--help | --version]\n")) << *help;
  EXPECT_TRUE(help->ends_with("Report bugs to: Someone <someone@example.org>\n"
                              "Home page: https://example.org/nupeluka\n"))
      << *help;
  const std::optional<std::string> japanese_help = Answer({"--help"}, true);
  ASSERT_TRUE(japanese_help);
  EXPECT_TRUE(japanese_help->starts_with("使い方: nupeluka [--help | --version]\n")) << *japanese_help;
  EXPECT_TRUE(japanese_help->ends_with("不具合の報告先: Someone <someone@example.org>\n"
                                       "ホームページ: https://example.org/nupeluka\n"))
      << *japanese_help;

  // Near misses: an argument too many on either side, one dash, another case, a letter short, a
  // trailing space. Nothing is trimmed, abbreviated or matched by its beginning.
  const std::vector<std::vector<const char*>> ignored = {
      {}, {"--version", "x"}, {"--help", "--help"}, {"x", "--version"}, {"-version"}, {"--Version"},
      {"--help="}, {"-h"}, {"-v"}, {"--versio"}, {"--version "}, {""}};
  for (const auto& arguments : ignored) {
    EXPECT_EQ(Answer(arguments), std::nullopt) << (arguments.empty() ? "(none)" : arguments[0]);
  }
}

TEST(CommandLine, JapaneseWhenTheMessageLocaleIsJapaneseInUtf8) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    bool japanese;
  };
  // LC_ALL outranks LC_MESSAGES, which outranks LANG: "C" in the first gives false though both
  // others are Japanese. The encoding counts as well: ja_JP alone or with eucJP is not enough.
  const Case cases[] = {
      {nullptr, nullptr, "ja_JP.UTF-8", true},
      {nullptr, nullptr, "ja_JP.utf8", true},
      {"", "", "ja_JP.UTF-8", true},
      {nullptr, "ja_JP.UTF-8", "en_US.UTF-8", true},
      {"C", "ja_JP.UTF-8", "ja_JP.UTF-8", false},
      {nullptr, nullptr, "ja_JP.eucJP", false},
      {nullptr, nullptr, "ja_JP", false},
      {nullptr, nullptr, "en_US.UTF-8", false},
      {nullptr, nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JapaneseMessageLocale(c.lc_all, c.lc_messages, c.lang), c.japanese)
        << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
        << (c.lang ? c.lang : "-");
  }
}

struct ProgramRun {
  int status;
  std::string output;
};

// The real program with one argument, its standard output going to
// `output_file` (a pipe when null), without any display.
ProgramRun RunProgram(const char* argument, const char* output_file = nullptr) {
  int pipe_fds[2];
  EXPECT_EQ(pipe(pipe_fds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    int out = output_file ? open(output_file, O_WRONLY) : pipe_fds[1];
    dup2(out, STDOUT_FILENO);
    close(pipe_fds[0]);
    const char* const argv[] = {NUPELUKA_BINARY, argument, nullptr};
    // This replaces the whole environment, so no display variable of the test run reaches the
    // program, and the C locale makes it answer in English.
    const char* const envp[] = {"LANG=C.UTF-8", "PATH=/usr/bin:/bin", nullptr};
    execve(argv[0], const_cast<char* const*>(argv), const_cast<char* const*>(envp));
    // Reached only when execve fails. _exit keeps the forked copy from running the test program's
    // exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  // While this process held a write end too, the read loop below would never see the end of the
  // pipe.
  close(pipe_fds[1]);
  ProgramRun run{-1, ""};
  char buffer[4096];
  // The pipe is emptied before waitpid; a child blocked on a full pipe would never end.
  for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, static_cast<size_t>(n));
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal stays apart from an ordinary exit: SIGKILL, 9, gives 137.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// Without a display the program could not open a window: it answers and
// ends all the same.
TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
  ProgramRun version = RunProgram("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_TRUE(version.output.starts_with("nupeluka " NUPELUKA_VERSION "\n")) << version.output;
  ProgramRun help = RunProgram("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.output.starts_with("Usage: nupeluka")) << help.output;
  // Every write to /dev/full fails with ENOSPC, so the program has to notice the failure and turn
  // it into status 1.
  EXPECT_EQ(RunProgram("--version", "/dev/full").status, 1) << "a failed write reported as success";
}

}  // namespace
