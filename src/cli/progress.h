// What a long operation shows on a terminal, and the interrupt that stops it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "progress/progress.h"

namespace cli {

// Thrown where work stops because an interrupt arrived (Ctrl+C): the work
// unwinds, leaving no partial file, and the program ends with the signal.
struct InterruptedError {};

// A line on standard error that tells what is being done, in the locale's
// encoding, when standard error is a terminal; nothing otherwise. It is the
// progress of the shared work as well: each of its ticks a step, an
// interrupt its cancel.
class Progress : public progress::Progress {
 public:
  Progress();
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // What is being done (UTF-8); the count of steps starts again.
  void Show(std::string_view what);
  // One unit of work; now and then the count is drawn and an interrupt
  // looked for.
  void Step();
  // Throws InterruptedError once an interrupt has arrived.
  void CheckInterrupt() const;
  // Erases the line, so that what follows starts on a clean one.
  void Clear();

  // The shared work's texts (CP932), told in the chosen language.
  void SetText(const std::string& text) override;
  void Tick() override { Step(); }
  void ForcedTick() override { Step(); }
  void Breathe() override {
    Step();
    CheckInterrupt();
  }
  void LetMessagesThrough() override { Step(); }
  bool CancelRequested() override {
    CheckInterrupt();
    return false;
  }
  void ClearCancel() override {}

 private:
  void Draw();
  bool shown_;
  std::string what_;
  std::uint64_t steps_ = 0;
};

}  // namespace cli
