#include "progress/operation.h"

#include "platform/toolkit/application.h"

namespace progress {

void WindowTicks::SetText(const std::string& text) { window_.Label1->SetCaption(text); }

void WindowTicks::LetMessagesThrough() { platform::Application->ProcessMessages(); }

bool WindowTicks::TakeCancel() {
  const bool cancelled = session_.bCancel;
  session_.bCancel = false;
  return cancelled;
}

Operation::Operation(TMyGUI& window, Session& session, const std::string& text) : WindowTicks(window, session) {
  window_.Show();
  SetText(text);
}

// A click or key made while the work was busy ends with it, before the
// window goes: what the person does once it has gone is never dropped.
Operation::~Operation() {
  platform::Application->DropPendingInput();
  window_.Hide();
}

}  // namespace progress
