/*
 * Gathers standard output in a buffer, writes it in pieces and turns write errors into exceptions;
 * messages go to standard error as single escaped lines. The destructor writes nothing, so without
 * a final Close or Flush the rest of the buffer is lost. written_ tells Close whether Flush ever
 * tried to write.
 */
#include "cli/output.h"

#include <cerrno>
#include <cstdio>

#include "cli/language.h"
#include "cli/operations.h"
#include "cli/progress.h"
#include "platform/process/terminal.h"
#include "platform/text/text_codec.h"

namespace cli {
namespace {

constexpr size_t kPiece = size_t{64} << 10;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

void Check(int error_number) {
  if (error_number == 0) return;
  if (error_number == EINTR && platform::InterruptArrived()) throw InterruptedError{};
  throw Trouble(Say("cannot write to standard output: ", "標準出力に書き込めません: ") +
                platform::ErrorText(error_number));
}

}  // namespace

Output::Output() : escaped_(platform::StandardOutputIsTerminal()) {}

Output& Output::operator<<(std::string_view bytes) {
  buffer_ += bytes;
  if (buffer_.size() >= kPiece) Flush();
  return *this;
}

Output& Output::operator<<(char byte) { return *this << std::string_view(&byte, 1); }

Output& Output::Text(std::string_view text) { return *this << (escaped_ ? EscapeControls(text) : std::string(text)); }

void Output::Flush() {
  if (buffer_.empty()) return;
  written_ = true;
  const int error_number = platform::WriteStandardOutput(buffer_);
  // Cleared before Check can throw, so a later Flush does not send a failed piece again.
  buffer_.clear();
  Check(error_number);
}

void Output::Close() {
  Flush();
  const int error_number = platform::CloseStandardOutput();
  // A standard output closed from the start is no fault while nothing was
  // written to it.
  if (error_number != EBADF || written_) Check(error_number);
}

std::string EscapeControls(std::string_view text) {
  std::string shown;
  // Unsigned, so that bytes from 0x80 up do not count as controls and pass unchanged; 0x1B becomes
  // \033.
  for (unsigned char c : text) {
    if (c == '\t' || !IsControl(c)) {
      shown += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\%03o", c);
      shown += escaped;
    }
  }
  return shown;
}

void Hint(std::string_view line) {
  // Escaping turns line feeds inside the message into \012, so the one added below ends a single
  // line.
  std::string shown = EscapeControls(platform::LocaleFromUtf8(line));
  for (char& c : shown) {
    if (c == '\t') c = ' ';
  }
  shown += '\n';
  std::fputs(shown.c_str(), stderr);
  std::fflush(stderr);
}

void Complain(std::string_view message) { Hint("nupeluka-cli: " + std::string(message)); }

}  // namespace cli
