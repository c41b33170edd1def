#include "app/form1.h"
#include "capture/environment_file.h"
#include "capture/live_scan.h"
#include "capture/naming_dialog.h"
#include "capture/progress_window.h"
#include "forms/texts.h"
#include "forms/windows.h"
#include "platform/application.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/file_stream.h"
#include "platform/text_codec.h"

using namespace platform;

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

}  // namespace

// The file is written under a temporary name and takes its own name only
// when complete, so a cancel or a failure never spoils an earlier file.
void TForm1::SaveEnvButtonClick(TObject*) {
  if (Form2->ShowModal() != mrOk) return;
  std::string typed = Form2->Edit1->Text();
  std::string path = capture::EnvironmentFilePath(EnvDir, typed);
  if (!capture::IsAcceptableName(capture::EnvironmentName(typed))) throw Error(CannotCreateMessage(Cp932FromUtf8(path)));
  AtomicFile file(NativePath{path});

  CaptureEnding ending(*this);
  MyGUI->Show();
  MyGUI->Label1->SetCaption(texts::kCaptureProgress);
  Application->ProcessMessages();
  bool listed = capture::ScanLiveEnvironment(*this);
  if (bCancel) {
    bCancel = false;
    return;
  }
  if (!listed) return;

  std::string bytes = capture::EnvironmentFileBytes(WinFiles, SysFiles);
  if (file.Write(bytes) != bytes.size() || !file.Commit()) ShowMessage(texts::kCannotWrite);
}
