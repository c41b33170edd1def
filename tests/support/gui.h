// Driving the program's real windows from a test, headless: finding controls
// by name, clicking, and answering the modal boxes and dialogs they open.
#pragma once

#include <QRect>
#include <QWidget>

#include <deque>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/layouts.h"
#include "platform/lists/list_items.h"

namespace testing_support {

// The top-level window with the given object name.
QWidget* Window(const char* window);

// A named control of a named window.
template <typename Widget = QWidget>
Widget* Find(const char* window, const char* control) {
  QWidget* top = Window(window);
  Widget* found = top ? top->findChild<Widget*>(QString::fromLatin1(control)) : nullptr;
  if (!found) ADD_FAILURE() << "no control " << control << " in " << window;
  return found;
}

// The text a control shows: a label's, a button's or check box's caption,
// an edit box's text.
struct ShownText {
  const char* name;
  const char* text;  // UTF-8
};
// Checks a window against its layout table: its client size, and every
// control of the table standing where the table says and showing the text
// given here for it ("" for a control not given one).
void ExpectLayout(const char* window, const layouts::Layout& layout, std::initializer_list<ShownText> texts);

// Clicks a named button as the user would.
void Click(const char* window, const char* button);

// Presses and releases a key on a widget, as typed by the user.
void PressKey(QWidget* widget, int qt_key);

// A box or dialog the program showed modally: caption and text in CP932.
struct SeenModal {
  std::string window;  // object name
  std::string caption;
  std::string text;
};

// Answers the modal boxes and dialogs the program shows, one queued answer
// each, in order. A modal window with no answer queued fails the test and is
// closed. Install one per test.
class ModalAnswers {
 public:
  using Answer = std::function<void(QWidget* modal)>;
  ModalAnswers();
  ~ModalAnswers();

  ModalAnswers& Then(Answer answer);
  // Presses the button of a message box: "OK", "Cancel", "Yes" or "No".
  ModalAnswers& Press(const char* button);
  // Accepts a save-file dialog with the given file name (UTF-8 path).
  ModalAnswers& SaveAs(const std::string& path);
  // Cancels a save-file dialog.
  ModalAnswers& CancelDialog();

  const std::vector<SeenModal>& Seen() const { return seen_; }
  size_t Pending() const { return answers_.size(); }

  // Called by the event filter.
  void OnModalShown(QWidget* modal);

 private:
  std::deque<Answer> answers_;
  std::vector<SeenModal> seen_;
  class QObject* filter_;
};

// Presses a button of a message box by its role name ("OK", "Cancel",
// "Yes", "No").
void PressMessageBoxButton(QWidget* box, const char* button);

// Saves a picture of a window into the build folder's screenshots/.
void SaveScreenshot(QWidget* window, const std::string& file_name);

// A fresh directory for one test, made the current directory while it
// lives; removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

// A Wine prefix of the test's own, WINEPREFIX pointing at it while it
// lives: drive_c/windows (the Windows folder) and its system32.
class WinePrefix {
 public:
  explicit WinePrefix(const std::filesystem::path& root);
  ~WinePrefix();
  std::filesystem::path Windows() const { return root_ / "drive_c" / "windows"; }
  std::filesystem::path System() const { return Windows() / "system32"; }

 private:
  std::filesystem::path root_;
};

// Writes a file with the given bytes; sets its last-write time when given
// (seconds since 1970 UTC).
void WriteFile(const std::filesystem::path& path, const std::string& bytes, long long mtime = -1);
std::string ReadFile(const std::filesystem::path& path);

// A UTF-8 string as the system's CP932 bytes.
std::string Sjis(const std::string& utf8);

// The lines a list holds, in list order, as bytes.
std::vector<std::string> HeldLines(const platform::TStrings& items);

}  // namespace testing_support
