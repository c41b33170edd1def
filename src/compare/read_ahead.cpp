/*
 * Starts reading an environment file on another thread at construction and hands over the result
 * when it is asked for. The reading gets a progress object that watches a flag, so the destructor
 * can end it early through an exception instead of sitting out the rest of the file.
 */
#include "compare/read_ahead.h"

#include <utility>

#include "platform/process/background_work.h"

namespace compare {
namespace {

struct Abandoned {};

// The reading's progress on its own thread: the breath after its next 4 MiB
// ends it once it is abandoned.
class AbandonableReading : public progress::NoProgress {
 public:
  explicit AbandonableReading(const std::atomic<bool>& abandoned) : abandoned_(abandoned) {}
  void Breathe() override {
    if (abandoned_) throw Abandoned();
  }

 private:
  const std::atomic<bool>& abandoned_;
};

}  // namespace

ReadAhead::ReadAhead(std::string env_dir, platform::NativePath name, model::EnvironmentTable& windows,
                     model::EnvironmentTable& system)
    : env_dir_(std::move(env_dir)), name_(std::move(name)), windows_(windows), system_(system) {
  // Started in the body, when every member Read uses is initialised. Without a valid future,
  // Outcome does the reading itself on the calling thread.
  outcome_ = platform::StartAside([this] { return Read(); });
}

ReadAhead::~ReadAhead() {
  // The flag must go up before the wait, which could otherwise last for the whole file. The wait
  // itself is needed because the thread still uses this object's members.
  abandoned_ = true;
  if (outcome_.valid()) outcome_.wait();
}

ReadOutcome ReadAhead::Read() {
  AbandonableReading reading(abandoned_);
  try {
    return ReadEnvironmentFile(env_dir_, name_, windows_, system_, reading);
  } catch (const Abandoned&) {
    return ReadOutcome::Cancelled;
  }
}

ReadOutcome ReadAhead::Outcome(progress::Progress& progress) {
  if (!outcome_.valid()) return Read();
  return platform::WaitTicking(outcome_, [&progress] { progress.ForcedTick(); });
}

}  // namespace compare
