// The real program under a real window manager: captions, caption bars,
// ending, minimising, keys, late input, the standard dialogs, a dense screen.
#include <fcntl.h>
#include <sys/stat.h>

#include <QImage>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "x11/display_session.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x_session::Area;
using x_session::DisplaySession;
using x_session::Point;

// Window captions as the window system shows them, and client sizes.
const char kMain[] = "ヌペルカ　Ver1.30";
const char kNaming[] = "環境ファイル群名保存！！";
const char kList[] = "環境保存ファイル一覧";
const char kDelete[] = "登録環境の削除";
const char kComparison[] = "Form3";
const char kResult[] = "環境ファイル群比較結果一覧";
const char kSaveQuestion[] = "結果保存確認ウインドウ";
const char kSaveAs[] = "名前を付けて保存";
constexpr Point kMainSize{212, 45};
constexpr Point kComparisonSize{446, 112};
constexpr Point kProgressSize{132, 206};

// Where a person clicks, in each window's own pixels.
constexpr Point kSaveEnvButton{53, 12};
constexpr Point kRelationEnvButton{158, 12};
constexpr Point kEndButton{158, 34};
constexpr Point kMinimizeButton{106, 24};
constexpr Point kDeleteEnvButton{53, 34};
constexpr Point kNamingEdit{166, 68};
constexpr Point kNamingOk{56, 94};
constexpr Point kNamingCancel{166, 94};
constexpr Point kNamingList{278, 94};
constexpr Point kListOk{182, 136};
constexpr Point kDeleteEnd{293, 156};
constexpr Point kEnv2{261, 44};
constexpr Point kSizeCheck{248, 69};
constexpr Point kDateCheck{350, 69};
constexpr Point kCompareStart{122, 94};
constexpr Point kResultEnd{65, 391};
constexpr Point kResultSave{179, 391};
constexpr Point kCancelButton{64, 152};

// _MOTIF_WM_HINTS (flags, functions, decorations) each window's border asks for.
const std::vector<long> kTitleAndMinimize{3, 0x4 | 0x8, 0x2 | 0x8 | 0x20};
const std::vector<long> kTitleMinimizeMaximize{3, 0x4 | 0x8 | 0x10, 0x2 | 0x8 | 0x20 | 0x40};
const std::vector<long> kTitleOnly{3, 0x4, 0x2 | 0x8};
const std::vector<long> kTitleMenuMinimizeClose{3, 0x4 | 0x8 | 0x20, 0x2 | 0x8 | 0x10 | 0x20};
const std::vector<long> kNoCaptionBar{3, 0x4, 0};

void WriteSavedEnvironment(const DisplaySession& session, const std::string& name) {
  std::ofstream(session.StartDirectory() / name, std::ios::binary)
      << "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n0\r\n";
}

Window Main(DisplaySession& session) {
  Window main = session.WaitWindow(kMain, kMainSize);
  EXPECT_NE(main, 0u) << "no main window";
  return main;
}

// A window brought to the front, as from a taskbar.
void Front(DisplaySession& session, Window window) { session.Activate(window); }

Window OpenComparison(DisplaySession& session, Window main) {
  session.Click(main, kRelationEnvButton);
  return session.WaitWindow(kComparison, kComparisonSize);
}

// Compares the live environment with the first saved one, picked with Down.
Window CompareWithFirstSaved(DisplaySession& session, Window main) {
  Window comparison = OpenComparison(session, main);
  EXPECT_NE(comparison, 0u);
  session.Click(comparison, kEnv2);
  session.Key("Down");
  session.Click(comparison, kCompareStart);
  return session.WaitWindow(kResult);
}

bool Captures(DisplaySession& session, Window main, const std::string& name) {
  session.Click(main, kSaveEnvButton);
  Window naming = session.WaitWindow(kNaming);
  if (!naming) return false;
  session.Click(naming, kNamingEdit);
  session.Key("a", ControlMask);
  session.Type(name);
  session.Click(naming, kNamingOk);
  return DisplaySession::WaitUntil([&] { return fs::exists(session.StartDirectory() / (name + ".WSE")); });
}

// The main window's end button ends the program with status 0.
void EndFromTheMainWindow(DisplaySession& session, Window main) {
  Front(session, main);
  session.Click(main, kEndButton);
  EXPECT_EQ(session.WaitExit(5s), 0);
}

// ---- the cases ------------------------------------------------------------

// Each caption exactly as given, whatever the command line says; each
// caption bar as its window's border-icon set.
void CaptionsAndCaptionBars(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  EXPECT_EQ(session.MotifHints(main), kTitleAndMinimize);

  session.Click(main, kSaveEnvButton);
  Window naming = session.WaitWindow(kNaming);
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
// button brings its own window back.
void MinimisedWindowsComeBackWithTheirButtons(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  Window comparison = OpenComparison(session, main);
  ASSERT_NE(comparison, 0u);
  Front(session, main);
  session.Click(main, kDeleteEnvButton);
  Window deletion = session.WaitWindow(kDelete);
  ASSERT_NE(deletion, 0u);
  Front(session, main);
  session.Click(main, kMinimizeButton);
  for (Window window : {main, comparison, deletion}) {
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Iconic(window); })) << session.Name(window);
  }
  Front(session, main);
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return session.Viewable(main); }));
  session.Click(main, kRelationEnvButton);
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Viewable(comparison) && !session.Iconic(comparison); }));
  Front(session, main);
  session.Click(main, kDeleteEnvButton);
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Viewable(deletion) && !session.Iconic(deletion); }));
}

// Escape closes nothing; the save question ignores Escape and its close
// box; Enter on a focused check box leaves it as it is.
void EscapeAndEnter(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  session.Key("Escape");
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u);
  Window comparison = session.WaitWindow(kComparison, kComparisonSize);
  Front(session, comparison);
  session.Click(comparison, kSizeCheck);  // focused, its state changed by the click
  DisplaySession::Pause(200ms);
  std::vector<unsigned long> before = session.Pixels(comparison, {0, 56}, {446, 28});
  session.Key("Return");
  session.Key("Escape");
  DisplaySession::Pause(300ms);
  EXPECT_EQ(session.Pixels(comparison, {0, 56}, {446, 28}), before) << "Enter or Escape changed the check boxes";
  EXPECT_TRUE(session.Viewable(comparison) && session.Viewable(main));

  Front(session, result);
  session.Click(result, kResultEnd);
  Window question = session.WaitWindow(kSaveQuestion);
  ASSERT_NE(question, 0u);
  session.Key("Escape");
  session.CloseBox(question);
  DisplaySession::Pause(500ms);
  EXPECT_TRUE(session.Viewable(question)) << "Escape or the close box answered the question";
  EXPECT_TRUE(session.Viewable(result));
  session.Key("n");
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
    session.Click(main, kSaveEnvButton);
    Window naming = session.WaitWindow(kNaming);
    ASSERT_NE(naming, 0u);
    session.Click(naming, kNamingEdit);
    session.Key("a", ControlMask);
    session.Type(name);
    // The program runs in small slices until its progress window is on the
    // screen; the click on its cancel button is made while the program
    // stands still, so it waits in the queue.
    session.Stop();
    session.Click(naming, kNamingOk);
    while (!progress && !fs::exists(session.StartDirectory() / (name + ".WSE"))) {
      session.Continue();
      DisplaySession::Pause(50us);
      session.Stop();
      progress = session.FindWindow(nullptr, kProgressSize);
    }
    if (progress) session.Click(progress, kCancelButton);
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

std::vector<unsigned long> SettledPixels(DisplaySession& session, Area area) {
  std::vector<unsigned long> pixels = session.ScreenPixels(area), before;
  DisplaySession::WaitUntil([&] {
    before = pixels;
    DisplaySession::Pause(300ms);
    pixels = session.ScreenPixels(area);
    return pixels == before;
  });
  return pixels;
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
  session.Click(comparison, kEnv2);
  session.Key("Down");
  session.Click(comparison, kSizeCheck);
  session.Click(comparison, kDateCheck);
  session.Click(comparison, kCompareStart);
  Window result = session.WaitWindow(kResult);
  ASSERT_NE(result, 0u);

  constexpr int kMargin = 24;
  session.PaintDesktop(0x3b6e8f);
  session.MoveFrame(main, kMargin, kMargin);
  const Area main_frame = session.Frame(main);
  session.MoveFrame(comparison, kMargin, main_frame.y + main_frame.height + kMargin);
  const Area comparison_frame = session.Frame(comparison);
  session.MoveFrame(result, comparison_frame.x + comparison_frame.width + kMargin, kMargin);
  Front(session, result);
  session.MovePointer(1599, 1199);
  const Area area = Around({main_frame, comparison_frame, session.Frame(result)}, kMargin);
  const QImage picture = ToImage(SettledPixels(session, area), area);

  EXPECT_GE(picture.width(), 620) << "too narrow for a software centre";
  fs::create_directories(NUPELUKA_SCREENSHOT_DIR);
  const fs::path made = fs::path(NUPELUKA_SCREENSHOT_DIR) / "at-work.png";
  ASSERT_TRUE(picture.save(QString::fromStdString(made.string()), "PNG"));
  const QImage shown(NUPELUKA_SHOWN_SCREENSHOT);
  EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) == picture)
      << "The program at work looks different from " NUPELUKA_SHOWN_SCREENSHOT
         " (shown by the metainfo and the README). If the change is meant, copy "
      << made << " over it.";
}

struct Case {
  const char* name;
  void (*run)(DisplaySession&);
  int dpi = 96;
  std::vector<std::string> arguments = {};
};

const Case kCases[] = {
    {"CaptionsAndCaptionBars", CaptionsAndCaptionBars, 96, {"-qwindowtitle", "X", "-stylesheet", "/nonexistent"}},
    {"EndsWithTheComparisonDialogOpen", EndsWithTheComparisonDialogOpen},
    {"EndsWithTheResultWindowOpen", EndsWithTheResultWindowOpen},
    {"MinimisedWindowsComeBackWithTheirButtons", MinimisedWindowsComeBackWithTheirButtons},
    {"EscapeAndEnter", EscapeAndEnter},
    {"CancelQueuedWhileBusyEndsWithItsCapture", CancelQueuedWhileBusyEndsWithItsCapture},
    {"SaveFileDialogSpeaksJapanese", SaveFileDialogSpeaksJapanese},
    {"DoubleDensityScreen", DoubleDensityScreen, 192},
    {"ProgramAtWork", ProgramAtWork},
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class RealDisplay : public ::testing::TestWithParam<Case> {};

TEST_P(RealDisplay, Behaves) {
  DisplaySession session(GetParam().dpi, GetParam().arguments);
  GetParam().run(session);
  if (HasFailure()) ADD_FAILURE() << "windows at the end:\n" << session.Describe();
}

INSTANTIATE_TEST_SUITE_P(Cases, RealDisplay, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param_info) { return param_info.param.name; });

}  // namespace
