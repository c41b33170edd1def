// The main window: its buttons, the base environment, the start directory
// and the state flags that keep the windows out of each other's way.
#pragma once

#include <cstdint>
#include <string>

#include "model/environment_table.h"
#include "platform/toolkit/forms.h"
#include "session/session.h"

class TForm1 : public platform::TForm {
 private:
  Session& session_;

 public:
  explicit TForm1(Session& session);
  Session& Shared() { return session_; }

  platform::TButton* SaveEnvButton;
  platform::TButton* RelationEnvButton;
  platform::TButton* EndButton;
  platform::TButton* MinimaizedButton;
  platform::TListBox* FileList;    // sorting device of the Windows-folder scan
  platform::TListBox* FolderList;  // sorting device of the System-folder scan
  platform::TButton* Button1;

  // The shared state, under the names the windows know it by.
  model::EnvironmentTable& WinFiles = session_.WinFiles;
  model::EnvironmentTable& SysFiles = session_.SysFiles;
  std::string& EnvDir = session_.EnvDir;
  std::int32_t& WinCount = WinFiles.count;
  std::int32_t& SysCount = SysFiles.count;
  bool& bWinAlloc = WinFiles.owned;
  bool& bSysAlloc = SysFiles.owned;
  bool& bGuiShow = session_.bGuiShow;
  bool& bResultShow = session_.bResultShow;
  bool& bDeleteShow = session_.bDeleteShow;
  bool& bCancel = session_.bCancel;
  std::int32_t& HamuIndex = session_.HamuIndex;
  std::int32_t& HamuCount = session_.HamuCount;

  void FormCreate(platform::TObject* Sender);
  void SaveEnvButtonClick(platform::TObject* Sender);
  void RelationEnvButtonClick(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void EndButtonClick(platform::TObject* Sender);
  void MinimaizedButtonClick(platform::TObject* Sender);

  // The progress window's tick.
  void MoveHamu();
};
