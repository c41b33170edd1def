// The live environment: the Windows folder and the System folder scanned
// into the base tables.
#pragma once

#include "progress/progress_window.h"
#include "session/session.h"

namespace capture {

// Scans both folders into WinFiles and SysFiles, ticking the progress window
// once per directory entry and stopping in the Windows folder when bCancel
// is set (left set for the caller). Frames change and messages pass between
// the steps of a long sort too. The hidden list boxes keep the sorted
// lines. False when a folder could not be listed, after saying so.
bool ScanLiveEnvironment(Session& session, TMyGUI& progress);

}  // namespace capture
