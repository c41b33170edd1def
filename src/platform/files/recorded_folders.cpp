#include "platform/files/recorded_folders.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

namespace platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WindowsFolderOf(const std::string& prefix) { return prefix + "/drive_c/windows"; }

PrefixFault FaultOf(const std::string& prefix) {
  struct stat st {};
  if (stat(prefix.c_str(), &st) != 0) return PrefixFault::Missing;
  if (!S_ISDIR(st.st_mode)) return PrefixFault::NotAFolder;
  return IsDirectory(WindowsFolderOf(prefix)) ? PrefixFault::None : PrefixFault::NoWindowsFolder;
}

RecordedFolders PrefixFolders(FolderSource source, const std::string& prefix) {
  const std::string windows = WindowsFolderOf(prefix);
  return {source, windows, windows + "/system32"};
}

RecordedFolders LinuxSystemFolders() { return {FolderSource::LinuxSystem, "/etc", CLibraryDirectory()}; }

}  // namespace

FolderChoice ChooseRecordedFolders() {
  FolderChoice choice;
  if (const char* named = std::getenv("WINEPREFIX"); named && *named) {
    choice.named_prefix = named;
    choice.fault = FaultOf(choice.named_prefix);
    choice.folders = choice.fault == PrefixFault::None ? PrefixFolders(FolderSource::NamedPrefix, choice.named_prefix)
                                                       : LinuxSystemFolders();
    return choice;
  }
  const char* home = std::getenv("HOME");
  const std::string home_prefix = home && *home ? std::string(home) + "/.wine" : std::string();
  choice.folders = !home_prefix.empty() && FaultOf(home_prefix) == PrefixFault::None
                       ? PrefixFolders(FolderSource::HomePrefix, home_prefix)
                       : LinuxSystemFolders();
  return choice;
}

std::string CLibraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&std::getenv), &info) && info.dli_fname) {
    char resolved[PATH_MAX];
    if (realpath(info.dli_fname, resolved)) {
      std::string path = resolved;
      auto slash = path.rfind('/');
      if (slash != std::string::npos && slash > 0) return path.substr(0, slash);
    }
  }
  return "/usr/lib";
}

}  // namespace platform
