#include "platform/dialog_owner.h"

#include <QApplication>

namespace platform {
namespace {

bool StaysOnTop(const QWidget& window) { return window.windowFlags() & Qt::WindowStaysOnTopHint; }

bool Shown(const QWidget& window) { return window.isVisible() && !window.isMinimized(); }

QWidget* ChooseOwner() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (StaysOnTop(*window) && Shown(*window) && !(window->windowType() == Qt::Popup)) return window;
  }
  return QApplication::activeWindow();
}

}  // namespace

DialogOwner::DialogOwner() : window_(ChooseOwner()) {}

// The window manager would hand the focus to a window of its own choice.
DialogOwner::~DialogOwner() {
  if (window_ && Shown(*window_)) window_->activateWindow();
}

void DialogOwner::KeepAbove(QWidget& box) const {
  if (window_ && StaysOnTop(*window_)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
}

}  // namespace platform
