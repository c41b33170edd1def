/*
 * Keeps one status line on standard error and looks for an interrupt whenever it would draw. Show
 * draws at once, Step on each 4096th call, so an interrupt can wait that many steps. Without a
 * terminal nothing is drawn, but an interrupt still throws.
 */
#include "cli/progress.h"

#include <cstdio>

#include "cli/language.h"
#include "cli/output.h"
#include "forms/texts.h"
#include "platform/process/terminal.h"
#include "platform/text/text_codec.h"

namespace cli {
namespace {

constexpr std::uint64_t kStepsPerDraw = 4096;

// The comparison's progress texts in the chosen language.
std::string ComparisonText(const std::string& cp932) {
  if (cp932 == texts::kPreparing) return Say("preparing the comparison", "比較準備中");
  // Only the first run of digits is kept: a text holding "37" gives "comparing 37%".
  const size_t digits = cp932.find_first_of("0123456789");
  if (digits == std::string::npos) return platform::DisplayUtf8FromCp932(cp932);
  const std::string percent = cp932.substr(digits, cp932.find_first_not_of("0123456789", digits) - digits);
  return Say("comparing " + percent + "%", "比較中 " + percent + "%");
}

}  // namespace

Progress::Progress() : shown_(platform::StandardErrorIsTerminal()) {}

Progress::~Progress() { Clear(); }

void Progress::Clear() {
  if (shown_ && !what_.empty()) {
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
  }
  // While what_ is empty Draw does nothing, so later steps leave the line clean until the next
  // Show.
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

void Progress::SetText(const std::string& text) { Show(ComparisonText(text)); }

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
