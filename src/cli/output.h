// What nupeluka-cli writes: standard output, checked as diff checks it, and
// the one line on standard error that tells of trouble.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Standard output, gathered and written in large pieces. A failed write
// throws Trouble (status 2); an interrupt that arrives while writing, also
// while the output waits on a full pipe, throws InterruptedError.
class Output {
 public:
  Output();
  ~Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // Bytes as they are.
  Output& operator<<(std::string_view bytes);
  Output& operator<<(char byte);
  // Text of the locale's encoding for a person: control characters
  // (tabs aside) are shown escaped when standard output is a terminal.
  Output& Text(std::string_view text);
  // Writes what is gathered.
  void Flush();
  // Writes what is gathered and closes standard output.
  void Close();

 private:
  std::string buffer_;
  bool escaped_;
  bool written_ = false;
};

// `text` with each control character but the tab shown as a backslash and
// three octal digits, as `ls -b` shows it.
std::string EscapeControls(std::string_view text);

// Writes "nupeluka-cli: " and the message (UTF-8) as one line of standard
// error, in the locale's encoding.
void Complain(std::string_view message);
// A line of standard error after such a line: what to do next.
void Hint(std::string_view line);

}  // namespace cli
