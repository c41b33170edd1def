#include "capture/naming_dialog.h"

#include "forms/layouts.h"
#include "forms/texts.h"
#include "forms/windows.h"
#include "manage/list_dialog.h"

using namespace platform;

TForm2::TForm2() : TForm("Form2") {
  SetCaption(texts::kNamingCaption);
  SetBorder(TBorderStyle::Dialog, {.SystemMenu = false, .Minimize = true, .Maximize = true});
  layouts::SizeFrom(*this, layouts::kForm2);
  SetFont({texts::kFontName, -12});

  auto label = [this](const char* name, const std::string& caption) {
    TLabel* l = Make<TLabel>(*this, name);
    l->SetCaption(caption);
    layouts::PlaceFrom(*l, layouts::kForm2, name);
    return l;
  };
  Label1 = label("Label1", texts::kNamingLabel1);
  Label2 = label("Label2", texts::kNamingLabel2);
  Label3 = label("Label3", texts::kNamingLabel3);

  Edit1 = Make<TEdit>(*this, "Edit1");
  layouts::PlaceFrom(*Edit1, layouts::kForm2, "Edit1");
  Edit1->SetText(texts::kNamingInitialText);

  auto button = [this](const char* name, const std::string& caption) {
    TButton* b = Make<TButton>(*this, name);
    b->SetCaption(caption);
    layouts::PlaceFrom(*b, layouts::kForm2, name);
    return b;
  };
  Button1 = button("Button1", texts::kNamingOkButton);
  Button2 = button("Button2", texts::kNamingCancelButton);
  Button3 = button("Button3", texts::kNamingListButton);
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
  if (Key == VK_RETURN && Edit1->Text().find('*') != std::string::npos) SetModalResult(mrOk);
}
