// Which two folders a capture records: those of a Wine prefix, or, when no
// prefix is named and ~/.wine is none, /etc and the folder of the C library.
#pragma once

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

struct RecordedFolders {
  FolderSource source = FolderSource::LinuxSystem;
  std::string windows;  // as the disk spells them
  std::string system;
};

struct FolderChoice {
  std::string named_prefix;  // $WINEPREFIX when set and not empty
  PrefixFault fault = PrefixFault::None;
  // The folders recorded; with a fault, the Linux system's, which the
  // windowed program still records then.
  RecordedFolders folders;
};

// The folders of the prefix $WINEPREFIX names (a Wine prefix holds
// drive_c/windows), else those of ~/.wine when it is one, else /etc and the
// C library's folder.
FolderChoice ChooseRecordedFolders();

// The folder of the loaded C library, for example /usr/lib/x86_64-linux-gnu.
std::string CLibraryDirectory();

}  // namespace platform
