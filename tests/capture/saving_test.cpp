/*
 * Drives whole captures through the windows: a click on the main form, a queued answer to the
 * naming dialog, the scan with its progress window, then the saved .WSE file or an error message.
 * The answers are queued before the click, because the click returns only when the capture is
 * over; the tests then compare file bytes, folder contents and the state left in Form1. Cancels
 * are sent from a timer that runs while the scan handles events. Refused names, folders that
 * cannot be listed and a full device must leave earlier files untouched.
 */
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "forms/windows.h"
#include "scratch_folder.h"
#include "small_device.h"
#include "support/gui.h"

namespace {

namespace fs = std::filesystem;
using capture_testing::kMarch7th1999;
using capture_testing::Names;
using capture_testing::SetTime;
using testing_support::HeldLines;
using testing_support::ModalAnswers;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WinePrefix;
using testing_support::WriteFile;

// Kept as CP932 bytes, since saved files are compared byte for byte and this source is UTF-8.
const std::string kFolder = "\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B";  // TAB, "*フォルダー"
// The end of a line for a file stamped kMarch7th1999. The hour is right only under the JST time
// zone that the fixture sets: the same moment is 05:05:09 in UTC.
const std::string kMarch7th = " \t \\03/07/1999 \t 14:05:09";

// A prefix whose Windows folder holds only system32, which holds nothing.
const std::string kBarePrefixFile = "[* Windows Folder *]\r\n1\r\nsystem32" + kFolder +
                                    "\r\n[* System Folder *]\r\n0\r\n";

// Gives null if the dialog has no Edit1, and the callers use the result at once. NameAndOk
// therefore checks first that the dialog is Form2.
QLineEdit* NameBox(QWidget* dialog) { return dialog->findChild<QLineEdit*>(QStringLiteral("Edit1")); }

// Answers the naming dialog: types the name (UTF-8) and presses OK; then
// runs `then`, still inside the dialog's turn.
ModalAnswers::Answer NameAndOk(const std::string& name, std::function<void()> then = {}) {
  // Name and callback are captured by value, because the answer runs after this function has
  // returned.
  return [name, then](QWidget* dialog) {
    ASSERT_EQ(dialog->objectName(), QStringLiteral("Form2"));
    NameBox(dialog)->setText(QString::fromStdString(name));
    testing_support::Click("Form2", "Button1");
    if (then) then();
  };
}

void StartCapture() { testing_support::Click("Form1", "SaveEnvButton"); }

// Checks the state that every ending must leave, whether saved, cancelled or failed: progress
// window hidden, flags down, both tables empty. WinCount and SysCount are left out because they
// depend on the ending; after a normal capture they still hold the totals.
void ExpectCaptureEnded() {
  EXPECT_FALSE(MyGUI->Visible());
  EXPECT_FALSE(Form1->bGuiShow);
  EXPECT_FALSE(Form1->bCancel);
  EXPECT_FALSE(Form1->bWinAlloc || Form1->bSysAlloc);
  EXPECT_TRUE(Form1->WinFiles.entries.empty() && Form1->SysFiles.entries.empty());
}

// Clicks the progress window's cancel button at the first frame change of
// the animation: the tick that lets the click through.
struct CancelAtFirstFrameChange {
  // Holds `this` and posts itself again, so the object must stay in place until the capture has
  // returned.
  std::function<void()> poll;
  // Stays false if the scan ends before any frame is shown; the tests assert it first, as the
  // other values mean nothing then.
  bool clicked = false;
  bool inside_tick = false;
  size_t windows_lines_sorted = 0;

  void Start() {
    poll = [this] {
      // No picture yet means no frame has been shown, so it looks again at the next pass of the
      // event loop. With the button's widget as context, Qt drops the pending call if that widget
      // is destroyed.
      if (MyGUI->Image1->Picture() == nullptr) {
        QTimer::singleShot(0, MyGUI->CancelButton->Widget(), poll);
        return;
      }
      // Both values are taken before the click, so they describe the moment of the cancel and not
      // its effects. The line count tells which folder was being scanned: 0 while the Windows
      // lines are not in FileList yet, more once they are.
      inside_tick = Form1->HamuCount == 0;
      windows_lines_sorted = static_cast<size_t>(Form1->FileList->Items().Count());
      clicked = true;
      testing_support::Click("MyGUI", "CancelButton");
    };
    QTimer::singleShot(0, MyGUI->CancelButton->Widget(), poll);
  }
};

// Gives each test a start folder, a fresh prefix inside it and a shown main window. Captures are
// saved in the folder that also holds the prefix, so the expected name lists include "prefix"
// unless the test removes it.
class Saving : public ::testing::Test {
 protected:
  void SetUp() override {
    // POSIX counts zones westward, so JST-9 is nine hours ahead of UTC. It is set before the
    // program's windows exist, and tzset makes the C library take it up.
    setenv("TZ", "JST-9", 1);
    tzset();
    windows_ = std::make_unique<ProgramWindows>();
    windows_->Main().Show();
  }
  // The windows go first, while the prefix and the folder they work on still exist.
  void TearDown() override { windows_.reset(); }

  fs::path EnvDir() const { return dir_.Path(); }
  void Fill(const fs::path& folder, int files) {
    for (int i = 0; i < files; ++i) WriteFile(folder / ("FILE" + std::to_string(i) + ".DLL"), "", kMarch7th1999);
  }

  // The order matters: prefix_ is built from dir_, and members are destroyed in reverse, so the
  // folder goes last.
  TempDir dir_;
  WinePrefix prefix_{dir_.Path() / "prefix"};
  std::unique_ptr<ProgramWindows> windows_;
};

TEST_F(Saving, WritesBothFoldersInTableOrder) {
  const fs::path win = prefix_.Windows();
  const fs::path sys = prefix_.System();
  WriteFile(win / "WIN.INI", std::string(1234, 'w'), kMarch7th1999);
  WriteFile(win / "_SETUP.LOG", "", kMarch7th1999);
  WriteFile(win / "2ND.TXT", "12345", kMarch7th1999);
  WriteFile(win / "~TEMP.TMP", "t", kMarch7th1999);
  WriteFile(win / ".profile", "0123456789", kMarch7th1999);
  WriteFile(win / "日本語.txt", "abc", 1700000000);  // 2023-11-15 07:13:20 in Japan
  fs::create_directory(win / ".backup");
  fs::create_directory(win / "Fonts");
  WriteFile(sys / "KERNEL32.DLL", "abcd", kMarch7th1999);
  fs::create_directory(sys / "drivers");
  // Two kinds of link: wow.lnk leads to a real file, gone.lnk to nothing. The second gets a time
  // of its own, 61 seconds later, so the file shows whose time was recorded.
  fs::create_symlink("../WIN.INI", sys / "wow.lnk");
  fs::create_symlink("nowhere", sys / "gone.lnk");
  SetTime(sys / "gone.lnk", kMarch7th1999 + 61);

  // Names are in lower case, with digits and letters before ".", "_" and "~", and the Japanese
  // name last. The folder .backup is left out though the file .profile is listed, which makes 8
  // entries. wow.lnk has the size and time of WIN.INI; gone.lnk has its own, 7 bytes for the text
  // "nowhere" and 14:06:10.
  const std::string expected =
      "[* Windows Folder *]\r\n8\r\n"
      "2nd.txt \t *5" + kMarch7th + "\r\n"
      "fonts" + kFolder + "\r\n"
      "system32" + kFolder + "\r\n"
      "win.ini \t *1234" + kMarch7th + "\r\n"
      ".profile \t *10" + kMarch7th + "\r\n"
      "_setup.log \t *0" + kMarch7th + "\r\n"
      "~temp.tmp \t *1" + kMarch7th + "\r\n"
      "\x93\xfa\x96\x7b\x8c\xea.txt \t *3 \t \\11/15/2023 \t 07:13:20\r\n"
      "[* System Folder *]\r\n4\r\n"
      "drivers" + kFolder + "\r\n"
      "gone.lnk \t *7 \t \\03/07/1999 \t 14:06:10\r\n"
      "kernel32.dll \t *4" + kMarch7th + "\r\n"
      "wow.lnk \t *1234" + kMarch7th + "\r\n";

  ModalAnswers answers;
  answers.Then(NameAndOk("myenv"));
  StartCapture();
  EXPECT_EQ(ReadFile(EnvDir() / "myenv.WSE"), expected);
  EXPECT_EQ(MyGUI->Label1->Caption(), testing_support::Sjis("環境ﾌｧｲﾙ群調査中"));
  ExpectCaptureEnded();
  EXPECT_EQ(Form1->WinCount, 8);
  EXPECT_EQ(Form1->SysCount, 4);
  // The hidden list boxes keep the last scan's lines, sorted.
  const auto& folder_lines = HeldLines(Form1->FolderList->Items());
  // FolderList holds the System folder's lines and FileList those of the Windows folder, whatever
  // their names suggest.
  EXPECT_EQ(folder_lines, (std::vector<std::string>{"drivers" + kFolder, "gone.lnk \t *7 \t \\03/07/1999 \t 14:06:10",
                                                    "kernel32.dll \t *4" + kMarch7th, "wow.lnk \t *1234" + kMarch7th}));
  EXPECT_EQ(Form1->FileList->Items().Count(), 8);
  // The box sorts differently from the file: .profile is first here but fifth there, after
  // win.ini.
  EXPECT_EQ(Form1->FileList->Items()[0], ".profile \t *10" + kMarch7th);

  // The dialog keeps the last typed text; a second scan gives the same bytes.
  answers.Then([](QWidget* dialog) {
    EXPECT_EQ(NameBox(dialog)->text().toStdString(), "myenv");
    NameBox(dialog)->setText(QStringLiteral("again"));
    testing_support::Click("Form2", "Button1");
  });
  StartCapture();
  EXPECT_EQ(ReadFile(EnvDir() / "again.WSE"), expected);
  EXPECT_EQ(Names(EnvDir()), (std::set<std::string>{"prefix", "myenv.WSE", "again.WSE"}));
}

TEST_F(Saving, FileNameFromTheTypedTextReplacingWithoutAQuestion) {
  // The text is cut at its first dot and .WSE is added: "my.env.1" gives my.WSE, and an empty text
  // gives .WSE. Three of the six cases share myenv.WSE, so four files remain at the end.
  struct Case {
    const char* typed;
    const char* file;
  } cases[] = {
      {"myenv", "myenv.WSE"}, {"myenv.WES", "myenv.WSE"}, {"myenv.txt", "myenv.WSE"},
      {"my.env.1", "my.WSE"}, {"", ".WSE"},               {"表計算", "表計算.WSE"},
  };
  for (const auto& c : cases) {
    // A file is already there in each round, and only the naming dialog has an answer queued; a
    // question about replacing it would have none.
    WriteFile(EnvDir() / c.file, "earlier");
    ModalAnswers answers;
    answers.Then(NameAndOk(c.typed));
    StartCapture();
    EXPECT_EQ(ReadFile(EnvDir() / c.file), kBarePrefixFile) << c.typed;
    ExpectCaptureEnded();
  }
  EXPECT_EQ(Names(EnvDir()), (std::set<std::string>{"prefix", "myenv.WSE", "my.WSE", ".WSE", "表計算.WSE"}));
}

TEST_F(Saving, CancelInTheDialogDoesNothing) {
  ModalAnswers answers;
  answers.Then([](QWidget*) { testing_support::Click("Form2", "Button2"); });
  StartCapture();
  EXPECT_EQ(Names(EnvDir()), std::set<std::string>{"prefix"});
  EXPECT_EQ(Form1->HamuCount, 0) << "scanned";
}

// Enter accepts the dialog only while the text holds "*", which no file
// name may hold: the initial "*.WES" is refused before anything is scanned.
TEST_F(Saving, EnterAcceptsOnlyATextWithAnAsterisk) {
  ModalAnswers answers;
  answers.Then([](QWidget* dialog) {
    NameBox(dialog)->setText(QStringLiteral("myenv"));
    testing_support::PressKey(NameBox(dialog), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible()) << "Enter closed the dialog without an asterisk";
    testing_support::Click("Form2", "Button2");
  });
  StartCapture();

  answers.Then([](QWidget* dialog) {
    NameBox(dialog)->setText(QStringLiteral("*.WES"));
    testing_support::PressKey(NameBox(dialog), Qt::Key_Return);
  });
  answers.Press("OK");
  StartCapture();
  // One ModalAnswers serves both captures, so it has seen the dialog twice and then the message
  // box, at index 2. The typed "*.WES" was cut to "*" before .WSE was added.
  ASSERT_EQ(answers.Seen().size(), 3u);
  EXPECT_EQ(answers.Seen()[2].text, testing_support::Sjis("ﾌｧｲﾙ " + EnvDir().string() + "/*.WSE を作成できません."));
  EXPECT_EQ(Names(EnvDir()), std::set<std::string>{"prefix"});
  EXPECT_EQ(Form1->HamuCount, 0) << "scanned";
}

TEST_F(Saving, NamesNoFileCanHaveAreRefusedBeforeTheScan) {
  for (const char* typed : {"a/b", "sub/dir", "a:b", "a?b", "a|b", "a<b>", "a\"b", "a\\b", "tab\there"}) {
    ModalAnswers answers;
    answers.Then(NameAndOk(typed)).Press("OK");
    StartCapture();
    ASSERT_EQ(answers.Seen().size(), 2u) << typed;
    // Repeats the program's naming rule for the expected message. None of these names has a dot,
    // so find gives npos and substr keeps the whole text: "a/b" is reported as a/b.WSE in the
    // start folder.
    std::string path = EnvDir().string() + "/" + std::string(typed).substr(0, std::string(typed).find('.')) + ".WSE";
    EXPECT_EQ(answers.Seen()[1].text, testing_support::Sjis("ﾌｧｲﾙ " + path + " を作成できません.")) << typed;
  }
  EXPECT_EQ(Names(EnvDir()), std::set<std::string>{"prefix"});
  EXPECT_EQ(Form1->HamuCount, 0) << "scanned";
}

// A start folder whose path reads as markup is shown as it is spelt.
TEST(SavingInAFolderNamedLikeMarkup, TheMessageShowsItsPathAsPlainText) {
  TempDir outer;
  // The slashes of the closing tags split this into three nested folders, which is why
  // create_directories is needed.
  const fs::path folder = outer.Path() / "<h1><u>C:\\Windows</u></h1><s>real";
  fs::create_directories(folder);
  fs::current_path(folder);
  WinePrefix prefix(outer.Path() / "prefix");
  ProgramWindows windows;
  windows.Main().Show();
  ModalAnswers answers;
  answers.Then(NameAndOk("*")).Then([&](QWidget* box) {
    auto* message = qobject_cast<QMessageBox*>(box);
    ASSERT_NE(message, nullptr);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    // Qt's automatic text format would take such a path for rich text and hide the tags, so both
    // the box and its inner label must be set to plain text.
    EXPECT_EQ(message->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text().toStdString(), "ﾌｧｲﾙ " + folder.string() + "/*.WSE を作成できません.");
    testing_support::PressMessageBoxButton(box, "OK");
  });
  StartCapture();
  EXPECT_EQ(answers.Seen().size(), 2u);
  fs::current_path(outer.Path());
}

TEST_F(Saving, CancelInTheWindowsFolderKeepsTheEarlierFile) {
  Fill(prefix_.Windows(), 1000);
  WriteFile(EnvDir() / "keep.WSE", "earlier bytes");
  // Marker values that this scan could not produce. Finding them unchanged afterwards shows that
  // the cancelled capture never stored its counts.
  Form1->WinCount = 77;
  Form1->SysCount = 55;
  CancelAtFirstFrameChange cancel;
  ModalAnswers answers;
  // The polling starts after OK is pressed, so its first look comes once the capture lets events
  // through.
  answers.Then(NameAndOk("keep", [&cancel] { cancel.Start(); }));
  StartCapture();

  ASSERT_TRUE(cancel.clicked);
  EXPECT_TRUE(cancel.inside_tick);
  EXPECT_EQ(cancel.windows_lines_sorted, 0u) << "the cancel came after the Windows folder";
  EXPECT_EQ(ReadFile(EnvDir() / "keep.WSE"), "earlier bytes");
  EXPECT_EQ(Names(EnvDir()), (std::set<std::string>{"prefix", "keep.WSE"}));
  ExpectCaptureEnded();
  EXPECT_EQ(Form1->WinCount, 77);
  EXPECT_EQ(Form1->SysCount, 55);
  EXPECT_EQ(Form1->FileList->Items().Count(), 0) << "sorted after the cancel";
}

// Unlike a cancel in the Windows folder, one that comes here does not cut the scan short: all 1000
// lines are sorted and counted, and only the saving is dropped.
TEST_F(Saving, CancelInTheSystemFolderFinishesTheScanAndWritesNothing) {
  Fill(prefix_.System(), 1000);
  CancelAtFirstFrameChange cancel;
  ModalAnswers answers;
  answers.Then(NameAndOk("late", [&cancel] { cancel.Start(); }));
  StartCapture();

  ASSERT_TRUE(cancel.clicked);
  // The Windows folder holds only system32, so one line means that it was finished and the System
  // folder was under way.
  EXPECT_EQ(cancel.windows_lines_sorted, 1u) << "the cancel came before the System folder";
  EXPECT_EQ(Form1->FolderList->Items().Count(), 1000) << "the System folder was not scanned to its end";
  EXPECT_EQ(Form1->SysCount, 1000);
  EXPECT_EQ(Names(EnvDir()), std::set<std::string>{"prefix"});
  ExpectCaptureEnded();
}

// Capturing again over a file keeps what the user set on it: its permission
// bits, and a link stays a link to the file that takes the new capture.
TEST_F(Saving, ARecaptureKeepsPermissionsAndLinks) {
  const fs::path elsewhere = dir_.Path() / "elsewhere";
  fs::create_directory(elsewhere);
  WriteFile(EnvDir() / "private.WSE", "earlier bytes");
  fs::permissions(EnvDir() / "private.WSE", fs::perms::owner_read | fs::perms::owner_write);
  WriteFile(elsewhere / "shared.WSE", "earlier bytes");
  fs::create_symlink(elsewhere / "shared.WSE", EnvDir() / "linked.WSE");
  ModalAnswers answers;
  for (const char* name : {"private", "linked"}) {
    answers.Then(NameAndOk(name));
    StartCapture();
  }
  EXPECT_EQ(ReadFile(EnvDir() / "private.WSE"), kBarePrefixFile);
  EXPECT_EQ(fs::status(EnvDir() / "private.WSE").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::is_symlink(EnvDir() / "linked.WSE"));
  EXPECT_EQ(ReadFile(elsewhere / "shared.WSE"), kBarePrefixFile);
  // The link's target is in a folder of its own, so a temporary file left beside the target would
  // show up here.
  EXPECT_EQ(Names(elsewhere), std::set<std::string>{"shared.WSE"});
  EXPECT_EQ(Names(EnvDir()), (std::set<std::string>{"prefix", "elsewhere", "private.WSE", "linked.WSE"}));
}

TEST_F(Saving, AFolderThatCannotBeListedEndsTheCaptureWithoutAFile) {
  WriteFile(EnvDir() / "keep.WSE", "earlier bytes");
  // The System folder of a new prefix is empty, so a plain remove is enough. The Windows folder
  // can still be listed, so the failure comes from the second folder.
  fs::remove(prefix_.System());
  ModalAnswers answers;
  answers.Then(NameAndOk("keep")).Press("OK");
  StartCapture();
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, testing_support::Sjis("ファイルハンドルが得られませんでした．"));
  EXPECT_EQ(ReadFile(EnvDir() / "keep.WSE"), "earlier bytes");
  EXPECT_EQ(Names(EnvDir()), (std::set<std::string>{"prefix", "keep.WSE"}));
  ExpectCaptureEnded();
}

// A prefix gone while the program runs is not replaced by other folders.
TEST_F(Saving, APrefixGoneWhileRunningEndsTheCaptureWithoutAFile) {
  // Two levels above the Windows folder is the prefix itself, so the start folder ends up empty.
  fs::remove_all(prefix_.Windows().parent_path().parent_path());
  ModalAnswers answers;
  answers.Then(NameAndOk("gone")).Press("OK");
  StartCapture();
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, testing_support::Sjis("ファイルハンドルが得られませんでした．"));
  EXPECT_EQ(Names(EnvDir()), std::set<std::string>{});
  ExpectCaptureEnded();
}

TEST(SavingOnAFullDevice, WriteFailureKeepsTheEarlierFile) {
  TempDir dir;
  WinePrefix prefix(dir.Path() / "prefix");
  // Each line takes 37 to 40 bytes, about 119,000 for 3000 files, well over the 65,536 bytes of
  // the device. The files themselves are outside it and use none of its space.
  for (int i = 0; i < 3000; ++i) WriteFile(prefix.Windows() / ("FILE" + std::to_string(i)), "", kMarch7th1999);
  capture_testing::SmallDevice device(dir.Path() / "env", "64k");
  if (!device.Mounted()) GTEST_SKIP() << device.Problem();
  WriteFile(dir.Path() / "env" / "full.WSE", "earlier bytes");
  // Entered only after the mount: a current directory taken earlier would be the folder
  // underneath, not the small device.
  fs::current_path(dir.Path() / "env");
  ProgramWindows windows;
  windows.Main().Show();

  ModalAnswers answers;
  answers.Then(NameAndOk("full")).Press("OK");
  StartCapture();
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, testing_support::Sjis("ファイルに書き込めません"));
  EXPECT_EQ(ReadFile(dir.Path() / "env" / "full.WSE"), "earlier bytes");
  EXPECT_EQ(Names(dir.Path() / "env"), std::set<std::string>{"full.WSE"});
  ExpectCaptureEnded();
  // Leaves the device before its destructor detaches it, or the current directory would stay on
  // the detached file system.
  fs::current_path(dir.Path());
}

}  // namespace
