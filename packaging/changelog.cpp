/*
 * Reads a changelog line by line into entries and renders them as XML. A heading opens an entry,
 * items and their continuations fill it, and the trailer dates and closes it. Entries keep the
 * order of the text in both directions, and a line that fits no expected form stops the reading
 * with an exception.
 */
#include "changelog.h"

#include <array>
#include <regex>
#include <stdexcept>

namespace changelog {
namespace {

// Captures the version: "nupeluka (1.2) unstable; urgency=low" gives "1.2".
const std::regex kHeading(R"(^\S+ \(([^ ()]+)\) [^;]+; .*$)");
const std::regex kItem(R"(^  \* (.*)$)");
// Four spaces and then a non-blank, so an item line, with its star in the third column, cannot
// match.
const std::regex kContinuation(R"(^    (\S.*)$)");
const std::regex kTrailer(R"(^ -- .+ <.+>  \w{3}, (\d{1,2}) (\w{3}) (\d{4}) \d\d:\d\d:\d\d [+-]\d{4}$)");

// "7", "Dec", "2026" as "2026-12-07".
std::string IsoDate(const std::string& day, const std::string& month_name, const std::string& year) {
  static const std::array<std::string, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                      "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (size_t index = 0; index < kMonths.size(); ++index) {
    if (kMonths[index] == month_name) {
      std::string month = std::to_string(index + 1);
      // Pads to two digits: "7" gets 2 - 1 = 1 zero. The unsigned subtraction needs a day of at
      // most two characters, which the trailer's pattern ensures.
      return year + "-" + std::string(2 - month.size(), '0') + month + "-" + std::string(2 - day.size(), '0') + day;
    }
  }
  throw std::runtime_error("the changelog names no month " + month_name);
}

// Works on one source character at a time, so the ampersands it writes are not escaped again:
// "a<b" becomes "a&lt;b".
std::string EscapedXml(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

}  // namespace

std::vector<Entry> Read(std::istream& text) {
  std::vector<Entry> entries;
  bool in_entry = false;
  std::string line;
  for (int number = 1; std::getline(text, line); ++number) {
    std::smatch match;
    // Blank lines are allowed anywhere, yet still counted, so the number in an error matches the
    // text.
    if (line.empty()) continue;
    if (!in_entry && std::regex_match(line, match, kHeading)) {
      entries.push_back({match[1], "", {}});
      in_entry = true;
    } else if (in_entry && std::regex_match(line, match, kItem)) {
      // The state decides which patterns are tried: outside an entry only a heading fits, inside
      // one a second heading is an error.
      entries.back().changes.push_back(match[1]);
    } else if (in_entry && !entries.back().changes.empty() && std::regex_match(line, match, kContinuation)) {
      // Requires an earlier item to extend; the line break and indentation shrink to one space.
      entries.back().changes.back() += " " + match[1].str();
    } else if (in_entry && std::regex_match(line, match, kTrailer)) {
      entries.back().date = IsoDate(match[1], match[2], match[3]);
      in_entry = false;
    } else {
      throw std::runtime_error("changelog line " + std::to_string(number) + " is not in its format: " + line);
    }
  }
  if (in_entry) throw std::runtime_error("the changelog's last entry has no closing line");
  if (entries.empty()) throw std::runtime_error("the changelog has no entry");
  return entries;
}

std::string ReleasesXml(const std::vector<Entry>& entries, int indent) {
  auto line = [&](int depth, const std::string& content) {
    // With an indent of 2, an item at depth 4 starts after 2 + 2 * 4 = 10 spaces.
    return std::string(static_cast<size_t>(indent + 2 * depth), ' ') + content + "\n";
  };
  std::string xml = line(0, "<releases>");
  for (const Entry& entry : entries) {
    xml += line(1, "<release version=\"" + EscapedXml(entry.version) + "\" date=\"" + entry.date + "\">");
    xml += line(2, "<description>");
    xml += line(3, "<ul>");
    for (const std::string& change : entry.changes) xml += line(4, "<li>" + EscapedXml(change) + "</li>");
    xml += line(3, "</ul>");
    xml += line(2, "</description>");
    xml += line(1, "</release>");
  }
  return xml + line(0, "</releases>");
}

}  // namespace changelog
