// Capturing the live environment into an environment file.
#pragma once

#include <string_view>

#include "progress/progress_window.h"
#include "session/session.h"

namespace capture {

// What the main window's save button does once a name is typed: scans the
// live environment under the progress window and writes it to the file
// named by `typed` in the start directory, complete or not at all. Throws
// platform::Error "ﾌｧｲﾙ %s を作成できません" before anything is scanned
// when the file cannot be created.
void SaveLiveEnvironment(Session& session, TMyGUI& window, std::string_view typed);

}  // namespace capture
