#include "capture/saving.h"

#include "capture/environment_file.h"
#include "capture/live_scan.h"
#include "forms/texts.h"
#include "platform/files/atomic_file.h"
#include "platform/files/file_errors.h"
#include "platform/process/background_work.h"
#include "platform/text/error.h"
#include "platform/text/text_codec.h"
#include "platform/toolkit/application.h"
#include "progress/operation.h"

using namespace platform;

namespace capture {
namespace {

// However the capture ends once its scan may start: the base tables released.
class CaptureEnding {
 public:
  explicit CaptureEnding(Session& session) : session_(session) {}
  ~CaptureEnding() {
    model::ReleaseTable(session_.WinFiles);
    model::ReleaseTable(session_.SysFiles);
  }
  CaptureEnding(const CaptureEnding&) = delete;
  CaptureEnding& operator=(const CaptureEnding&) = delete;

 private:
  Session& session_;
};

}  // namespace

// The file is written under a temporary name and takes its own name only
// when complete, so a cancel or a failure never spoils an earlier file. The
// writing ticks once per entry, and so does the wait for the disk to hold
// the file; the tables it writes from are not touched by anything that runs
// in a tick, and a cancel found after the scan or the writing drops the file.
void SaveLiveEnvironment(Session& session, TMyGUI& window, std::string_view typed) {
  std::string path = SavePath(session.EnvDir, typed);
  if (!IsAcceptableName(EnvironmentName(typed))) throw Error(CannotCreateMessage(Cp932FromUtf8(path)));
  AtomicFile file(NativePath{path});

  CaptureEnding ending(session);
  progress::Operation operation(window, texts::kCaptureProgress);
  window.LetMessagesThrough();
  bool listed = ScanLiveEnvironment(session, window);
  if (window.TakeCancel() || !listed) return;

  auto sink = [&file](std::string_view bytes) { return file.Write(bytes); };
  bool written = WriteEnvironmentFile(sink, session.WinFiles, session.SysFiles, [&window] { window.Tick(); });
  if (window.TakeCancel()) return;
  if (!written || !WhileTicking([&file] { return file.Commit(); }, [&window] { window.ForcedTick(); })) {
    ShowMessage(texts::kCannotWrite);
  }
}

}  // namespace capture
