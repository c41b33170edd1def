// The list dialog: shows the names of the saved environment files while the
// user names a new one.
#pragma once

#include "platform/toolkit/forms.h"
#include "session/session.h"

class TForm6 : public platform::TForm {
 public:
  explicit TForm6(Session& session);

  platform::TListBox* ListBox1;  // the title line, then the names
  platform::TButton* Button1;    // confirm

  void FormShow(platform::TObject* Sender);
  void Button1Click(platform::TObject* Sender);

 private:
  Session& session_;
};
