// Long work under the progress window. WindowTicks are the window's frames,
// passes of the message loop and the cancel the user may press; an
// Operation also shows the window with its message, and hides it however
// the operation ends, an exception included.
#pragma once

#include <string>

#include "progress/progress.h"
#include "progress/progress_window.h"
#include "session/session.h"

namespace progress {

class WindowTicks : public Progress {
 public:
  WindowTicks(TMyGUI& window, Session& session) : window_(window), session_(session) {}

  void SetText(const std::string& text) override;
  void Tick() override { window_.MoveHamu(); }
  void ForcedTick() override { window_.ForcedMoveHamu(); }
  void Breathe() override { window_.Breathe(); }
  void LetMessagesThrough() override;
  bool CancelRequested() override { return session_.bCancel; }
  void ClearCancel() override { session_.bCancel = false; }
  // Whether a cancel was asked for; it is taken, so asked no more.
  bool TakeCancel();

 protected:
  TMyGUI& window_;
  Session& session_;
};

class Operation : public WindowTicks {
 public:
  Operation(TMyGUI& window, Session& session, const std::string& text);
  ~Operation() override;
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
};

}  // namespace progress
