// The program as a person waits for it, timed from outside: the real binary
// on an X server of its own (Xvfb with Openbox), driven by X input events,
// against the nearest command-line tools on the same data, run in turn in
// the same loop on the same processors.
//
//   outside_bench compare --entries 10k|100k|1M --names spread|bucket|rest [OPTIONS]
//   outside_bench capture --files 10k|100k|1M [OPTIONS]
//   OPTIONS: --runs N (default 7, 5 at 1M)  --cpus LIST (e.g. 0 or 0-1; default
//            every processor this process may use)  --no-header
//
// compare: the two files of environment_pair.h in the program's start
// directory, both checks ticked; timed from the press on "環境の比較開始" to
// the window manager mapping the result window, which is then closed.
// Against `LC_ALL=C sort` of both files and `comm -3`, `cat` of both (the
// read floor) and `diff`.
// capture: a Windows folder of N small files in a Wine prefix on tmpfs
// (/dev/shm, or $NUPELUKA_BENCH_DIR), the System folder small; timed from
// the press on the naming dialog's OK, the name typed, to the progress
// window unmapped; the .WSE is removed between runs. Against
// `find -maxdepth 1 -printf '%f %s %TY\n'`, `find -maxdepth 1 | LC_ALL=C sort > file`
// and read_floor (every name read, each one examined: the read floor).
//
// Each press is also watched for the longest stretch without a pass of the
// program's message loop (the longest gap between its answers to
// _NET_WM_PING sent every 2 ms) and for the peak memory it takes (VmHWM after
// it, reset before it, over VmRSS of the program idle at its start: memory
// kept from one press to the next counts), set against the bytes of the
// files compared or of the .WSE written. One warm-up round, then N rounds;
// printed as a Markdown table row: the median (min-max) of each time and of
// the longest stretch, the ratios of the medians, the highest peak of the
// rounds over those bytes, the one-minute load average at the start and at
// the end.
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_support.h"
#include "environment_pair.h"
#include "window_watch.h"
#include "x11/display_session.h"
#include "x11/program_layout.h"

namespace {

namespace fs = std::filesystem;
using namespace program_layout;
using outside::Clock;
using x_session::DisplaySession;

struct Options {
  std::string what;  // "compare" or "capture"
  int count = 100000;
  std::string layout = "spread";
  int runs = 0;  // 0: chosen by the count
  cpu_set_t cpus{};
  bool header = true;
};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What one press cost, seen from outside, and the window that ended it.
struct Press {
  double ms;
  double no_pass_ms;
  double peak_bytes;
  Window window;
};

// A tool run by bash as one command; its exit status when it worked.
struct Baseline {
  std::string label;
  std::string command;
  int status = 0;
};

// One row of the table.
struct Case {
  std::string title;
  std::function<Press()> press;
  std::vector<Baseline> baselines;
  std::function<double()> peak_set_against;  // bytes
};

std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string one_minute;
  in >> one_minute;
  return one_minute;
}

// Every thread of a running process onto `cpus`.
void Pin(pid_t pid, const cpu_set_t& cpus) {
  for (const fs::directory_entry& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
    if (sched_setaffinity(std::stoi(task.path().filename().string()), sizeof cpus, &cpus) != 0)
      throw std::runtime_error("cannot pin the program to the processors given");
  }
}

double TimeCommand(const Baseline& baseline, const cpu_set_t& cpus) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (sched_setaffinity(0, sizeof cpus, &cpus) != 0) _exit(126);
    execl("/bin/bash", "bash", "-c", baseline.command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const double ms = Ms(Clock::now() - start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != baseline.status)
    throw std::runtime_error(baseline.label + " failed");
  return ms;
}

// The program on a desktop of its own, pinned, its main window shown and
// pinged by a watch of the bench's own.
class Desktop {
 public:
  Desktop(const x_session::SessionOptions& options, const cpu_set_t& cpus) : session_(options) {
    main_ = session_.WaitWindow(kMain, kMainSize);
    if (!main_) throw std::runtime_error("no main window:\n" + session_.Describe());
    Pin(session_.ProgramId(), cpus);
    watch_ = std::make_unique<outside::WindowWatch>(session_.DisplayName(), main_);
    watch_->WaitIdle();
    idle_kib_ = bench::StatusKiB(std::to_string(session_.ProgramId()), "VmRSS:");
  }

  DisplaySession& Session() { return session_; }
  Window Main() const { return main_; }
  Window Wait(const char* caption, x_session::Point size = {0, 0}) {
    Window window = session_.WaitWindow(caption, size);
    if (!window) throw std::runtime_error(std::string("no window \"") + caption + "\":\n" + session_.Describe());
    return window;
  }

  void WaitIdle() { watch_->WaitIdle(); }

  // Clicks where the pointer is, once the program is idle, and waits for
  // the change `ends` accepts.
  Press TimeClick(const std::function<bool(const outside::Change&)>& ends) {
    const std::string pid = std::to_string(session_.ProgramId());
    WaitIdle();
    bench::ResetPeakMemory(pid);
    const auto start = Clock::now();
    session_.ClickHere();
    const outside::Watched watched = watch_->Until(start, ends);
    const double peak_bytes = static_cast<double>(bench::StatusKiB(pid, "VmHWM:") - idle_kib_) * 1024;
    return {Ms(watched.at - start), Ms(watched.longest_unanswered), peak_bytes, watched.client};
  }

 private:
  DisplaySession session_;
  Window main_ = 0;
  std::unique_ptr<outside::WindowWatch> watch_;
  long long idle_kib_ = 0;  // VmRSS once the program was first idle
};

// "812 (790-850)": the median and the spread, in ms.
std::string Spread(const std::vector<double>& values) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f (%.0f-%.0f)", bench::Median(values),
                *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
  return text;
}

void PrintHeader(const Case& run) {
  std::string names = "| case | runs | ours ms |", rule = "|---|---|---|";
  for (const Baseline& baseline : run.baselines) {
    names += " " + baseline.label + " ms |";
    rule += "---|";
  }
  for (const Baseline& baseline : run.baselines) {
    names += " ours / " + baseline.label + " |";
    rule += "---|";
  }
  std::printf("%s no-pass ms | peak / bytes | load start, end |\n%s---|---|---|\n", names.c_str(), rule.c_str());
}

void Measure(const Case& run, const Options& options) {
  const std::string load_at_start = LoadAverage();
  run.press();  // warm-up
  for (const Baseline& baseline : run.baselines) TimeCommand(baseline, options.cpus);
  const int rounds = options.runs > 0 ? options.runs : options.count >= 1000000 ? 5 : 7;
  std::vector<double> ours, no_pass;
  std::vector<std::vector<double>> theirs(run.baselines.size());
  double peak_bytes = 0;
  for (int round = 0; round < rounds; ++round) {
    const Press press = run.press();
    ours.push_back(press.ms);
    no_pass.push_back(press.no_pass_ms);
    peak_bytes = std::max(peak_bytes, press.peak_bytes);
    for (size_t i = 0; i < run.baselines.size(); ++i) theirs[i].push_back(TimeCommand(run.baselines[i], options.cpus));
  }

  if (options.header) PrintHeader(run);
  std::printf("| %s | %d | %s |", run.title.c_str(), rounds, Spread(ours).c_str());
  for (const std::vector<double>& times : theirs) std::printf(" %s |", Spread(times).c_str());
  for (const std::vector<double>& times : theirs) std::printf(" %.2f |", bench::Median(ours) / bench::Median(times));
  const double set_against = run.peak_set_against();
  std::printf(" %s | %.2f (%.1f / %.1f MiB) | %s, %s |\n", Spread(no_pass).c_str(), peak_bytes / set_against,
              peak_bytes / (1 << 20), set_against / (1 << 20), load_at_start.c_str(), LoadAverage().c_str());
  std::fflush(stdout);
}

std::string CountText(int count) {
  return count >= 1000000 ? std::to_string(count / 1000000) + "M" : std::to_string(count / 1000) + "k";
}

// The comparison dialog open on the two files, both checks ticked.
Window OpenComparison(Desktop& desktop) {
  DisplaySession& session = desktop.Session();
  session.Click(desktop.Main(), kRelationEnvButton);
  const Window comparison = desktop.Wait(kComparison, kComparisonSize);
  for (auto [box, name] : {std::pair{kEnv1, "now.WSE"}, std::pair{kEnv2, "earlier.WSE"}}) {
    session.Click(comparison, box);
    session.Key("a", ControlMask);
    session.Type(name);
  }
  session.Click(comparison, kSizeCheck);
  session.Click(comparison, kDateCheck);
  return comparison;
}

// The result window's end button, and "No" to saving the result.
void CloseResults(Desktop& desktop, Window result) {
  DisplaySession& session = desktop.Session();
  session.Click(result, kResultEnd);
  desktop.Wait(kSaveQuestion);
  session.Key("n");
  if (!DisplaySession::WaitUntil([&] { return !session.Viewable(result); }))
    throw std::runtime_error("the result window stayed");
}

void RunComparison(const Options& options) {
  Desktop desktop({}, options.cpus);
  DisplaySession& session = desktop.Session();
  const fs::path now = session.StartDirectory() / "now.WSE", earlier = session.StartDirectory() / "earlier.WSE";
  bench::WriteEnvironmentPair(session.StartDirectory(), options.layout, options.count);
  const Window comparison = OpenComparison(desktop);
  auto timed_press = [&] {
    session.PointAt(comparison, kCompareStart);
    const Press press = desktop.TimeClick(
        [&](const outside::Change& change) { return change.mapped && session.Name(change.client) == kResult; });
    CloseResults(desktop, press.window);
    return press;
  };
  const std::string files = Quoted(now) + " " + Quoted(earlier);
  const Case run{"compare " + CountText(options.count) + " " + options.layout,
                 timed_press,
                 {{"sort+comm", "LC_ALL=C comm -3 <(LC_ALL=C sort " + Quoted(now) + ") <(LC_ALL=C sort " +
                                    Quoted(earlier) + ") >/dev/null"},
                  {"cat", "cat " + files + " >/dev/null"},
                  {"diff", "diff " + files + " >/dev/null", 1}},
                 [&] { return static_cast<double>(fs::file_size(now) + fs::file_size(earlier)); }};
  Measure(run, options);
}

// A folder removed with everything in it at the end.
struct Scratch {
  fs::path path;
  ~Scratch() { fs::remove_all(path); }
};

void WriteSmallFile(const fs::path& path, const std::string& content) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0 || write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size()))
    throw std::runtime_error("cannot write " + path.string());
  close(fd);
}

// A Windows folder of `count` small files and a System folder of a few.
void MakeWindowsFolder(const fs::path& windows, int count) {
  fs::create_directories(windows / "system32");
  for (int i = 0; i < 20; ++i) WriteSmallFile(windows / "system32" / ("lib" + std::to_string(i) + ".dll"), "MZ");
  char name[32];
  for (int i = 0; i < count; ++i) {
    std::snprintf(name, sizeof name, "file%07d.dll", i);
    WriteSmallFile(windows / name, std::to_string(i));
  }
}

void RunCapture(const Options& options) {
  const Scratch scratch{bench::MakeScratchDir("nupeluka-outside", "/dev/shm")};
  const fs::path windows = scratch.path / "prefix" / "drive_c" / "windows";
  MakeWindowsFolder(windows, options.count);
  x_session::SessionOptions session_options;
  session_options.wine_prefix = scratch.path / "prefix";
  Desktop desktop(session_options, options.cpus);
  DisplaySession& session = desktop.Session();
  const fs::path saved = session.StartDirectory() / "capture.WSE";
  double saved_bytes = 0;
  auto timed_press = [&] {
    session.Click(desktop.Main(), kSaveEnvButton);
    const Window naming = desktop.Wait(kNaming);
    session.Click(naming, kNamingEdit);
    session.Key("a", ControlMask);
    session.Type("capture");
    session.PointAt(naming, kNamingOk);
    const Press press = desktop.TimeClick([&](const outside::Change& change) {
      const x_session::Point size = session.ClientSize(change.client);
      return !change.mapped && size.x == kProgressSize.x && size.y == kProgressSize.y;
    });
    desktop.WaitIdle();  // the file closed
    saved_bytes = static_cast<double>(fs::file_size(saved));
    fs::remove(saved);
    return press;
  };
  const Case run{"capture " + CountText(options.count),
                 timed_press,
                 {{"find -printf", "find " + Quoted(windows) + " -maxdepth 1 -printf '%f %s %TY\\n' >/dev/null"},
                  {"find+sort", "find " + Quoted(windows) + " -maxdepth 1 | LC_ALL=C sort > " +
                                    Quoted(session.StartDirectory() / "found.txt")},
                  {"read floor", Quoted(NUPELUKA_READ_FLOOR) + " " + Quoted(windows)}},
                 [&] { return saved_bytes; }};
  Measure(run, options);
}

bool ParseCount(const std::string& text, int& count) {
  for (auto [name, value] : {std::pair{"10k", 10000}, std::pair{"100k", 100000}, std::pair{"1M", 1000000}}) {
    if (text == name) {
      count = value;
      return true;
    }
  }
  return false;
}

// "0", "0,1", "0-3".
bool ParseCpus(const std::string& list, cpu_set_t& cpus) {
  CPU_ZERO(&cpus);
  size_t at = 0;
  while (at < list.size()) {
    int first = 0, last = 0, used = 0;
    const std::string item = list.substr(at, list.find(',', at) - at);
    if (std::sscanf(item.c_str(), "%d-%d%n", &first, &last, &used) != 2 || used != static_cast<int>(item.size())) {
      if (std::sscanf(item.c_str(), "%d%n", &first, &used) != 1 || used != static_cast<int>(item.size())) return false;
      last = first;
    }
    for (int cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &cpus);
    at += item.size() + 1;
  }
  return CPU_COUNT(&cpus) > 0;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.what = argv[1];
  sched_getaffinity(0, sizeof options.cpus, &options.cpus);
  for (int i = 2; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--no-header") {
      options.header = false;
      continue;
    }
    if (i + 1 == argc) return false;
    const std::string value = argv[++i];
    const bool known = (flag == "--entries" && options.what == "compare" && ParseCount(value, options.count)) ||
                       (flag == "--files" && options.what == "capture" && ParseCount(value, options.count)) ||
                       (flag == "--names" && options.what == "compare" &&
                        (value == "spread" || value == "bucket" || value == "rest")) ||
                       (flag == "--runs" && (options.runs = std::atoi(value.c_str())) > 0) ||
                       (flag == "--cpus" && ParseCpus(value, options.cpus));
    if (!known) return false;
    if (flag == "--names") options.layout = value;
  }
  return options.what == "compare" || options.what == "capture";
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: %s compare --entries 10k|100k|1M --names spread|bucket|rest [OPTIONS]\n"
                 "       %s capture --files 10k|100k|1M [OPTIONS]\n"
                 "OPTIONS: --runs N  --cpus LIST  --no-header\n",
                 argv[0], argv[0]);
    return 2;
  }
  // The tools read and sort as the program does: bytes, times in UTC.
  setenv("LC_ALL", "C", 1);
  setenv("TZ", "UTC", 1);
  try {
    if (options.what == "compare") {
      RunComparison(options);
    } else {
      RunCapture(options);
    }
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "outside_bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}
