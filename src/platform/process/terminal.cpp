/*
 * Turns stop signals into a flag that the program polls. The handler only stores the signal's
 * number; the output loop tests it after each write. Ending the program reads it back, so
 * CatchInterrupts has to come first.
 */
#include "platform/process/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t interrupt_signal = 0;

void Remember(int signal_number) { interrupt_signal = signal_number; }

bool IgnoredAtStart(int signal_number) {
  struct sigaction current {};
  return sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

}  // namespace

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

bool StandardOutputIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void CatchInterrupts() {
  // Without SA_RESTART: a write waiting on a full pipe returns at once.
  struct sigaction action {};
  action.sa_handler = Remember;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    if (!IgnoredAtStart(signal_number)) sigaction(signal_number, &action, nullptr);
  }
}

bool InterruptArrived() { return interrupt_signal != 0; }

void EndWithInterrupt() {
  const int signal_number = interrupt_signal;
  // With the default action back, raise ends the process by the signal itself, which a waiting
  // parent can see.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  // Reached only if the raised signal did not end the process, as when blocked; SIGINT (2) gives
  // 130.
  _exit(128 + signal_number);
}

int WriteStandardOutput(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data(), bytes.size());
    // Tested before the result, so a write that succeeded also stops here once a signal is
    // recorded.
    if (InterruptArrived()) return EINTR;
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

int CloseStandardOutput() { return close(STDOUT_FILENO) == 0 ? 0 : errno; }

std::string ErrorText(int error_number) {
  char buffer[256];
  return strerror_r(error_number, buffer, sizeof buffer);
}

std::string SignalText(int signal_number) { return strsignal(signal_number); }

}  // namespace platform
