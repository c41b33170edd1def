// The main of the benchmarks that run on the program's own windows,
// headless unless a platform is named, on one processor.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "app/program_windows.h"
#include "bench_support.h"
#include "forms/texts.h"
#include "platform/toolkit/application.h"

int main(int argc, char** argv) {
  bench::PinToOneProcessor();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  platform::TApplication application(argc, argv);
  application.SetTitle(texts::kAppTitle);
  benchmark::Initialize(&argc, argv);
  ProgramWindows windows;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
