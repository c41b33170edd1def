/*
 * Wraps the Qt application: start-up, event loop, message boxes and the register of open forms.
 * One TApplication exists at a time behind the global Application, which the constructor sets and
 * ShowMessage relies on. Message boxes and error reports all go through RunBox, which maps Qt's
 * buttons to the ID values callers test. The registered forms are what Minimize and
 * EnableFormsExcept work through.
 */
#include "platform/application.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

#include "platform/forms.h"
#include "platform/qt_text.h"
#include "platform/text_codec.h"

namespace platform {

TApplication* Application = nullptr;

namespace {

// The standard error report ends a message with a full stop.
std::string WithFullStop(std::string text) {
  // Letters, digits and CP932 bytes above 7F sort after "." and get a stop; "!" and "." itself do
  // not. Without the cast, such high bytes could count as negative and be passed over.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

int RunBox(const std::string& text, const std::string& caption, int buttons) {
  QMessageBox box(QMessageBox::NoIcon, ToQt(caption), ToQt(text), QMessageBox::NoButton,
                  QApplication::activeWindow());
  box.setObjectName(QStringLiteral("MessageBox"));
  auto add = [&box](QMessageBox::StandardButton which, const char* utf8_label) {
    box.addButton(which)->setText(QString::fromUtf8(utf8_label));
  };
  switch (buttons) {
    case MB_YESNO:
      add(QMessageBox::Yes, "はい(&Y)");
      add(QMessageBox::No, "いいえ(&N)");
      break;
    case MB_OKCANCEL:
      add(QMessageBox::Ok, "OK");
      add(QMessageBox::Cancel, "キャンセル");
      break;
    default:
      add(QMessageBox::Ok, "OK");
      break;
  }
  switch (box.exec()) {
    case QMessageBox::Yes:
      return IDYES;
    case QMessageBox::No:
      return IDNO;
    case QMessageBox::Ok:
      return IDOK;
    default:
      // Any other result counts as a refusal, so a caller testing for IDYES or IDOK does not go
      // ahead.
      return buttons == MB_YESNO ? IDNO : IDCANCEL;
  }
}

}  // namespace

TApplication::TApplication(int& argc, char** argv) : qt_(std::make_unique<QApplication>(argc, argv)) {
  Application = this;
  // Otherwise Qt would end the event loop once the last visible window closed; the program leaves
  // through Terminate instead.
  QApplication::setQuitOnLastWindowClosed(false);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(12);
  QApplication::setFont(font);
}

TApplication::~TApplication() {
  // Leaves the pointer alone if it has since been set to another object.
  if (Application == this) Application = nullptr;
}

void TApplication::SetTitle(const std::string& title) {
  title_ = title;
  QApplication::setApplicationDisplayName(ToQt(title));
}

void TApplication::Run(TForm& main_form) {
  main_form.Show();
  QApplication::exec();
}

void TApplication::Terminate() { QApplication::quit(); }

// Pending events run their handlers before this returns, so a caller in mid-work must be ready for
// its own windows to call back into it.
void TApplication::ProcessMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::Minimize() {
  for (TForm* form : forms_) {
    if (form->Visible()) form->Widget()->showMinimized();
  }
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int buttons) {
  return RunBox(text, caption, buttons);
}

// Keeps a handler's exception from travelling into Qt's event loop, showing it as a message
// instead. Only types derived from std::exception are caught.
void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) {
  RunBox(WithFullStop(error.what()), title_, MB_OK);
}

void TApplication::RegisterForm(TForm* form) { forms_.push_back(form); }

void TApplication::UnregisterForm(TForm* form) { std::erase(forms_, form); }

void TApplication::EnableFormsExcept(const TForm* except, bool enabled) {
  for (TForm* form : forms_) {
    // Earlier states are not remembered: enabling again also enables a form that was disabled
    // beforehand.
    if (form != except) form->SetEnabled(enabled);
  }
}

// Needs a living TApplication, as its title becomes the caption.
void ShowMessage(const std::string& text) { RunBox(text, Application->Title(), MB_OK); }

}  // namespace platform
