/*
 * Captures, loads, compares and reports environments, turning failures below it into Trouble with
 * a message in the chosen language. Scanning and loading both fill an Environment; Compare reads
 * two of them into ResultLists, which ReportOut writes. An output file is started when its object
 * is constructed and put in place by the Commit at the end of Write, so an exception in between
 * skips the Commit. The Progress handed to the long operations shows their state and can throw
 * InterruptedError out of them.
 */
#include "cli/operations.h"

#include <algorithm>
#include <optional>

#include "capture/environment_file.h"
#include "capture/folder_scan.h"
#include "cli/language.h"
#include "compare/environment_reader.h"
#include "forms/texts.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_system.h"
#include "platform/files/regular_file.h"
#include "platform/process/terminal.h"
#include "platform/text/error.h"
#include "platform/text/text_codec.h"
#include "results/report.h"

namespace cli {
namespace {

void ScanFolder(const std::string& folder, model::EnvironmentTable& into, Progress& progress) {
  progress.Show(Say("scanning " + folder, folder + " を調査中"));
  // The callback answers false each time; an interrupt leaves the walk as the InterruptedError
  // that Step throws. The table is filled only after both error checks below, so a failed walk
  // stores nothing.
  capture::FolderWalk walk = capture::WalkFolder(folder, [&progress] {
    progress.Step();
    return false;
  });
  if (walk.end == capture::WalkEnd::NotOpened) {
    throw Trouble(Say("cannot list the folder " + folder + ": ", "フォルダー " + folder + " の一覧が得られません: ") +
                  platform::ErrorText(walk.error));
  }
  if (walk.end == capture::WalkEnd::ReadFailed) {
    throw Trouble(Say("cannot read " + walk.failed_path + ": ", walk.failed_path + " を読み取れません: ") +
                  platform::ErrorText(walk.error));
  }
  capture::StoreInTableOrder(std::move(walk.lines), into);
}

// Starts the file `path` (as the disk spells it).
void Start(std::optional<platform::AtomicFile>& file, const std::string& path) {
  try {
    file.emplace(platform::NativePath{path});
  } catch (const platform::CannotCreate& failure) {
    throw Trouble(Say("cannot create " + path + ": ", path + " を作成できません: ") + platform::ErrorText(failure.Cause()));
  }
}

Trouble CannotWrite(const std::string& path, const platform::AtomicFile& file) {
  return Trouble(Say("cannot write " + path + ": ", path + " に書き込めません: ") + platform::ErrorText(file.Error()));
}

// ReadOutcome carries no error number, so the path goes through RegularFile here to learn the
// reason. An error number of 0 is reported as something other than a regular file.
Trouble CannotOpen(const std::string& path) {
  const int error_number = platform::RegularFile(path).OpenError();
  const std::string why = error_number != 0 ? platform::ErrorText(error_number)
                                            : Say("not a regular file", "通常のファイルではありません");
  return Trouble(Say("cannot open " + path + ": ", path + " を開けません: ") + why);
}

// The system head may be missing, but one that is present must match exactly.
bool AreEnvironmentHeads(const compare::SectionHeads& heads) {
  return heads.windows == "[* Windows Folder *]" && (!heads.system || heads.system == "[* System Folder *]");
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

// An empty list or one with headings alone holds no findings: the comparison adds its headings
// even when nothing differs.
bool HoldsFindings(const platform::TStrings& list) {
  return std::ranges::any_of(list, [](std::string_view line) { return !IsFolderHeading(line); });
}

}  // namespace

bool IsFolderHeading(std::string_view line) { return line == texts::kWindowsHeading || line == texts::kSystemHeading; }

bool ResultLists::Differ() const { return HoldsFindings(deleted) || HoldsFindings(added) || HoldsFindings(changed); }

platform::RecordedFolders FoldersToRecord(std::string_view option) {
  platform::FolderChoice choice = platform::ChooseRecordedFolders();
  const std::string problem = platform::FolderChoiceProblem(choice, std::string(option), InJapanese());
  if (!problem.empty()) throw Trouble(problem);
  return choice.folders;
}

std::string FoldersNote(const platform::RecordedFolders& folders) {
  const std::string both = folders.windows + " " + Say("and", "と") + " " + folders.system;
  if (folders.source != platform::FolderSource::LinuxSystem) return Say("recorded " + both, both + " を記録しました");
  return Say("no Wine prefix (no WINEPREFIX, no ~/.wine/drive_c/windows): recorded " + both,
             "Wine のプレフィックスがない (WINEPREFIX も ~/.wine/drive_c/windows もない) ので " + both +
                 " を記録しました");
}

void ScanFolders(const platform::RecordedFolders& folders, Environment& into, Progress& progress) {
  ScanFolder(folders.windows, into.windows, progress);
  ScanFolder(folders.system, into.system, progress);
}

// A second list is built and moved in after the loop, because the loop still reads views from the
// first. The comparison takes one byte off the length of the date part: 9 bytes without a line
// feed compare as 8, with it as 10 - 1 = 9. A second call would add a second line feed.
void AsReadBack(Environment& environment) {
  for (model::EnvironmentTable* table : {&environment.windows, &environment.system}) {
    model::EntryList lines;
    lines.ReserveLines(table->entries.size());
    for (std::string_view entry : table->entries) {
      lines.Extend(entry);
      lines.Extend("\n");
      lines.Close();
    }
    table->entries = std::move(lines);
  }
}

void LoadFile(const std::string& path, Environment& into, Progress& progress) {
  progress.Show(Say("reading " + path, path + " を読み込み中"));
  compare::SectionHeads heads;
  const compare::ReadOutcome outcome = compare::ReadEnvironmentContent(path, into.windows, into.system, progress, &heads);
  // The heads are judged before the outcome, so a damaged file with foreign heads is called no
  // environment file rather than truncated. For the other outcomes the heads are not looked at and
  // the switch gives the reason.
  const bool read = outcome == compare::ReadOutcome::Loaded || outcome == compare::ReadOutcome::ReadFailure;
  if (read && !AreEnvironmentHeads(heads)) {
    throw Trouble(Say(path + " is not an environment file", path + " は環境ファイルではありません"));
  }
  switch (outcome) {
    case compare::ReadOutcome::Loaded:
      return;
    case compare::ReadOutcome::CannotOpen:
      throw CannotOpen(path);
    case compare::ReadOutcome::ReadFailure:
      throw Trouble(Say("cannot read " + path + " (truncated, or a read error)",
                        path + " を読み込めません (途中で切れているか、読み込みエラーです)"));
    case compare::ReadOutcome::TooLarge:
      throw Trouble(Say(path + " is larger than the memory this machine can give",
                        path + " はこのマシンのメモリに収まりません"));
    case compare::ReadOutcome::OutOfMemory:
      throw Trouble(Say("out of memory while reading " + path, path + " の読み込み中にメモリが足りなくなりました"));
    case compare::ReadOutcome::Cancelled:
      break;
  }
  throw InterruptedError{};
}

EnvironmentFileOut::EnvironmentFileOut(const std::string& env_dir, const std::string& typed)
    : path_(capture::SavePath(env_dir, typed)) {
  const std::string& path = path_;
  const std::string_view name = capture::EnvironmentName(typed);
  if (name.empty()) {
    const std::string shown = platform::DisplayUtf8FromCp932(typed);
    throw Trouble(Say("cannot capture as \"" + shown + "\": the name before its first \".\" is empty",
                      "「" + shown + "」では保存できません: 最初の「.」より前の名前が空です"));
  }
  if (!capture::IsAcceptableName(name)) {
    throw Trouble(Say("cannot create " + path + ": a name may not hold \\ / : * ? \" < > | or control characters",
                      path + " を作成できません: 名前に \\ / : * ? \" < > | や制御文字は使えません"));
  }
  // Comes after both name checks, so a refused name creates no file. path_ is set earlier because
  // the messages quote it.
  Start(file_, path_);
}

void EnvironmentFileOut::Write(const Environment& environment, Progress& progress) {
  progress.Show(Say("writing " + path_, path_ + " を書き込み中"));
  auto sink = [this](std::string_view bytes) { return file_->Write(bytes); };
  const bool written =
      capture::WriteEnvironmentFile(sink, environment.windows, environment.system, [&progress] { progress.Step(); });
  // Commit is tried only after a complete write; when either fails, the reason comes from the
  // file's own Error.
  if (!written || !file_->Commit()) throw CannotWrite(path_, *file_);
}

void Capture(const std::string& env_dir, const std::string& typed, const platform::RecordedFolders& folders,
             Progress& progress) {
  // Constructed before the scan so that its checks come first; if the scan throws, the file is
  // destroyed without a Commit.
  EnvironmentFileOut file(env_dir, typed);
  Environment live;
  ScanFolders(folders, live, progress);
  file.Write(live, progress);
}

void Compare(const Environment& base, const Environment& comparison, compare::Checks checks, ResultLists& lists,
             Progress& progress) {
  compare::BucketIndex index;
  LinesList deleted(lists.deleted), added(lists.added), changed(lists.changed);
  // The order of the tables is fixed: Comparison picks row 2 * side + folder, with the base as
  // side 0, so row 1 is the base System folder and row 3 the comparison's. Swapping the sides
  // would list deleted entries as added.
  compare::Comparison run({&base.windows, &base.system, &comparison.windows, &comparison.system}, index, checks,
                          {deleted, added, changed}, progress);
  // Clears the lists before filling them. An interrupt throws out of here and can leave them
  // partly filled, so they are a result only after a normal return.
  run.RelationStart();
}

ReportOut::ReportOut(const std::string& path) : path_(path) { Start(file_, path_); }

void ReportOut::Write(const ResultLists& lists, Progress& progress) {
  progress.Show(Say("writing " + path_, path_ + " を書き込み中"));
  if (!results::WriteReport(*file_, {lists.deleted, lists.added, lists.changed}, progress) || !file_->Commit()) {
    throw CannotWrite(path_, *file_);
  }
}

void SaveReport(const std::string& path, const ResultLists& lists, Progress& progress) {
  ReportOut(path).Write(lists, progress);
}

}  // namespace cli
