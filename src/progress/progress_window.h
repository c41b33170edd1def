// The progress window: a message, the hamster animation and a cancel
// button, shown during every long operation. It is the progress the windows'
// long work reports to and asks for a cancel.
#pragma once

#include <chrono>
#include <string>

#include "platform/toolkit/forms.h"
#include "progress/progress.h"
#include "session/session.h"

class TMyGUI : public platform::TForm, public progress::Progress {
 public:
  explicit TMyGUI(Session& session);

  platform::TPanel* Panel1;
  platform::TLabel* Label1;
  platform::TImage* Image1;  // the frame shown
  platform::TImage* Image2;  // the five frames, never visible
  platform::TImage* Image3;
  platform::TImage* Image4;
  platform::TImage* Image5;
  platform::TImage* Image6;
  platform::TButton* CancelButton;

  void FormShow(platform::TObject* Sender);
  void FormHide(platform::TObject* Sender);
  void CancelButtonClick(platform::TObject* Sender);

  // The progress tick: every 301st call, or the call after HamuCount was set
  // above 300, changes the frame; the latter always lets messages through,
  // the former when the last pass is kPassEvery old.
  void MoveHamu();
  // A tick that changes the frame and lets pending messages through at once.
  void ForcedMoveHamu();
  // A forced tick when the last pass is kPassEvery old.
  void Breathe() override;

  void SetText(const std::string& text) override;  // the message
  void Tick() override { MoveHamu(); }
  void ForcedTick() override { ForcedMoveHamu(); }
  void LetMessagesThrough() override;
  bool CancelRequested() override { return session_.bCancel; }
  void ClearCancel() override { session_.bCancel = false; }

 private:
  // How often work lets messages through when it is not forced to: a fast
  // operation reaches a frame change every fraction of a millisecond, and a
  // pass at each would cost more than the work.
  static constexpr std::chrono::milliseconds kPassEvery{8};
  // How often the window draws its changes at most: a screen's refresh.
  static constexpr std::chrono::milliseconds kDrawEvery{16};

  void PassMessages();
  bool PassDue() const;

  Session& session_;
  std::chrono::steady_clock::time_point last_pass_;
};
