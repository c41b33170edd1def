// The live environment: the Windows folder and the System folder scanned
// into the main window's base tables, as TForm1::GetWindowsFiles does.
#pragma once

class TForm1;

namespace capture {

// How a scan ended. The hidden list boxes sort the lines and lend them to
// the tables (one copy of every line, not two) until the lines are returned.
struct LiveScan {
  bool listed = false;        // both folders could be listed
  bool windows_lent = false;  // WinFiles holds the sorted lines of FileList
  bool system_lent = false;   // SysFiles holds the sorted lines of FolderList
};

// Scans both folders into WinFiles and SysFiles, ticking the progress window
// once per directory entry and stopping in the Windows folder when bCancel
// is set (left set for the caller). Frames change and messages pass between
// the steps of a long sort too. Says so when a folder could not be listed.
LiveScan ScanLiveEnvironment(TForm1& form);

// Gives the hidden list boxes back the lines their tables borrowed, sorted;
// those tables are left empty.
void ReturnLentLines(TForm1& form, const LiveScan& scan);

}  // namespace capture
