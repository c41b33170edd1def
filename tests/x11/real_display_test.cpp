// The real program under a real window manager: captions, caption bars,
// ending, minimising, keys, late input, the standard dialogs, a dense screen,
// stacking, focus, icons, Japanese input, a Wayland desktop, no display; and
// a session that fails to start.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "x11/display_session.h"
#include "x11/program_layout.h"
#include "x11/program_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x_session::Area;
using x_session::Desktop;
using x_session::DisplaySession;
using x_session::Point;
using x_session::SessionOptions;
using namespace program_layout;

// _MOTIF_WM_HINTS (flags, functions, decorations) each window's border asks for.
const std::vector<long> kTitleAndMinimize{3, 0x4 | 0x8, 0x2 | 0x8 | 0x20};
const std::vector<long> kTitleMinimizeMaximize{3, 0x4 | 0x8 | 0x10, 0x2 | 0x8 | 0x20 | 0x40};
const std::vector<long> kTitleOnly{3, 0x4, 0x2 | 0x8};
const std::vector<long> kTitleMenuMinimizeClose{3, 0x4 | 0x8 | 0x20, 0x2 | 0x8 | 0x10 | 0x20};
const std::vector<long> kNoCaptionBar{3, 0x4, 0};

// A window brought to the front, as from a taskbar, and given the focus.
void Front(DisplaySession& session, Window window) {
  EXPECT_TRUE(session.Activate(window)) << session.Name(window) << " never came to the front; \""
                                        << session.Name(session.ActiveWindow()) << "\" is active\n"
                                        << session.Describe();
}

// Opens the delete dialog beside the windows already open and presses "-";
// the delete dialog, 0 if it did not open. The dialog, which opens over the
// main window and keeps the focus while it is open, is moved aside first.
Window OpenTheDeleteDialogAndMinimise(DisplaySession& session, Window main) {
  Front(session, main);
  session.Click(main, kDeleteEnvButton);
  Window deletion = session.WaitWindow(kDelete);
  if (!deletion) return 0;
  EXPECT_TRUE(session.MoveFrame(deletion, 0, 0)) << session.Describe();
  EXPECT_TRUE(session.Click(main, kMinimizeButton)) << "the click on - did not reach the main window";
  return deletion;
}

// The main window's end button ends the program with status 0.
void EndFromTheMainWindow(DisplaySession& session, Window main) {
  Front(session, main);
  session.Click(main, kEndButton);
  EXPECT_EQ(session.WaitExit(30s), 0);
}

// ---- the cases ------------------------------------------------------------

// Each caption exactly as given, whatever the command line says; each
// caption bar as its window's border-icon set.
void CaptionsAndCaptionBars(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  EXPECT_EQ(session.MotifHints(main), kTitleAndMinimize);

  Window naming = OpenNaming(session, main);
  ASSERT_NE(naming, 0u);
  EXPECT_EQ(session.MotifHints(naming), kTitleMinimizeMaximize);
  session.Click(naming, kNamingList);
  Window list = session.WaitWindow(kList);
  ASSERT_NE(list, 0u);
  EXPECT_EQ(session.MotifHints(list), kTitleOnly);
  session.Click(list, kListOk);
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(list); })) << session.Describe();
  session.Click(naming, kNamingCancel);
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(naming); })) << session.Describe();

  session.Click(main, kDeleteEnvButton);
  Window deletion = session.WaitWindow(kDelete);
  ASSERT_NE(deletion, 0u);
  EXPECT_EQ(session.MotifHints(deletion), kTitleOnly);
  session.Click(deletion, kDeleteEnd);

  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u);
  EXPECT_EQ(session.MotifHints(result), kTitleMenuMinimizeClose);
  EXPECT_EQ(session.MotifHints(session.WaitWindow(kComparison, kComparisonSize)), kNoCaptionBar);
}

void EndsWithTheComparisonDialogOpen(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  ASSERT_NE(OpenComparison(session, main), 0u);
  EndFromTheMainWindow(session, main);
}

void EndsWithTheResultWindowOpen(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  ASSERT_NE(CompareWithFirstSaved(session, main), 0u);
  EndFromTheMainWindow(session, main);
}

// "-" minimises every window; after the main window is restored, each
// button brings its own window to the front with the focus.
void MinimisedWindowsComeBackWithTheirButtons(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  // Where the windows it opens, centred on the screen, cannot cover it.
  ASSERT_TRUE(session.MoveFrame(main, 1200, 900)) << session.Describe();
  Window comparison = OpenComparison(session, main);
  ASSERT_NE(comparison, 0u);
  Window deletion = OpenTheDeleteDialogAndMinimise(session, main);
  ASSERT_NE(deletion, 0u);
  for (Window window : {main, comparison, deletion}) {
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Iconic(window); })) << session.Name(window);
  }
  session.Restore(main);
  // The program brings back the others, the restored window last, with the
  // focus: a click made before then could go to a window it activates after.
  for (Window window : {comparison, deletion}) {
    ASSERT_TRUE(DisplaySession::WaitUntil([&] { return session.Viewable(window); })) << session.Describe();
  }
  ASSERT_TRUE(session.WaitFocus(main)) << session.Describe();
  EXPECT_TRUE(session.Click(main, kRelationEnvButton)) << session.Describe();
  EXPECT_TRUE(session.WaitFocus(comparison)) << session.Describe();
  EXPECT_TRUE(session.Click(main, kDeleteEnvButton)) << session.Describe();
  EXPECT_TRUE(session.WaitFocus(deletion)) << session.Describe();
}

// Escape closes nothing; the save question ignores Escape and its close
// box; Enter on a focused check box leaves it as it is.
void EscapeAndEnter(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  EXPECT_TRUE(session.PressIn(main, "Escape"));
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u);
  Window comparison = session.WaitWindow(kComparison, kComparisonSize);
  Front(session, comparison);
  // The size box focused, its state changed by the click; Enter and Escape
  // taken; a second click on the box then changes it again, unless Enter had
  // already changed it back.
  const Point row{0, 56}, row_size{446, 28};
  ASSERT_TRUE(session.Changes(comparison, row, row_size, [&] { session.Click(comparison, kSizeCheck); }));
  EXPECT_TRUE(session.PressIn(comparison, "Return"));
  EXPECT_TRUE(session.PressIn(comparison, "Escape"));
  EXPECT_TRUE(session.Changes(comparison, row, row_size, [&] { session.Click(comparison, kSizeCheck); }))
      << "Enter or Escape changed the check boxes";
  EXPECT_TRUE(session.Viewable(comparison) && session.Viewable(main));

  Front(session, result);
  session.Click(result, kResultEnd);
  Window question = session.WaitWindow(kSaveQuestion);
  ASSERT_NE(question, 0u);
  EXPECT_TRUE(session.PressIn(question, "Escape"));
  session.CloseBox(question);
  // The window manager asks the program to close the question before it
  // moves it; the key pressed after the move is taken after that request.
  const Area frame = session.Frame(question);
  EXPECT_TRUE(session.MoveFrame(question, frame.x + 8, frame.y + 8)) << session.Describe();
  EXPECT_TRUE(session.PressIn(question, "Shift_L")) << "Escape or the close box answered the question";
  EXPECT_TRUE(session.Viewable(question)) << "Escape or the close box answered the question";
  EXPECT_TRUE(session.Viewable(result));
  EXPECT_TRUE(session.PressIn(question, "n"));
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(result); })) << "No hides the result window";
}

// A click on "中止" made while the capture runs without letting messages
// through is seen by the capture or dropped: it never cancels the next one.
void CancelQueuedWhileBusyEndsWithItsCapture(DisplaySession& session) {
  Window main = Main(session);
  Window progress = 0;
  // A capture too short to be caught on the screen is tried again.
  for (int attempt = 0; attempt < 5 && !progress; ++attempt) {
    const std::string name = "first" + std::to_string(attempt);
    Window naming = OpenNaming(session, main);
    ASSERT_NE(naming, 0u);
    session.Click(naming, kNamingEdit);
    ASSERT_TRUE(session.PressIn(naming, "a", ControlMask));
    ASSERT_TRUE(session.TypeIn(naming, name));
    // The program runs only while the test looks at the screen, until its
    // progress window is there; the click on its cancel button is made
    // while the program stands still, so it waits in the queue.
    session.Stop();
    session.PointAt(naming, kNamingOk);
    session.ClickHere();
    const fs::path saved = session.StartDirectory() / (name + ".WSE");
    const auto deadline = std::chrono::steady_clock::now() + DisplaySession::Deadline(10s);
    while (!progress && !fs::exists(saved) && std::chrono::steady_clock::now() < deadline) {
      session.Continue();
      session.FindWindow(nullptr, kProgressSize);
      session.Stop();
      progress = session.FindWindow(nullptr, kProgressSize);
    }
    if (progress) {
      session.PointAt(progress, kCancelButton);
      session.ClickHere();
    }
    session.Continue();
  }
  ASSERT_NE(progress, 0u) << "the progress window never stayed long enough to be clicked";
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(progress); }));
  EXPECT_TRUE(Captures(session, main, "second")) << "the next capture was cancelled";
}

void SaveFileDialogSpeaksJapanese(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window result = CompareWithFirstSaved(session, Main(session));
  ASSERT_NE(result, 0u);
  Front(session, result);
  session.Click(result, kResultSave);
  Window dialog = session.WaitWindow(kSaveAs);
  EXPECT_NE(dialog, 0u) << "no save dialog captioned " << kSaveAs;
}

// At 200 % every window keeps its layout, twice as large.
void DoubleDensityScreen(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  ASSERT_NE(main, 0u);
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u);
  EXPECT_EQ(session.ClientSize(result).x, 360);
  EXPECT_EQ(session.ClientSize(result).y, 414);
  EndFromTheMainWindow(session, main);
}

// ---- the screenshot -------------------------------------------------------

// Last written at `time` (seconds since 1970, UTC; the program runs in UTC).
void SetWriteTime(const fs::path& path, time_t time) {
  const timespec times[2] = {{time, 0}, {time, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

void SetWriteTimesUnder(const fs::path& folder, time_t time) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) SetWriteTime(entry.path(), time);
}

// What installing a program does to the Windows and System folders.
void Install(const fs::path& windows, time_t time) {
  std::ofstream(windows / "newapp.ini") << "[NewApp]\r\n";
  fs::create_directory(windows / "NewApp");
  std::ofstream(windows / "system32" / "newapp.dll") << "new";
  std::ofstream(windows / "win.ini", std::ios::app) << "[NewApp]\r\nrun=newapp.exe\r\n";
  fs::remove(windows / "system32" / "lib7.dll");
  for (const char* changed : {"newapp.ini", "NewApp", "system32/newapp.dll", "win.ini"}) {
    SetWriteTime(windows / changed, time);
  }
}

QImage ToImage(const std::vector<unsigned long>& pixels, Area area) {
  QImage image(area.width, area.height, QImage::Format_RGB32);
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      image.setPixel(x, y, static_cast<QRgb>(0xff000000u | pixels[static_cast<size_t>(y * area.width + x)]));
    }
  }
  return image;
}

Area Around(const std::vector<Area>& frames, int margin) {
  int left = frames[0].x, top = frames[0].y, right = left, bottom = top;
  for (const Area& frame : frames) {
    left = std::min(left, frame.x);
    top = std::min(top, frame.y);
    right = std::max(right, frame.x + frame.width);
    bottom = std::max(bottom, frame.y + frame.height);
  }
  return {left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin};
}

// The program at work for the package's metainfo and the README: the
// environment captured before an installation compared with the one after
// it, the main window, the comparison dialog and the filled result window
// side by side with their frames. The picture is made into the build folder
// and must equal packaging/screenshots/at-work.png, so that the one shown
// stays the program as it is.
void ProgramAtWork(DisplaySession& session) {
  constexpr time_t kBeforeInstalling = 1796119200;  // 2026-12-01 10:00 UTC
  constexpr time_t kInstalled = 1797499800;         // 2026-12-17 09:30 UTC
  const fs::path windows = session.WindowsFolder();
  SetWriteTimesUnder(windows, kBeforeInstalling);
  Window main = Main(session);
  ASSERT_TRUE(Captures(session, main, "before"));
  Install(windows, kInstalled);
  Window comparison = OpenComparison(session, main);
  ASSERT_NE(comparison, 0u);
  ASSERT_TRUE(PickFirstSaved(session, comparison));
  session.Click(comparison, kSizeCheck);
  session.Click(comparison, kDateCheck);
  session.Click(comparison, kCompareStart);
  Window result = ComparisonResult(session);
  ASSERT_NE(result, 0u);

  constexpr int kMargin = 24;
  session.PaintDesktop(0x3b6e8f);
  ASSERT_TRUE(session.MoveFrame(main, kMargin, kMargin));
  const Area main_frame = session.Frame(main);
  ASSERT_TRUE(session.MoveFrame(comparison, kMargin, main_frame.y + main_frame.height + kMargin));
  const Area comparison_frame = session.Frame(comparison);
  ASSERT_TRUE(session.MoveFrame(result, comparison_frame.x + comparison_frame.width + kMargin, kMargin));
  Front(session, result);
  session.MovePointer(1599, 1199);
  const Area area = Around({main_frame, comparison_frame, session.Frame(result)}, kMargin);
  // The windows are drawn once they have taken their places: the picture
  // looked at until it is the one shown, or until the deadline.
  const QImage shown = QImage(NUPELUKA_SHOWN_SCREENSHOT).convertToFormat(QImage::Format_RGB32);
  QImage picture;
  DisplaySession::WaitUntil([&] {
    picture = ToImage(session.ScreenPixels(area), area);
    return picture == shown;
  });

  EXPECT_GE(picture.width(), 620) << "too narrow for a software centre";
  fs::create_directories(NUPELUKA_SCREENSHOT_DIR);
  const fs::path made = fs::path(NUPELUKA_SCREENSHOT_DIR) / "at-work.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(made.string()), "PNG"));
  EXPECT_TRUE(shown == picture)
      << "The program at work looks different from " NUPELUKA_SHOWN_SCREENSHOT
         " (shown by the metainfo and the README). If the change is meant, copy "
      << made << " over it.";
}

// A message raised while the always-on-top progress window shows (a missing
// and a cut-short comparison environment) is the topmost window, wholly on
// the screen.
void MessagesWhileBusyAreOnTop(DisplaySession& session) {
  std::ofstream(session.StartDirectory() / "cut.WSE", std::ios::binary) << "[* Windows Folder *]\r\n5\r\nabc\r\n";
  Window main = Main(session);
  Window comparison = OpenComparison(session, main);
  ASSERT_NE(comparison, 0u);
  for (const char* name : {"missing.WSE", "cut.WSE"}) {
    SCOPED_TRACE(name);
    Front(session, comparison);  // typed keys go to it, whoever had the focus after the last box
    session.Click(comparison, kEnv2);
    ASSERT_TRUE(session.PressIn(comparison, "a", ControlMask));
    ASSERT_TRUE(session.TypeIn(comparison, name));
    session.Click(comparison, kCompareStart);
    Window box = session.WaitWindow(kMessage);
    ASSERT_NE(box, 0u) << session.Describe();
    Window progress = session.FindWindow(nullptr, kProgressSize);
    EXPECT_NE(progress, 0u) << "the progress window is not shown under the message";
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Stacking().back() == box; }))
        << "another window covers the message:\n" << session.Describe();
    DisplaySession::Rect area = session.ScreenArea(box), screen = session.Screen();
    EXPECT_TRUE(area.x >= 0 && area.y >= 0 && area.x + area.width <= screen.width &&
                area.y + area.height <= screen.height)
        << "the message lies partly off the screen";
    EXPECT_TRUE(session.PressIn(box, "Return"));
    ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(box); })) << "Return did not answer it";
    ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !progress || !session.Viewable(progress); }));
  }
}

// "-" minimises every window; restoring the main window brings back every
// one of them, the result window too, and the comparison dialog can then
// be closed once the result window is.
void RestoringBringsBackEveryWindow(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u);
  Window comparison = session.WaitWindow(kComparison, kComparisonSize);
  Window deletion = OpenTheDeleteDialogAndMinimise(session, main);
  ASSERT_NE(deletion, 0u);
  const Window all[] = {main, comparison, result, deletion};
  for (Window window : all) {
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Iconic(window); })) << session.Name(window);
  }
  session.Restore(main);  // the program then brings back its other windows and activates one
  for (Window window : all) {
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Viewable(window) && !session.Iconic(window); }))
        << session.Name(window) << " stayed minimised\n" << session.Describe();
  }
  Front(session, result);
  session.Click(result, kResultEnd);
  // The delete dialog may keep the focus from the question: it is given it.
  Window question = session.WaitWindow(kSaveQuestion);
  ASSERT_NE(question, 0u);
  Front(session, question);
  EXPECT_TRUE(session.PressIn(question, "n"));
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(result); }));
  Front(session, comparison);
  session.Click(comparison, kCompareEnd);
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(comparison); }))
      << "the comparison dialog stays after its end button";
}

// At each showing the naming dialog's box has the focus with its whole text
// selected: what is typed replaces "*.WES" and then the name typed before.
void TypingReplacesTheNamingDialogsText(DisplaySession& session) {
  Window main = Main(session);
  for (const std::string name : {"first", "second"}) {
    Window naming = OpenNaming(session, main);
    ASSERT_NE(naming, 0u);
    EXPECT_TRUE(session.TypeIn(naming, name));
    session.Click(naming, kNamingOk);  // the button now holds the focus
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return fs::exists(session.StartDirectory() / (name + ".WSE")); }))
        << "typing " << name << " did not replace the text\n" << session.Describe();
    ASSERT_TRUE(DisplaySession::WaitUntil([&] { return session.FindWindow(nullptr, kProgressSize) == 0; }));
  }
}

// The save dialog cancelled, from the question's Yes and from the save
// button: the result window has the focus again, and Enter presses its save
// button.
void FocusReturnsToTheResultWindow(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window result = CompareWithFirstSaved(session, Main(session));
  ASSERT_NE(result, 0u);
  Front(session, result);
  auto cancel_the_save_dialog = [&] {
    Window dialog = session.WaitWindow(kSaveAs);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(session.PressIn(dialog, "Escape"));
    ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(dialog); }));
    EXPECT_TRUE(session.WaitFocus(result)) << "the focus is on \"" << session.Name(session.ActiveWindow()) << "\"";
  };
  session.Click(result, kResultEnd);
  Window question = session.WaitWindow(kSaveQuestion);
  ASSERT_NE(question, 0u);
  EXPECT_TRUE(session.PressIn(question, "y"));
  cancel_the_save_dialog();
  session.Click(result, kResultSave);
  cancel_the_save_dialog();
  EXPECT_TRUE(session.PressIn(result, "Return"));
  EXPECT_NE(session.WaitWindow(kSaveAs), 0u) << "Enter did not reach the result window";
}

// Differences between an icon of _NET_WM_ICON and the installed picture of
// its size, a unit or two of a colour channel aside; "" when they agree.
std::string IconDifference(const std::vector<unsigned long>& property, int size) {
  const fs::path file = fs::path(NUPELUKA_ICON_FOLDER) / (std::to_string(size) + "x" + std::to_string(size)) /
                        "apps" / "nupeluka.png";
  const QImage installed = QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_ARGB32);
  if (installed.isNull()) return "no installed icon " + file.string();
  for (size_t at = 0; at + 2 <= property.size(); at += 2 + property[at] * property[at + 1]) {
    if (property[at] != static_cast<unsigned long>(size) || property[at + 1] != property[at]) continue;
    for (int i = 0; i < size * size; ++i) {
      const QRgb expected = installed.pixel(i % size, i / size);
      const auto shown = static_cast<QRgb>(property[at + 2 + static_cast<size_t>(i)]);
      const bool transparent = qAlpha(expected) == 0 && qAlpha(shown) == 0;
      auto near = [](int a, int b) { return std::abs(a - b) <= 2; };
      if (!transparent && !(near(qAlpha(shown), qAlpha(expected)) && near(qRed(shown), qRed(expected)) &&
                            near(qGreen(shown), qGreen(expected)) && near(qBlue(shown), qBlue(expected)))) {
        return "pixel " + std::to_string(i) + " of the " + std::to_string(size) + " pixel icon differs";
      }
    }
    return "";
  }
  return "no icon of " + std::to_string(size) + " pixels";
}

void ExpectTheProgramsIcon(DisplaySession& session, Window window) {
  const std::vector<unsigned long> icons = session.IconProperty(window);
  for (int size : {16, 32, 48}) EXPECT_EQ(IconDifference(icons, size), "") << session.Name(window);
}

// Each window, boxes and the standard dialog included, shows the pictures
// the package installs as its icon.
void EveryWindowHasTheProgramsIcon(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  ExpectTheProgramsIcon(session, main);
  Window comparison = OpenComparison(session, main);
  ASSERT_NE(comparison, 0u);
  ExpectTheProgramsIcon(session, comparison);
  // The window a click opens, once it holds the focus, its icon checked.
  auto opened = [&](Window from, Point button, const char* caption) {
    session.Click(from, button);
    Window window = Opened(session, caption);
    if (window) ExpectTheProgramsIcon(session, window);
    return window;
  };
  Window box = opened(comparison, kCompareStart, kMessage);  // no comparison environment chosen
  ASSERT_NE(box, 0u);
  EXPECT_TRUE(session.PressIn(box, "Return"));
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(box); }));
  ASSERT_TRUE(session.WaitFocus(comparison)) << "the focus did not come back from the box";
  ASSERT_TRUE(PickFirstSaved(session, comparison));
  Window result = opened(comparison, kCompareStart, kResult);
  ASSERT_NE(result, 0u);
  Front(session, result);
  Window save_as = opened(result, kResultSave, kSaveAs);
  ASSERT_NE(save_as, 0u);
  EXPECT_TRUE(session.PressIn(save_as, "Escape"));
  ASSERT_TRUE(session.WaitFocus(result));
  Front(session, main);
  EXPECT_NE(opened(main, kDeleteEnvButton, kDelete), 0u);
  Front(session, main);
  EXPECT_NE(opened(main, kSaveEnvButton, kNaming), 0u);
}

// しんき typed through IBus and Anthy (in hiragana), converted with Space and
// committed with Return over the selected "*.WES", names the environment
// file 新規.WSE.
void JapaneseTypedThroughIBus(DisplaySession& session) {
  Window main = Main(session);
  Window naming = OpenNaming(session, main);
  ASSERT_NE(naming, 0u);
  const x_session::Point at = kNamingEditArea.at, size = kNamingEditArea.size;
  ASSERT_TRUE(DisplaySession::WaitUntil([&] {
    const std::vector<unsigned long> drawn = session.Pixels(naming, at, size);
    return std::adjacent_find(drawn.begin(), drawn.end(), std::not_equal_to<>()) != drawn.end();
  })) << "the box was never drawn";
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return session.InputMethodFocused(); }))
      << "the input method never had the box in focus";
  // A first key may reach the box before the input method takes keys for
  // it, even once it names the box as focused: one key, taken back, goes
  // first, whether it came raw or composed.
  ASSERT_TRUE(session.Changes(naming, at, size, [&] { session.Key("a"); })) << "the box never took a key";
  ASSERT_TRUE(session.Changes(naming, at, size, [&] { session.Key("BackSpace"); })) << "the first key was never taken back";
  // One key at a time, each once its composition shows: the engine loses
  // keys of a burst.
  for (const std::string key : {"s", "i", "n", "k", "i", "space"}) {
    ASSERT_TRUE(session.Changes(naming, at, size, [&] { session.Key(key.c_str()); })) << "typing " << key;
  }
  ASSERT_TRUE(session.Changes(naming, at, size, [&] { session.Key("Return"); })) << "the conversion was never committed";
  session.Click(naming, kNamingOk);
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return fs::exists(session.StartDirectory() / "新規.WSE"); }))
      << "files: " << [&] {
           std::string names;
           for (const auto& entry : fs::directory_iterator(session.StartDirectory()))
             names += entry.path().filename().string() + " ";
           return names;
         }();
}

// In a Wayland session whose toolkit platform is Wayland the program still
// shows its windows through X, on XWayland, with the same caption-bar hints.
// (XWayland here delivers no XTest input, so no click is made.)
void WaylandSessionShowsXWindows(DisplaySession& session) {
  Window main = 0;
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return (main = session.FindAnyWindow(kMain)) != 0; }))
      << "no main window on XWayland";
  EXPECT_EQ(session.MotifHints(main), kTitleAndMinimize);
  EXPECT_EQ(session.WaitExit(0ms), -1) << "the program ended";
}

// A WINEPREFIX that names no prefix is said in one message, the only window
// the program shows; answering it ends the program with status 1.
void AWinePrefixThatIsNoneIsSaidAlone(DisplaySession& session) {
  Window box = session.WaitWindow(kMessage);
  ASSERT_NE(box, 0u) << session.Describe();
  EXPECT_EQ(session.FindAnyWindow(kMain), 0u) << session.Describe();
  EXPECT_TRUE(session.PressIn(box, "Return")) << session.Describe();
  EXPECT_EQ(session.WaitExit(30s), 1);
}

struct Case {
  const char* name;
  void (*run)(DisplaySession&);
  SessionOptions options = {};
};

const Case kCases[] = {
    {"CaptionsAndCaptionBars",
     CaptionsAndCaptionBars,
     {96, {"-qwindowtitle", "X", "-stylesheet", "/nonexistent"}, Desktop::kX, false, {}}},
    {"EndsWithTheComparisonDialogOpen", EndsWithTheComparisonDialogOpen},
    {"EndsWithTheResultWindowOpen", EndsWithTheResultWindowOpen},
    {"MinimisedWindowsComeBackWithTheirButtons", MinimisedWindowsComeBackWithTheirButtons},
    {"RestoringBringsBackEveryWindow", RestoringBringsBackEveryWindow},
    {"EscapeAndEnter", EscapeAndEnter},
    {"CancelQueuedWhileBusyEndsWithItsCapture", CancelQueuedWhileBusyEndsWithItsCapture},
    {"SaveFileDialogSpeaksJapanese", SaveFileDialogSpeaksJapanese},
    {"DoubleDensityScreen", DoubleDensityScreen, {192, {}, Desktop::kX, false, {}}},
    {"ProgramAtWork", ProgramAtWork},
    {"MessagesWhileBusyAreOnTop", MessagesWhileBusyAreOnTop},
    {"TypingReplacesTheNamingDialogsText", TypingReplacesTheNamingDialogsText},
    {"FocusReturnsToTheResultWindow", FocusReturnsToTheResultWindow},
    {"EveryWindowHasTheProgramsIcon", EveryWindowHasTheProgramsIcon},
    {"JapaneseTypedThroughIBus", JapaneseTypedThroughIBus, {96, {}, Desktop::kX, true, {}}},
    {"WaylandSessionShowsXWindows", WaylandSessionShowsXWindows, {96, {}, Desktop::kWayland, false, {}}},
    {"AWinePrefixThatIsNoneIsSaidAlone",
     AWinePrefixThatIsNoneIsSaidAlone,
     {96, {}, Desktop::kX, false, "/nonexistent/nupeluka-prefix"}},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// What a case needs beyond the X server and the window manager, when it is
// not installed; "" when it is.
std::string MissingTools(const SessionOptions& options) {
  std::vector<std::string> needed;
  if (options.japanese_input) {
    needed = {"/usr/bin/dbus-daemon", "/usr/bin/dbus-send", "/usr/bin/ibus-daemon", "/usr/libexec/ibus-engine-anthy"};
  }
  if (options.desktop == Desktop::kWayland) needed = {"/usr/bin/weston", "/usr/bin/Xwayland"};
  std::string missing;
  for (const std::string& tool : needed) {
    if (!fs::exists(tool)) missing += " " + tool;
  }
  return missing;
}

class RealDisplay : public ::testing::TestWithParam<Case> {};

TEST_P(RealDisplay, Behaves) {
  if (std::string missing = MissingTools(GetParam().options); !missing.empty()) {
    GTEST_SKIP() << "not installed (scripts/install-deps.sh installs them):" << missing;
  }
  DisplaySession session(GetParam().options);
  GetParam().run(session);
  if (HasFailure()) ADD_FAILURE() << "windows at the end:\n" << session.Describe();
}

INSTANTIATE_TEST_SUITE_P(Cases, RealDisplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

// Without a display to show its windows on, the program says so in one line
// that names DISPLAY and ends with status 1, at once and without a core.
TEST(WithoutADisplay, OneLineAndStatusOne) {
  const std::vector<std::vector<std::string>> settings = {
      {},
      {"DISPLAY=:99999"},
      {"WAYLAND_DISPLAY=wayland-0", "XDG_SESSION_TYPE=wayland", "QT_QPA_PLATFORM=wayland"},
  };
  for (const std::vector<std::string>& set : settings) {
    const x_session::Ended ended = x_session::RunAlone(
        NUPELUKA_BINARY, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}, set);
    SCOPED_TRACE(set.empty() ? "nothing set" : set.front());
    EXPECT_EQ(ended.status, 1) << ended.error;
    EXPECT_EQ(ended.output, "");
    EXPECT_EQ(std::count(ended.error.begin(), ended.error.end(), '\n'), 1) << ended.error;
    EXPECT_TRUE(ended.error.ends_with("\n") && ended.error.find("DISPLAY") != std::string::npos) << ended.error;
  }
}

// The processes whose parent is this one, ended or not, by their ids.
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // After the name in parentheses: the state, then the parent's id.
    std::istringstream rest(line.substr(line.rfind(')') + 1));
    std::string state;
    pid_t parent = 0;
    if (rest >> state >> parent && parent == getpid()) children.push_back(std::stoi(entry.path().filename()));
  }
  return children;
}

// A session whose start fails once its X server is up ends the server and
// leaves no process behind.
TEST(RealDisplaySession, AFailedStartEndsWhatItStarted) {
  if (!fs::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "not installed (scripts/install-deps.sh installs it): Xvfb";
  SessionOptions options;
  options.window_manager = "no-such-window-manager";
  try {
    DisplaySession session(options);
    ADD_FAILURE() << "the session started without its window manager";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "no-such-window-manager is not installed");
  }
  EXPECT_EQ(Children(), std::vector<pid_t>{});
}

}  // namespace
