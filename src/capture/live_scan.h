// The live environment: the Windows folder and the System folder scanned
// into the base tables.
#pragma once

#include "progress/progress.h"
#include "session/session.h"

namespace capture {

// Scans both folders into WinFiles and SysFiles, ticking once per directory
// entry and stopping in the Windows folder when a cancel is requested (left
// requested for the caller). A long sort lets the windows breathe too. The
// hidden list boxes keep the sorted lines. False when a folder could not be
// listed or read to its end, or one of its files examined, after saying so;
// the tables then hold nothing worth keeping.
bool ScanLiveEnvironment(Session& session, progress::Progress& progress);

}  // namespace capture
