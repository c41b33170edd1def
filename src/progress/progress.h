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
  virtual void ForcedTick() = 0;                      // the next frame, pending messages handled
  virtual void LetMessagesThrough() = 0;
  virtual bool CancelRequested() = 0;
  virtual void ClearCancel() = 0;
};

class NoProgress : public Progress {
 public:
  void SetText(const std::string&) override {}
  void ForcedTick() override {}
  void LetMessagesThrough() override {}
  bool CancelRequested() override { return false; }
  void ClearCancel() override {}
};

}  // namespace progress
