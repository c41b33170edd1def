#include "platform/process/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace platform {
namespace {

volatile sig_atomic_t interrupt_signal = 0;

void Remember(int signal_number) { interrupt_signal = signal_number; }

}  // namespace

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) == 1; }

void CatchInterrupts() {
  struct sigaction action {};
  action.sa_handler = Remember;
  sigemptyset(&action.sa_mask);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal_number, &action, nullptr);
}

bool InterruptArrived() { return interrupt_signal != 0; }

void EndWithInterrupt() {
  const int signal_number = interrupt_signal;
  signal(signal_number, SIG_DFL);
  raise(signal_number);
  _exit(128 + signal_number);
}

}  // namespace platform
