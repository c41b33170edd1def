#include "cli/operations.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "capture/environment_file.h"
#include "capture/folder_scan.h"
#include "compare/environment_reader.h"
#include "forms/texts.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_system.h"
#include "platform/text/error.h"
#include "platform/text/text_codec.h"
#include "results/report.h"

namespace cli {
namespace {

void ScanFolder(const std::string& folder, model::EnvironmentTable& into, Progress& progress) {
  progress.Show("scanning " + folder);
  capture::FolderWalk walk = capture::WalkFolder(folder, [&progress] {
    progress.Step();
    return false;
  });
  if (walk.end == capture::WalkEnd::NotOpened) {
    throw Trouble("cannot list the folder " + folder + ": " + std::strerror(walk.error));
  }
  if (walk.end == capture::WalkEnd::ReadFailed) {
    throw Trouble("cannot read " + walk.failed_path + ": " + std::strerror(walk.error));
  }
  capture::StoreInTableOrder(std::move(walk.lines), into);
}

// Starts the file `path` (as the disk spells it).
void Start(std::optional<platform::AtomicFile>& file, const std::string& path) {
  try {
    file.emplace(platform::NativePath{path});
  } catch (const platform::CannotCreate& failure) {
    throw Trouble("cannot create " + path + ": " + std::strerror(failure.Cause()));
  }
}

Trouble CannotWrite(const std::string& path, const platform::AtomicFile& file) {
  return Trouble("cannot write " + path + ": " + std::strerror(file.Error()));
}

// A result list of the comparison kept in a list of lines.
class LinesList : public compare::ResultList {
 public:
  explicit LinesList(platform::TStrings& lines) : lines_(lines) {}
  void Clear() override { lines_.Clear(); }
  void Add(std::string_view line) override { lines_.Add(line); }

 private:
  platform::TStrings& lines_;
};

// The comparison's progress shown on the terminal; an interrupt is its
// cancel.
class ComparisonProgress : public progress::Progress {
 public:
  explicit ComparisonProgress(cli::Progress& progress) : progress_(progress) {}
  bool CancelRequested() override {
    progress_.CheckInterrupt();
    return false;
  }
  void ClearCancel() override {}
  void SetText(const std::string& text) override { progress_.Show(platform::DisplayUtf8FromCp932(text)); }
  void Tick() override { progress_.Step(); }
  void ForcedTick() override { progress_.Step(); }
  void Breathe() override { progress_.Step(); }
  void LetMessagesThrough() override { progress_.Step(); }

 private:
  cli::Progress& progress_;
};

bool HoldsFindings(const platform::TStrings& list) {
  return std::ranges::any_of(list, [](std::string_view line) { return !IsFolderHeading(line); });
}

}  // namespace

bool IsFolderHeading(std::string_view line) { return line == texts::kWindowsHeading || line == texts::kSystemHeading; }

bool ResultLists::Differ() const { return HoldsFindings(deleted) || HoldsFindings(added) || HoldsFindings(changed); }

void ScanFolders(Environment& into, Progress& progress) {
  ScanFolder(platform::GetWindowsDirectory(), into.windows, progress);
  ScanFolder(platform::GetSystemDirectory(), into.system, progress);
}

void LoadFile(const std::string& path, Environment& into, Progress& progress) {
  progress.Show("reading " + path);
  auto tick = [&progress] { progress.CheckInterrupt(); };
  switch (compare::ReadEnvironmentContent(path, into.windows, into.system, false, tick)) {
    case compare::ReadOutcome::Loaded:
      return;
    case compare::ReadOutcome::CannotOpen:
      throw Trouble("cannot open " + path + " (missing, or not a regular file)");
    case compare::ReadOutcome::ReadFailure:
      throw Trouble("cannot read " + path + " (truncated, or a read error)");
    case compare::ReadOutcome::TooLarge:
      throw Trouble(path + " is larger than the memory this machine can give");
    case compare::ReadOutcome::OutOfMemory:
      throw Trouble("out of memory while reading " + path);
    case compare::ReadOutcome::Cancelled:
      break;
  }
  throw InterruptedError{};
}

void Capture(const std::string& env_dir, const std::string& typed, Progress& progress) {
  const std::string path = capture::SavePath(env_dir, typed);
  if (!capture::IsAcceptableName(capture::EnvironmentName(typed))) {
    throw Trouble("cannot create " + path + ": a name may not hold \\ / : * ? \" < > | or control characters");
  }
  std::optional<platform::AtomicFile> file;
  Start(file, path);
  Environment live;
  ScanFolders(live, progress);
  progress.Show("writing " + path);
  auto sink = [&file](std::string_view bytes) { return file->Write(bytes); };
  const bool written =
      capture::WriteEnvironmentFile(sink, live.windows, live.system, [&progress] { progress.Step(); });
  if (!written || !file->Commit()) throw CannotWrite(path, *file);
}

void Compare(const Environment& base, const Environment& comparison, compare::Checks checks, ResultLists& lists,
             Progress& progress) {
  compare::BucketIndex index;
  LinesList deleted(lists.deleted), added(lists.added), changed(lists.changed);
  ComparisonProgress hooks(progress);
  compare::Comparison run({&base.windows, &base.system, &comparison.windows, &comparison.system}, index, checks,
                          {deleted, added, changed}, hooks);
  run.RelationStart();
}

void SaveReport(const std::string& path, const ResultLists& lists, Progress& progress) {
  std::optional<platform::AtomicFile> file;
  Start(file, path);
  progress.Show("writing " + path);
  results::ReportTicks ticks{[] {}, [&progress] { progress.Step(); }};
  if (!results::WriteReport(*file, {lists.deleted, lists.added, lists.changed}, ticks) || !file->Commit()) {
    throw CannotWrite(path, *file);
  }
}

}  // namespace cli
