#include "platform/toolkit/dialog_owner.h"

#include <QApplication>

#include "platform/toolkit/application.h"
#include "platform/window_system/window_system.h"

namespace platform {
namespace {

bool StaysOnTop(const QWidget& window) { return window.windowFlags() & Qt::WindowStaysOnTopHint; }

bool Shown(const QWidget& window) { return window.isVisible() && !window.isMinimized(); }

// The window last given the focus back: a box opened next, before the
// window manager has made it active again, comes from it too.
QPointer<QWidget> focus_given_back;

QWidget* ChooseOwner() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (StaysOnTop(*window) && Shown(*window) && window->windowType() != Qt::Popup) return window;
  }
  if (QWidget* active = QApplication::activeWindow(); active && Shown(*active)) return active;
  return focus_given_back && Shown(*focus_given_back) ? focus_given_back.data() : nullptr;
}

}  // namespace

DialogOwner::DialogOwner() : window_(ChooseOwner()) {}

// The window manager would hand the focus to a window of its own choice.
DialogOwner::~DialogOwner() {
  if (!window_ || !Shown(*window_)) return;
  Application->Windowing().Activate(*window_);
  focus_given_back = window_;
}

void DialogOwner::KeepAbove(QWidget& box) const {
  if (window_ && StaysOnTop(*window_)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace platform
