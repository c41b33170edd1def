#include "capture/environment_file.h"

#include "platform/file_system.h"
#include "platform/text_codec.h"

namespace capture {
namespace {


bool IsRefusedByte(unsigned char c) {
  static constexpr std::string_view kRefused = "\\/:*?\"<>|";
  return c < 0x20 || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

void AppendSection(std::string& file, std::string_view head, const model::EnvironmentTable& table) {
  std::int32_t count = table.Readable();
  file.append(head).append("\r\n").append(std::to_string(count)).append("\r\n");
  for (std::int32_t slot = 0; slot < count; ++slot) {
    file.append(table.entries[static_cast<size_t>(slot)]).append("\r\n");
  }
}

}  // namespace

std::string_view EnvironmentName(std::string_view typed) { return typed.substr(0, typed.find('.')); }

bool IsAcceptableName(std::string_view name) {
  for (size_t i = 0; i < name.size(); ++i) {
    auto c = static_cast<unsigned char>(name[i]);
    if (platform::IsCp932LeadByte(c)) {
      ++i;  // the second byte may be any value, 0x5C and 0x7C included
    } else if (IsRefusedByte(c)) {
      return false;
    }
  }
  return true;
}

std::string EnvironmentFilePath(const std::string& env_dir, std::string_view typed) {
  return env_dir + platform::DiskName(EnvironmentName(typed)) + ".WSE";
}

std::string EnvironmentFileBytes(const model::EnvironmentTable& windows, const model::EnvironmentTable& system) {
  size_t size = 64;
  for (const auto* table : {&windows, &system}) {
    for (const auto& entry : table->entries) size += entry.size() + 2;
  }
  std::string file;
  file.reserve(size);
  AppendSection(file, "[* Windows Folder *]", windows);
  AppendSection(file, "[* System Folder *]", system);
  return file;
}

}  // namespace capture
