#include "results/result_window.h"

#include "forms/texts.h"
#include "forms/window_builder.h"
#include "forms/windows.h"
#include "platform/files/atomic_file.h"
#include "platform/print/printer.h"
#include "platform/process/background_work.h"
#include "platform/toolkit/application.h"
#include "progress/operation.h"
#include "results/print_layout.h"
#include "results/report.h"

using namespace platform;

namespace {

TFont LabelFont(TColor color) { return {texts::kFontName, -15, true, color}; }

}  // namespace

TForm4::TForm4(Session& session) : TForm("Form4"), session_(session) {
  SetCaption(texts::kResultCaption);
  SetBorder(TBorderStyle::ToolWindow, {.SystemMenu = true, .Minimize = true, .Maximize = false});
  SetFont({texts::kFontName, -12});
  layouts::Build(*this, layouts::kForm4, Panel1, Label1, ListBox1, Label2, ListBox2, Label3, ListBox3, EndButton,
                 SaveButton, PrintButton);
  Panel1->SetBevel(TBevelCut::Lowered, 3);
  Label1->SetFont(LabelFont(clBlack));
  Label2->SetFont(LabelFont(clBlack));
  Label3->SetFont(LabelFont(clGray));
  Label3->SetColor(clBtnFace);
  for (TListBox* list : {ListBox1, ListBox2, ListBox3}) list->SetItemHeight(12);
  ListBox3->SetColor(clGrayText);
  EndButton->SetFont({texts::kFontName, -12, false, clRed});
  SaveButton->SetDefault(true);
  SetTabOrder({ListBox1, ListBox2, ListBox3, EndButton, SaveButton, PrintButton});

  EndButton->OnClick = [this](TObject* s) { EndButtonClick(s); };
  SaveButton->OnClick = [this](TObject* s) { SaveButtonClick(s); };
  PrintButton->OnClick = [this](TObject* s) { PrintButtonClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  OnHide = [this](TObject* s) { FormHide(s); };
}

void TForm4::FormShow(TObject*) { session_.bResultShow = true; }

void TForm4::FormHide(TObject*) { session_.bResultShow = false; }

void TForm4::SaveButtonClick(TObject*) {
  if (SaveThroughDialog()) bSaved = true;
}

// A report written from here does not count as saved: the question comes
// again after the next comparison. A cancelled dialog or a failed report
// keeps the window open.
void TForm4::EndButtonClick(TObject*) {
  if (!bSaved) {
    int answer = Application->MessageBox(texts::kResultNotSaved + "\r\n" + texts::kResultSaveQuestion,
                                         texts::kResultSaveCaption, MB_YESNO);
    if (answer == IDYES && !SaveThroughDialog()) return;
  }
  Hide();
}

bool TForm4::SaveThroughDialog() { return SaveDialog1.Execute() && ResaultSaveing(); }

// The file is created before the progress window shows: a name that cannot
// be created raises the standard error and writes nothing. It takes its name
// only when complete, so a failure keeps an earlier report of that name. The
// cancel button does not stop a report. The writing ticks once per line as
// well, and so does the wait for the disk to hold it: the other windows are
// disabled and nothing that runs in a tick touches the three lists.
bool TForm4::ResaultSaveing() {
  AtomicFile file(NativePath{results::ReportFileName(SaveDialog1.NativeFileName().bytes)});
  progress::Operation operation(*MyGUI, texts::kReportProgress);
  MyGUI->LetMessagesThrough();
  results::ReportLists lists{ListBox1->Items(), ListBox2->Items(), ListBox3->Items()};
  const bool written = results::WriteReport(file, lists, *MyGUI) &&
                       WhileTicking([&file] { return file.Commit(); }, [] { MyGUI->ForcedTick(); });
  if (!written) ShowMessage(texts::kReportWriteFailed);
  return written;
}

// Prints the three lists on the default printer. A failure abandons the
// document: nothing half printed.
void TForm4::PrintButtonClick(TObject*) {
  TPrinter printer;
  printer.BeginDoc();
  results::PrintResultLists(printer, ListBox1->Items(), ListBox2->Items(), ListBox3->Items());
  printer.EndDoc();
}
