// The naming dialog: asks for the name of the environment file to save.
#pragma once

#include <cstdint>

#include "platform/toolkit/forms.h"

class TForm2 : public platform::TForm {
 public:
  TForm2();

  platform::TLabel* Label1;
  platform::TLabel* Label2;
  platform::TLabel* Label3;
  platform::TEdit* Edit1;
  platform::TButton* Button1;  // OK
  platform::TButton* Button2;  // Cancel
  platform::TButton* Button3;  // list of the saved environments

  void Button1Click(platform::TObject* Sender);
  void Button2Click(platform::TObject* Sender);
  void Button3Click(platform::TObject* Sender);
  void Edit1KeyUp(platform::TObject* Sender, std::uint16_t& Key, platform::TShiftState Shift);
};
