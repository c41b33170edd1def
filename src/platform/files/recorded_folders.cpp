/*
 * Decides which Windows and System folders are recorded, from two environment variables, the home
 * folder and the disk. A named prefix wins even when it is faulty, then a sound ~/.wine, then the
 * Linux folders. The choice carries its faults as data, and a separate step words them, so
 * choosing itself never fails. Nothing is cached: each choice reads the environment and the disk
 * anew.
 */
#include "platform/files/recorded_folders.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <string_view>

#include "platform/files/file_system.h"

namespace platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WindowsFolderOf(const std::string& prefix) { return prefix + "/drive_c/windows"; }

PrefixFault FaultOf(const std::string& prefix) {
  struct stat st {};
  // Any failure of stat counts as missing, a dangling link or a denied path included. Links are
  // followed, so a link to a prefix serves as one.
  if (stat(prefix.c_str(), &st) != 0) return PrefixFault::Missing;
  if (!S_ISDIR(st.st_mode)) return PrefixFault::NotAFolder;
  return IsDirectory(WindowsFolderOf(prefix)) ? PrefixFault::None : PrefixFault::NoWindowsFolder;
}

// Whether the folder lists anything but "." and "..".
bool HoldsAnything(const std::string& path) {
  FolderReader reader;
  // A folder that cannot be opened counts as empty, which makes PrefixFolders settle on system32.
  if (!reader.Open(path)) return false;
  bool directory_hint = false;
  while (const char* name = reader.Next(directory_hint)) {
    if (std::string_view(name) != "." && std::string_view(name) != "..") return true;
  }
  return false;
}

// The System folder that NUPELUKA_SYSTEM_FOLDER names; nothing for a value
// that names neither.
std::optional<std::string> NamedSystemFolder(std::string_view value) {
  if (value == "system32" || value == "syswow64") return std::string(value);
  return std::nullopt;
}

// The System folder the variable named, else syswow64 when it holds
// anything, else system32.
RecordedFolders PrefixFolders(FolderSource source, const std::string& prefix,
                              const std::optional<std::string>& named_system) {
  const std::string windows = WindowsFolderOf(prefix);
  // A named system folder is taken without looking whether it exists.
  const std::string system =
      named_system ? *named_system : HoldsAnything(windows + "/syswow64") ? "syswow64" : "system32";
  return {source, prefix, windows, windows + "/" + system};
}

RecordedFolders LinuxSystemFolders() { return {FolderSource::LinuxSystem, "", "/etc", CLibraryDirectory()}; }

std::string PrefixFaultText(PrefixFault fault, bool japanese) {
  switch (fault) {
    case PrefixFault::Missing:
      return japanese ? "そのようなフォルダーはありません" : "there is no such folder";
    case PrefixFault::NotAFolder:
      return japanese ? "フォルダーではありません" : "it is not a folder";
    case PrefixFault::NoWindowsFolder:
    // None shares this text only to complete the switch; FolderChoiceProblem asks for a text when
    // there is a fault.
    case PrefixFault::None:
      break;
  }
  return japanese ? "drive_c/windows フォルダーがありません" : "it holds no drive_c/windows folder";
}

}  // namespace

FolderChoice ChooseRecordedFolders() {
  FolderChoice choice;
  std::optional<std::string> named_system;
  // An empty variable counts as unset, here and for the two below.
  if (const char* chosen = std::getenv(kSystemFolderVariable); chosen && *chosen) {
    named_system = NamedSystemFolder(chosen);
    if (!named_system) choice.unknown_system_folder = chosen;
  }
  if (const char* named = std::getenv("WINEPREFIX"); named && *named) {
    choice.named_prefix = named;
    choice.fault = FaultOf(choice.named_prefix);
    // A named prefix is never swapped for other folders: those it would
    // have, when it is none, fail to be listed.
    choice.folders = PrefixFolders(FolderSource::NamedPrefix, choice.named_prefix, named_system);
    return choice;
  }
  const char* home = std::getenv("HOME");
  const std::string home_prefix = home && *home ? std::string(home) + "/.wine" : std::string();
  // A ~/.wine that is no prefix is passed over without a fault, since nobody named it. Without a
  // home the path stays empty, so "/.wine" is not tried. The named system folder has no effect on
  // the Linux folders.
  choice.folders = !home_prefix.empty() && FaultOf(home_prefix) == PrefixFault::None
                       ? PrefixFolders(FolderSource::HomePrefix, home_prefix, named_system)
                       : LinuxSystemFolders();
  return choice;
}

std::string FolderChoiceProblem(const FolderChoice& choice, const std::string& named_by, bool japanese) {
  // One problem is told at a time, and a faulty prefix comes before an unknown system folder.
  if (choice.fault != PrefixFault::None) {
    const std::string named = named_by + " " + choice.named_prefix;
    return named + (japanese ? " は Wine のプレフィックスではありません: " : " is not a Wine prefix: ") +
           PrefixFaultText(choice.fault, japanese);
  }
  if (choice.unknown_system_folder) {
    const std::string named = std::string(kSystemFolderVariable) + "=" + *choice.unknown_system_folder;
    return named + (japanese ? " は system32 でも syswow64 でもありません" : " names neither system32 nor syswow64");
  }
  return {};
}

std::string CLibraryDirectory() {
  Dl_info info{};
  // The loader tells which file holds getenv, a function of the C library, and so where that
  // library was loaded from.
  if (dladdr(reinterpret_cast<void*>(&std::getenv), &info) && info.dli_fname) {
    char resolved[PATH_MAX];
    // Links are resolved first, so the folder is the one where the library file really lies, not
    // one that holds a link to it.
    if (realpath(info.dli_fname, resolved)) {
      std::string path = resolved;
      auto slash = path.rfind('/');
      // "/usr/lib/libc.so.6" gives "/usr/lib". A file directly under the root would leave an empty
      // path and takes the fallback instead.
      if (slash != std::string::npos && slash > 0) return path.substr(0, slash);
    }
  }
  return "/usr/lib";
}

}  // namespace platform
