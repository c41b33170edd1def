#include "capture/saving.h"

#include "app/form1.h"
#include "capture/environment_file.h"
#include "capture/live_scan.h"
#include "capture/naming_dialog.h"
#include "capture/progress_window.h"
#include "forms/texts.h"
#include "forms/windows.h"
#include "platform/toolkit/application.h"
#include "platform/files/atomic_file.h"
#include "platform/process/background_work.h"
#include "platform/text/error.h"
#include "platform/files/file_errors.h"
#include "platform/text/text_codec.h"

using namespace platform;

namespace capture {
namespace {

// However the capture ends once its scan may start: the progress window
// hidden, the base tables released.
class CaptureEnding {
 public:
  explicit CaptureEnding(TForm1& form) : form_(form) {}
  ~CaptureEnding() {
    MyGUI->Hide();
    model::ReleaseTable(form_.WinFiles);
    model::ReleaseTable(form_.SysFiles);
  }
  CaptureEnding(const CaptureEnding&) = delete;
  CaptureEnding& operator=(const CaptureEnding&) = delete;

 private:
  TForm1& form_;
};

// A cancel found after the scan or the writing: nothing is written.
bool CancelTaken(TForm1& form) {
  bool cancelled = form.bCancel;
  form.bCancel = false;
  return cancelled;
}

}  // namespace

// The file is written under a temporary name and takes its own name only
// when complete, so a cancel or a failure never spoils an earlier file. The
// writing ticks once per entry, and so does the wait for the disk to hold
// the file; the tables it writes from are not touched by anything that runs
// in a tick, and a cancel found after the writing drops the file.
void SaveLiveEnvironment(TForm1& form, std::string_view typed) {
  std::string path = SavePath(form.EnvDir, typed);
  if (!IsAcceptableName(EnvironmentName(typed))) throw Error(CannotCreateMessage(Cp932FromUtf8(path)));
  AtomicFile file(NativePath{path});

  CaptureEnding ending(form);
  MyGUI->Show();
  MyGUI->Label1->SetCaption(texts::kCaptureProgress);
  Application->ProcessMessages();
  bool listed = ScanLiveEnvironment(form);
  if (CancelTaken(form) || !listed) return;

  auto sink = [&file](std::string_view bytes) { return file.Write(bytes); };
  bool written = WriteEnvironmentFile(sink, form.WinFiles, form.SysFiles, [&form] { form.MoveHamu(); });
  if (CancelTaken(form)) return;
  if (!written || !WhileTicking([&file] { return file.Commit(); }, [&form] { ForcedMoveHamu(form); })) {
    ShowMessage(texts::kCannotWrite);
  }
}

}  // namespace capture

void TForm1::SaveEnvButtonClick(TObject*) {
  if (Form2->ShowModal() != mrOk) return;
  capture::SaveLiveEnvironment(*this, Form2->Edit1->Text());
}
