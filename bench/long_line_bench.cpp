// A result list holding one very long line (16 MB, as a hand-made
// environment file can give): the result window drawn whole, and the text
// report of it written to a file, on the real windows headless. The time
// should follow what is seen and what is written, not the line's length:
// draw_ms and report_ms per run, against writing the same bytes with one
// write call (write_ms, the baseline; report_ratio = report_ms / write_ms).
#include <benchmark/benchmark.h>

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/form1.h"
#include "bench_support.h"
#include "forms/windows.h"
#include "platform/files/atomic_file.h"
#include "progress/progress_window.h"
#include "results/report.h"
#include "results/result_window.h"

namespace {

namespace fs = std::filesystem;

void BM_LongLineDrawnAndSaved(benchmark::State& state) {
  const fs::path dir = bench::MakeScratchDir("nupeluka-bench");
  const std::string line = std::string(static_cast<size_t>(state.range(0)), 'x') + " \t *1 \t \\01/01/2000 \t 00:00:00\n";
  Form4->ListBox1->Items().Assign({line});
  Form4->Show();
  bench::Spent drawn, reported, written;
  for (auto _ : state) {
    drawn.Add(RUSAGE_SELF, [] { Form4->Widget()->grab(); });
    reported.Add(RUSAGE_SELF, [&] {
      platform::AtomicFile file(platform::NativePath{(dir / "report.TXT").string()});
      if (!results::WriteReport(file, {Form4->ListBox1->Items(), {}, {}}, *MyGUI) ||
          !file.Commit()) {
        std::abort();
      }
    });
    written.Add(RUSAGE_SELF, [&] {
      std::FILE* out = std::fopen((dir / "plain.TXT").c_str(), "wb");
      if (!out || std::fwrite(line.data(), 1, line.size(), out) != line.size() || fflush(out) != 0 ||
          fsync(fileno(out)) != 0 || std::fclose(out) != 0) {
        std::abort();
      }
    });
  }
  Form4->Hide();
  fs::remove_all(dir);
  const double runs = static_cast<double>(state.iterations());
  state.counters["draw_ms"] = drawn.wall * 1000 / runs;
  state.counters["report_ms"] = reported.wall * 1000 / runs;
  state.counters["write_ms"] = written.wall * 1000 / runs;
  state.counters["report_ratio"] = reported.wall / written.wall;
}
BENCHMARK(BM_LongLineDrawnAndSaved)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
