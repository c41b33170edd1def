// The main window: its buttons, the base environment, the start directory
// and the state flags that keep the windows out of each other's way.
#pragma once

#include <cstdint>
#include <string>

#include "model/environment_table.h"
#include "platform/toolkit/forms.h"

class TForm1 : public platform::TForm {
 public:
  TForm1();

  platform::TButton* SaveEnvButton;
  platform::TButton* RelationEnvButton;
  platform::TButton* EndButton;
  platform::TButton* MinimaizedButton;
  platform::TListBox* FileList;    // sorting device of the Windows-folder scan
  platform::TListBox* FolderList;  // sorting device of the System-folder scan
  platform::TButton* Button1;

  // Base environment.
  model::EnvironmentTable WinFiles;
  model::EnvironmentTable SysFiles;
  std::string EnvDir;  // start directory with a trailing "/", as the disk spells it
  std::int32_t& WinCount = WinFiles.count;
  std::int32_t& SysCount = SysFiles.count;

  // Shared state flags.
  bool& bWinAlloc = WinFiles.owned;
  bool& bSysAlloc = SysFiles.owned;
  bool bGuiShow = false;     // progress window visible
  bool bResultShow = false;  // result window visible
  bool bDeleteShow = false;  // delete dialog visible
  bool bCancel = false;      // the user asked to stop the running work

  // Progress animation.
  std::int32_t HamuIndex = 0;
  std::int32_t HamuCount = 0;

  void FormCreate(platform::TObject* Sender);
  void SaveEnvButtonClick(platform::TObject* Sender);
  void RelationEnvButtonClick(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void EndButtonClick(platform::TObject* Sender);
  void MinimaizedButtonClick(platform::TObject* Sender);

  void GetWindowsFiles();
  // The progress tick: every 301st call, or the call after HamuCount was set
  // above 300, changes the frame; the latter always lets messages through,
  // the former when the last tick to do so is a few milliseconds old.
  void MoveHamu();
};
