#include "compare/environment_reader.h"

#include <filesystem>
#include <fstream>
#include <exception>
#include <limits>
#include <string>

#include "platform/file_system.h"

namespace compare {
namespace {

// Lines of a text file as text mode gives them: a line ends with "\n"
// whether the file has CR LF or LF; the last line may have no line feed.
class TextLines {
 public:
  explicit TextLines(const std::string& disk_path) : in_(disk_path, std::ios::binary) {}
  bool IsOpen() const { return in_.is_open(); }

  bool Next(std::string& line) {
    if (!std::getline(in_, line)) return false;
    if (!in_.eof()) {  // the line ended with its line feed
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line.push_back('\n');
    }
    return true;
  }

 private:
  std::ifstream in_;
};

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// A header line and a count line, then count entry lines (none while a
// cancel is pending). False when the file ends before them.
bool ReadSection(TextLines& lines, model::EnvironmentTable& table, bool cancel_pending) {
  std::string line;
  if (!lines.Next(line) || !lines.Next(line)) return false;
  table.count = ParseCount(line);
  table.entries.clear();
  for (std::int32_t i = 0; i < table.count && !cancel_pending; ++i) {
    if (!lines.Next(line)) return false;
    table.entries.push_back(line);
    table.owned = true;
  }
  return true;
}

}  // namespace

std::int32_t ParseCount(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  std::int64_t value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > kLimit + 1) value = kLimit + 1;
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(value > kLimit ? kLimit : value);
}

ReadOutcome ReadEnvironmentFile(std::string_view env_dir, std::string_view name, model::EnvironmentTable& windows,
                                model::EnvironmentTable& system, bool cancel_pending) {
  // Only a file of the start directory itself is read.
  if (name.find('/') != std::string_view::npos) return ReadOutcome::CannotOpen;
  std::string disk = platform::DiskPath(std::string(env_dir) + std::string(name));
  std::error_code ignored;
  if (disk.empty() || std::filesystem::is_directory(disk, ignored)) return ReadOutcome::CannotOpen;
  TextLines lines(disk);
  if (!lines.IsOpen()) return ReadOutcome::CannotOpen;

  try {
    for (model::EnvironmentTable* table : {&windows, &system}) {
      if (!ReadSection(lines, *table, cancel_pending)) return ReadOutcome::ReadFailure;
    }
  } catch (const std::exception&) {  // out of memory for a line or an entry
    return ReadOutcome::ReadFailure;
  }
  return cancel_pending ? ReadOutcome::Cancelled : ReadOutcome::Loaded;
}

}  // namespace compare
