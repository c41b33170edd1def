// The windowed program's work without windows: the same scan, files,
// comparison and report, so that both write the same bytes.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cli/progress.h"
#include "compare/comparison.h"
#include "model/environment_table.h"
#include "platform/files/atomic_file.h"
#include "platform/files/recorded_folders.h"
#include "platform/lists/list_items.h"

namespace cli {

// Trouble that ends the program with status 2; the message is for standard
// error.
class Trouble : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Environment {
  model::EnvironmentTable windows;
  model::EnvironmentTable system;
};

// The three result lists, as the result window holds them.
struct ResultLists {
  platform::TStrings deleted;
  platform::TStrings added;
  platform::TStrings changed;
  // Whether any list holds more than its folder headings.
  bool Differ() const;
};

// Whether a list line is one of the folder headings.
bool IsFolderHeading(std::string_view line);

// The folders a capture records; Trouble when a prefix is named
// (`option`: "--prefix" or "WINEPREFIX") that is no Wine prefix, or when
// NUPELUKA_SYSTEM_FOLDER names an unknown System folder.
platform::RecordedFolders FoldersToRecord(std::string_view option);

// The line that tells which two folders were recorded; for the Linux
// system's it also tells why.
std::string FoldersNote(const platform::RecordedFolders& folders);

// The Windows folder and the System folder now.
void ScanFolders(const platform::RecordedFolders& folders, Environment& into, Progress& progress);

// The entries as an environment file gives them back, each with its line
// feed: the comparison measures the date of the older side's entries on
// that form, and would miss the last digit of the seconds without it.
void AsReadBack(Environment& environment);

// An environment file (a path as the disk spells it); Trouble for a file
// whose section headers are not an environment file's.
void LoadFile(const std::string& path, Environment& into, Progress& progress);

// An environment file to write: its name checked and the file started,
// before anything is scanned. Trouble for a name refused or a file that
// cannot be created.
class EnvironmentFileOut {
 public:
  // The file that the typed name (CP932) gives in `env_dir`.
  EnvironmentFileOut(const std::string& env_dir, const std::string& typed);
  const std::string& Path() const { return path_; }
  // Writes the environment and puts the file in place.
  void Write(const Environment& environment, Progress& progress);

 private:
  std::string path_;
  std::optional<platform::AtomicFile> file_;
};

// Scans both folders and writes the environment file that the typed name
// (CP932) gives in `env_dir`.
void Capture(const std::string& env_dir, const std::string& typed, const platform::RecordedFolders& folders,
             Progress& progress);

// Compares `base` (the newer side) with `comparison` (the older one).
void Compare(const Environment& base, const Environment& comparison, compare::Checks checks, ResultLists& lists,
             Progress& progress);

// A report file to write, started before the comparison; Trouble when it
// cannot be created.
class ReportOut {
 public:
  explicit ReportOut(const std::string& path);
  // Writes the report of the lists, whole or not at all.
  void Write(const ResultLists& lists, Progress& progress);

 private:
  std::string path_;
  std::optional<platform::AtomicFile> file_;
};

// Writes the report of the lists to `path` (as the disk spells it), whole
// or not at all.
void SaveReport(const std::string& path, const ResultLists& lists, Progress& progress);

}  // namespace cli
