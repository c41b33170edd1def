// What the benchmarks share: a scratch folder, and the time a run takes,
// measured alike for the program's own code and for the baseline tool.
#pragma once

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

// A new folder in $NUPELUKA_BENCH_DIR, or else in `fallback`.
inline std::filesystem::path MakeScratchDir(const std::string& prefix,
                                            const std::filesystem::path& fallback = std::filesystem::temp_directory_path()) {
  const char* base = std::getenv("NUPELUKA_BENCH_DIR");
  std::filesystem::path parent = base ? std::filesystem::path(base) : fallback;
  std::string pattern = (parent / (prefix + "-XXXXXX")).string();
  return mkdtemp(pattern.data());
}

// A field of /proc/PROCESS/status in KiB ("VmRSS:", "VmHWM:"), PROCESS a
// process id or "self".
inline long long StatusKiB(const std::string& process, const std::string& field) {
  std::ifstream status("/proc/" + process + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field)) return std::atoll(line.c_str() + field.size());
  }
  return 0;
}

// Starts the peak resident size of a process (VmHWM) again from its size now.
inline void ResetPeakMemory(const std::string& process) { std::ofstream("/proc/" + process + "/clear_refs") << "5"; }

inline double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
