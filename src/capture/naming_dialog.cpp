/*
 * Builds the naming dialog and reports the user's choice as its modal result, mrOk or mrCancel,
 * while the typed text stays in Edit1. The name itself is not checked here.
 */
#include "capture/naming_dialog.h"

#include "forms/texts.h"
#include "forms/window_builder.h"
#include "forms/windows.h"
#include "manage/list_dialog.h"

using namespace platform;

TForm2::TForm2() : TForm("Form2") {
  SetCaption(texts::kNamingCaption);
  SetBorder(TBorderStyle::Dialog, {.SystemMenu = false, .Minimize = true, .Maximize = true});
  SetFont({texts::kFontName, -12});
  // Sets the control pointers, so it has to come before the tab order and the handlers, which use
  // them.
  layouts::Build(*this, layouts::kForm2, Label1, Label2, Label3, Edit1, Button1, Button2, Button3);
  SetTabOrder({Edit1, Button1, Button2, Button3});

  Edit1->OnKeyUp = [this](TObject* s, std::uint16_t& key, TShiftState shift) { Edit1KeyUp(s, key, shift); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  Button3->OnClick = [this](TObject* s) { Button3Click(s); };
}

void TForm2::Button1Click(TObject*) { SetModalResult(mrOk); }

void TForm2::Button2Click(TObject*) { SetModalResult(mrCancel); }

// Shows the list dialog of the saved environments.
void TForm2::Button3Click(TObject*) { Form6->ShowModal(); }

// Enter accepts only a text that holds "*"; other texts need a button.
void TForm2::Edit1KeyUp(TObject*, std::uint16_t& Key, TShiftState) {
  // Key is only read, never cleared, and without a "*" the dialog simply stays open.
  if (Key == VK_RETURN && Edit1->Text().find('*') != std::string::npos) SetModalResult(mrOk);
}
