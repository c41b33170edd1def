#include "cli/listing.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "forms/texts.h"
#include "platform/text/text_codec.h"

namespace cli {
namespace {

// The parts of a listed file line, from its end: " \t  size \t  MM/DD/YYYY \t hh:mm:ss".
constexpr std::string_view kGap = " \t ";
constexpr size_t kTimeLength = 8;
constexpr size_t kDateLength = 10;

std::string_view WithoutLineFeed(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// "MM/DD/YYYY" and "hh:mm:ss" as "YYYY-MM-DDThh:mm:ss".
std::string IsoTime(std::string_view date, std::string_view time) {
  return std::string(date.substr(6, 4)) + "-" + std::string(date.substr(0, 2)) + "-" + std::string(date.substr(3, 2)) +
         "T" + std::string(time);
}

struct ListedEntry {
  std::string name;  // CP932, as listed
  bool folder = false;
  std::uint64_t size = 0;
  std::string written;  // "YYYY-MM-DDThh:mm:ss", local time as recorded
};

std::optional<ListedEntry> ParseFile(std::string_view line) {
  // name, gap, " " size, gap, " " date, gap, time
  const size_t tail = kGap.size() + 1 + kDateLength + kGap.size() + kTimeLength;
  if (line.size() < tail) return std::nullopt;
  const std::string_view time = line.substr(line.size() - kTimeLength);
  const std::string_view date = line.substr(line.size() - kTimeLength - kGap.size() - kDateLength, kDateLength);
  std::string_view rest = line.substr(0, line.size() - tail);
  const size_t gap = rest.rfind(" \t  ");
  if (gap == std::string_view::npos || !AllDigits(rest.substr(gap + 4))) return std::nullopt;
  ListedEntry entry;
  entry.name = std::string(rest.substr(0, gap));
  entry.size = std::stoull(std::string(rest.substr(gap + 4)));
  entry.written = IsoTime(date, time);
  return entry;
}

// One listed line read back: a listed entry is the entry line with its "*"
// and backslash bytes made spaces, and a line feed at its end when it was
// read from a file.
std::optional<ListedEntry> ParseListed(std::string_view line) {
  line = WithoutLineFeed(line);
  const std::string folder_mark = "\t " + texts::kFolderWord;
  if (line.ends_with(folder_mark)) {
    ListedEntry entry;
    entry.name = std::string(line.substr(0, line.size() - folder_mark.size()));
    entry.folder = true;
    return entry;
  }
  return ParseFile(line);
}

// A listed line per heading-delimited folder: calls `each` with the folder's
// name and the line.
void ForEachEntry(const platform::TStrings& list,
                  const std::function<void(const char* folder, std::string_view line)>& each) {
  const char* folder = "windows";
  for (std::string_view line : list) {
    if (line == texts::kWindowsHeading) {
      folder = "windows";
    } else if (line == texts::kSystemHeading) {
      folder = "system";
    } else {
      each(folder, line);
    }
  }
}

void JsonString(std::ostream& out, std::string_view utf8) {
  out << '"';
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out << '\\' << c;
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out << escaped;
    } else {
      out << c;
    }
  }
  out << '"';
}

void JsonTimes(std::ostream& out, const ListedEntry& entry) {
  out << "\"size\": " << entry.size << ", \"written\": ";
  JsonString(out, entry.written);
}

void JsonEntryStart(std::ostream& out, const char* folder, const ListedEntry& entry) {
  out << "{\"folder\": \"" << folder << "\", \"name\": ";
  std::optional<std::string> utf8 = platform::Utf8FromCp932(entry.name);
  JsonString(out, utf8 ? *utf8 : platform::DisplayUtf8FromCp932(entry.name));
  if (!utf8) {
    out << ", \"name_cp932\": \"";
    for (unsigned char c : entry.name) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02x", c);
      out << hex;
    }
    out << '"';
  }
  out << ", \"type\": \"" << (entry.folder ? "folder" : "file") << '"';
}

// A JSON array under its key, one entry a line.
class JsonArray {
 public:
  JsonArray(std::ostream& out, const char* key) : out_(out) { out_ << "  \"" << key << "\": ["; }
  // Where the next entry is written.
  std::ostream& Next() {
    out_ << (empty_ ? "\n    " : ",\n    ");
    empty_ = false;
    return out_;
  }
  void End() { out_ << (empty_ ? "]" : "\n  ]"); }

 private:
  std::ostream& out_;
  bool empty_ = true;
};

void JsonList(std::ostream& out, const char* key, const platform::TStrings& list) {
  JsonArray array(out, key);
  ForEachEntry(list, [&](const char* folder, std::string_view line) {
    std::optional<ListedEntry> entry = ParseListed(line);
    if (!entry) return;
    JsonEntryStart(array.Next(), folder, *entry);
    if (!entry->folder) {
      out << ", ";
      JsonTimes(out, *entry);
    }
    out << '}';
  });
  array.End();
}

void JsonChanged(std::ostream& out, const platform::TStrings& list) {
  JsonArray array(out, "changed");
  std::optional<ListedEntry> before;
  ForEachEntry(list, [&](const char* folder, std::string_view line) {
    std::optional<ListedEntry> entry = ParseListed(line);
    if (!before) {
      before = entry;
      return;
    }
    if (entry) {
      JsonEntryStart(array.Next(), folder, *entry);
      out << ", \"before\": {";
      JsonTimes(out, *before);
      out << "}, \"after\": {";
      JsonTimes(out, *entry);
      out << "}}";
    }
    before.reset();
  });
  array.End();
}

void ListingSection(std::ostream& out, const std::string& title, const platform::TStrings& list,
                    const std::function<const char*(int index)>& mark) {
  out << platform::TerminalFromCp932(title) << '\n';
  int index = 0;
  for (std::string_view line : list) {
    out << (IsFolderHeading(line) ? "" : mark(index++)) << platform::TerminalFromCp932(WithoutLineFeed(line)) << '\n';
  }
}

}  // namespace

void WriteListing(std::ostream& out, const ResultLists& lists) {
  ListingSection(out, texts::kReportDeletedTitle, lists.deleted, [](int) { return "- "; });
  ListingSection(out, texts::kReportAddedTitle, lists.added, [](int) { return "+ "; });
  ListingSection(out, texts::kReportDifferingTitle, lists.changed, [](int index) { return index % 2 ? "> " : "< "; });
}

void WriteJson(std::ostream& out, const ResultLists& lists) {
  out << "{\n";
  JsonList(out, "deleted", lists.deleted);
  out << ",\n";
  JsonList(out, "added", lists.added);
  out << ",\n";
  JsonChanged(out, lists.changed);
  out << "\n}\n";
}

}  // namespace cli
