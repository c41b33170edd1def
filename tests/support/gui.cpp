/*
 * Finds controls of real Qt windows by object name, checks them against layout tables, sends them
 * clicks and keys, and answers modal windows from a queue. An event filter on the application
 * object sees a modal window being shown and hands it over from a zero timer, so the queued answer
 * runs inside the event loop that the modal window itself is running. Failed lookups are recorded
 * as GoogleTest failures and return null, so callers test the pointer. Further helpers give a test
 * its own directory and Wine prefix, and turn UTF-8 into CP932 bytes.
 */
#include "support/gui.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

#include "platform/text/text_codec.h"

namespace testing_support {
namespace {

// Holds only a reference to its ModalAnswers, whose destructor removes and deletes the filter, so
// the reference stays valid while events can arrive.
class ModalFilter : public QObject {
 public:
  explicit ModalFilter(ModalAnswers& answers) : answers_(answers) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
      auto* widget = static_cast<QWidget*>(watched);
      if (widget->isWindow() && widget->isModal()) {
        QPointer<QWidget> modal(widget);
        // The Show event comes while the widget is still being shown, too early to press anything
        // in it. The widget is the timer's context, so destroying it cancels the call; the check
        // inside covers one hidden again in the meantime.
        QTimer::singleShot(0, widget, [this, modal] {
          if (modal && modal->isVisible()) answers_.OnModalShown(modal);
        });
      }
    }
    // Returning false passes the event on to its receiver: the filter only watches.
    return false;
  }

 private:
  ModalAnswers& answers_;
};

// NoButton matches no button of a box, so after an unknown name PressMessageBoxButton stops at its
// null check.
QMessageBox::StandardButton ButtonByName(const std::string& name) {
  if (name == "OK") return QMessageBox::Ok;
  if (name == "Cancel") return QMessageBox::Cancel;
  if (name == "Yes") return QMessageBox::Yes;
  if (name == "No") return QMessageBox::No;
  ADD_FAILURE() << "unknown message box button " << name;
  return QMessageBox::NoButton;
}

std::string Cp932(const QString& text) { return platform::Cp932FromUtf8(text.toStdString()); }

// Check boxes are covered by the QAbstractButton case. Any other kind of widget gives an empty
// string, which is what ExpectLayout expects of a control without a text.
QString TextOf(const QWidget* control) {
  if (auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(control)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  return {};
}

}  // namespace

// Hidden top-level windows are searched too, so finding one does not mean it is shown.
QWidget* Window(const char* window) {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == QLatin1String(window)) return top;
  }
  ADD_FAILURE() << "no window " << window;
  return nullptr;
}

void ExpectLayout(const char* window, const layouts::Layout& layout, std::initializer_list<ShownText> texts) {
  if (const QWidget* top = Window(window)) {
    EXPECT_EQ(top->size(), QSize(layout.client_width, layout.client_height)) << window;
  }
  // A name that is not in the table would never be met by the loop below, and its text would go
  // unchecked without notice.
  for (const ShownText& shown : texts) {
    EXPECT_NO_THROW(layout.Of(shown.name)) << "no " << shown.name << " in the layout of " << window;
  }
  for (const layouts::ControlRow& entry : layout.controls) {
    const QWidget* control = Find<QWidget>(window, entry.name);
    // Find has already recorded the failure; the remaining controls are still checked.
    if (!control) continue;
    const layouts::Bounds& b = entry.bounds;
    EXPECT_EQ(control->geometry(), QRect(b.left, b.top, b.width, b.height)) << window << "." << entry.name;
    auto shown = std::ranges::find_if(texts, [&](const ShownText& t) { return std::string_view(t.name) == entry.name; });
    EXPECT_EQ(TextOf(control).toStdString(), shown == texts.end() ? "" : shown->text) << window << "." << entry.name;
  }
}

// If the click opens a modal box with exec(), it returns only once that box is closed, so the
// answers must be queued beforehand.
void Click(const char* window, const char* button) {
  if (auto* b = Find<QAbstractButton>(window, button)) b->click();
}

// Delivers both events straight to the widget, whether or not it has the focus, and returns after
// they are handled. They carry no text, so they act as keys and do not insert characters.
void PressKey(QWidget* widget, int qt_key) {
  QKeyEvent press(QEvent::KeyPress, qt_key, Qt::NoModifier);
  QKeyEvent release(QEvent::KeyRelease, qt_key, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  QApplication::sendEvent(widget, &release);
}

ModalAnswers::ModalAnswers() : filter_(new ModalFilter(*this)) { qApp->installEventFilter(filter_); }

// An answer left over means that a modal window the test counted on never appeared.
ModalAnswers::~ModalAnswers() {
  qApp->removeEventFilter(filter_);
  delete filter_;
  EXPECT_TRUE(answers_.empty()) << answers_.size() << " queued answer(s) never used";
}

ModalAnswers& ModalAnswers::Then(Answer answer) {
  answers_.push_back(std::move(answer));
  return *this;
}

ModalAnswers& ModalAnswers::Press(const char* button) {
  // Copied, because the answer runs later, when the caller's pointer may no longer be valid.
  std::string name = button;
  return Then([name](QWidget* modal) { PressMessageBoxButton(modal, name.c_str()); });
}

ModalAnswers& ModalAnswers::SaveAs(const std::string& path) {
  return Then([path](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr) << "expected a file dialog, got " << modal->objectName().toStdString();
    dialog->selectFile(QString::fromStdString(path));
    // accept() is protected in QFileDialog but public in QDialog; being virtual, it still runs the
    // file dialog's own version.
    static_cast<QDialog*>(dialog)->accept();
  });
}

ModalAnswers& ModalAnswers::CancelDialog() {
  return Then([](QWidget* modal) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
  });
}

void ModalAnswers::OnModalShown(QWidget* modal) {
  SeenModal seen{modal->objectName().toStdString(), Cp932(modal->windowTitle()), {}};
  if (auto* box = qobject_cast<QMessageBox*>(modal)) seen.text = Cp932(box->text());
  seen_.push_back(seen);
  if (answers_.empty()) {
    ADD_FAILURE() << "unexpected modal window " << seen.window << ": " << seen.text;
    // Closing the window lets its exec() return, so the test fails instead of hanging.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->hide();
    }
    return;
  }
  // Taken off the queue before it runs: an answer may open another modal window, and that nested
  // call must find the next answer in front.
  Answer answer = std::move(answers_.front());
  answers_.pop_front();
  answer(modal);
}

void PressMessageBoxButton(QWidget* box_widget, const char* button) {
  auto* box = qobject_cast<QMessageBox*>(box_widget);
  ASSERT_NE(box, nullptr) << "expected a message box, got " << box_widget->objectName().toStdString();
  QAbstractButton* b = box->button(ButtonByName(button));
  ASSERT_NE(b, nullptr) << "message box has no button " << button;
  b->click();
}

void SaveScreenshot(QWidget* window, const std::string& file_name) {
  QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
  window->grab().save(QStringLiteral(SCREENSHOT_DIR) + "/" + QString::fromStdString(file_name));
}

// mkdtemp writes the final name over the X's in place, so the pattern has to be a modifiable
// string.
TempDir::TempDir() : previous_(std::filesystem::current_path()) {
  std::string pattern = (std::filesystem::temp_directory_path() / "nupeluka-test-XXXXXX").string();
  path_ = mkdtemp(pattern.data());
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // Left first, so that the process does not stand in a directory that is being removed.
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  // Give back write permission a test may have taken away before removing.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    chmod(entry.path().c_str(), 0755);
  }
  std::filesystem::remove_all(path_, ignored);
}

WinePrefix::WinePrefix(const std::filesystem::path& root) : root_(root) {
  std::filesystem::create_directories(System());
  setenv("WINEPREFIX", root_.c_str(), 1);
}

WinePrefix::~WinePrefix() { unsetenv("WINEPREFIX"); }

// A negative time leaves the file's times alone. The stream is a temporary closed at the end of
// its statement, so no late write can undo the time set after it.
void WriteFile(const std::filesystem::path& path, const std::string& bytes, long long mtime) {
  std::ofstream(path, std::ios::binary) << bytes;
  if (mtime >= 0) {
    struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
    utimensat(AT_FDCWD, path.c_str(), times, 0);
  }
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string Sjis(const std::string& utf8) { return platform::Cp932FromUtf8(utf8); }

std::vector<std::string> HeldLines(const platform::TStrings& items) { return {items.begin(), items.end()}; }

}  // namespace testing_support
