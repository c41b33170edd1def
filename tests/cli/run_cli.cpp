/*
 * Starts the command-line program in a child process, sends its two output streams to files in a
 * fresh temporary folder, waits for it and returns the status with the caught texts. Files rather
 * than pipes mean that a long output cannot block the child while the parent waits.
 */
#include "cli/run_cli.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "capture/scratch_folder.h"

namespace cli_testing {

std::vector<char*> CliArgv(const std::vector<std::string>& arguments) {
  std::vector<char*> argv = {const_cast<char*>(NUPELUKA_CLI)};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

CliRun RunCli(const std::vector<std::string>& arguments, const CliSetting& setting) {
  char pattern[] = "/tmp/nupeluka-cli-run-XXXXXX";
  const std::filesystem::path outputs = mkdtemp(pattern);
  const std::string out = (outputs / "out").string(), err = (outputs / "err").string();
  std::vector<char*> argv = CliArgv(arguments);
  pid_t child = fork();
  if (child == 0) {
    const std::string& out_path = setting.stdout_path.empty() ? out : setting.stdout_path;
    int out_fd = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    close(out_fd);
    close(err_fd);
    // This has to follow dup2, which would open the descriptor again.
    if (setting.stdout_closed) close(STDOUT_FILENO);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and buffers copied from the
    // test process.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  CliRun run{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), capture_testing::Read(out),
             capture_testing::Read(err)};
  std::filesystem::remove_all(outputs);
  return run;
}

}  // namespace cli_testing
