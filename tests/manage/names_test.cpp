// Names on disk against what the dialogs list, open and delete: look-alikes
// that share a CP932 form, a name without one, case twins, a TAB, a literal
// "?", in the start directory and in the Wine prefix as well.
#include <QComboBox>
#include <QListView>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "forms/windows.h"
#include "manage/environment_files.h"
#include "support/gui.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Click;
using testing_support::Find;
using testing_support::HeldLines;
using testing_support::ModalAnswers;
using testing_support::Sjis;
using Lines = std::vector<std::string>;

const std::string kFolderMark = "\t*\x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B";  // "\t*フォルダー"

// "fK" (appended, not summed: GCC 12 warns wrongly of the sum at -O3).
std::string FolderTag(size_t k) { return std::string("f").append(std::to_string(k)); }

// An environment file whose one Windows-folder entry is a folder named after
// the file, so that the result shows which file was read.
std::string EnvironmentNaming(const std::string& tag) {
  return "[* Windows Folder *]\r\n1\r\n" + tag + kFolderMark + "\r\n[* System Folder *]\r\n0\r\n";
}

// A start directory and a Wine prefix under the test's own folder, each
// with the given name.
class NamesOnDisk : public testing::Test {
 protected:
  void Start(const std::string& start_dir = "start", const std::string& prefix_dir = "prefix") {
    start_ = dir_.Path() / start_dir;
    fs::create_directories(start_);
    fs::current_path(start_);
    prefix_.reset();
    prefix_ = std::make_unique<testing_support::WinePrefix>(dir_.Path() / prefix_dir);
    windows_ = std::make_unique<ProgramWindows>();
    windows_->Main().Show();
  }
  void TearDown() override {
    windows_.reset();
    prefix_.reset();
  }

  // Each file holds a folder entry "fK" for its place K in `names`.
  void Put(const std::vector<std::string>& names) {
    for (size_t k = 0; k < names.size(); ++k) {
      testing_support::WriteFile(start_ / names[k], EnvironmentNaming(FolderTag(k)));
    }
  }
  bool Exists(const std::string& name) const { return fs::exists(start_ / name); }

  // The files in the order the dialogs list them (the directory's order).
  std::vector<std::string> ListedOnDisk() const {
    std::vector<std::string> names;
    for (const auto& file : manage::SearchEnvironmentFiles(start_.string() + "/", false).files) {
      names.push_back(file.bytes);
    }
    return names;
  }
  int PlaceOf(const std::string& disk_name) const {
    std::vector<std::string> listed = ListedOnDisk();
    return static_cast<int>(std::find(listed.begin(), listed.end(), disk_name) - listed.begin());
  }

  // Compares the live (empty) environment with the saved one chosen from
  // Env2's list as the user picks it; the folder entries deleted since.
  Lines CompareChosen(const std::string& disk_name) {
    if (!Form3->Visible()) Click("Form1", "RelationEnvButton");
    Find<QComboBox>("Form3", "Env1")->setCurrentIndex(0);
    Find<QComboBox>("Form3", "Env2")->setCurrentIndex(PlaceOf(disk_name));
    return Compared();
  }
  Lines CompareTyped(const std::string& typed) {
    if (!Form3->Visible()) Click("Form1", "RelationEnvButton");
    Find<QComboBox>("Form3", "Env1")->setCurrentIndex(0);
    Find<QComboBox>("Form3", "Env2")->setEditText(QString::fromStdString(typed));
    return Compared();
  }
  Lines Compared() {
    Form4->ListBox1->Items().Clear();
    Click("Form3", "EnvStgart");
    Lines folders;
    for (const std::string& line : HeldLines(Form4->ListBox1->Items())) {
      if (line.find('\t') != std::string::npos) folders.push_back(line.substr(0, line.find('\t')));
    }
    if (Form4->Visible()) Form4->Hide();
    Form1->bResultShow = false;
    return folders;
  }

  // Selects the line of `disk_name` in the delete dialog and deletes it.
  void DeleteChosen(const std::string& disk_name) {
    Click("Form1", "Button1");
    QListView* view = Find<QListView>("Form5", "DeleteList");
    view->clearSelection();
    Form5->DeleteList->SetSelected(1 + PlaceOf(disk_name), true);
    const bool last = ListedOnDisk().size() == 1;
    ModalAnswers answers;
    answers.Press("OK");
    if (last) answers.Press("OK");  // nothing saved any more
    Click("Form5", "Button1");
    EXPECT_EQ(answers.Seen().size(), last ? 2u : 1u) << "a deletion failed or nothing was asked";
  }

  testing_support::TempDir dir_;
  fs::path start_;
  std::unique_ptr<testing_support::WinePrefix> prefix_;
  std::unique_ptr<ProgramWindows> windows_;
};

// For each set of names: every dialog lists each file by its CP932 form,
// choosing a file compares that very file, and deleting its line deletes it
// and nothing else.
TEST_F(NamesOnDisk, EachListedFileIsTheOneOpenedAndDeleted) {
  struct Case {
    std::vector<std::string> names;  // on disk
    std::vector<std::string> shown;  // CP932 lines, in the order of `names`
  } cases[] = {
      {{"x〜.WSE", "x～.WSE"}, {"x\x81\x60.WSE", "x\x81\x60.WSE"}},
      {{"x〜.WSE"}, {"x\x81\x60.WSE"}},
      {{"‖.WSE", "∥.WSE", "a.WSE"}, {"\x81\x61.WSE", "\x81\x61.WSE", "a.WSE"}},
      {{"a.WSE", "A.WSE", "a.wse"}, {"a.WSE", "A.WSE", "a.wse"}},
      {{"why?.WSE", "why!.WSE"}, {"why?.WSE", "why!.WSE"}},
      {{"한.WSE", "글.WSE"}, {"?.WSE", "?.WSE"}},
      {{"tab\there.WSE"}, {"tab\there.WSE"}},
  };
  Start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names.front());
    Put(c.names);
    Lines listed_shown;
    for (const std::string& name : ListedOnDisk()) {
      listed_shown.push_back(c.shown[static_cast<size_t>(std::find(c.names.begin(), c.names.end(), name) -
                                                         c.names.begin())]);
    }
    Click("Form1", "RelationEnvButton");
    EXPECT_EQ(HeldLines(Form3->Env2->Items()), listed_shown);
    Click("Form1", "Button1");
    Lines delete_lines = HeldLines(Form5->DeleteList->Items());
    EXPECT_EQ(Lines(delete_lines.begin() + 1, delete_lines.end()), listed_shown);
    Form5->Hide();

    for (size_t k = 0; k < c.names.size(); ++k) {
      EXPECT_EQ(CompareChosen(c.names[k]), Lines{FolderTag(k)}) << c.names[k];
    }
    for (size_t k = 0; k < c.names.size(); ++k) {
      DeleteChosen(c.names[k]);
      for (size_t j = 0; j < c.names.size(); ++j) EXPECT_EQ(Exists(c.names[j]), j > k) << c.names[j];
    }
    Form5->Hide();
    Form3->Hide();
  }
}

// Typed into Env2: the exact name, else the one file of that CP932 form,
// else the one that differs only in the case of ASCII letters; several
// candidates make it the open failure, never a guess.
TEST_F(NamesOnDisk, TypedNamesOpenOneFileOrFail) {
  Start();
  Put({"a.WSE", "A.WSE", "x〜.WSE", "b.WSE"});
  EXPECT_EQ(CompareTyped("A.WSE"), Lines{"f1"});
  EXPECT_EQ(CompareTyped("x〜.WSE"), Lines{"f2"}) << "the lone look-alike by its CP932 form";
  EXPECT_EQ(CompareTyped("B.wse"), Lines{"f3"}) << "another case";
  ModalAnswers answers;
  answers.Press("OK").Press("OK");
  EXPECT_TRUE(CompareTyped("A.wse").empty());
  EXPECT_TRUE(CompareTyped("c.WSE").empty());
  ASSERT_EQ(answers.Seen().size(), 2u);
  for (const auto& seen : answers.Seen()) EXPECT_EQ(seen.text, Sjis("比較環境ファイルを開けません"));
  EXPECT_FALSE(Form4->Visible());
}

// Two look-alikes chosen one in each box are two environments.
TEST_F(NamesOnDisk, LookAlikesChosenInBothBoxesAreCompared) {
  Start();
  Put({"x〜.WSE", "x～.WSE"});
  Click("Form1", "RelationEnvButton");
  Find<QComboBox>("Form3", "Env1")->setCurrentIndex(1 + PlaceOf("x〜.WSE"));
  Find<QComboBox>("Form3", "Env2")->setCurrentIndex(PlaceOf("x～.WSE"));
  Click("Form3", "EnvStgart");
  EXPECT_TRUE(Form4->Visible());
  ASSERT_EQ(Form4->ListBox1->Items().Count(), 3);  // headings and f1, deleted since
  EXPECT_EQ(Form4->ListBox1->Items()[1].substr(0, 3), "f1\t");
  EXPECT_EQ(Form4->ListBox2->Items()[1].substr(0, 3), "f0\t");
}

// A choice made before the dialog was hidden survives its next showing,
// though the lists are rebuilt.
TEST_F(NamesOnDisk, AChoiceSurvivesTheRebuildOfTheLists) {
  Start();
  Put({"x〜.WSE", "x～.WSE"});
  Click("Form1", "RelationEnvButton");
  Find<QComboBox>("Form3", "Env2")->setCurrentIndex(PlaceOf("x〜.WSE"));
  Form3->Hide();
  Click("Form1", "RelationEnvButton");
  EXPECT_EQ(Compared(), Lines{"f0"});
}

// A start directory and a Wine prefix whose paths hold "?" or characters
// without a CP932 form: capture, list, compare and delete all work there.
TEST_F(NamesOnDisk, StartDirectoryAndPrefixAreUsedAsTheyAre) {
  struct Case {
    const char* start;
    const char* prefix;
  } cases[] = {{"why?", "pre?fix"}, {"한국", "표"}, {"表示", "ソフト"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    windows_.reset();
    Start(c.start, c.prefix);
    EXPECT_EQ(Form1->EnvDir, start_.string() + "/");
    testing_support::WriteFile(prefix_->Windows() / "win.ini", "x", 946684800);
    ModalAnswers answers;
    answers.Then([](QWidget*) {
      Form2->Edit1->SetText("myenv");
      Click("Form2", "Button1");
    });
    Click("Form1", "SaveEnvButton");
    EXPECT_TRUE(answers.Seen().size() == 1u) << "a box besides the naming dialog";
    ASSERT_TRUE(Exists("myenv.WSE"));
    EXPECT_NE(testing_support::ReadFile(start_ / "myenv.WSE").find("win.ini"), std::string::npos);

    Click("Form1", "RelationEnvButton");
    EXPECT_EQ(HeldLines(Form3->Env2->Items()), Lines{"myenv.WSE"});
    EXPECT_TRUE(CompareTyped("myenv.WSE").empty()) << "live and saved compare equal";
    Form3->Hide();
    DeleteChosen("myenv.WSE");
    EXPECT_FALSE(Exists("myenv.WSE"));
    Form5->Hide();
  }
}

}  // namespace
