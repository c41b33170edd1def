#include "results/report.h"

#include "forms/texts.h"

namespace results {
namespace {

// A list line is written as held (a trailing line feed stays before the
// tag), then a space, the tag and the line end.
struct Section {
  const std::string& title;
  const std::string& tag;
  std::string_view line_end;  // sections 2 and 3 put a TAB before CR LF
  const platform::TStrings& lines;
};

std::string TitleLine(const std::string& title) { return "\r\n" + title + "\r\n"; }

bool WriteSection(platform::AtomicFile& file, const Section& section, progress::Progress& progress) {
  if (!file.Write(TitleLine(section.title))) return false;
  for (std::string_view line : section.lines) {
    progress.Tick();
    if (!file.Write(line) || !file.Write(" ") || !file.Write(section.tag) || !file.Write(section.line_end)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string ReportFileName(std::string_view chosen) { return std::string(chosen) + texts::kReportSuffix; }

bool WriteReport(platform::AtomicFile& file, const ReportLists& lists, progress::Progress& progress) {
  const Section sections[] = {
      {texts::kReportDeletedTitle, texts::kReportDeletedTag, "\r\n", lists.deleted},
      {texts::kReportAddedTitle, texts::kReportAddedTag, "\t\r\n", lists.added},
      {texts::kReportDifferingTitle, texts::kReportDifferingTag, "\t\r\n", lists.differing},
  };
  for (const Section& section : sections) {
    progress.Tick();
    if (!WriteSection(file, section, progress)) return false;
  }
  return true;
}

}  // namespace results
