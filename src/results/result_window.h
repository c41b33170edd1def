// The result window: the deleted, added and differences lists of the last
// comparison, saved as a text report or printed from here.
#pragma once

#include "platform/toolkit/forms.h"
#include "session/session.h"

class TForm4 : public platform::TForm {
 public:
  explicit TForm4(Session& session);

  platform::TPanel* Panel1;
  platform::TLabel* Label1;
  platform::TListBox* ListBox1;  // deleted: entries only the comparison environment holds
  platform::TLabel* Label2;
  platform::TListBox* ListBox2;  // added: entries only the base environment holds
  platform::TLabel* Label3;
  platform::TListBox* ListBox3;  // differences: comparison entry, then base entry
  platform::TButton* EndButton;
  platform::TButton* SaveButton;
  platform::TButton* PrintButton;
  platform::TSaveDialog SaveDialog1{"SaveDialog1"};  // keeps the name last accepted

  // Set once a report has been saved through the save button; never cleared.
  bool bSaved = false;

  void FormShow(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  void SaveButtonClick(platform::TObject* Sender);
  void EndButtonClick(platform::TObject* Sender);
  void PrintButtonClick(platform::TObject* Sender);

  // Writes the three lists to SaveDialog1's file name followed by ".TXT".
  // False when a line could not be written (the user has been told).
  bool ResaultSaveing();

 private:
  Session& session_;
  // Runs the save dialog and writes the report when a name is accepted;
  // true when the whole report was written.
  bool SaveThroughDialog();
};
