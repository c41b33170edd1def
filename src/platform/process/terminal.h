// What a program on a terminal needs of the system: whether its outputs are
// terminals, writing standard output whole, and the interrupts that ask it
// to stop.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool StandardErrorIsTerminal();
bool StandardOutputIsTerminal();

// Takes Ctrl+C (SIGINT), SIGTERM and SIGHUP as a request to stop, to be
// tested with InterruptArrived, instead of ending the program at once. A
// signal ignored when the program started (nohup, a background job) stays
// ignored.
void CatchInterrupts();
bool InterruptArrived();
// Ends the program with the interrupt that arrived.
[[noreturn]] void EndWithInterrupt();

// Writes all of `bytes` to standard output: 0, or the error number of the
// write that failed. Returns EINTR as soon as an interrupt has arrived, also
// while the output waits on a full pipe.
int WriteStandardOutput(std::string_view bytes);
// Closes standard output: 0, or the error number of a failure; a standard
// output that was closed before the program started gives EBADF.
int CloseStandardOutput();

// The system's text for an error number, in the locale's language.
std::string ErrorText(int error_number);
// The system's name for a signal ("Terminated").
std::string SignalText(int signal_number);

}  // namespace platform
