#include "progress/operation.h"

#include "platform/toolkit/application.h"

namespace progress {

Operation::Operation(TMyGUI& window, const std::string& text) : window_(window) {
  window_.Show();
  window_.SetText(text);
}

// A click or key made while the work was busy ends with it, before the
// window goes: what the person does once it has gone is never dropped.
Operation::~Operation() {
  platform::Application->DropPendingInput();
  window_.Hide();
}

}  // namespace progress
