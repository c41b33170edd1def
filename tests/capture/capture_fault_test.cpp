// The capture on a disk that fails part-way: a listing that cannot be read
// on and a file that cannot be examined end the walk as failed, and the
// windowed program says so, saving nothing; and saving where the file
// system refuses locks. The faults come from support/file_faults.cpp,
// linked into this test.
#include <QComboBox>
#include <QLineEdit>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "capture/folder_scan.h"
#include "forms/windows.h"
#include "platform/files/atomic_file.h"
#include "scratch_folder.h"
#include "support/gui.h"

namespace {

namespace fs = std::filesystem;
using capture::WalkEnd;
using capture::WalkFolder;
using capture_testing::Names;
using capture_testing::Read;
using capture_testing::ScratchFolder;
using capture_testing::Write;

// A fault asked for through the environment while it lives.
class Fault {
 public:
  Fault(const char* variable, const std::string& value) : variable_(variable) { setenv(variable, value.c_str(), 1); }
  ~Fault() { unsetenv(variable_); }
  Fault(const Fault&) = delete;
  Fault& operator=(const Fault&) = delete;

 private:
  const char* variable_;
};

std::string ExamineFault(const std::string& name, int error) { return name + ":" + std::to_string(error); }

std::string Numbered(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "%04d", i);
  return name;
}

// Files 0000 to count-1 in `folder`.
void Fill(const fs::path& folder, int count) {
  for (int i = 0; i < count; ++i) Write(folder / Numbered(i), "x");
}

void Empty(const fs::path& folder, int count) {
  for (int i = 0; i < count; ++i) fs::remove(folder / Numbered(i));
}

capture::FolderWalk Walk(const fs::path& folder) {
  return WalkFolder(folder.string(), [] { return false; });
}

// Small folders are walked by one thread, large ones by two: both ways
// must tell a failure from the end, and a name gone from a name unread.
TEST(WalkOnAFailingDisk, AFailureIsNeverTheEndOfTheFolder) {
  struct Case {
    int files;
    const char* variable;
    std::string value;
    WalkEnd end;
    std::string failed;  // the path named, below the folder ("" for the folder)
    int error;
    size_t lines;
  } cases[] = {
      {5, "NUPELUKA_FAULT_LIST_AT", "0003", WalkEnd::ReadFailed, "", EIO, 0},
      {3000, "NUPELUKA_FAULT_LIST_AT", "2999", WalkEnd::ReadFailed, "", EIO, 0},
      {3000, "NUPELUKA_FAULT_LIST_AT", "0100", WalkEnd::ReadFailed, "", EIO, 0},
      {5, "NUPELUKA_FAULT_EXAMINE", ExamineFault("0002", EIO), WalkEnd::ReadFailed, "0002", EIO, 0},
      {3000, "NUPELUKA_FAULT_EXAMINE", ExamineFault("2500", EACCES), WalkEnd::ReadFailed, "2500", EACCES, 0},
      {3000, "NUPELUKA_FAULT_EXAMINE", ExamineFault("0001", ELOOP), WalkEnd::ReadFailed, "0001", ELOOP, 0},
      // Gone since it was listed: left out, the walk goes on.
      {5, "NUPELUKA_FAULT_EXAMINE", ExamineFault("0002", ENOENT), WalkEnd::Complete, "", 0, 4},
      {3000, "NUPELUKA_FAULT_EXAMINE", ExamineFault("1234", ENOENT), WalkEnd::Complete, "", 0, 2999},
      {3000, "NUPELUKA_FAULT_UNUSED", "", WalkEnd::Complete, "", 0, 3000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + " files, " + c.variable + "=" + c.value);
    ScratchFolder folder;
    Fill(folder.Path(), c.files);
    Fault fault(c.variable, c.value);
    const capture::FolderWalk walk = Walk(folder.Path());
    EXPECT_EQ(walk.end, c.end);
    EXPECT_EQ(walk.error, c.error);
    if (c.end == WalkEnd::ReadFailed) {
      EXPECT_EQ(walk.failed_path, c.failed.empty() ? folder.Path().string() : (folder / c.failed).string());
    } else {
      EXPECT_EQ(walk.lines.size(), c.lines);
    }
  }
}

TEST(WalkOnAFailingDisk, AFolderThatCannotBeOpenedIsNamedWithItsCause) {
  ScratchFolder folder;
  const capture::FolderWalk walk = Walk(folder / "missing");
  EXPECT_EQ(walk.end, WalkEnd::NotOpened);
  EXPECT_EQ(walk.failed_path, (folder / "missing").string());
  EXPECT_EQ(walk.error, ENOENT);
}

// A link is described by itself where what it leads to cannot be
// examined, as before; only a name that cannot be examined itself fails.
TEST(WalkOnAFailingDisk, ALinkToWhatCannotBeExaminedIsTheLinkItself) {
  ScratchFolder folder;
  fs::create_symlink("loop", folder / "loop");
  fs::create_symlink("nowhere", folder / "dangling");
  const capture::FolderWalk walk = Walk(folder.Path());
  EXPECT_EQ(walk.end, WalkEnd::Complete);
  EXPECT_EQ(walk.lines.size(), 2u);
}

// Where the file system refuses locks, a save still works and leaves
// nothing behind; a temporary being written there is never taken for one
// abandoned, since nothing can prove it so.
TEST(SavingWithoutLocks, ASaveWorksAndNoTemporaryIsTakenForAbandoned) {
  ScratchFolder folder;
  Fault refused("NUPELUKA_FAULT_LOCK", std::to_string(ENOLCK));
  const fs::path path = folder / "env.WSE";
  Write(path, "earlier");
  {
    platform::AtomicFile file(platform::NativePath{path.string()});
    const std::set<std::string> writing = capture_testing::HiddenNames(folder.Path());
    ASSERT_EQ(writing.size(), 1u);
    platform::RemoveStaleTemporaryFiles(platform::NativePath{folder.Path().string()});
    platform::AtomicFile second(platform::NativePath{(folder / "other.WSE").string()});
    EXPECT_TRUE(capture_testing::HiddenNames(folder.Path()).contains(*writing.begin()));
    ASSERT_TRUE(file.Write("new bytes"));
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(path), "new bytes");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"env.WSE"});

  // Abandoned, it goes at once.
  { platform::AtomicFile abandoned(platform::NativePath{path.string()}); }
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"env.WSE"});
}

// A lock that fails for a moment (the temporary held by a clean-up that
// found it first) costs that temporary, never leaves it behind.
TEST(SavingWithoutLocks, ATemporaryWhoseLockFailsIsRemovedAtOnce) {
  ScratchFolder folder;
  const fs::path path = folder / "env.WSE";
  {
    Fault held("NUPELUKA_FAULT_LOCK_ONCE", std::to_string(EWOULDBLOCK));
    platform::AtomicFile file(platform::NativePath{path.string()});
    EXPECT_EQ(capture_testing::HiddenNames(folder.Path()).size(), 1u);
    ASSERT_TRUE(file.Write("bytes"));
    EXPECT_TRUE(file.Commit());
  }
  EXPECT_EQ(Read(path), "bytes");
  EXPECT_EQ(Names(folder.Path()), std::set<std::string>{"env.WSE"});
}

class CaptureOnAFailingDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("LC_ALL", "C.UTF-8", 1);
    setlocale(LC_ALL, "");
    Write(EnvDir() / "keep.WSE", "earlier bytes");
    windows_ = std::make_unique<ProgramWindows>();
    windows_->Main().Show();
  }
  void TearDown() override { windows_.reset(); }

  fs::path EnvDir() const { return dir_.Path(); }

  // Saves as "keep" and answers the one box that follows; its text.
  std::string SaveAndAnswerTheBox() {
    testing_support::ModalAnswers answers;
    answers
        .Then([](QWidget* dialog) {
          dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("keep"));
          testing_support::Click("Form2", "Button1");
        })
        .Press("OK");
    testing_support::Click("Form1", "SaveEnvButton");
    EXPECT_EQ(answers.Seen().size(), 2u);
    return answers.Seen().size() == 2 ? answers.Seen()[1].text : std::string();
  }

  void ExpectNothingSaved() {
    EXPECT_EQ(Read(EnvDir() / "keep.WSE"), "earlier bytes");
    EXPECT_EQ(Names(EnvDir()), (std::set<std::string>{"prefix", "keep.WSE"}));
    EXPECT_FALSE(MyGUI->Visible());
    EXPECT_TRUE(Form1->WinFiles.entries.empty() && Form1->SysFiles.entries.empty());
  }

  testing_support::TempDir dir_;
  testing_support::WinePrefix prefix_{dir_.Path() / "prefix"};
  std::unique_ptr<ProgramWindows> windows_;
};

TEST_F(CaptureOnAFailingDisk, AListingErrorInEitherFolderSavesNothingAndSaysWhere) {
  for (const fs::path& folder : {prefix_.Windows(), prefix_.System()}) {
    SCOPED_TRACE(folder.string());
    Fill(folder, 400);
    Fault fault("NUPELUKA_FAULT_LIST_AT", "0300");
    EXPECT_EQ(SaveAndAnswerTheBox(), testing_support::Sjis(folder.string() + " を読み取れません（Input/output error）"));
    ExpectNothingSaved();
    Empty(folder, 400);
  }
}

TEST_F(CaptureOnAFailingDisk, AFileThatCannotBeExaminedSavesNothingAndIsNamed) {
  Write(prefix_.System() / "kernel32.dll", "x");
  Fault fault("NUPELUKA_FAULT_EXAMINE", ExamineFault("kernel32.dll", EIO));
  EXPECT_EQ(SaveAndAnswerTheBox(),
            testing_support::Sjis((prefix_.System() / "kernel32.dll").string() + " を読み取れません（Input/output error）"));
  ExpectNothingSaved();
}

// A live comparison ends the same way, before any list is shown.
TEST_F(CaptureOnAFailingDisk, ALiveComparisonStopsBeforeShowingAnyList) {
  Write(EnvDir() / "keep.WSE", "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n0\r\n");
  Write(prefix_.Windows() / "WIN.INI", "x");
  Fault fault("NUPELUKA_FAULT_EXAMINE", ExamineFault("WIN.INI", EIO));
  testing_support::Click("Form1", "RelationEnvButton");
  testing_support::Find<QComboBox>("Form3", "Env1")->setEditText(QString::fromStdString("現在の環境"));
  testing_support::Find<QComboBox>("Form3", "Env2")->setEditText(QStringLiteral("keep.WSE"));
  testing_support::ModalAnswers answers;
  answers.Press("OK");
  testing_support::Click("Form3", "EnvStgart");
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text,
            testing_support::Sjis((prefix_.Windows() / "WIN.INI").string() + " を読み取れません（Input/output error）"));
  EXPECT_FALSE(Form4->Visible());
  EXPECT_FALSE(MyGUI->Visible());
  EXPECT_TRUE(Form1->WinFiles.entries.empty() && Form1->SysFiles.entries.empty());
  EXPECT_TRUE(Form3->CmpWinFiles.entries.empty() && Form3->CmpSysFiles.entries.empty());
}

}  // namespace
