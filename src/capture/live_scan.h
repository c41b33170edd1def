// The live environment: the Windows folder and the System folder scanned
// into the main window's base tables, as TForm1::GetWindowsFiles does.
#pragma once

class TForm1;

namespace capture {

// Scans both folders into WinFiles and SysFiles, ticking the progress window
// once per directory entry and stopping in the Windows folder when bCancel
// is set (left set for the caller). Frames change and messages pass between
// the steps of a long sort too. The hidden list boxes keep the sorted
// lines. False when a folder could not be listed, after saying so.
bool ScanLiveEnvironment(TForm1& form);

}  // namespace capture
