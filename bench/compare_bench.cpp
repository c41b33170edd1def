// The comparison on the user's path, timed against GNU `diff` on the same two
// environment files in the same run: the comparison dialog's start button
// handler on the real windows (headless), which reads both files, indexes,
// compares and fills the result window's three list boxes, ticks included,
// and shows the result window.
//
//   compare_bench [--entries 10k|100k|1M] [--names spread|bucket|rest|all] [--runs N]
//
// The two files are those of environment_pair.h, about 30 % of their
// entries different. The handler and diff run in turn; printed are their
// medians, the ratio of the medians (wall and processor time), the longest
// stretch without a pass of the message loop and without an animation
// frame, and the peak memory the handler added, against the bytes of the
// entry lines. A second line gives the same for one report of
// the lists saved from the result window.
//
// NUPELUKA_BENCH_DIR chooses where the files are made (default: the temp
// directory); they are removed at the end.
#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/program_windows.h"
#include "bench_support.h"
#include "environment_pair.h"
#include "forms/texts.h"
#include "forms/windows.h"
#include "platform/text/text_codec.h"
#include "platform/toolkit/application.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Options {
  int entries = 100000;
  std::vector<std::string> layouts = {"spread", "bucket", "rest"};
  int runs = 0;  // 0: chosen by the number of entries
  std::string write_to;  // only write the two files of the first layout there
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

struct DiffRun {
  double seconds = 0;
  double cpu = 0;
};

// GNU diff on the two files, its output thrown away.
DiffRun TimeDiff(const fs::path& dir) {
  const std::string now = (dir / "now.WSE").string(), earlier = (dir / "earlier.WSE").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("diff"), const_cast<char*>(now.c_str()), const_cast<char*>(earlier.c_str()),
                  nullptr};
  const auto start = Clock::now();
  const double cpu_before = CpuSeconds(RUSAGE_CHILDREN);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "diff", &actions, nullptr, argv, environ) != 0) std::abort();
  int status = 0;
  waitpid(pid, &status, 0);
  DiffRun run{Seconds(Clock::now() - start), CpuSeconds(RUSAGE_CHILDREN) - cpu_before};
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 1) std::abort();  // 1: the files differ
  return run;
}

// The longest stretches of a run without a pass of the message loop and
// without a new animation frame, seen by a timer that fires at every pass.
class StallWatch {
 public:
  StallWatch() {
    timer_.setInterval(1);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Pass(); });
  }
  void Start() {
    last_pass_ = last_frame_ = Clock::now();
    last_text_ = "(start)";
    frame_ = Form1->HamuIndex;
    longest_pass_ = longest_frame_ = {};
    timer_.start();
  }
  void Stop() {
    Pass();
    timer_.stop();
  }
  double LongestWithoutPass() const { return Seconds(longest_pass_); }
  double LongestWithoutFrame() const { return Seconds(longest_frame_); }
  // The progress text shown when the longest stretch without a pass began.
  const std::string& LongestAfter() const { return longest_after_; }

 private:
  void Pass() {
    const auto now = Clock::now();
    if (now - last_pass_ > longest_pass_) {
      longest_pass_ = now - last_pass_;
      longest_after_ = last_text_;
    }
    last_pass_ = now;
    last_text_ = platform::DisplayUtf8FromCp932(MyGUI->Visible() ? MyGUI->Label1->Caption() : "(hidden)");
    if (Form1->HamuIndex != frame_) {
      longest_frame_ = std::max(longest_frame_, now - last_frame_);
      last_frame_ = now;
      frame_ = Form1->HamuIndex;
    }
  }
  QTimer timer_;
  Clock::time_point last_pass_, last_frame_;
  Clock::duration longest_pass_{}, longest_frame_{};
  int frame_ = 0;
  std::string last_text_, longest_after_;
};


struct HandlerRun {
  double seconds = 0;
  double cpu = 0;
  std::string stall_after;
  double stall_pass = 0;
  double stall_frame = 0;
  long long peak_kib = 0;
  size_t lines = 0;
};

// One press of the start button; the result window shows the lists. The peak
// counts from the memory in use before the press.
HandlerRun PressStart(StallWatch& watch) {
  malloc_trim(0);
  bench::ResetPeakMemory("self");
  const long long before = bench::StatusKiB("self", "VmRSS:");
  HandlerRun run;
  watch.Start();
  const auto start = Clock::now();
  const double cpu_before = CpuSeconds(RUSAGE_SELF);
  Form3->EnvStgartClick(nullptr);
  run.cpu = CpuSeconds(RUSAGE_SELF) - cpu_before;
  run.seconds = Seconds(Clock::now() - start);
  watch.Stop();
  run.peak_kib = bench::StatusKiB("self", "VmHWM:") - before;
  run.stall_pass = watch.LongestWithoutPass();
  run.stall_frame = watch.LongestWithoutFrame();
  run.stall_after = watch.LongestAfter();
  run.lines = static_cast<size_t>(Form4->ListBox1->Items().Count() + Form4->ListBox2->Items().Count() +
                                  Form4->ListBox3->Items().Count());
  if (!Form4->Visible()) std::abort();
  return run;
}

void CloseResults() {
  Form4->Hide();
  for (platform::TListBox* list : {Form4->ListBox1, Form4->ListBox2, Form4->ListBox3}) list->Items().Clear();
}

HandlerRun RunHandler(StallWatch& watch) {
  HandlerRun run = PressStart(watch);
  CloseResults();
  return run;
}

// The report of the lists shown, saved as the save button saves it once its
// dialog has been answered.
void MeasureReport(StallWatch& watch, const fs::path& dir) {
  PressStart(watch);
  const QString chosen = QString::fromStdString((dir / "report").string());
  QTimer::singleShot(0, [chosen] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) std::abort();
    dialog->selectFile(chosen);
    static_cast<QDialog*>(dialog)->accept();
  });
  if (!Form4->SaveDialog1.Execute()) std::abort();
  watch.Start();
  const auto start = Clock::now();
  if (!Form4->ResaultSaveing()) std::abort();
  const double seconds = Seconds(Clock::now() - start);
  watch.Stop();
  std::printf("        report    %7.1f ms  %.1f MiB  no-pass %5.1f ms (after %s)  no-frame %5.1f ms\n", seconds * 1000,
              static_cast<double>(fs::file_size(dir / "report.TXT")) / (1024 * 1024), watch.LongestWithoutPass() * 1000,
              watch.LongestAfter().c_str(), watch.LongestWithoutFrame() * 1000);
  CloseResults();
}

int DefaultRuns(int entries) { return entries <= 10000 ? 31 : entries <= 100000 ? 11 : 5; }

void Measure(const Options& options, const std::string& layout) {
  const fs::path dir = bench::MakeScratchDir("nupeluka-cmp");
  const long long line_bytes = bench::WriteEnvironmentPair(dir, layout, options.entries);
  Form1->EnvDir = dir.string() + "/";
  Form3->Env1->SetText("now.WSE");
  Form3->Env2->SetText("earlier.WSE");
  Form3->SizeCheck->SetChecked(true);
  Form3->DateCheck->SetChecked(true);

  StallWatch watch;
  RunHandler(watch);  // warm-up
  TimeDiff(dir);
  const int runs = options.runs > 0 ? options.runs : DefaultRuns(options.entries);
  std::vector<double> handler, diff, handler_cpu, diff_cpu;
  HandlerRun worst;
  for (int i = 0; i < runs; ++i) {
    HandlerRun run = RunHandler(watch);
    handler.push_back(run.seconds);
    handler_cpu.push_back(run.cpu);
    const DiffRun baseline = TimeDiff(dir);
    diff.push_back(baseline.seconds);
    diff_cpu.push_back(baseline.cpu);
    if (run.stall_pass > worst.stall_pass) worst.stall_after = run.stall_after;
    worst.stall_pass = std::max(worst.stall_pass, run.stall_pass);
    worst.stall_frame = std::max(worst.stall_frame, run.stall_frame);
    worst.peak_kib = std::max(worst.peak_kib, run.peak_kib);
    worst.lines = run.lines;
  }

  const double handler_median = bench::Median(handler), diff_median = bench::Median(diff);
  const double peak_mib = static_cast<double>(worst.peak_kib) / 1024;
  const double line_mib = static_cast<double>(line_bytes) / (1024 * 1024);
  std::printf(
      "%-7d %-6s %2d runs  handler %7.1f ms  diff %7.1f ms  diff_ratio %.2f  cpu_ratio %.2f  "
      "no-pass %5.1f ms (after %s)  no-frame %5.1f ms  peak %5.1f MiB = %.2f x %.1f MiB of lines  (%zu listed)\n",
      options.entries, layout.c_str(), runs, handler_median * 1000, diff_median * 1000, handler_median / diff_median,
      bench::Median(handler_cpu) / bench::Median(diff_cpu), worst.stall_pass * 1000, worst.stall_after.c_str(),
      worst.stall_frame * 1000, peak_mib, peak_mib / line_mib, line_mib, worst.lines);
  MeasureReport(watch, dir);
  fs::remove_all(dir);
  std::fflush(stdout);
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i], value = argv[i + 1];
    if (flag == "--entries") {
      if (value == "10k") {
        options.entries = 10000;
      } else if (value == "100k") {
        options.entries = 100000;
      } else if (value == "1M") {
        options.entries = 1000000;
      } else {
        return false;
      }
    } else if (flag == "--names") {
      if (value == "all") continue;
      if (value != "spread" && value != "bucket" && value != "rest") return false;
      options.layouts = {value};
    } else if (flag == "--runs") {
      options.runs = std::atoi(value.c_str());
    } else if (flag == "--write-to") {
      options.write_to = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--entries 10k|100k|1M] [--names spread|bucket|rest|all] [--runs N] [--write-to DIR]\n",
                 argv[0]);
    return 2;
  }
  if (!options.write_to.empty()) {
    bench::WriteEnvironmentPair(options.write_to, options.layouts.front(), options.entries);
    return 0;
  }
  bench::PinToOneProcessor();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int qt_argc = 1;
  platform::TApplication application(qt_argc, argv);
  application.SetTitle(texts::kAppTitle);
  ProgramWindows windows;
  windows.Main().Show();
  for (const std::string& layout : options.layouts) Measure(options, layout);
  return 0;
}
