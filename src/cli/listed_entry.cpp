/*
 * Takes a listed line apart from its end and reads the recorded texts as numbers and times.
 * ParseListedLine only splits, keeping size, date and time as text. RecordedSize and IsoTime check
 * those texts later and return nothing for one that does not fit, so the caller still has the text
 * to show.
 */
#include "cli/listed_entry.h"

#include <limits>

#include "forms/texts.h"

namespace cli {
namespace {

constexpr std::string_view kSizeGap = " \t  ";  // " \t *" and " \t \\" as listed
constexpr std::string_view kTimeGap = " \t ";

// Splits `rest` at the last `gap`: what follows it goes to `part`.
bool TakeLast(std::string_view& rest, std::string_view gap, std::string& part) {
  const size_t at = rest.rfind(gap);
  // Without the gap, neither `rest` nor `part` is changed.
  if (at == std::string_view::npos) return false;
  part = std::string(rest.substr(at + gap.size()));
  rest = rest.substr(0, at);
  return true;
}

bool DigitsAt(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    // A '9' in the pattern takes any digit; other characters must match themselves.
    if (pattern[i] == '9' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

}  // namespace

ListedEntry ParseListedLine(std::string_view line) {
  if (line.ends_with('\n')) line.remove_suffix(1);
  ListedEntry entry;
  const std::string folder_mark = "\t " + texts::kFolderWord;
  if (line.ends_with(folder_mark)) {
    entry.kind = ListedEntry::Kind::Folder;
    entry.name = std::string(line.substr(0, line.size() - folder_mark.size()));
    return entry;
  }
  std::string_view rest = line;
  if (TakeLast(rest, kTimeGap, entry.time) && TakeLast(rest, kSizeGap, entry.date) &&
      TakeLast(rest, kSizeGap, entry.size)) {
    entry.kind = ListedEntry::Kind::File;
    entry.name = std::string(rest);
    return entry;
  }
  // Built afresh, because a split that failed midway has already filled time or date.
  return ListedEntry{ListedEntry::Kind::Unknown, std::string(line), {}, {}, {}};
}

std::optional<std::uint64_t> RecordedSize(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t value = 0;
  for (char digit : text) {
    const auto d = static_cast<std::uint64_t>(digit - '0');
    // Tested before the multiplication, so that value * 10 + d cannot wrap.
    if (value > (kMax - d) / 10) return std::nullopt;
    value = value * 10 + d;
  }
  if (!negative) return value;
  constexpr std::uint64_t k2To31 = std::uint64_t{1} << 31;
  if (value > k2To31) return std::nullopt;
  // "-1" gives 4294967295, while "-0" must stay 0 and not become 2^32.
  return value == 0 ? 0 : (std::uint64_t{1} << 32) - value;
}

std::optional<std::string> IsoTime(std::string_view date, std::string_view time) {
  if (!DigitsAt(date, "99/99/9999") || !DigitsAt(time, "99:99:99")) return std::nullopt;
  // "12/31/2024" and "08:05:09" give "2024-12-31T08:05:09".
  return std::string(date.substr(6, 4)) + "-" + std::string(date.substr(0, 2)) + "-" + std::string(date.substr(3, 2)) +
         "T" + std::string(time);
}

}  // namespace cli
