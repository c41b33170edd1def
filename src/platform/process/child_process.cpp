#include "platform/process/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <iterator>

namespace platform {
namespace {

constexpr int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t running_command = 0;

// A signal the terminal sent (the kernel's, a positive code) has reached the
// command's process group already; one sent by a process is passed on.
void PassOn(int signal_number, siginfo_t* info, void*) {
  if (info->si_code > 0 || running_command <= 0) return;
  const int saved = errno;
  kill(running_command, signal_number);
  errno = saved;
}

bool Ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// The signals of kPassedOn go to the command while it runs; the program's
// own dispositions come back afterwards. Built with the signals blocked,
// until the command's process id is known.
class SignalsPassedOn {
 public:
  SignalsPassedOn() {
    sigemptyset(&passed_on_);
    for (int signal_number : kPassedOn) sigaddset(&passed_on_, signal_number);
    sigprocmask(SIG_BLOCK, &passed_on_, &mask_);
    struct sigaction action {};
    action.sa_sigaction = PassOn;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (size_t at = 0; at < std::size(kPassedOn); ++at) {
      sigaction(kPassedOn[at], nullptr, &previous_[at]);
      if (!Ignored(previous_[at])) sigaction(kPassedOn[at], &action, nullptr);
    }
  }
  ~SignalsPassedOn() {
    sigprocmask(SIG_BLOCK, &passed_on_, nullptr);
    running_command = 0;
    for (size_t at = 0; at < std::size(kPassedOn); ++at) sigaction(kPassedOn[at], &previous_[at], nullptr);
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  SignalsPassedOn(const SignalsPassedOn&) = delete;
  SignalsPassedOn& operator=(const SignalsPassedOn&) = delete;

  void PassTo(pid_t command) {
    running_command = command;
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }
  // Before the command's program replaces the child: the signals at their
  // default unless ignored from the start, the mask as it was.
  void ForCommand() const {
    for (size_t at = 0; at < std::size(kPassedOn); ++at) {
      if (!Ignored(previous_[at])) signal(kPassedOn[at], SIG_DFL);
    }
    sigprocmask(SIG_SETMASK, &mask_, nullptr);
  }

 private:
  sigset_t passed_on_;
  sigset_t mask_;
  struct sigaction previous_[std::size(kPassedOn)];
};

// In the child: never returns. A start that fails sends its error number
// through `report`.
[[noreturn]] void StartCommand(const std::vector<std::string>& command,
                               const std::vector<std::pair<std::string, std::string>>& environment,
                               const SignalsPassedOn& signals, int report) {
  signals.ForCommand();
  for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  const int error = errno;
  [[maybe_unused]] const ssize_t sent = write(report, &error, sizeof error);
  _exit(127);
}

// The error number a failed start sent, or 0 once the command runs.
int StartError(int report) {
  int error = 0;
  ssize_t got;
  do {
    got = read(report, &error, sizeof error);
  } while (got < 0 && errno == EINTR);
  return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// Waits until the command has ended without taking its status yet, so that
// its process id stays its own while a signal may still be passed on.
void AwaitEnd(pid_t command) {
  siginfo_t info{};
  while (waitid(P_PID, static_cast<id_t>(command), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

CommandEnd EndOf(int wait_status) {
  CommandEnd end;
  end.started = true;
  end.signalled = WIFSIGNALED(wait_status);
  end.status = end.signalled ? WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
  return end;
}

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

CommandEnd RunCommand(const std::vector<std::string>& command,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
  CommandEnd end;
  if (command.empty()) {
    end.error = ENOENT;
    return end;
  }
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    end.error = errno;
    return end;
  }
  pid_t child = -1;
  {
    SignalsPassedOn signals;
    child = fork();
    if (child == 0) StartCommand(command, environment, signals, report[1]);
    close(report[1]);
    if (child < 0) {
      end.error = errno;
      close(report[0]);
      return end;
    }
    signals.PassTo(child);
    end.error = StartError(report[0]);
    close(report[0]);
    AwaitEnd(child);
  }
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0 && errno == EINTR) {
  }
  return end.error != 0 ? end : EndOf(wait_status);
}

std::optional<std::string> FindProgram(const std::string& word) {
  if (word.find('/') != std::string::npos) return IsExecutableFile(word) ? std::optional(word) : std::nullopt;
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  for (size_t start = 0; start <= folders.size();) {
    size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    const std::string folder = end > start ? folders.substr(start, end - start) : ".";
    if (IsExecutableFile(folder + "/" + word)) return folder + "/" + word;
    start = end + 1;
  }
  return std::nullopt;
}

}  // namespace platform
