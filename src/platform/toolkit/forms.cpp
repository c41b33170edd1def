#include "platform/toolkit/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <utility>

#include "platform/toolkit/application.h"
#include "platform/toolkit/dialog_owner.h"
#include "platform/toolkit/qt_text.h"
#include "platform/window_system/window_system.h"

namespace platform {

// The toolkit window of a TForm: reports showing and hiding, keeps the
// caption bar to what the border icons allow, and gives Enter to the focused
// button or else to the window's default button.
class FormWindow : public QWidget {
 public:
  explicit FormWindow(TForm& form) : QWidget(nullptr), form_(form) {
    deferred_drawing_.setSingleShot(true);
    deferred_drawing_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deferred_drawing_, &QTimer::timeout, this, [this] {
      QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    });
  }
  // Until the border is set, what a plain window has.
  Decorations decorations{.title = true, .window_menu = true, .minimize = true, .maximize = true, .close = true};
  std::chrono::milliseconds drawing_interval{0};
  // Shown or hidden by the program alone, in place of minimising and
  // restoring: not a showing or hiding of the form.
  bool quietly = false;

 protected:
  // The toolkit draws the changes of a window when it takes its update
  // request; one that comes before the drawing interval is over waits for it.
  bool event(QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest && DrawingWaits()) return true;
    return QWidget::event(event);
  }

  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    if (!testAttribute(Qt::WA_DontShowOnScreen)) Application->Windowing().SetDecorations(*this, decorations);
    if (quietly) return;
    if (form_.OnShow) Application->Guard([this] { form_.OnShow(&form_); });
    form_.FocusFirstControl();
  }

  // The window the person was in before this one has the focus back, not
  // one of the window manager's choice that may lie under others.
  void hideEvent(QHideEvent* event) override {
    const bool held_focus = isActiveWindow() || (windowFlags() & Qt::WindowStaysOnTopHint);
    QWidget::hideEvent(event);
    if (event->spontaneous() || quietly) return;
    if (form_.modal_loop_) form_.modal_loop_->quit();
    if (form_.OnHide) Application->Guard([this] { form_.OnHide(&form_); });
    if (held_focus) Application->ReturnFocus(&form_);
  }

  void closeEvent(QCloseEvent* event) override {
    if (!decorations.close && !form_.closing_) {
      event->ignore();
      return;
    }
    event->accept();
    if (Application->MainForm() == &form_) Application->Terminate();
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) return;
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
      QWidget::keyPressEvent(event);
      return;
    }
    if (auto* focused = qobject_cast<QPushButton*>(focusWidget())) {
      focused->click();
      return;
    }
    for (auto* button : findChildren<QPushButton*>()) {
      if (button->isDefault() && button->isVisible() && button->isEnabled()) {
        button->click();
        return;
      }
    }
    QWidget::keyPressEvent(event);
  }

 private:
  bool DrawingWaits() {
    if (drawing_interval.count() == 0) return false;
    const auto now = std::chrono::steady_clock::now();
    const auto due = last_drawn_ + drawing_interval;
    if (now >= due) {
      last_drawn_ = now;
      return false;
    }
    if (!deferred_drawing_.isActive()) {
      deferred_drawing_.start(std::chrono::ceil<std::chrono::milliseconds>(due - now));
    }
    return true;
  }

  TForm& form_;
  QTimer deferred_drawing_;
  std::chrono::steady_clock::time_point last_drawn_;
};

TForm::TForm(const std::string& name) : TControlOn(new FormWindow(*this)) {
  SetName(name);
  Own()->setAttribute(Qt::WA_QuitOnClose, false);
  Application->RegisterForm(this);
}

TForm::~TForm() {
  Application->UnregisterForm(this);
  OnShow = nullptr;
  OnHide = nullptr;
  controls_.clear();
  delete Own();
}

void TForm::SetCaption(const std::string& caption) { Own()->setWindowTitle(ToQt(caption)); }

std::string TForm::Caption() const { return FromQt(Own()->windowTitle()); }

void TForm::SetClientSize(int width, int height) { Own()->setFixedSize(width, height); }

void TForm::SetDrawingInterval(std::chrono::milliseconds interval) { Own()->drawing_interval = interval; }

void TForm::SetBorder(TBorderStyle style, TBorderIcons icons) {
  Qt::WindowFlags flags = Qt::CustomizeWindowHint;
  switch (style) {
    case TBorderStyle::None:
      flags = Qt::Window | Qt::FramelessWindowHint;
      break;
    case TBorderStyle::Single:
      flags |= Qt::Window | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
      break;
    case TBorderStyle::Dialog:
      flags |= Qt::Dialog | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint;
      break;
    case TBorderStyle::ToolWindow:
      flags |= Qt::Tool | Qt::WindowTitleHint;
      break;
  }
  if (style != TBorderStyle::None) {
    if (icons.SystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (icons.Minimize) flags |= Qt::WindowMinimizeButtonHint;
    if (icons.Maximize) flags |= Qt::WindowMaximizeButtonHint;
  }
  flags |= Own()->windowFlags() & Qt::WindowStaysOnTopHint;
  Own()->setWindowFlags(flags);
  // The toolkit adds a window menu to any button; the caption bar gets
  // exactly the icons of the border-icon set, and the close box is refused
  // where it has none.
  Own()->decorations = style == TBorderStyle::None ? Decorations{}
                                                     : Decorations{.title = true,
                                                                 .window_menu = icons.SystemMenu,
                                                                 .minimize = icons.Minimize,
                                                                 .maximize = icons.Maximize,
                                                                 .close = icons.SystemMenu};
}

void TForm::SetStayOnTop(bool on_top) { Own()->setWindowFlag(Qt::WindowStaysOnTopHint, on_top); }

void TForm::Show() {
  Restore();
  if (Own()->isVisible()) {
    Own()->raise();
    Own()->activateWindow();
    return;
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area = screen->availableGeometry();
    Own()->move(area.center() - QPoint(Own()->width() / 2, Own()->height() / 2));
  }
  StayAboveOpener();
  Own()->show();
  Own()->raise();
  Own()->activateWindow();
}

// A dialog stays above the window it was opened from alone, not above every
// window of the program: the others can come in front of it.
void TForm::StayAboveOpener() {
  if (Own()->windowType() != Qt::Dialog) return;
  TForm* opener = Application->PersonsWindow(this);
  Own()->winId();
  if (QWindow* handle = Own()->windowHandle()) {
    handle->setTransientParent(opener ? opener->Widget()->windowHandle() : nullptr);
  }
}

// A window set aside is already off the screen: only its hiding is left.
void TForm::Hide() {
  if (std::exchange(set_aside_, false) && OnHide) Application->Guard([this] { OnHide(this); });
  Own()->hide();
}

void TForm::SetAside() {
  if (!Own()->isVisible()) return;
  Own()->quietly = true;
  Own()->hide();
  Own()->quietly = false;
  set_aside_ = true;
}

void TForm::BringBack() {
  if (!set_aside_) return;
  set_aside_ = false;
  Own()->setWindowState(Own()->windowState() & ~Qt::WindowMinimized);
  Own()->quietly = true;
  Own()->show();
  Own()->quietly = false;
}

void TForm::Restore() {
  BringBack();
  Application->Windowing().Restore(*Own());
  Own()->setWindowState(Own()->windowState() & ~Qt::WindowMinimized);
}

void TForm::Close() {
  closing_ = true;
  Own()->close();
  closing_ = false;
}

int TForm::ShowModal() {
  modal_result_ = mrNone;
  Hide();
  Own()->setWindowModality(Qt::ApplicationModal);
  Show();
  QEventLoop loop;
  modal_loop_ = &loop;
  while (modal_result_ == mrNone && Own()->isVisible()) loop.exec();
  modal_loop_ = nullptr;
  Hide();
  Own()->setWindowModality(Qt::NonModal);
  if (modal_result_ == mrNone) modal_result_ = mrCancel;
  return modal_result_;
}

void TForm::SetModalResult(int result) {
  modal_result_ = result;
  if (modal_loop_ && result != mrNone) modal_loop_->quit();
}

void TForm::SetTabOrder(std::initializer_list<TControl*> order) {
  first_control_ = order.size() ? *order.begin() : nullptr;
  const TControl* previous = nullptr;
  for (TControl* control : order) {
    if (previous) QWidget::setTabOrder(previous->Widget(), control->Widget());
    previous = control;
  }
}

// An edit box takes the focus with its whole text selected, so that typing
// replaces it. The focus mark shows from the first showing on, as after a
// Tab.
void TForm::FocusFirstControl() {
  if (!first_control_ || !first_control_->Enabled()) return;
  Own()->setAttribute(Qt::WA_KeyboardFocusChange);
  QWidget* control = first_control_->Widget();
  control->setFocus(Qt::TabFocusReason);
  QLineEdit* edit = qobject_cast<QLineEdit*>(control);
  if (auto* combo = qobject_cast<QComboBox*>(control)) edit = combo->lineEdit();
  if (edit) edit->selectAll();
}

bool TSaveDialog::Execute() {
  const DialogOwner owner;
  QFileDialog dialog(owner.Window());
  owner.KeepAbove(dialog);
  dialog.setObjectName(QString::fromStdString(name_));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  if (!native_file_name_.bytes.empty()) dialog.selectFile(QFile::decodeName(native_file_name_.bytes.c_str()));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  const QString chosen = dialog.selectedFiles().front();
  file_name_ = FromQt(chosen);
  native_file_name_ = NativePath{QFile::encodeName(chosen).toStdString()};
  return true;
}

}  // namespace platform
