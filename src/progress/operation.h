// Long work under the progress window: the window shows with the work's
// message while the work lasts, and hides however it ends, an exception
// included. The work reports to the window itself.
#pragma once

#include <string>

#include "progress/progress_window.h"

namespace progress {

class Operation {
 public:
  Operation(TMyGUI& window, const std::string& text);
  ~Operation();
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;

 private:
  TMyGUI& window_;
};

}  // namespace progress
