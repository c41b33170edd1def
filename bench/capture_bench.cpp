// The capture of a folder of 100,000 files (scan, sort through the list
// box's lines, table order, environment file written in place), timed
// against `find DIR -maxdepth 1 -printf '%f %s %TY\n'` on the same folder in
// the same run. The counter find_ratio is the capture's time over find's,
// find_cpu_ratio the same for the processor time spent (steadier on a busy
// machine).
//
// NUPELUKA_BENCH_DIR chooses where the folder is made (default: the temp
// directory); it is removed at the end.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "capture/environment_file.h"
#include "capture/folder_scan.h"
#include "platform/atomic_file.h"
#include "platform/list_items.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFiles = 100000;

class NoView : public platform::ItemsView {
 public:
  void BeginReset() override {}
  void EndReset() override {}
  void BeginInsert(int) override {}
  void EndInsert() override {}
};

class BenchFolder {
 public:
  BenchFolder() {
    root_ = bench::MakeScratchDir("nupeluka-bench");
    fs::create_directory(Scanned());
    for (int i = 0; i < kFiles; ++i) std::ofstream(Scanned() / ("FILE" + std::to_string(i) + ".DLL")) << i;
  }
  ~BenchFolder() { fs::remove_all(root_); }
  fs::path Scanned() const { return root_ / "scanned"; }
  fs::path Saved() const { return root_ / "capture.WSE"; }

 private:
  fs::path root_;
};

void Capture(const BenchFolder& folder) {
  int ticks = 0;
  auto walk = capture::WalkFolder(folder.Scanned().string(), [&ticks] {
    ++ticks;  // the progress tick
    return false;
  });
  NoView view;
  platform::TStrings list(view);
  list.SetSorted(true);
  list.Assign(std::move(walk.lines));
  model::EnvironmentTable windows;
  windows.entries = capture::BucketKeysFirst(list.Lines());
  windows.count = static_cast<std::int32_t>(windows.entries.size());
  model::EnvironmentTable system;
  std::string bytes = capture::EnvironmentFileBytes(windows, system);
  platform::AtomicFile file(folder.Saved().string());
  if (file.Write(bytes) != bytes.size() || !file.Commit()) std::abort();
}

void BM_CaptureAgainstFind(benchmark::State& state) {
  static BenchFolder folder;
  const std::string find = "find '" + folder.Scanned().string() + "' -maxdepth 1 -printf '%f %s %TY\\n' >/dev/null";
  bench::Spent capture, baseline;
  for (auto _ : state) {
    capture.Add(RUSAGE_SELF, [&] { Capture(folder); });
    state.PauseTiming();
    baseline.Add(RUSAGE_CHILDREN, [&] {
      if (std::system(find.c_str()) != 0) std::abort();
    });
    state.ResumeTiming();
  }
  state.counters["find_ms"] = baseline.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["find_ratio"] = capture.wall / baseline.wall;
  state.counters["find_cpu_ratio"] = capture.cpu / baseline.cpu;
}
BENCHMARK(BM_CaptureAgainstFind)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0);

}  // namespace

BENCHMARK_MAIN();
