#include "platform/process/background_work.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace platform {
namespace {

// Threads that wait for more work once theirs is done: work started often
// and in short pieces would otherwise pay each time for a new thread.
class AsideThreads {
 public:
  bool Run(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    works_.push_back(std::move(work));
    if (waiting_ >= works_.size()) {
      wake_.notify_one();
      return true;
    }
    try {
      std::thread([this] { Serve(); }).detach();
    } catch (const std::system_error&) {
      works_.pop_back();
      return false;
    }
    return true;
  }

 private:
  static constexpr size_t kKeptWaiting = 4;

  void Serve() {
    std::unique_lock lock(mutex_);
    for (;;) {
      while (works_.empty()) {
        if (waiting_ >= kKeptWaiting) return;
        ++waiting_;
        wake_.wait(lock);
        --waiting_;
      }
      std::function<void()> work = std::move(works_.front());
      works_.pop_front();
      lock.unlock();
      work();
      work = nullptr;  // what it holds goes before the lock is taken again
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> works_;
  size_t waiting_ = 0;  // threads waiting for work
};

}  // namespace

bool RunAside(std::function<void()> work) {
  static AsideThreads* threads = new AsideThreads;  // waited on until the process ends
  return threads->Run(std::move(work));
}

}  // namespace platform
