// Inside the platform layer only: the window a message box or a standard
// dialog comes from.
#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Chosen when a box is about to open: the always-on-top progress window
// while it shows, so that nothing covers the box; otherwise the active
// window. The box stays above its owner, and the owner has the focus back
// when the box has closed.
class DialogOwner {
 public:
  DialogOwner();
  ~DialogOwner();
  DialogOwner(const DialogOwner&) = delete;
  DialogOwner& operator=(const DialogOwner&) = delete;

  QWidget* Window() const { return window_; }
  // Keeps a box made with Window() as its parent above it.
  void KeepAbove(QWidget& box) const;

 private:
  QPointer<QWidget> window_;
};

}  // namespace platform
