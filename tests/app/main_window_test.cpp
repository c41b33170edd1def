/*
 * Drives the main window and the program's start and end through real widgets, found by their
 * object names. Tests of a start that succeeds make a TempDir, which becomes the start directory,
 * and then ProgramWindows; those of a start that must fail call RunProgram and look at its status
 * and its one message. Answers to modal boxes are queued before the step that opens them, because
 * that step does not return until the box is closed. The forms are reached through globals such as
 * Form1, and some tests change the environment or the current directory of the whole process.
 */
#include <QApplication>
#include <QPushButton>
#include <QWidget>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "capture/scratch_folder.h"
#include "forms/windows.h"
#include "platform/files/atomic_file.h"
#include "support/gui.h"

namespace {

using testing_support::Find;
using testing_support::TempDir;

TEST(MainWindow, LayoutAndCaptions) {
  TempDir dir;
  ProgramWindows windows;
  windows.Main().Show();
  QWidget* form = testing_support::Window("Form1");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().toStdString(), "ヌペルカ　Ver1.30");
  EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);

  // The expected places come from the table the window is itself built from, so this finds a
  // widget that strays from the table, not a wrong number in it.
  testing_support::ExpectLayout("Form1", layouts::kForm1,
                                {
                                    {"SaveEnvButton", "現環境の保存"},
                                    {"RelationEnvButton", "環境の比較"},
                                    {"EndButton", "終　　　了"},
                                    {"MinimaizedButton", "-"},
                                    {"Button1", "登録環境の削除"},
                                });
  // The form is on screen by now, so a false here comes from the list itself and not from a hidden
  // parent.
  EXPECT_FALSE(Find<QWidget>("Form1", "FileList")->isVisible());
  EXPECT_FALSE(Find<QWidget>("Form1", "FolderList")->isVisible());
  testing_support::SaveScreenshot(form, "Form1.png");
}

TEST(MainWindow, StartDirectoryAndInitialState) {
  TempDir dir;
  ProgramWindows windows;
  TForm1& form = windows.Main();
  // The directory is taken when the windows are made, so TempDir has to come first. The closing
  // slash belongs to the value.
  EXPECT_EQ(form.EnvDir, dir.Path().string() + "/");
  EXPECT_FALSE(form.bGuiShow || form.bResultShow || form.bDeleteShow || form.bCancel);
  EXPECT_FALSE(form.bWinAlloc || form.bSysAlloc);
  EXPECT_EQ(form.HamuIndex, 0);
  EXPECT_EQ(form.HamuCount, 0);
}

// Without its start directory the program says so and ends with a failure
// status; it never falls back on another directory.
TEST(MainWindow, StartDirectoryGoneBeforeStartUpEndsTheProgram) {
  TempDir dir;
  std::filesystem::path start = dir.Path() / "start";
  std::filesystem::create_directory(start);
  // Entered first and removed afterwards: Linux lets a process stay in a directory that no longer
  // exists, and asking for its path then fails.
  std::filesystem::current_path(start);
  std::filesystem::remove(start);
  testing_support::ModalAnswers answers;
  answers.Press("OK");
  EXPECT_NE(RunProgram(*platform::Application), 0);
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text, testing_support::Sjis("起動したディレクトリが見つからないか読めません。終了します."));
  EXPECT_EQ(Form1, nullptr);
  // A file written to the parent as a fallback would show up here.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A WINEPREFIX that names no prefix, or an unknown System folder, is said in
// one message before any window is made, and the program ends with a
// failure status.
TEST(MainWindow, AWinePrefixThatIsNoneEndsTheProgramBeforeAnyWindow) {
  TempDir dir;
  std::filesystem::create_directories(dir.Path() / "bare");
  testing_support::WriteFile(dir.Path() / "file", "x");
  // A complete prefix, used by the last case, so that there only the system folder's name is
  // wrong.
  testing_support::WinePrefix prefix(dir.Path() / "prefix");
  const std::string in = " は Wine のプレフィックスではありません: ";
  const struct {
    std::string named;
    const char* system_folder;
    std::string message;
  } cases[] = {
      {"missing", "", in + "そのようなフォルダーはありません"},
      {"file", "", in + "フォルダーではありません"},
      {"bare", "", in + "drive_c/windows フォルダーがありません"},
      {"prefix", "SYSWOW64", ""},
  };
  for (const auto& c : cases) {
    const std::string named = (dir.Path() / c.named).string();
    setenv("WINEPREFIX", named.c_str(), 1);
    setenv("NUPELUKA_SYSTEM_FOLDER", c.system_folder, 1);
    // An empty message marks the case about the system folder. The others are put together from
    // the path: "missing" gives "WINEPREFIX ", the full path of missing, then the reason.
    const std::string message = c.message.empty() ? "NUPELUKA_SYSTEM_FOLDER=SYSWOW64 は system32 でも syswow64 でもありません"
                                                  : "WINEPREFIX " + named + c.message;
    std::vector<std::string> other_windows;
    testing_support::ModalAnswers answers;
    // Runs while the box is open, the only moment at which another window beside it could be
    // caught. It must also press OK, or RunProgram would not return.
    answers.Then([&other_windows](QWidget* box) {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != box && window->isVisible()) other_windows.push_back(window->objectName().toStdString());
      }
      testing_support::PressMessageBoxButton(box, "OK");
    });
    EXPECT_EQ(RunProgram(*platform::Application), 1) << c.named;
    ASSERT_EQ(answers.Seen().size(), 1u) << c.named;
    EXPECT_EQ(answers.Seen()[0].text, testing_support::Sjis(message));
    EXPECT_EQ(answers.Seen()[0].caption, testing_support::Sjis("ヌペルカ"));
    EXPECT_EQ(other_windows, std::vector<std::string>{}) << c.named;
    EXPECT_EQ(Form1, nullptr);
  }
  // The variable belongs to the process and would otherwise reach the tests that run after this
  // one.
  unsetenv("NUPELUKA_SYSTEM_FOLDER");
}

TEST(MainWindow, UnreadableStartDirectoryEndsTheProgram) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  TempDir dir;
  // Without the read permission the directory can still be entered and written to, but not listed,
  // so the refusal comes from reading it.
  std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_write | std::filesystem::perms::owner_exec);
  testing_support::ModalAnswers answers;
  answers.Press("OK");
  EXPECT_NE(RunProgram(*platform::Application), 0);
  EXPECT_EQ(answers.Seen().size(), 1u);
}

// The start directory removed while the program runs: a capture fails to
// create its file, and nothing is written anywhere else.
TEST(MainWindow, StartDirectoryGoneDuringARunFailsTheCapture) {
  TempDir dir;
  std::filesystem::path start = dir.Path() / "start";
  std::filesystem::create_directory(start);
  std::filesystem::current_path(start);
  testing_support::WinePrefix prefix(dir.Path() / "prefix");
  ProgramWindows windows;
  windows.Main().Show();
  // Removed only after the windows have recorded it, so the start itself succeeds and the capture
  // is what fails.
  std::filesystem::remove(start);
  testing_support::ModalAnswers answers;
  // The first answer serves the name dialog, Form2, and its click starts the capture; the second,
  // queued below, closes the error box. That is why the error is Seen()[1].
  answers.Then([](QWidget*) {
    Form2->Edit1->SetText("myenv");
    testing_support::Click("Form2", "Button1");
  });
  answers.Press("OK");
  testing_support::Click("Form1", "SaveEnvButton");
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, testing_support::Sjis("ﾌｧｲﾙ " + start.string() + "/myenv.WSE を作成できません."));
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
    left.insert(entry.path().lexically_relative(dir.Path()).string());
  }
  EXPECT_EQ(left, (std::set<std::string>{"prefix", "prefix/drive_c", "prefix/drive_c/windows",
                                         "prefix/drive_c/windows/system32"}));
  // An empty directory joined to "/myenv.WSE" would have put the file in the root folder.
  EXPECT_FALSE(std::filesystem::exists("/myenv.WSE"));
}

// A capture killed before it ended left its temporary file; the next start
// removes it. That of a capture still running (here: this process's) stays.
// A capture that ended with its program leaves a temporary file; the next
// start removes it, and leaves one still being written.
TEST(MainWindow, StartUpRemovesStaleTemporaryFilesOnly) {
  TempDir dir;
  platform::AtomicFile running(platform::NativePath{(dir.Path() / "live.WSE").string()});
  pid_t ended = fork();
  if (ended == 0) {
    // Neither deleted nor destroyed, since _exit runs no destructors, so the temporary file stays.
    // The child's inherited copy of `running` is not destroyed either, which would otherwise
    // endanger the live file.
    new platform::AtomicFile(platform::NativePath{(dir.Path() / "env.WSE").string()});
    _exit(0);
  }
  // The child must be gone before the windows are made, or its file would still count as being
  // written.
  waitpid(ended, nullptr, 0);
  ASSERT_EQ(capture_testing::HiddenNames(dir.Path()).size(), 2u);
  ProgramWindows windows;
  const std::set<std::string> kept = capture_testing::HiddenNames(dir.Path());
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept.begin()->starts_with(".live.WSE.nupeluka-")) << *kept.begin();
}

TEST(MainWindow, EndButtonRefusesWhileProgressOrDeleteDialogShows) {
  TempDir dir;
  ProgramWindows windows;
  TForm1& form = windows.Main();
  form.Show();
  // Each flag is raised alone and by hand. Showing MyGUI would raise bGuiShow too, but it also
  // disables Form1, and the click would then not test the refusal.
  for (bool* flag : {&form.bGuiShow, &form.bDeleteShow}) {
    *flag = true;
    // A filled table with its flag up shows whether the handler releases anything: both must
    // survive a refusal and be cleared by the accepted end.
    form.WinFiles.entries = {"a\t*x"};
    form.bWinAlloc = true;
    testing_support::Click("Form1", "EndButton");
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.bWinAlloc) << "tables released although the end was refused";
    *flag = false;
  }
  testing_support::Click("Form1", "EndButton");
  EXPECT_FALSE(form.Visible());
  EXPECT_FALSE(form.bWinAlloc);
  EXPECT_TRUE(form.WinFiles.entries.empty());
}

TEST(MainWindow, MinimiseButtonMinimisesEveryWindow) {
  TempDir dir;
  ProgramWindows windows;
  windows.Main().Show();
  testing_support::Click("Form1", "MinimaizedButton");
  EXPECT_TRUE(testing_support::Window("Form1")->isMinimized());
  windows.Main().Show();
  // Restored first, so that the second check cannot pass on the earlier minimising.
  testing_support::Window("Form1")->showNormal();
  MyGUI->Show();  // disables the main window: minimise through the handler
  windows.Main().MinimaizedButtonClick(nullptr);
  EXPECT_TRUE(testing_support::Window("Form1")->isMinimized());
  EXPECT_TRUE(testing_support::Window("MyGUI")->isMinimized());
}

}  // namespace
