// Work that may take long (a file read or synced to disk, half of a long
// computation) done on a thread of its own while the calling thread keeps
// ticking.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <system_error>

namespace platform {

// `work` started on a thread of its own; a future that is not valid when no
// thread can be had.
template <typename Work>
auto StartAside(Work work) -> std::future<decltype(work())> {
  try {
    return std::async(std::launch::async, std::move(work));
  } catch (const std::system_error&) {
    return {};
  }
}

// What a started work gives, waited for with `tick` called about every
// `step` meanwhile; an exception of the work is thrown here.
template <typename Result>
Result WaitTicking(std::future<Result>& done, const std::function<void()>& tick,
                   std::chrono::milliseconds step = std::chrono::milliseconds(15)) {
  while (done.wait_for(step) != std::future_status::ready) tick();
  return done.get();
}

// Runs `work` on another thread and returns what it returns, ticking
// meanwhile; without a thread to be had, runs it here.
template <typename Work>
auto WhileTicking(Work work, const std::function<void()>& tick) -> decltype(work()) {
  auto done = StartAside(work);
  if (!done.valid()) return work();
  return WaitTicking(done, tick);
}

}  // namespace platform
