#include "compare/read_ahead.h"

#include <utility>

#include "platform/process/background_work.h"

namespace compare {
namespace {

struct Abandoned {};

}  // namespace

ReadAhead::ReadAhead(std::string env_dir, platform::NativePath name, model::EnvironmentTable& windows,
                     model::EnvironmentTable& system)
    : env_dir_(std::move(env_dir)), name_(std::move(name)), windows_(windows), system_(system) {
  outcome_ = platform::StartAside([this] { return Read(); });
}

ReadAhead::~ReadAhead() {
  abandoned_ = true;
  if (outcome_.valid()) outcome_.wait();
}

ReadOutcome ReadAhead::Read() {
  auto tick = [this] {
    if (abandoned_) throw Abandoned();
  };
  try {
    return ReadEnvironmentFile(env_dir_, name_, windows_, system_, false, tick);
  } catch (const Abandoned&) {
    return ReadOutcome::Cancelled;
  }
}

ReadOutcome ReadAhead::Outcome(const std::function<void()>& waiting) {
  if (!outcome_.valid()) return Read();
  return platform::WaitTicking(outcome_, waiting);
}

}  // namespace compare
