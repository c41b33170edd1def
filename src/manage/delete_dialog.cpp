/*
 * Lists the environment files of the start directory and deletes those the user selects. Each
 * showing searches the directory anew and fills the list and files_ together, so that line n of
 * the list stands for files_[n - 1]. The delete button asks first, maps the selected lines back
 * through that offset, and then refills the list.
 */
#include "manage/delete_dialog.h"

#include "forms/texts.h"
#include "forms/window_builder.h"
#include "manage/environment_files.h"
#include "platform/toolkit/application.h"

using namespace platform;

TForm5::TForm5(Session& session) : TForm("Form5"), session_(session) {
  SetCaption(texts::kDeleteDialogCaption);
  SetBorder(TBorderStyle::Single, {});
  SetFont({texts::kFontName, -12});
  // The variables must follow the rows of kForm5 in number, order and kind, or Build throws.
  layouts::Build(*this, layouts::kForm5, Panel1, DeleteList, Panel2, Button1, Button2);
  Panel1->SetSingleBorder();
  Panel2->SetSingleBorder();
  DeleteList->SetMultiSelect(true);
  DeleteList->SetItemHeight(12);
  SetTabOrder({DeleteList, Button1, Button2});

  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  Button2->OnClick = [this](TObject* s) { Button2Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };
}

// Also rebuilds the list after a deletion.
void TForm5::FormShow(TObject*) {
  session_.bDeleteShow = true;
  TStrings& lines = DeleteList->Items();
  lines.Clear();
  lines.Add(texts::kDeleteGuideLine);
  manage::EnvironmentSearch search = manage::SearchEnvironmentFiles(session_.EnvDir, false);
  files_ = std::move(search.files);
  // By now the list and files_ are both up to date, so leaving early keeps them in step. If only
  // directories matched, found is true and files_ is empty: the guide line stands alone and no
  // message appears.
  if (!search.found) {
    ShowMessage(texts::kNothingSaved);
    return;
  }
  for (const manage::EnvironmentFile& file : files_) lines.Add(file.Cp932());
}

void TForm5::FormHide(TObject*) { session_.bDeleteShow = false; }

void TForm5::Button1Click(TObject*) {
  if (Application->MessageBox(texts::kDeleteConfirm, texts::kDeleteConfirmCaption, MB_OKCANCEL) != IDOK) return;
  for (const manage::EnvironmentFile& file : SelectedFiles()) {
    if (!manage::DeleteEnvironmentFile(session_.EnvDir, file)) {
      // One failure does not stop the loop; the remaining files are still tried.
      Application->MessageBox(texts::kDeleteFailed, manage::ShownPath(session_.EnvDir, file), MB_OK);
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
