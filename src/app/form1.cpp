/*
 * Sets up the main window and sends its buttons on to the other forms and to the capture code. The
 * constructor lays out the controls, shares the two lists with the session, connects the clicks
 * and lastly runs FormCreate, which fixes the environment folder and resets the shared state. An
 * exception from FormCreate leaves the constructor, so no form results.
 */
#include "app/form1.h"

#include <optional>

#include "capture/naming_dialog.h"
#include "capture/saving.h"
#include "compare/comparison_dialog.h"
#include "forms/texts.h"
#include "forms/window_builder.h"
#include "forms/windows.h"
#include "manage/delete_dialog.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_system.h"
#include "platform/text/error.h"
#include "platform/toolkit/application.h"
#include "progress/progress_window.h"

using namespace platform;

TForm1::TForm1(Session& session) : TForm("Form1"), session_(session) {
  SetCaption(texts::kMainCaption);
  SetBorder(TBorderStyle::Single, {.SystemMenu = false, .Minimize = true, .Maximize = false});
  SetFont({texts::kFontName, -12});
  layouts::Build(*this, layouts::kForm1, SaveEnvButton, RelationEnvButton, EndButton, FileList, FolderList, Button1,
                 MinimaizedButton);
  // Both lists stay out of sight; they are kept sorted and reach other code through the session.
  for (TListBox* list : {FileList, FolderList}) {
    list->SetVisible(false);
    list->SetSorted(true);
    list->SetItemHeight(12);
  }
  session_.FileList = FileList;
  session_.FolderList = FolderList;
  SetTabOrder({SaveEnvButton, RelationEnvButton, EndButton, MinimaizedButton, FileList, FolderList, Button1});

  SaveEnvButton->OnClick = [this](TObject* s) { SaveEnvButtonClick(s); };
  RelationEnvButton->OnClick = [this](TObject* s) { RelationEnvButtonClick(s); };
  EndButton->OnClick = [this](TObject* s) { EndButtonClick(s); };
  MinimaizedButton->OnClick = [this](TObject* s) { MinimaizedButtonClick(s); };
  Button1->OnClick = [this](TObject* s) { Button1Click(s); };

  FormCreate(this);
}

// Without its start directory the program cannot keep its files anywhere:
// it refuses to start rather than write them elsewhere.
void TForm1::FormCreate(TObject*) {
  const std::optional<std::string> directory = GetCurrentDirectory();
  if (!directory) throw Error(texts::kNoStartDirectory);
  EnvDir = model::MakeEnvDir(*directory);
  // Needs EnvDir, so it follows the assignment above.
  RemoveStaleTemporaryFiles(NativePath{EnvDir});
  bWinAlloc = bSysAlloc = false;
  // bGuiShow and bDeleteShow must start false, or the End button would do nothing.
  bGuiShow = bResultShow = bDeleteShow = bCancel = false;
  HamuIndex = HamuCount = 0;
}

void TForm1::SaveEnvButtonClick(TObject*) {
  // Any result but mrOk drops the save; the name is read from the dialog's edit field after it has
  // closed.
  if (Form2->ShowModal() != mrOk) return;
  capture::SaveLiveEnvironment(session_, *MyGUI, Form2->Edit1->Text());
}

void TForm1::RelationEnvButtonClick(TObject*) { Form3->Show(); }

void TForm1::Button1Click(TObject*) { Form5->Show(); }

void TForm1::EndButtonClick(TObject*) {
  // While either flag is set the click is ignored, so the tables are not released and the window
  // stays open.
  if (bGuiShow || bDeleteShow) return;
  model::ReleaseTable(WinFiles);
  model::ReleaseTable(SysFiles);
  Close();
}

void TForm1::MinimaizedButtonClick(TObject*) { Application->Minimize(); }

void TForm1::MoveHamu() { MyGUI->MoveHamu(); }
