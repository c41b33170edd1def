#include "capture/live_scan.h"

#include "capture/folder_scan.h"
#include "forms/texts.h"
#include "platform/files/file_errors.h"
#include "platform/files/file_system.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/controls.h"

namespace capture {
namespace {

FolderWalk Walk(progress::Progress& progress, const std::string& folder, bool cancellable) {
  return WalkFolder(folder, [&progress, cancellable] {
    progress.Tick();
    return cancellable && progress.CancelRequested();
  });
}

void Hold(model::EntryList lines, model::EnvironmentTable& table) {
  table.entries = std::move(lines);
  table.owned = !table.entries.empty();
}

// The hidden list box sorts the lines and keeps them; the table takes them
// in table order.
void StoreSorted(progress::Progress& progress, platform::TListBox& list, model::EntryList lines,
                 model::EnvironmentTable& table) {
  // Frames and passes of the message loop in the middle of a sort or of the
  // table's fill. The lines are the scan's own until the table holds them,
  // the other windows are disabled and a cancel is not tested here, so
  // nothing that runs then can change them.
  StoreInTableOrder(list.Items(), std::move(lines), table, [&progress] { progress.Breathe(); });
}

// Says why a walk failed; false.
bool WalkFailed(const FolderWalk& walk) {
  platform::ShowMessage(walk.end == WalkEnd::NotOpened
                            ? texts::kNoFileHandle
                            : platform::CannotReadMessage(platform::NativePath{walk.failed_path}.Cp932(), walk.error));
  return false;
}

}  // namespace

bool ScanLiveEnvironment(Session& session, progress::Progress& progress) {
  FolderWalk windows = Walk(progress, platform::GetWindowsDirectory(), true);
  if (windows.end == WalkEnd::NotOpened || windows.end == WalkEnd::ReadFailed) return WalkFailed(windows);
  if (windows.end == WalkEnd::Stopped) {
    // Unsorted and uncounted: the caller releases them.
    Hold(std::move(windows.lines), session.WinFiles);
    return true;
  }
  StoreSorted(progress, *session.FileList, std::move(windows.lines), session.WinFiles);

  FolderWalk system = Walk(progress, platform::GetSystemDirectory(), false);
  if (system.end != WalkEnd::Complete) return WalkFailed(system);
  StoreSorted(progress, *session.FolderList, std::move(system.lines), session.SysFiles);
  return true;
}

}  // namespace capture
