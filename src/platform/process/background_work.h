// Work that may take long (a file read or synced to disk, half of a long
// computation) done on a thread of its own while the calling thread keeps
// ticking.
#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <memory>

namespace platform {

// Runs `work` on a thread of its own: one that finished earlier work and
// waits for more, or a new one. False when no thread can be had.
bool RunAside(std::function<void()> work);

// `work` started on a thread of its own; a future that is not valid when no
// thread can be had.
template <typename Work>
auto StartAside(Work work) -> std::future<decltype(work())> {
  using Result = decltype(work());
  auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
  std::future<Result> done = task->get_future();
  if (!RunAside([task] { (*task)(); })) return {};
  return done;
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
