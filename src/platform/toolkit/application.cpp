#include "platform/toolkit/application.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTimer>
#include <QTranslator>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>
#include <utility>

#include "platform/files/file_errors.h"
#include "platform/text/text_codec.h"
#include "platform/toolkit/dialog_owner.h"
#include "platform/toolkit/forms.h"
#include "platform/toolkit/qt_text.h"
#include "platform/window_system/window_system.h"

namespace platform {

TApplication* Application = nullptr;

struct TApplication::KeptFocus {
  std::vector<QPointer<QWidget>> controls;
  TForm* persons_window = nullptr;
};

namespace {

// The standard error report ends a message with a full stop.
std::string WithFullStop(std::string text) {
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

// A message box, its text shown as it stands; a Yes/No question has no way
// out but its two buttons: Escape and the close box do nothing there.
class Box : public QMessageBox {
 public:
  Box(const std::string& text, const std::string& caption, bool question, const DialogOwner& owner)
      : QMessageBox(QMessageBox::NoIcon, ToQt(caption), QString(), QMessageBox::NoButton, owner.Window()),
        question_(question) {
    setTextFormat(Qt::PlainText);
    setText(ToQt(text));
    owner.KeepAbove(*this);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    KeepCaptionWhole();
    QMessageBox::showEvent(event);
    Application->Windowing().SetDecorations(*this, {.title = true, .window_menu = !question_, .close = !question_});
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (question_ && event->key() == Qt::Key_Escape) return;
    QMessageBox::keyPressEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (question_ && event->spontaneous()) {
      event->ignore();
      return;
    }
    QMessageBox::closeEvent(event);
  }

 private:
  // Wide enough for the whole caption in a window manager's caption font,
  // commonly a bold one larger than the program's, beside the caption bar's
  // icon and buttons; at most as wide as the screen.
  void KeepCaptionWhole() {
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid || caption_room_) return;
    QFont caption_font = font();
    caption_font.setBold(true);
    caption_font.setPixelSize(font().pixelSize() > 0 ? font().pixelSize() * 5 / 4 : 15);
    const QFontMetrics metrics(caption_font);
    int width = metrics.horizontalAdvance(windowTitle()) + 6 * metrics.height();
    if (const QScreen* shown_on = screen()) width = std::min(width, shown_on->availableGeometry().width() - 40);
    caption_room_ = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
    grid->addItem(caption_room_, grid->rowCount(), 0, 1, grid->columnCount());
  }

  bool question_;
  QSpacerItem* caption_room_ = nullptr;  // owned by the layout
};

int RunBox(const std::string& text, const std::string& caption, int buttons) {
  const DialogOwner owner;
  Box box(text, caption, buttons == MB_YESNO, owner);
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
      return buttons == MB_YESNO ? IDNO : IDCANCEL;
  }
}

// The toolkit's standard dialogs speak the program's language whatever the
// locale.
void SpeakJapanese(QApplication& app) {
  const QLocale japanese(QLocale::Japanese, QLocale::Japan);
  QLocale::setDefault(japanese);
  auto* translator = new QTranslator(&app);
  if (translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(translator);
  }
}

bool IsUserInput(const QEvent& event) {
  switch (event.type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    case QEvent::Close:  // the close box of a caption bar
      return event.spontaneous();
    default:
      return false;
  }
}

// Swallows user input while installed, and ends `loop` when the input mark
// `serial` has come back from the window system.
class InputDropper : public QObject, public QAbstractNativeEventFilter {
 public:
  InputDropper(const WindowSystem& window_system, std::uint32_t serial, QEventLoop& loop)
      : window_system_(window_system), serial_(serial), loop_(loop) {
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
  }
  ~InputDropper() override {
    qApp->removeNativeEventFilter(this);
    qApp->removeEventFilter(this);
  }
  InputDropper(const InputDropper&) = delete;
  InputDropper& operator=(const InputDropper&) = delete;

 protected:
  bool eventFilter(QObject*, QEvent* event) override { return IsUserInput(*event); }
  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    if (!window_system_.IsInputMark(message, serial_)) return false;
    loop_.quit();
    return true;
  }

 private:
  const WindowSystem& window_system_;
  std::uint32_t serial_;
  QEventLoop& loop_;
};

}  // namespace

// Passes on each change the window manager makes to a window's state.
class TApplication::StateWatcher : public QAbstractNativeEventFilter {
 public:
  StateWatcher(const WindowSystem& window_system, std::function<void(std::uintptr_t)> changed)
      : window_system_(window_system), changed_(std::move(changed)) {
    qApp->installNativeEventFilter(this);
  }
  ~StateWatcher() override { qApp->removeNativeEventFilter(this); }
  StateWatcher(const StateWatcher&) = delete;
  StateWatcher& operator=(const StateWatcher&) = delete;

  bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override {
    if (const std::uintptr_t window = window_system_.StateChangeOf(message)) changed_(window);
    return false;
  }

 private:
  const WindowSystem& window_system_;
  std::function<void(std::uintptr_t)> changed_;
};

namespace {

// A press taken off the queue leaves no button held down.
void ReleaseHeldButtons() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && button->isDown()) button->setDown(false);
  }
}

// The program shows its windows through X, also on a Wayland desktop, where
// XWayland serves them: the late-input mark, the caption-bar hints and the
// always-on-top progress window are X's, and native Wayland windows would
// quietly lose them. Only the toolkit's off-screen platform, on which tests
// run the windows headless, takes its place.
bool OffScreen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return platform && std::string_view(platform) == "offscreen";
}

char kProgramName[] = "nupeluka";
char kPlatformOption[] = "-platform";
char kXPlatform[] = "xcb";

std::vector<char*> ToolkitArguments(int argc, char** argv) {
  std::vector<char*> arguments{argc > 0 && argv[0] ? argv[0] : kProgramName};
  if (!OffScreen()) arguments.insert(arguments.end(), {kPlatformOption, kXPlatform});
  arguments.push_back(nullptr);
  return arguments;
}

}  // namespace

std::optional<std::string> MissingDisplay() {
  if (OffScreen()) return std::nullopt;
  const char* display = std::getenv("DISPLAY");
  if (display && *display) {
    if (XServerAccepts()) return std::nullopt;
    return "no display to show its windows on: the X display DISPLAY=" + std::string(display) +
           " cannot be reached";
  }
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) {
    return "no X display to show its windows on: DISPLAY is not set; on a Wayland desktop the program shows "
           "its windows through XWayland, which this session does not offer";
  }
  return "no display to show its windows on: DISPLAY is not set (start it on a desktop, or over ssh -X)";
}

TApplication::TApplication(int argc, char** argv)
    : qt_argv_(ToolkitArguments(argc, argv)),
      qt_argc_(static_cast<int>(qt_argv_.size()) - 1),
      qt_(std::make_unique<QApplication>(qt_argc_, qt_argv_.data())),
      window_system_(ChooseWindowSystem()),
      focus_kept_(std::make_unique<KeptFocus>()) {
  Application = this;
  QApplication::setQuitOnLastWindowClosed(false);
  QFont font(QStringLiteral("IPAPGothic"));
  font.setPixelSize(12);
  QApplication::setFont(font);
  SpeakJapanese(*qt_);
  QObject::connect(qt_.get(), &QGuiApplication::focusWindowChanged, [this](QWindow* window) { Focused(window); });
  state_watcher_ =
      std::make_unique<StateWatcher>(*window_system_, [this](std::uintptr_t window) { ManagerChangedState(window); });
}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

// The title is the caption of the program's message boxes; window captions
// are shown as they are, with nothing appended.
void TApplication::SetTitle(const std::string& title) { title_ = title; }

void TApplication::Run(TForm& main_form) {
  main_form.Show();
  QApplication::exec();
}

// Ends the message loop whatever windows are open; none is asked to close.
void TApplication::Terminate() { QApplication::exit(0); }

void TApplication::ProcessMessages() { QApplication::processEvents(QEventLoop::AllEvents); }

void TApplication::DropPendingInput() {
  QEventLoop loop;
  InputDropper dropper(*window_system_, ++input_marks_, loop);
  TForm* main = MainForm();
  if (main && window_system_->SendInputMark(*main->Widget(), input_marks_)) {
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);  // a server that has gone
    loop.exec();
  }
  // What was queued before the mark, now in the toolkit's own queue.
  QApplication::processEvents(QEventLoop::AllEvents);
  QApplication::processEvents(QEventLoop::AllEvents);
  ReleaseHeldButtons();
}

// How long a window manager has to minimise a window before the program
// sets it aside itself: some refuse a window whose caption bar has no
// minimise button.
constexpr int kMinimizeAnswerMs = 500;

void TApplication::Minimize() {
  minimized_.clear();
  for (TForm* form : forms_) {
    if (form->Visible()) minimized_.push_back({form});
  }
  for (const Minimizing& taken : minimized_) window_system_->Minimize(*taken.form->Widget());
  QTimer::singleShot(kMinimizeAnswerMs, qt_.get(), [this] { SetAsideUnminimized(); });
}

// The main window stays, so that there is always one to restore.
void TApplication::SetAsideUnminimized() {
  TForm* main = MainForm();
  if (!main || window_system_->State(*main->Widget()) != ManagedState::kMinimized) return;
  for (const Minimizing& taken : minimized_) {
    QWidget& window = *taken.form->Widget();
    if (taken.form != main && taken.form->Visible() && window_system_->State(window) != ManagedState::kMinimized) {
      taken.form->SetAside();
    }
  }
}

// A window of Minimize's shown again by the window manager has been
// restored. The state is read when the change is taken, which on a busy
// machine may be after the next change: the first change after the request
// answers it, whatever it reads, so that a restore read late still counts.
void TApplication::ManagerChangedState(std::uintptr_t native_window) {
  const auto taken = std::ranges::find_if(
      minimized_, [native_window](const Minimizing& m) { return m.form->Widget()->internalWinId() == native_window; });
  if (taken == minimized_.end() || taken->form->IsSetAside()) return;
  const ManagedState state = window_system_->State(*taken->form->Widget());
  if (state == ManagedState::kNone) return;
  if (state == ManagedState::kMinimized) {
    taken->answered = true;
    return;
  }
  if (!std::exchange(taken->answered, true)) return;
  QTimer::singleShot(0, qt_.get(), [this, form = taken->form] { Restored(form); });
}

// The others come back where they were; the window the user restored, in
// front with the focus. An activation of a window still minimised would
// wait for it to come back, and could then take the focus from it.
void TApplication::Restored(TForm* form) {
  if (std::ranges::find(minimized_, form, &Minimizing::form) == minimized_.end()) return;
  if (window_system_->State(*form->Widget()) != ManagedState::kShown) return;  // minimised again meanwhile
  const std::vector<Minimizing> taken = std::exchange(minimized_, {});
  for (const Minimizing& other : taken) {
    if (other.form != form && (other.form->Visible() || other.form->IsSetAside())) other.form->Restore();
  }
  form->Show();
}

TForm* TApplication::PersonsWindow(const TForm* except) const {
  for (TForm* form : focused_) {
    const QWidget* window = form->Widget();
    if (form != except && window->isVisible() && !window->isMinimized()) return form;
  }
  return nullptr;
}

void TApplication::ReturnFocus(const TForm* hidden) {
  if (TForm* form = PersonsWindow(hidden)) window_system_->Activate(*form->Widget());
}

void TApplication::Focused(QWindow* window) {
  const auto form = std::ranges::find_if(forms_, [window](TForm* f) {
    const QWidget* widget = f->Widget();
    return window && widget->windowHandle() == window && !(widget->windowFlags() & Qt::WindowStaysOnTopHint);
  });
  if (form != forms_.end()) MakePersons(*form);
}

void TApplication::MakePersons(TForm* form) {
  std::erase(focused_, form);
  focused_.insert(focused_.begin(), form);
}

int TApplication::MessageBox(const std::string& text, const std::string& caption, int buttons) {
  return RunBox(text, caption, buttons);
}

void TApplication::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    ShowException(error);
  }
}

void TApplication::ShowException(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error)) {
    RunBox(OutOfMemoryMessage(), title_, MB_OK);
    return;
  }
  RunBox(WithFullStop(error.what()), title_, MB_OK);
}

void TApplication::RegisterForm(TForm* form) { forms_.push_back(form); }

void TApplication::UnregisterForm(TForm* form) {
  std::erase(forms_, form);
  std::erase_if(minimized_, [form](const Minimizing& m) { return m.form == form; });
  std::erase(focused_, form);
  if (focus_kept_->persons_window == form) focus_kept_->persons_window = nullptr;
}

// Each window keeps the control that had its focus: disabling a window
// would hand the focus on to another control, which Enter would then press.
// The person's window stays theirs meanwhile: one the window manager makes
// active while no window takes input (a dialog or box closing under the
// progress window) is not where the person is.
void TApplication::EnableFormsExcept(const TForm* except, bool enabled) {
  if (!enabled) {
    focus_kept_->controls.clear();
    for (TForm* form : forms_) {
      QWidget* focused = form->Widget()->focusWidget();
      if (form != except && focused) focus_kept_->controls.emplace_back(focused);
    }
    focus_kept_->persons_window = PersonsWindow(except);
  }
  for (TForm* form : forms_) {
    if (form != except) form->SetEnabled(enabled);
  }
  if (!enabled) return;
  for (const QPointer<QWidget>& control : std::exchange(focus_kept_->controls, {})) {
    if (control && control->isEnabled()) control->setFocus(Qt::OtherFocusReason);
  }
  if (TForm* person = std::exchange(focus_kept_->persons_window, nullptr)) MakePersons(person);
}

void ShowMessage(const std::string& text) { RunBox(text, Application->Title(), MB_OK); }

}  // namespace platform
