#include "cli/progress.h"

#include <cstdio>

#include "cli/output.h"
#include "platform/process/terminal.h"
#include "platform/text/text_codec.h"

namespace cli {
namespace {

constexpr std::uint64_t kStepsPerDraw = 4096;

}  // namespace

Progress::Progress() : shown_(platform::StandardErrorIsTerminal()) {}

Progress::~Progress() { Clear(); }

void Progress::Clear() {
  if (shown_ && !what_.empty()) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  what_.clear();
}

void Progress::Show(std::string_view what) {
  what_ = what;
  steps_ = 0;
  Draw();
  CheckInterrupt();
}

void Progress::Step() {
  if (++steps_ % kStepsPerDraw != 0) return;
  Draw();
  CheckInterrupt();
}

void Progress::CheckInterrupt() const {
  if (platform::InterruptArrived()) throw InterruptedError{};
}

void Progress::Draw() {
  if (!shown_ || what_.empty()) return;
  std::fprintf(stderr, "\r\033[K%s", EscapeControls(platform::LocaleFromUtf8(what_)).c_str());
  if (steps_ > 0) std::fprintf(stderr, " %llu", static_cast<unsigned long long>(steps_));
  std::fflush(stderr);
}

}  // namespace cli
