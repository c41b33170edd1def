/*
 * Turns typed text into a name and a path, and two tables into the bytes of an environment file.
 * The bytes go out through a sink in small pieces, and the first refusal ends the writing.
 */
#include "capture/environment_file.h"

#include "platform/files/file_system.h"
#include "platform/text/characters.h"

namespace capture {
namespace {

// Takes an unsigned char: as a signed one, a byte from 0x80 up would be negative and pass for a
// control character.
bool IsRefusedByte(unsigned char c) {
  static constexpr std::string_view kRefused = "\\/:*?\"<>|";
  return c < 0x20 || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

bool WriteSection(const FileSink& sink, std::string_view head, const model::EnvironmentTable& table,
                  const std::function<void()>& tick) {
  // Read once, so the count line and the loop agree.
  std::int32_t count = table.Readable();
  if (!sink(std::string(head) + "\r\n" + std::to_string(count) + "\r\n")) return false;
  for (std::int32_t slot = 0; slot < count; ++slot) {
    tick();
    if (!sink(table.entries[static_cast<size_t>(slot)]) || !sink("\r\n")) return false;
  }
  return true;
}

}  // namespace

// Without a "." find gives npos and substr keeps the whole text; "a.b.c" gives "a".
std::string_view EnvironmentName(std::string_view typed) { return typed.substr(0, typed.find('.')); }

bool IsAcceptableName(std::string_view name) {
  // The second byte of a double-byte character may be any value, 0x5C and
  // 0x7C included.
  for (size_t i = 0; i < name.size(); i += platform::Cp932CharacterLength(name, i, platform::SecondByte::Any)) {
    if (IsRefusedByte(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

std::string SavePath(const std::string& env_dir, std::string_view typed) {
  return env_dir + platform::DiskName(EnvironmentName(typed)).bytes + ".WSE";
}

bool WriteEnvironmentFile(const FileSink& sink, const model::EnvironmentTable& windows,
                          const model::EnvironmentTable& system, const std::function<void()>& tick) {
  return WriteSection(sink, "[* Windows Folder *]", windows, tick) &&
         WriteSection(sink, "[* System Folder *]", system, tick);
}

}  // namespace capture
