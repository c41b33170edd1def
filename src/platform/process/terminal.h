// What a program on a terminal needs of the system: whether standard error
// is a terminal, and the interrupts that ask it to stop.
#pragma once

namespace platform {

bool StandardErrorIsTerminal();

// Takes Ctrl+C (SIGINT), SIGTERM and SIGHUP as a request to stop, to be
// tested with InterruptArrived, instead of ending the program at once.
void CatchInterrupts();
bool InterruptArrived();
// Ends the program with the interrupt that arrived.
[[noreturn]] void EndWithInterrupt();

}  // namespace platform
