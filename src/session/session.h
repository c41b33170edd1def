// What the windows share: the start directory, the base environment, the
// main window's hidden list boxes that sort a scan, the flags that keep the
// windows out of each other's way, and the progress animation's counters.
// The main window shows them under their own names.
#pragma once

#include <cstdint>
#include <string>

#include "model/environment_table.h"

namespace platform {
class TListBox;
}

struct Session {
  std::string EnvDir;  // start directory with a trailing "/", as the disk spells it

  // Base environment.
  model::EnvironmentTable WinFiles;
  model::EnvironmentTable SysFiles;

  platform::TListBox* FileList = nullptr;    // sorting device of the Windows-folder scan
  platform::TListBox* FolderList = nullptr;  // sorting device of the System-folder scan

  bool bGuiShow = false;     // progress window visible
  bool bResultShow = false;  // result window visible
  bool bDeleteShow = false;  // delete dialog visible
  bool bCancel = false;      // the user asked to stop the running work

  // Progress animation.
  std::int32_t HamuIndex = 0;
  std::int32_t HamuCount = 0;
};
