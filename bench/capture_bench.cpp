// The capture of the live environment on the user's path (the code the save
// button runs once a name is typed: scan through the progress window's
// ticks, sort through the hidden list boxes, table order, the environment
// file written), on the real windows headless, against
// `find DIR -maxdepth 1 -printf '%f %s %TY\n'` on the same folder in the same
// run. The Windows folder holds N files (10,000, 100,000 or 1,000,000:
// --benchmark_filter=/100000), the System folder none.
//
// Counters: find_ratio, the capture's time over find's (find_cpu_ratio the
// same for processor time, steadier on a busy machine); peak_ratio, the
// highest memory the capture added over the bytes of its entry lines;
// longest_pause_ms, the longest stretch without a pass of the message loop.
//
// NUPELUKA_BENCH_DIR chooses where the folder is made (default: the temp
// directory); it is removed at the end.
#include <benchmark/benchmark.h>

#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "app/form1.h"
#include "bench_support.h"
#include "capture/saving.h"
#include "forms/windows.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A Wine prefix whose Windows folder holds `files` files, and a start
// directory for the environment file.
class BenchFolder {
 public:
  explicit BenchFolder(int files) {
    root_ = bench::MakeScratchDir("nupeluka-bench");
    fs::create_directories(Windows() / "system32");
    for (int i = 0; i < files; ++i) std::ofstream(Windows() / ("FILE" + std::to_string(i) + ".DLL")) << i;
    fs::create_directory(root_ / "env");
    setenv("WINEPREFIX", (root_ / "prefix").c_str(), 1);
  }
  ~BenchFolder() { fs::remove_all(root_); }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  fs::path Windows() const { return root_ / "prefix" / "drive_c" / "windows"; }
  std::string EnvDir() const { return (root_ / "env").string() + "/"; }
  fs::path Saved() const { return root_ / "env" / "capture.WSE"; }

 private:
  fs::path root_;
};

// The bytes of the entry lines in an environment file: every line but the
// heads, the counts and the line ends.
double EntryLineBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  double bytes = 0;
  while (std::getline(in, line)) {
    bool head_or_count = line.starts_with("[* ") || line.find_first_not_of("0123456789\r") == std::string::npos;
    if (!head_or_count) bytes += static_cast<double>(line.size() - 1);
  }
  return bytes;
}

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
double StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) * 1024;
  }
  return 0;
}

// The memory a run adds at its highest: free memory handed back and the
// high-water mark reset before it.
double PeakAdded(const std::function<void()>& run) {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  double before = StatusBytes("VmRSS");
  run();
  return StatusBytes("VmHWM") - before;
}

// The longest stretch of a run without a pass of the message loop, seen by a
// timer that fires at every pass.
double LongestPause(const std::function<void()>& run) {
  Clock::time_point last = Clock::now();
  double longest = 0;
  auto pass = [&] {
    Clock::time_point now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
  };
  QTimer timer;
  timer.setInterval(0);
  QObject::connect(&timer, &QTimer::timeout, pass);
  timer.start();
  run();
  pass();
  return longest;
}

void BM_CaptureAgainstFind(benchmark::State& state) {
  BenchFolder folder(static_cast<int>(state.range(0)));
  Form1->EnvDir = folder.EnvDir();
  auto capture = [] { capture::SaveLiveEnvironment(Form1->Shared(), *MyGUI, "capture"); };
  const std::string find = "find '" + folder.Windows().string() + "' -maxdepth 1 -printf '%f %s %TY\\n' >/dev/null";
  bench::Spent captured, baseline;
  double peak = 0, pause = 0;
  for (auto _ : state) {
    if (peak == 0) {  // once, outside the timing, after a first capture that sets up the windows' drawing
      state.PauseTiming();
      pause = LongestPause(capture);
      peak = PeakAdded(capture);
      state.ResumeTiming();
    }
    captured.Add(RUSAGE_SELF, capture);
    state.PauseTiming();
    baseline.Add(RUSAGE_CHILDREN, [&] {
      if (std::system(find.c_str()) != 0) std::abort();
    });
    state.ResumeTiming();
  }
  state.counters["find_ms"] = baseline.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["find_ratio"] = captured.wall / baseline.wall;
  state.counters["find_cpu_ratio"] = captured.cpu / baseline.cpu;
  state.counters["peak_ratio"] = peak / EntryLineBytes(folder.Saved());
  state.counters["longest_pause_ms"] = pause * 1000;
}
BENCHMARK(BM_CaptureAgainstFind)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3.0)
    ->MinWarmUpTime(1.0);

}  // namespace
