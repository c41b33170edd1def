#include "results/report.h"

#include "forms/texts.h"

namespace results {
namespace {

struct Section {
  const std::string& title;
  const std::string& tag;
  std::string_view line_end;  // sections 2 and 3 put a TAB before CR LF
  const std::vector<std::string>& lines;
};

std::string TitleLine(const std::string& title) { return "\r\n" + title + "\r\n"; }

// A list line written as held (a trailing line feed stays before the tag).
std::string TaggedLine(const std::string& line, const Section& section) {
  std::string tagged;
  tagged.reserve(line.size() + section.tag.size() + section.line_end.size() + 1);
  tagged.append(line).append(" ").append(section.tag).append(section.line_end);
  return tagged;
}

bool WriteLine(platform::TFileStream& file, const std::string& line) {
  return file.Write(line) == static_cast<int>(line.size());
}

bool WriteSection(platform::TFileStream& file, const Section& section) {
  if (!WriteLine(file, TitleLine(section.title))) return false;
  for (const std::string& line : section.lines) {
    if (!WriteLine(file, TaggedLine(line, section))) return false;
  }
  return true;
}

}  // namespace

std::string ReportFileName(std::string_view chosen) { return std::string(chosen) + texts::kReportSuffix; }

bool WriteReport(platform::TFileStream& file, const ReportLists& lists,
                 const std::function<void()>& before_section) {
  const Section sections[] = {
      {texts::kReportDeletedTitle, texts::kReportDeletedTag, "\r\n", lists.deleted},
      {texts::kReportAddedTitle, texts::kReportAddedTag, "\t\r\n", lists.added},
      {texts::kReportDifferingTitle, texts::kReportDifferingTag, "\t\r\n", lists.differing},
  };
  for (const Section& section : sections) {
    before_section();
    if (!WriteSection(file, section)) return false;
  }
  return true;
}

}  // namespace results
