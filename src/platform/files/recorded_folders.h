// Which two folders a capture records: those of a Wine prefix, or, when no
// prefix is named and ~/.wine is none, /etc and the folder of the C library.
//
// The System folder of a prefix is drive_c/windows/syswow64 when that folder
// holds anything (the 32-bit system of a 64-bit prefix, where 32-bit
// installers put their files), else drive_c/windows/system32 (the only
// system of a 32-bit prefix, the 64-bit one of a prefix made by wine64
// alone, whose syswow64 is empty). NUPELUKA_SYSTEM_FOLDER=system32 or
// =syswow64 chooses the other one.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class FolderSource {
  NamedPrefix,  // the prefix that $WINEPREFIX names
  HomePrefix,   // ~/.wine
  LinuxSystem,  // /etc and the C library's folder
};

// What a named prefix lacks to be a Wine prefix.
enum class PrefixFault {
  None,
  Missing,          // nothing bears the name
  NotAFolder,       // a file, or something else than a folder
  NoWindowsFolder,  // a folder without drive_c/windows
};

// The variable that chooses the System folder of a prefix.
inline constexpr const char* kSystemFolderVariable = "NUPELUKA_SYSTEM_FOLDER";

struct RecordedFolders {
  FolderSource source = FolderSource::LinuxSystem;
  std::string prefix;   // the Wine prefix; empty for the Linux system
  std::string windows;  // as the disk spells them
  std::string system;
};

struct FolderChoice {
  std::string named_prefix;  // $WINEPREFIX when set and not empty
  PrefixFault fault = PrefixFault::None;
  // NUPELUKA_SYSTEM_FOLDER when it names neither system32 nor syswow64;
  // with it the folders are those of a prefix, as if it were not set.
  std::optional<std::string> unknown_system_folder;
  // The folders recorded; with a fault, those the named prefix would have,
  // so that a prefix gone while the windowed program runs is not replaced
  // by other folders: their listing fails.
  RecordedFolders folders;
};

// The folders of the prefix $WINEPREFIX names (a Wine prefix holds
// drive_c/windows), else those of ~/.wine when it is one, else /etc and the
// C library's folder.
FolderChoice ChooseRecordedFolders();

// One line (UTF-8) that tells why the choice records no prefix, or names an
// unknown System folder; empty when nothing is wrong. `named_by` is what
// named the prefix ("WINEPREFIX" or "--prefix").
std::string FolderChoiceProblem(const FolderChoice& choice, const std::string& named_by, bool japanese);

// The folder of the loaded C library, for example /usr/lib/x86_64-linux-gnu.
std::string CLibraryDirectory();

}  // namespace platform
