#include "manage/list_dialog.h"

#include "app/form1.h"
#include "forms/texts.h"
#include "forms/windows.h"
#include "manage/environment_files.h"
#include "platform/toolkit/application.h"

using namespace platform;

TForm6::TForm6() : TForm("Form6") {
  SetCaption(texts::kListDialogCaption);
  SetBorder(TBorderStyle::Dialog, {});
  SetClientSize(350, 150);
  SetFont({texts::kFontName, -12});

  ListBox1 = Make<TListBox>(*this, "ListBox1");
  ListBox1->SetBounds(4, 4, 339, 117);
  ListBox1->SetItemHeight(12);

  Button1 = Make<TButton>(*this, "Button1");
  Button1->SetBounds(124, 126, 117, 21);
  Button1->SetCaption(texts::kListConfirmButton);

  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// When nothing is found the list keeps the lines of its previous showing.
void TForm6::FormShow(TObject*) {
  manage::EnvironmentSearch search = manage::SearchEnvironmentFiles(Form1->EnvDir, true);
  if (!search.found) {
    ShowMessage(texts::kNothingSaved);
    return;
  }
  TStrings& lines = ListBox1->Items();
  lines.Clear();
  lines.Add(texts::kListTitle);
  for (const manage::EnvironmentFile& file : search.files) lines.Add(file.Cp932());
}

void TForm6::Button1Click(TObject*) { SetModalResult(mrOk); }
