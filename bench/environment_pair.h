// Two environment files to compare, "now.WSE" (the current one) and
// "earlier.WSE", as the benchmarks of the comparison make them.
//
// About 30 % of the entries differ: a tenth is only in the earlier file, a
// tenth only in the current one, a tenth differs in size or date. The names
// are spread over the 36 buckets ("spread"), or all in one bucket
// ("bucket"), or all after the buckets, symbols and double-byte names
// ("rest").
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace bench {

inline std::string EntryLine(const std::string& name, int size, int day) {
  return name + " \t *" + std::to_string(size) + " \t \\01/" + (day < 10 ? "0" : "") + std::to_string(day) +
         "/2000 \t 12:00:00";
}

// The i-th of n names in table order.
inline std::string EntryName(const std::string& layout, int i, int n) {
  char number[16];
  std::snprintf(number, sizeof number, "%07d", i);
  if (layout == "bucket") return std::string("file") + number + ".dll";
  if (layout == "rest") return (i < n / 2 ? std::string("_") : std::string("\x82\xA0")) + number + ".tmp";
  constexpr std::string_view kKeys = "0123456789abcdefghijklmnopqrstuvwxyz";
  const size_t key = static_cast<size_t>(static_cast<long long>(i) * 37 / n);
  if (key < kKeys.size()) return kKeys[key] + std::string(number) + ".dat";
  return (i % 2 ? std::string("_") : std::string("\x82\xA0")) + number + ".tmp";
}

// Writes both files into `dir`, section by section; returns the bytes of
// their entry lines (without line ends).
inline long long WriteEnvironmentPair(const std::filesystem::path& dir, const std::string& layout, int entries) {
  std::ofstream now(dir / "now.WSE", std::ios::binary), earlier(dir / "earlier.WSE", std::ios::binary);
  long long line_bytes = 0;
  const int sizes[] = {entries * 7 / 10, entries - entries * 7 / 10};
  const char* headers[] = {"[* Windows Folder *]", "[* System Folder *]"};
  for (int section = 0; section < 2; ++section) {
    const int n = sizes[section];
    std::string now_lines, earlier_lines;
    int now_count = 0, earlier_count = 0;
    for (int i = 0; i < n; ++i) {
      const std::string name = EntryName(layout, i, n);
      const int kind = i % 10;  // 0: deleted, 1: added, 2: changed
      if (kind != 0) {
        std::string line = EntryLine(name, kind == 2 && i % 20 == 2 ? i + 1 : i, kind == 2 && i % 20 == 12 ? 2 : 1);
        line_bytes += static_cast<long long>(line.size());
        now_lines += line + "\r\n";
        ++now_count;
      }
      if (kind != 1) {
        std::string line = EntryLine(name, i, 1);
        line_bytes += static_cast<long long>(line.size());
        earlier_lines += line + "\r\n";
        ++earlier_count;
      }
    }
    now << headers[section] << "\r\n" << now_count << "\r\n" << now_lines;
    earlier << headers[section] << "\r\n" << earlier_count << "\r\n" << earlier_lines;
  }
  return line_bytes;
}

}  // namespace bench
