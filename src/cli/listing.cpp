/*
 * Writes the three result lists either as marked lines for a terminal or as one JSON object. The
 * terminal path prints the lines as listed, headings included, and only converts their encoding.
 * The JSON path first runs each list through EntriesOf, which parses the lines and turns the
 * headings into a folder for each entry. The Json helpers then write straight to the output in
 * pieces, so commas and braces come out right only if they are called in the order used here.
 */
#include "cli/listing.h"

#include <cstdio>
#include <functional>
#include <string_view>
#include <vector>

#include "cli/listed_entry.h"
#include "forms/texts.h"
#include "platform/text/text_codec.h"

namespace cli {
namespace {

std::string_view WithoutLineFeed(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  return line;
}

// The entries of a list with their folder, the headings taken out.
struct FolderEntry {
  const char* folder;
  ListedEntry entry;
};

// The folder carries over from the last heading seen, and is "windows" before any heading. It
// points to a string literal, so the entries may outlive the list.
std::vector<FolderEntry> EntriesOf(const platform::TStrings& list) {
  std::vector<FolderEntry> entries;
  const char* folder = "windows";
  for (std::string_view line : list) {
    if (line == texts::kWindowsHeading) {
      folder = "windows";
    } else if (line == texts::kSystemHeading) {
      folder = "system";
    } else {
      entries.push_back({folder, ParseListedLine(line)});
    }
  }
  return entries;
}

void JsonString(Output& out, std::string_view utf8) {
  out << '"';
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out << '\\' << static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out << std::string_view(escaped);
    } else {
      out << static_cast<char>(c);
    }
  }
  out << '"';
}

// "key": the text in UTF-8, and "key_cp932" with its bytes in hex when they
// are not valid CP932.
void JsonText(Output& out, std::string_view key, std::string_view cp932) {
  // The strict conversion decides whether the hex copy is needed; the display form is used only
  // when it fails.
  std::optional<std::string> utf8 = platform::Utf8FromCp932(cp932);
  out << '"' << key << "\": ";
  JsonString(out, utf8 ? *utf8 : platform::DisplayUtf8FromCp932(cp932));
  if (utf8) return;
  out << ", \"" << key << "_cp932\": \"";
  for (unsigned char c : cp932) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    out << std::string_view(hex, 2);
  }
  out << '"';
}

// Writes bare members, with no braces and no comma in front: JsonList puts them inside the entry,
// JsonChanged inside "before" and "after".
void JsonFileFacts(Output& out, const ListedEntry& entry) {
  if (std::optional<std::uint64_t> size = RecordedSize(entry.size)) {
    out << "\"size\": " << std::to_string(*size);
  } else {
    // Here "size" becomes a JSON string instead of a number, so a reader must accept both.
    JsonText(out, "size", entry.size);
  }
  out << ", ";
  if (std::optional<std::string> written = IsoTime(entry.date, entry.time)) {
    out << "\"written\": ";
    JsonString(out, *written);
  } else {
    JsonText(out, "written", entry.date + " " + entry.time);
  }
}

const char* TypeOf(const ListedEntry& entry) {
  switch (entry.kind) {
    case ListedEntry::Kind::File:
      return "file";
    case ListedEntry::Kind::Folder:
      return "folder";
    case ListedEntry::Kind::Unknown:
      break;
  }
  return "unknown";
}

void JsonEntryStart(Output& out, const FolderEntry& at) {
  out << "{\"folder\": \"" << at.folder << "\", ";
  JsonText(out, "name", at.entry.name);
  out << ", \"type\": \"" << TypeOf(at.entry) << '"';
}

// A JSON array under its key, one entry a line.
class JsonArray {
 public:
  JsonArray(Output& out, const char* key) : out_(out) { out_ << "  \"" << key << "\": ["; }
  // Where the next entry is written.
  Output& Next() {
    // The separator goes before an entry, as it is not known whether another follows. An array
    // without entries closes as [] on the same line.
    out_ << (empty_ ? "\n    " : ",\n    ");
    empty_ = false;
    return out_;
  }
  void End() { out_ << (empty_ ? "]" : "\n  ]"); }

 private:
  Output& out_;
  bool empty_ = true;
};

void JsonList(Output& out, const char* key, const platform::TStrings& list) {
  JsonArray array(out, key);
  for (const FolderEntry& at : EntriesOf(list)) {
    JsonEntryStart(array.Next(), at);
    if (at.entry.kind == ListedEntry::Kind::File) {
      out << ", ";
      JsonFileFacts(out, at.entry);
    }
    out << '}';
  }
  array.End();
}

// The changed list holds its lines in pairs: the older line, the newer one.
void JsonChanged(Output& out, const platform::TStrings& list) {
  JsonArray array(out, "changed");
  const std::vector<FolderEntry> entries = EntriesOf(list);
  // Headings are already gone, so pairs sit at 0 and 1, 2 and 3, and so on. Testing before + 1
  // keeps the read of the newer line in range, also for an empty list.
  for (size_t before = 0; before + 1 < entries.size(); before += 2) {
    const FolderEntry& after = entries[before + 1];
    // Name, folder and type come from the newer line; the older one gives only its size and time.
    JsonEntryStart(array.Next(), after);
    out << ", \"before\": {";
    JsonFileFacts(out, entries[before].entry);
    out << "}, \"after\": {";
    JsonFileFacts(out, after.entry);
    out << "}}";
  }
  array.End();
}

void ListingSection(Output& out, const std::string& title, const platform::TStrings& list,
                    const std::function<const char*(int index)>& mark) {
  out.Text(platform::TerminalFromCp932(title)) << '\n';
  int index = 0;
  for (std::string_view line : list) {
    // Headings get no mark and don't advance the index, so the older line of each pair keeps an
    // even index and "<", whatever headings stand between.
    out << (IsFolderHeading(line) ? "" : mark(index++));
    out.Text(platform::TerminalFromCp932(WithoutLineFeed(line))) << '\n';
  }
}

}  // namespace

void WriteListing(Output& out, const ResultLists& lists, const std::string& folders_note) {
  if (!folders_note.empty()) out.Text(platform::LocaleFromUtf8(folders_note)) << '\n';
  ListingSection(out, texts::kReportDeletedTitle, lists.deleted, [](int) { return "- "; });
  ListingSection(out, texts::kReportAddedTitle, lists.added, [](int) { return "+ "; });
  ListingSection(out, texts::kReportDifferingTitle, lists.changed, [](int index) { return index % 2 ? "> " : "< "; });
}

void WriteJson(Output& out, const ResultLists& lists) {
  out << "{\n";
  JsonList(out, "deleted", lists.deleted);
  out << ",\n";
  JsonList(out, "added", lists.added);
  out << ",\n";
  JsonChanged(out, lists.changed);
  out << "\n}\n";
}

}  // namespace cli
