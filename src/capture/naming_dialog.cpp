#include "capture/naming_dialog.h"

#include "forms/texts.h"
#include "forms/windows.h"
#include "manage/list_dialog.h"

using namespace platform;

TForm2::TForm2() : TForm("Form2") {
  SetCaption(texts::kNamingCaption);
  SetBorder(TBorderStyle::Dialog, {.SystemMenu = false, .Minimize = true, .Maximize = true});
  SetClientSize(332, 107);
  SetFont({texts::kFontName, -12});

  auto label = [this](const char* name, const std::string& caption, int left, int top, int width) {
    TLabel* l = Make<TLabel>(*this, name);
    l->SetCaption(caption);
    l->SetBounds(left, top, width, 12);
    return l;
  };
  Label1 = label("Label1", texts::kNamingLabel1, 8, 4, 153);
  Label2 = label("Label2", texts::kNamingLabel2, 8, 21, 240);
  Label3 = label("Label3", texts::kNamingLabel3, 8, 38, 272);

  Edit1 = Make<TEdit>(*this, "Edit1");
  Edit1->SetBounds(6, 58, 321, 20);
  Edit1->SetText(texts::kNamingInitialText);

  auto button = [this](const char* name, const std::string& caption, int left) {
    TButton* b = Make<TButton>(*this, name);
    b->SetCaption(caption);
    b->SetBounds(left, 86, 100, 17);
    return b;
  };
  Button1 = button("Button1", texts::kNamingOkButton, 6);
  Button2 = button("Button2", texts::kNamingCancelButton, 116);
  Button3 = button("Button3", texts::kNamingListButton, 228);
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
