/*
 * Shows the saved environment names under a title line, searching the start directory at each
 * showing. The list is cleared only after the search has matched something, and the confirm button
 * closes with mrOk without passing on a selection.
 */
#include "manage/list_dialog.h"

#include "forms/texts.h"
#include "forms/window_builder.h"
#include "manage/environment_files.h"
#include "platform/toolkit/application.h"

using namespace platform;

TForm6::TForm6(Session& session) : TForm("Form6"), session_(session) {
  SetCaption(texts::kListDialogCaption);
  SetBorder(TBorderStyle::Dialog, {});
  SetFont({texts::kFontName, -12});
  layouts::Build(*this, layouts::kForm6, ListBox1, Button1);
  ListBox1->SetItemHeight(12);
  SetTabOrder({ListBox1, Button1});

  Button1->OnClick = [this](TObject* s) { Button1Click(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// When nothing is found the list keeps the lines of its previous showing.
void TForm6::FormShow(TObject*) {
  // Directories are asked for too, unlike in the delete dialog, so whatever makes found true also
  // appears in the list.
  manage::EnvironmentSearch search = manage::SearchEnvironmentFiles(session_.EnvDir, true);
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
