/*
 * Starts work on other threads and checks that two works overlap, that their results come back
 * through futures and that an exception reaches the waiter.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "platform/process/background_work.h"

namespace {

using namespace std::chrono_literals;

// Waits up to `limit` for `flag`; whether it was set.
bool WaitFor(const std::atomic<bool>& flag, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!flag && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(1ms);
  // Read once more, so that a flag set during the last sleep still counts.
  return flag;
}

TEST(BackgroundWork, WorksStartedOneAfterAnotherRunAtOnceAndGiveWhatTheyGive) {
  // Run after run, so that earlier threads wait for work when later ones start.
  for (int run = 0; run < 20; ++run) {
    std::atomic<bool> second_started = false;
    // Gives -1 when the second work has not started within 5 s, as it would if works ran one by
    // one; `run` is 0 to 19, so -1 cannot pass for it.
    auto first = platform::StartAside([&] { return WaitFor(second_started, 5s) ? run : -1; });
    auto second = platform::StartAside([&] {
      second_started = true;
      return run + 100;
    });
    ASSERT_TRUE(first.valid() && second.valid());
    int ticks = 0;
    EXPECT_EQ(platform::WaitTicking(first, [&] { ++ticks; }, 1ms), run) << "the second work waited for the first";
    EXPECT_EQ(second.get(), run + 100);
  }
}

TEST(BackgroundWork, AnExceptionOfTheWorkIsThrownToTheWaiter) {
  for (int run = 0; run < 3; ++run) {
    EXPECT_THROW(platform::WhileTicking([]() -> int { throw std::runtime_error("work failed"); }, [] {}),
                 std::runtime_error);
    EXPECT_EQ(platform::WhileTicking([] { return 7; }, [] {}), 7) << "a thread that threw works on";
  }
}

}  // namespace
