// What long work tells the person waiting for it, and what it asks of them.
// The windows show it under the progress window; work that nobody watches
// takes NoProgress.
#pragma once

#include <string>

namespace progress {

class Progress {
 public:
  virtual ~Progress() = default;
  virtual void SetText(const std::string& text) = 0;  // CP932
  virtual void Tick() = 0;                            // one unit of work: now and then the next frame
  virtual void ForcedTick() = 0;                      // the next frame, pending messages handled
  // The next frame and the pending messages when the last time messages
  // were handled is long enough ago: work that would otherwise keep the
  // windows waiting calls it often, and it costs little when not due.
  virtual void Breathe() = 0;
  virtual void LetMessagesThrough() = 0;
  virtual bool CancelRequested() = 0;
  virtual void ClearCancel() = 0;

  // Whether a cancel was asked for; it is taken, so asked no more.
  bool TakeCancel() {
    const bool cancelled = CancelRequested();
    if (cancelled) ClearCancel();
    return cancelled;
  }
};

class NoProgress : public Progress {
 public:
  void SetText(const std::string&) override {}
  void Tick() override {}
  void ForcedTick() override {}
  void Breathe() override {}
  void LetMessagesThrough() override {}
  bool CancelRequested() override { return false; }
  void ClearCancel() override {}
};

}  // namespace progress
