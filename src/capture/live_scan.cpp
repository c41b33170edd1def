#include "capture/live_scan.h"

#include "app/form1.h"
#include "capture/folder_scan.h"
#include "capture/progress_window.h"
#include "forms/texts.h"
#include "platform/toolkit/application.h"
#include "platform/files/file_system.h"

namespace capture {
namespace {

FolderWalk Walk(TForm1& form, const std::string& folder, bool cancellable) {
  return WalkFolder(folder, [&form, cancellable] {
    form.MoveHamu();
    return cancellable && form.bCancel;
  });
}

void Hold(model::EntryList lines, model::EnvironmentTable& table) {
  table.entries = std::move(lines);
  table.owned = !table.entries.empty();
}

// The hidden list box sorts the lines and keeps them; the table takes them
// in table order.
void StoreSorted(TForm1& form, platform::TListBox& list, model::EntryList lines, model::EnvironmentTable& table) {
  // A frame and a pass of the message loop in the middle of a sort or of the
  // table's fill. The lines are the scan's own until the table holds them,
  // the other windows are disabled and a cancel is not tested here, so
  // nothing that runs then can change them.
  StoreInTableOrder(list.Items(), std::move(lines), table, [&form] { ForcedMoveHamu(form); });
}

bool ListingFailed() {
  platform::ShowMessage(texts::kNoFileHandle);
  return false;
}

}  // namespace

bool ScanLiveEnvironment(TForm1& form) {
  FolderWalk windows = Walk(form, platform::GetWindowsDirectory(), true);
  if (windows.end == WalkEnd::NotOpened) return ListingFailed();
  if (windows.end == WalkEnd::Stopped) {
    // Unsorted and uncounted: the caller releases them.
    Hold(std::move(windows.lines), form.WinFiles);
    return true;
  }
  StoreSorted(form, *form.FileList, std::move(windows.lines), form.WinFiles);

  FolderWalk system = Walk(form, platform::GetSystemDirectory(), false);
  if (system.end == WalkEnd::NotOpened) return ListingFailed();
  StoreSorted(form, *form.FolderList, std::move(system.lines), form.SysFiles);
  return true;
}

}  // namespace capture

void TForm1::GetWindowsFiles() { capture::ScanLiveEnvironment(*this); }
