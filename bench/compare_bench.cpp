// The comparison of two environment files of 100,000 entries each (read
// back and compared by the core, both checks on), timed against GNU
// `diff` on the same two files in the same run. Many entries share one
// bucket, many lie in the remainder; 10% of them are deleted, added or
// changed. Counters: diff_ms, diff_ratio (the comparison's wall time over
// diff's) and diff_cpu_ratio (the same for processor time).
//
// NUPELUKA_BENCH_DIR chooses where the files are made (default: the temp
// directory); they are removed at the end.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "bench_support.h"
#include "compare/comparison.h"
#include "compare/environment_reader.h"

namespace {

namespace fs = std::filesystem;
constexpr int kWindowsEntries = 70000;
constexpr int kSystemEntries = 30000;

std::string Entry(const std::string& name, int size, int day) {
  return name + " \t *" + std::to_string(size) + " \t \\01/" + (day < 10 ? "0" : "") + std::to_string(day) +
         "/2000 \t 12:00:00";
}

// Names in table order: 2/7 spread over the keys "0" to "e", 4/7 in the
// bucket "f", 1/7 spread over "g" to "z", 1/7 after the buckets (symbols
// and double-byte names).
std::string Name(int i, int of) {
  char number[16];
  std::snprintf(number, sizeof number, "%06d", i);
  const int low_end = of * 2 / 7, f_end = of * 6 / 7 - of / 7, high_end = of * 6 / 7;
  auto spread = [&](std::string_view keys, int first, int end) {
    return std::string(1, keys[static_cast<size_t>((i - first) * static_cast<int>(keys.size()) / (end - first))]);
  };
  if (i < low_end) return spread("0123456789abcde", 0, low_end) + number + ".dat";
  if (i < f_end) return std::string("file") + number + ".dll";
  if (i < high_end) return spread("ghijklmnopqrstuvwxyz", f_end, high_end) + number;
  return (i % 2 ? std::string("_") : std::string("\x82\xA0")) + number + ".tmp";
}

class BenchFiles {
 public:
  BenchFiles() {
    dir_ = bench::MakeScratchDir("nupeluka-cmp");
    std::ofstream now(dir_ / "now.WSE", std::ios::binary), earlier(dir_ / "earlier.WSE", std::ios::binary);
    WriteSection(now, earlier, "[* Windows Folder *]", kWindowsEntries);
    WriteSection(now, earlier, "[* System Folder *]", kSystemEntries);
  }
  ~BenchFiles() { fs::remove_all(dir_); }
  std::string Dir() const { return dir_.string() + "/"; }

 private:
  // Every 30th entry is only in the earlier file, every 30th (from 10) only
  // in the current one, every 30th (from 20) differs in size or date.
  static void WriteSection(std::ofstream& now, std::ofstream& earlier, const char* header, int entries) {
    std::string now_lines, earlier_lines;
    int now_count = 0, earlier_count = 0;
    for (int i = 0; i < entries; ++i) {
      const std::string name = Name(i, entries);
      const int kind = i % 30;
      if (kind != 0) {
        now_lines += Entry(name, kind == 20 && i % 60 == 20 ? i + 1 : i, kind == 20 && i % 60 == 50 ? 2 : 1) + "\r\n";
        ++now_count;
      }
      if (kind != 10) {
        earlier_lines += Entry(name, i, 1) + "\r\n";
        ++earlier_count;
      }
    }
    now << header << "\r\n" << now_count << "\r\n" << now_lines;
    earlier << header << "\r\n" << earlier_count << "\r\n" << earlier_lines;
  }
  fs::path dir_;
};

class Lines : public compare::ResultList {
 public:
  void Clear() override { lines.clear(); }
  void Add(std::string line) override { lines.push_back(std::move(line)); }
  std::vector<std::string> lines;
};

class Unattended : public compare::ProgressHooks {
 public:
  bool CancelRequested() override { return false; }
  void ClearCancel() override {}
  void SetText(const std::string&) override {}
  void ForcedTick() override {}
  void LetMessagesThrough() override {}
};

size_t CompareFiles(const BenchFiles& files) {
  model::EnvironmentTable win, sys, cmp_win, cmp_sys;
  if (compare::ReadEnvironmentFile(files.Dir(), "now.WSE", win, sys, false) != compare::ReadOutcome::Loaded ||
      compare::ReadEnvironmentFile(files.Dir(), "earlier.WSE", cmp_win, cmp_sys, false) !=
          compare::ReadOutcome::Loaded) {
    std::abort();
  }
  compare::BucketIndex index;
  Lines deleted, added, changed;
  Unattended hooks;
  compare::Comparison({&win, &sys, &cmp_win, &cmp_sys}, index, {true, true}, {deleted, added, changed}, hooks)
      .RelationStart();
  return deleted.lines.size() + added.lines.size() + changed.lines.size();
}

void BM_CompareAgainstDiff(benchmark::State& state) {
  static BenchFiles files;
  const std::string diff = "diff '" + files.Dir() + "now.WSE' '" + files.Dir() + "earlier.WSE' >/dev/null";
  bench::Spent comparison, baseline;
  size_t listed = 0;
  for (auto _ : state) {
    comparison.Add(RUSAGE_SELF, [&] { listed = CompareFiles(files); });
    state.PauseTiming();
    baseline.Add(RUSAGE_CHILDREN, [&] {
      if (WEXITSTATUS(std::system(diff.c_str())) != 1) std::abort();  // 1: the files differ
    });
    state.ResumeTiming();
  }
  state.counters["lines"] = static_cast<double>(listed);
  state.counters["diff_ms"] = baseline.wall * 1000 / static_cast<double>(state.iterations());
  state.counters["diff_ratio"] = comparison.wall / baseline.wall;
  state.counters["diff_cpu_ratio"] = comparison.cpu / baseline.cpu;
}
BENCHMARK(BM_CompareAgainstDiff)->Unit(benchmark::kMillisecond)->MinWarmUpTime(1.0);

}  // namespace

BENCHMARK_MAIN();
