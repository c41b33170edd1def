#include "manage/delete_dialog.h"

#include "app/form1.h"
#include "forms/texts.h"
#include "forms/windows.h"
#include "manage/environment_files.h"
#include "platform/toolkit/application.h"

using namespace platform;

TForm5::TForm5() : TForm("Form5") {
  SetCaption(texts::kDeleteDialogCaption);
  SetBorder(TBorderStyle::Single, {});
  SetClientSize(377, 179);
  SetFont({texts::kFontName, -12});

  Panel1 = Make<TPanel>(*this, "Panel1");
  Panel1->SetBounds(4, 2, 369, 137);
  Panel1->SetSingleBorder();

  DeleteList = Make<TListBox>(*Panel1, "DeleteList");
  DeleteList->SetBounds(2, 2, 359, 127);
  DeleteList->SetMultiSelect(true);
  DeleteList->SetItemHeight(12);

  Panel2 = Make<TPanel>(*this, "Panel2");
  Panel2->SetBounds(6, 142, 367, 33);
  Panel2->SetSingleBorder();

  Button1 = Make<TButton>(*Panel2, "Button1");
  Button1->SetBounds(10, 4, 135, 21);
  Button1->SetCaption(texts::kDeleteButton);
  Button2 = Make<TButton>(*Panel2, "Button2");
  Button2->SetBounds(220, 4, 135, 21);
  Button2->SetCaption(texts::kDeleteEndButton);

  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };
}

// Also rebuilds the list after a deletion.
void TForm5::FormShow(TObject*) {
  Form1->bDeleteShow = true;
  TStrings& lines = DeleteList->Items();
  lines.Clear();
  lines.Add(texts::kDeleteGuideLine);
  manage::EnvironmentSearch search = manage::SearchEnvironmentFiles(Form1->EnvDir, false);
  files_ = std::move(search.files);
  if (!search.found) {
    ShowMessage(texts::kNothingSaved);
    return;
  }
  for (const manage::EnvironmentFile& file : files_) lines.Add(file.Cp932());
}

void TForm5::FormHide(TObject*) { Form1->bDeleteShow = false; }

void TForm5::Button1Click(TObject*) {
  if (Application->MessageBox(texts::kDeleteConfirm, texts::kDeleteConfirmCaption, MB_OKCANCEL) != IDOK) return;
  for (const manage::EnvironmentFile& file : SelectedFiles()) {
    if (!manage::DeleteEnvironmentFile(Form1->EnvDir, file)) {
      Application->MessageBox(texts::kDeleteFailed, manage::ShownPath(Form1->EnvDir, file), MB_OK);
    }
  }
  FormShow(this);
}

void TForm5::Button2Click(TObject*) { Hide(); }

// The files of the selected lines, taken before any box can interrupt the
// deletion; the guide line at index 0 is never one of them.
std::vector<manage::EnvironmentFile> TForm5::SelectedFiles() const {
  std::vector<manage::EnvironmentFile> selected;
  const int lines = DeleteList->Items().Count();
  for (int i = 1; i < lines && static_cast<size_t>(i) <= files_.size(); ++i) {
    if (DeleteList->Selected(i)) selected.push_back(files_[static_cast<size_t>(i - 1)]);
  }
  return selected;
}
