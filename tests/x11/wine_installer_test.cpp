// The question the program answers, asked with the real parts a user has: a
// Wine prefix made by wineboot, a Windows installer run under Wine, and the
// real program driven by X input. The installer (wine/setup.c) adds a file to
// each folder, grows one, re-dates another and removes one; the lists and
// the report must show exactly that.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "capture/scratch_folder.h"
#include "support/report_bytes.h"
#include "x11/display_session.h"
#include "x11/program_layout.h"
#include "x11/program_steps.h"

namespace {

namespace fs = std::filesystem;
using x_session::DisplaySession;
using x_session::Point;
using namespace program_layout;
using namespace report_bytes;



// What the installer did, as the lists show it: entries read from a saved
// environment end with a line feed, entries of the live folders do not.
std::string Report(const std::string& saved_end, const std::string& current_end) {
  return "\r\n" + kDeletedTitle + "\r\n" +
         kWindowsHeading + kDeletedEnd +
         "tinyapp-old.ini \t  10 \t  02/03/2001 \t 04:05:06\n" + kDeletedEnd +
         kSystemHeading + kDeletedEnd +
         "\r\n" + kAddedTitle + "\r\n" +
         kWindowsHeading + kAddedEnd +
         "tinyapp.ini \t  24 \t  06/07/2005 \t 08:09:10" + current_end + kAddedEnd +
         kSystemHeading + kAddedEnd +
         "tinyapp32.dll \t  4096 \t  06/07/2005 \t 08:09:10" + current_end + kAddedEnd +
         "\r\n" + kDifferingTitle + "\r\n" +
         kWindowsHeading + kDifferingEnd +
         kSystemHeading + kDifferingEnd +
         "tinyapp-date.dll \t  50 \t  04/05/2003 \t 06:07:08" + saved_end + kDifferingEnd +
         "tinyapp-date.dll \t  50 \t  05/06/2004 \t 07:08:09" + current_end + kDifferingEnd +
         "tinyapp-size.dll \t  100 \t  03/04/2002 \t 05:06:07" + saved_end + kDifferingEnd +
         "tinyapp-size.dll \t  200 \t  03/04/2002 \t 05:06:07" + current_end + kDifferingEnd;
}

// A Wine prefix of each case's own, made by wineboot in the build folder.
class WineInstaller : public testing::Test {
 protected:
  void SetUp() override {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    work_ = fs::path(NUPELUKA_WINE_WORK) / name;
    fs::remove_all(work_);
    fs::create_directories(work_);
    const bool can_run = fs::exists(NUPELUKA_WINE) && fs::exists(NUPELUKA_WINE_INSTALLER) && Wine("wineboot -i") &&
                         fs::is_directory(Prefix() / "drive_c" / "windows" / "system32");
    if (!can_run) {
      const std::string why = "Wine cannot run here (" NUPELUKA_WINE " with its installer " NUPELUKA_WINE_INSTALLER
                              "); " + Log().string() + " says:\n" + capture_testing::Read(Log());
      if (std::getenv("CI")) FAIL() << why;
      GTEST_SKIP() << why;
    }
    ASSERT_TRUE(RunInstaller("prepare")) << capture_testing::Read(Log());
  }

  // What the program made in its start directory is kept in the build
  // folder when the case fails.
  void TearDown() override {
    if (!session_ || !HasFailure()) return;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(session_->StartDirectory(), ignored)) {
      fs::copy(entry.path(), work_ / entry.path().filename(), fs::copy_options::overwrite_existing, ignored);
    }
  }

  // The program on a display of its own, recording the case's prefix.
  DisplaySession& Start() {
    session_ = std::make_unique<DisplaySession>(x_session::SessionOptions{96, {}, x_session::Desktop::kX, false, Prefix()});
    return *session_;
  }

  fs::path Prefix() const { return work_ / "prefix"; }
  fs::path Log() const { return work_ / "wine.log"; }
  static std::string Quoted(const std::string& text) { return "'" + text + "'"; }

  // Runs a Windows program of the prefix, or a path to one, without a
  // display, and then, whatever its status, waits until every process of the
  // prefix has ended and its server with them (`wineserver -w`): whatever
  // the program started goes first.
  bool Wine(const std::string& arguments) const {
    const std::string settings = "env -u DISPLAY WINEPREFIX=" + Quoted(Prefix().string()) +
                                 " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' ";
    const fs::path server = fs::path(NUPELUKA_WINE).parent_path() / "wineserver";
    const std::string command = settings + Quoted(NUPELUKA_WINE) + " " + arguments + " >>" + Quoted(Log()) +
                                " 2>&1; status=$?; " + settings + Quoted(server.string()) + " -w; exit $status";
    const int status = std::system(command.c_str());
    if (status != 0) std::ofstream(Log(), std::ios::app) << "status " << status << " of: " << command << "\n";
    return status == 0;
  }

  // Runs a step of the installer; whether it ended well and left its own
  // mark that it finished.
  bool RunInstaller(const std::string& step) const {
    const fs::path mark = Prefix() / "drive_c" / "setup-done.txt";
    fs::remove(mark);
    if (!Wine(Quoted(NUPELUKA_WINE_INSTALLER) + " " + step)) return false;
    const bool done = capture_testing::Read(mark) == step + " done\n";
    if (!done) std::ofstream(Log(), std::ios::app) << "no mark of " << step << " done in " << mark << "\n";
    return done;
  }

  // Captures "before" through the naming dialog and runs the installer; the
  // main window.
  Window CaptureBeforeAndInstall(DisplaySession& session) {
    Window main = Main(session);
    EXPECT_TRUE(main && Captures(session, main, "before")) << session.Describe();
    EXPECT_TRUE(RunInstaller("install")) << capture_testing::Read(Log());
    return main;
  }


  // Compares two environments (a saved one typed by name, or the live one
  // when `base` is empty) with both checks, and saves the report.
  std::string CompareAndReport(DisplaySession& session, Window main, const std::string& base,
                               const std::string& comparison) {
    session.Click(main, kRelationEnvButton);
    Window dialog = session.WaitWindow(kComparison);
    EXPECT_NE(dialog, 0u) << session.Describe();
    if (!base.empty()) Retype(session, dialog, kEnv1, base);
    Retype(session, dialog, kEnv2, comparison);
    session.Click(dialog, kSizeCheck);
    session.Click(dialog, kDateCheck);
    session.Click(dialog, kCompareStart);
    Window result = ComparisonResult(session);
    EXPECT_NE(result, 0u) << session.Describe();
    EXPECT_TRUE(session.Activate(result)) << session.Describe();
    session.Click(result, kResultSave);
    Window save_as = session.WaitWindow(kSaveAs);
    EXPECT_NE(save_as, 0u) << session.Describe();
    EXPECT_TRUE(session.TypeIn(save_as, "report")) << session.Describe();
    EXPECT_TRUE(session.PressIn(save_as, "Return")) << session.Describe();
    const fs::path report = session.StartDirectory() / "report.TXT";
    EXPECT_TRUE(DisplaySession::WaitUntil([&] { return fs::exists(report); })) << session.Describe();
    return capture_testing::Read(report);
  }

  void Retype(DisplaySession& session, Window dialog, Point box, const std::string& text) {
    session.Click(dialog, box);
    EXPECT_TRUE(session.PressIn(dialog, "a", ControlMask)) << session.Describe();
    EXPECT_TRUE(session.TypeIn(dialog, text)) << session.Describe();
  }

  fs::path work_;
  std::unique_ptr<DisplaySession> session_;
};

TEST_F(WineInstaller, TheCurrentEnvironmentAgainstTheCaptureBeforeShowsWhatTheInstallerChanged) {
  DisplaySession& session = Start();
  Window main = CaptureBeforeAndInstall(session);
  ASSERT_FALSE(HasFailure());
  EXPECT_EQ(CompareAndReport(session, main, "", "before.WSE"), Report("\n", ""));
}

// One command around an installer whose second process does the work after
// the first has ended: run waits for the prefix's processes, so the report
// holds what the installer did.
TEST_F(WineInstaller, RunAroundTheInstallerWaitsForItsSecondProcess) {
  const fs::path start = work_ / "start";
  fs::create_directories(start);
  const fs::path mark = Prefix() / "drive_c" / "setup-done.txt";
  fs::remove(mark);
  const std::string command = "cd " + Quoted(start.string()) + " && env -u DISPLAY WINEPREFIX=" +
                              Quoted(Prefix().string()) + " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' " +
                              Quoted(NUPELUKA_CLI) + " run --report report.TXT -- " + Quoted(NUPELUKA_WINE) + " " +
                              Quoted(NUPELUKA_WINE_INSTALLER) + " install-later >>" + Quoted(Log()) + " 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status << "\n" << capture_testing::Read(Log());
  EXPECT_EQ(capture_testing::Read(mark), "install-later done\n");
  EXPECT_EQ(capture_testing::Read(start / "report.TXT"), Report("\n", ""));
  // A prefix made by wine64 alone: its syswow64 is empty, so system32, where
  // the 64-bit installer writes, is the System folder recorded.
  const fs::path syswow64 = Prefix() / "drive_c" / "windows" / "syswow64";
  EXPECT_TRUE(fs::is_directory(syswow64) && fs::is_empty(syswow64));
}

TEST_F(WineInstaller, TwoSavedCapturesShowWhatTheInstallerChanged) {
  DisplaySession& session = Start();
  Window main = CaptureBeforeAndInstall(session);
  ASSERT_FALSE(HasFailure());
  ASSERT_TRUE(Captures(session, main, "after")) << session.Describe();
  EXPECT_EQ(CompareAndReport(session, main, "after.WSE", "before.WSE"), Report("\n", "\n"));
}

}  // namespace
