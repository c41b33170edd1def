// What the benchmarks share: a scratch folder, and the time a run takes,
// measured alike for the program's own code and for the baseline tool.
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace bench {

// A new folder in $NUPELUKA_BENCH_DIR, or in the temp directory.
inline std::filesystem::path MakeScratchDir(const std::string& prefix) {
  const char* base = std::getenv("NUPELUKA_BENCH_DIR");
  std::filesystem::path parent = base ? std::filesystem::path(base) : std::filesystem::temp_directory_path();
  std::string pattern = (parent / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data());
}

// Keeps this process, and the baseline tools it starts, on the processor it
// runs on now, so that both are timed on the same one: on a virtual machine
// two processors can differ in speed for a whole run.
inline void PinToOneProcessor() {
  const int processor = sched_getcpu();
  if (processor < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  sched_setaffinity(0, sizeof set, &set);
}

// Wall and processor seconds spent on runs, the processor time counted for
// this process (RUSAGE_SELF) or for the children it waited for
// (RUSAGE_CHILDREN).
struct Spent {
  double wall = 0;
  double cpu = 0;

  void Add(int who, const std::function<void()>& run) {
    auto processor = [who] {
      rusage usage{};
      getrusage(who, &usage);
      return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    const double cpu_before = processor();
    const auto wall_before = std::chrono::steady_clock::now();
    run();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
    cpu += processor() - cpu_before;
  }
};

}  // namespace bench
