// What window managers do differently, met under two of them (Openbox and
// IceWM): "-" and restoring, the focus after work under the progress window,
// the stacking of messages and of the result window.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QImage>

#include <gtest/gtest.h>

#include "x11/display_session.h"
#include "x11/program_layout.h"
#include "x11/program_steps.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using x_session::DisplaySession;
using x_session::SessionOptions;
using namespace program_layout;

// Saves the result as `name` through the result window's save dialog;
// whether the dialog came and took the name.
bool SaveReport(DisplaySession& session, Window result, const char* name) {
  session.Activate(result);
  if (!session.Click(result, kResultSave)) return false;
  Window save_as = session.WaitWindow(kSaveAs);
  return save_as != 0 && session.TypeIn(save_as, name) && session.PressIn(save_as, "Return");
}

const char kShownUnder[] = "openbox";

bool Active(DisplaySession& session, Window window) {
  return DisplaySession::WaitUntil([&] { return session.ActiveWindow() == window; });
}

// Not on the screen: minimised by the window manager or set aside by the
// program.
bool Away(DisplaySession& session, Window window) { return session.Iconic(window) || !session.Viewable(window); }

// ---- the cases ------------------------------------------------------------

// "-" takes every window off the screen, also those whose caption bar has
// no minimise button (the comparison and delete dialogs); restoring the
// main window brings every one of them back.
void MinimiseAndRestore(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  // Where the windows it opens, centred on the screen, cannot cover it:
  // IceWM keeps the result window and the delete dialog above it.
  ASSERT_TRUE(session.MoveFrame(main, 1200, 900)) << session.Describe();
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u) << session.Describe();
  Window comparison = session.WaitWindow(kComparison, kComparisonSize);
  ASSERT_TRUE(session.Activate(main)) << session.Describe();
  ASSERT_TRUE(session.Click(main, kDeleteEnvButton)) << session.Describe();
  Window deletion = session.WaitWindow(kDelete);
  ASSERT_NE(deletion, 0u) << session.Describe();
  ASSERT_TRUE(session.Activate(main)) << session.Describe();
  ASSERT_TRUE(session.Click(main, kMinimizeButton)) << session.Describe();
  const Window all[] = {main, comparison, result, deletion};
  for (Window window : all) {
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return Away(session, window); }))
        << session.Name(window) << " stayed on the screen\n" << session.Describe();
  }
  session.Restore(main);
  for (Window window : all) {
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Viewable(window) && !session.Iconic(window); }))
        << session.Name(window) << " did not come back\n" << session.Describe();
  }
}

// After a capture the main window has the focus; after a report is saved,
// the result window has it, not the comparison dialog under it.
void FocusAfterASave(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  ASSERT_TRUE(Captures(session, main, "before"));
  EXPECT_TRUE(Active(session, main)) << "after the capture the focus is on \""
                                     << session.Name(session.ActiveWindow()) << "\"";
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u) << session.Describe();
  ASSERT_TRUE(SaveReport(session, result, "report"));
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return fs::exists(session.StartDirectory() / "report.TXT"); }));
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return session.FindWindow(nullptr, kProgressSize) == 0; }));
  EXPECT_TRUE(Active(session, result)) << "after the save the focus is on \""
                                       << session.Name(session.ActiveWindow()) << "\"";
  EXPECT_TRUE(session.WaitFocus(result)) << "the result window is active without the input focus";
}

// The disk refuses the report: after the box that says so, the result
// window has the focus.
void FocusAfterTheWriteFailureBox(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u) << session.Describe();
  ASSERT_TRUE(SaveReport(session, result, "report"));
  Window box = session.WaitWindow(kMessage);
  ASSERT_NE(box, 0u) << "no box said the report could not be written\n" << session.Describe();
  ASSERT_TRUE(session.PressIn(box, "Return"));
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(box); }));
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return session.FindWindow(nullptr, kProgressSize) == 0; }));
  EXPECT_TRUE(Active(session, result)) << "after the box the focus is on \""
                                       << session.Name(session.ActiveWindow()) << "\"";
  EXPECT_FALSE(fs::exists(session.StartDirectory() / "report.TXT"));
}

// A message raised while the always-on-top progress window shows is the
// topmost window.
void MessagesAboveTheProgressWindow(DisplaySession& session) {
  Window main = Main(session);
  session.Click(main, kRelationEnvButton);
  Window nothing_saved = session.WaitWindow(kMessage);  // no environment file yet
  ASSERT_NE(nothing_saved, 0u);
  ASSERT_TRUE(session.PressIn(nothing_saved, "Return"));
  ASSERT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(nothing_saved); }));
  Window comparison = session.WaitWindow(kComparison, kComparisonSize);
  ASSERT_NE(comparison, 0u);
  session.Activate(comparison);
  ASSERT_TRUE(session.Click(comparison, kEnv2));
  ASSERT_TRUE(session.TypeIn(comparison, "missing.WSE"));
  ASSERT_TRUE(session.Click(comparison, kCompareStart));
  Window box = session.WaitWindow(kMessage);
  ASSERT_NE(box, 0u) << session.Describe();
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.FindWindow(nullptr, kProgressSize) != 0; }))
      << "the progress window is not shown under the message";
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return session.Stacking().back() == box; }))
      << "another window covers the message:\n" << session.Describe();
  EXPECT_TRUE(session.PressIn(box, "Return"));
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return !session.Viewable(box); })) << "Return did not answer it";
}

// The main window, made active, comes in front of the result window, and so
// does the comparison dialog that the result window would cover.
void MainInFrontOfTheResultWindow(DisplaySession& session) {
  WriteSavedEnvironment(session, "a.WSE");
  Window main = Main(session);
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u) << session.Describe();
  EXPECT_TRUE(session.Activate(main)) << session.Describe();
  auto above = [&](Window upper, Window lower) {
    const std::vector<Window> stacking = session.Stacking();
    const auto upper_at = std::find(stacking.begin(), stacking.end(), upper);
    const auto lower_at = std::find(stacking.begin(), stacking.end(), lower);
    return upper_at != stacking.end() && lower_at != stacking.end() && upper_at > lower_at;
  };
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return above(main, result); }))
      << "the result window covers the active main window:\n" << session.Describe();
  Window comparison = session.WaitWindow(kComparison, kComparisonSize);
  EXPECT_TRUE(session.Activate(comparison)) << session.Describe();
  EXPECT_TRUE(DisplaySession::WaitUntil([&] { return above(comparison, result); }))
      << "the result window covers the active comparison dialog:\n" << session.Describe();
}

// Saves a window's client area as a picture in the build folder's
// screenshots/.
void SaveShown(DisplaySession& session, Window window, x_session::Point size, const std::string& name) {
  const std::vector<unsigned long> pixels = session.Pixels(window, {0, 0}, size);
  const int width = static_cast<int>(size.x * session.Scale()), height = static_cast<int>(size.y * session.Scale());
  if (pixels.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.setPixel(x, y, static_cast<QRgb>(0xff000000u | pixels[static_cast<size_t>(y * width + x)]));
    }
  }
  fs::create_directories(NUPELUKA_SCREENSHOT_DIR);
  image.save(QString::fromStdString((fs::path(NUPELUKA_SCREENSHOT_DIR) / name).string()), "PNG");
}

// Names with underscores and descenders in the delete dialog and the result
// window, as a person sees them, for the eye: screenshots/names-*.png.
void NamesAsShown(DisplaySession& session) {
  for (const char* name : {"a_b.WSE", "a b.WSE", "gyp_test_jq.WSE"}) WriteSavedEnvironment(session, name);
  for (const char* name : {"audit_added.dll", "d3dx9_43.dll"}) {
    std::ofstream(session.WindowsFolder() / "system32" / name) << "new";
  }
  Window main = Main(session);
  Window result = CompareWithFirstSaved(session, main);
  ASSERT_NE(result, 0u) << session.Describe();
  session.Activate(result);
  SaveShown(session, result, session.ClientSize(result), std::string("names-result-") + kShownUnder + ".png");
  ASSERT_TRUE(session.Activate(main)) << session.Describe();
  ASSERT_TRUE(session.Click(main, kDeleteEnvButton)) << session.Describe();
  Window deletion = session.WaitWindow(kDelete);
  ASSERT_NE(deletion, 0u);
  session.Activate(deletion);
  SaveShown(session, deletion, session.ClientSize(deletion), std::string("names-delete-") + kShownUnder + ".png");
}

struct Case {
  const char* name;
  void (*run)(DisplaySession&);
  // A file-size limit for the program, as a full disk gives; 0 for none.
  rlim_t disk_room = 0;
  // A window manager that does not let the program behave so, and how.
  const char* refused_by = nullptr;
  const char* refusal = nullptr;
};

const Case kCases[] = {
    {"MinimiseAndRestore", MinimiseAndRestore},
    {"FocusAfterASave", FocusAfterASave},
    {"FocusAfterTheWriteFailureBox", FocusAfterTheWriteFailureBox, 1024},
    {"MessagesAboveTheProgressWindow", MessagesAboveTheProgressWindow},
    {"NamesAsShown", NamesAsShown, 0, "icewm", "the screenshots are made under Openbox"},
    {"MainInFrontOfTheResultWindow", MainInFrontOfTheResultWindow, 0, "icewm",
     "IceWM makes the main window and the comparison dialog active on a taskbar's request (_NET_ACTIVE_WINDOW) "
     "but keeps them under the result window, whether that is transient for the program's group, for the "
     "comparison dialog alone, or a window of its own"},
};

const char* const kWindowManagers[] = {"openbox", "icewm"};

struct Trial {
  Case what;
  const char* window_manager;
};

std::vector<Trial> Trials() {
  std::vector<Trial> runs;
  for (const char* window_manager : kWindowManagers) {
    for (const Case& c : kCases) runs.push_back({c, window_manager});
  }
  return runs;
}

void PrintTo(const Trial& run, std::ostream* out) { *out << run.what.name << " under " << run.window_manager; }

class UnderWindowManager : public ::testing::TestWithParam<Trial> {};

TEST_P(UnderWindowManager, Behaves) {
  const Trial& run = GetParam();
  if (!fs::exists(fs::path("/usr/bin") / run.window_manager)) {
    GTEST_SKIP() << "not installed (scripts/install-deps.sh --test installs it): " << run.window_manager;
  }
  if (run.what.refused_by && std::string(run.what.refused_by) == run.window_manager) GTEST_SKIP() << run.what.refusal;
  SessionOptions options;
  options.window_manager = run.window_manager;
  // The program keeps the signal ignored, so that the limit below makes the
  // disk refuse its bytes as a full disk would.
  const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
  auto session = std::make_unique<DisplaySession>(options);
  signal(SIGXFSZ, previous);
  if (run.what.disk_room) {
    const rlimit limit{run.what.disk_room, run.what.disk_room};
    ASSERT_EQ(prlimit(session->ProgramId(), RLIMIT_FSIZE, &limit, nullptr), 0);
  }
  run.what.run(*session);
  if (HasFailure()) ADD_FAILURE() << "windows at the end:\n" << session->Describe();
}

INSTANTIATE_TEST_SUITE_P(Cases, UnderWindowManager, ::testing::ValuesIn(Trials()),
                         [](const ::testing::TestParamInfo<Trial>& param_info) {
                           return std::string(param_info.param.what.name) + "_" + param_info.param.window_manager;
                         });

}  // namespace
