// The delete dialog: lists the environment files of the start directory and
// deletes the selected ones after a confirmation.
#pragma once

#include <string>
#include <vector>

#include "platform/forms.h"

class TForm5 : public platform::TForm {
 public:
  TForm5();

  platform::TPanel* Panel1;
  platform::TListBox* DeleteList;  // the guide line, then the file names
  platform::TPanel* Panel2;
  platform::TButton* Button1;  // delete
  platform::TButton* Button2;  // leave

  void FormShow(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);

 private:
  std::vector<std::string> SelectedNames() const;
};
