// The progress window: a message, the hamster animation and a cancel
// button, shown during every long operation.
#pragma once

#include "platform/toolkit/forms.h"

class TForm1;

class TMyGUI : public platform::TForm {
 public:
  TMyGUI();

  platform::TPanel* Panel1;
  platform::TLabel* Label1;
  platform::TImage* Image1;  // the frame shown
  platform::TImage* Image2;  // the five frames, never visible
  platform::TImage* Image3;
  platform::TImage* Image4;
  platform::TImage* Image5;
  platform::TImage* Image6;
  platform::TButton* CancelButton;

  void FormShow(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  void CancelButtonClick(platform::TObject* Sender);
};

// A tick that changes the frame and lets pending messages through at once.
void ForcedMoveHamu(TForm1& form);
