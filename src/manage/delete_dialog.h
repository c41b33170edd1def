// The delete dialog: lists the environment files of the start directory and
// deletes the selected ones after a confirmation.
#pragma once

#include <string>
#include <vector>

#include "manage/environment_files.h"
#include "platform/toolkit/forms.h"
#include "session/session.h"

class TForm5 : public platform::TForm {
 public:
  explicit TForm5(Session& session);

  platform::TPanel* Panel1;
  platform::TListBox* DeleteList;  // the guide line, then the files' names
  platform::TPanel* Panel2;
  platform::TButton* Button1;  // delete
  platform::TButton* Button2;  // leave

  void FormShow(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);

 private:
  Session& session_;
  std::vector<manage::EnvironmentFile> SelectedFiles() const;

  std::vector<manage::EnvironmentFile> files_;  // the files listed, from line 1 on
};
