// Work that may block for long (a file synced to disk) done on a thread of
// its own while the calling thread keeps ticking.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <system_error>

namespace platform {

// Runs `work` on another thread and returns what it returns, calling `tick`
// about every 15 ms meanwhile; without a thread to be had, runs it here. An
// exception of `work` is thrown here.
template <typename Work>
auto WhileTicking(Work work, const std::function<void()>& tick) -> decltype(work()) {
  std::future<decltype(work())> done;
  try {
    done = std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return work();
  }
  while (done.wait_for(std::chrono::milliseconds(15)) != std::future_status::ready) tick();
  return done.get();
}

}  // namespace platform
