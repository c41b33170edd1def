/*
 * Drives the comparison dialog through its real windows, from choosing two environments to the
 * result lists and the saved report. The basic fixture makes a temporary prefix and the program's
 * windows; WholeCycle adds a known set of files and captures it as "before". Tests then change the
 * files, click through Form3 and compare the lists on Form4 with lines built by hand. The forms
 * are globals shared by the helpers and the program, so the helpers also check that a run leaves
 * them reset. Answers to modal boxes are queued before the click that opens the box.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "cli/run_cli.h"
#include "forms/windows.h"
#include "support/gui.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Click;
using testing_support::Find;
using testing_support::HeldLines;
using testing_support::ModalAnswers;
using testing_support::ReadFile;
using testing_support::Sjis;
using testing_support::TempDir;
using testing_support::WinePrefix;
using testing_support::WriteFile;
using Lines = std::vector<std::string>;

// The two file times are exactly one day apart, so a re-dated file differs in its date while its
// time of day stays 00:00:00.
constexpr long long kJan1 = 946684800;  // 2000-01-01 00:00:00 UTC
constexpr long long kJan2 = kJan1 + 86400;

// Expected lines are written as Shift-JIS bytes, the form the lists hold, while literals in this
// UTF-8 source go through Sjis() first.
const std::string W = "[Windows\xCC\xAB\xD9\xC0\xDE\xB0]";                 // [Windowsﾌｫﾙﾀﾞｰ]
const std::string S = "[System\xCC\xAB\xD9\xC0\xDE\xB0]";                  // [Systemﾌｫﾙﾀﾞｰ]
const std::string kFolder = "\t \x83\x74\x83\x48\x83\x8B\x83\x5F\x81\x5B";  // listed "\t*フォルダー"
const std::string kJan1Listed = " \t  01/01/2000 \t 00:00:00";
const std::string kJan2Listed = " \t  01/02/2000 \t 00:00:00";
const std::string kHyou = "\x95\x5C";                  // 表
const std::string kSofuto = "\x83\x5C\x83\x74\x83\x67";  // ソフト

// Builds a file line as the lists show it: Listed("old.txt", "3", kJan1Listed, true) gives
// "old.txt \t  3 \t  01/01/2000 \t 00:00:00\n". Lines read from a saved file keep their newline,
// and lines from a live scan have none.
std::string Listed(const std::string& name, const std::string& size, const std::string& date, bool from_file) {
  return name + " \t  " + size + date + (from_file ? "\n" : "");
}

class ComparisonDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any capture, because the listed times depend on the time zone: kJan1 must come
    // out as 01/01/2000 00:00:00 on a machine in any zone.
    setenv("TZ", "UTC", 1);
    tzset();
    windows_ = std::make_unique<ProgramWindows>();
    windows_->Main().Show();
  }
  void TearDown() override { windows_.reset(); }

  fs::path Win() const { return prefix_.Windows(); }
  fs::path Sys() const { return prefix_.System(); }

  void Capture(const std::string& name) {
    ModalAnswers answers;
    // The answer is queued before the click, since the name dialog is modal and is filled in while
    // that click is still being handled.
    answers.Then([name](QWidget* dialog) {
      dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromStdString(name));
      Click("Form2", "Button1");
    });
    Click("Form1", "SaveEnvButton");
    // The name is given without its extension; the program adds ".WSE". A failed ASSERT leaves
    // only this helper, and the calling test goes on.
    ASSERT_TRUE(fs::exists(dir_.Path() / (name + ".WSE")));
  }

  // Shows the dialog (its box answered when it has one) and picks the two
  // environments (UTF-8) and the checks.
  void Choose(const std::string& env1, const std::string& env2, bool size, bool date) {
    // A dialog already on show is not reopened, so its lists stay as they were. The names are set
    // as edited text and need not be among the offered items, which lets tests choose missing
    // files.
    if (!Form3->Visible()) Click("Form1", "RelationEnvButton");
    Find<QComboBox>("Form3", "Env1")->setEditText(QString::fromStdString(env1));
    Find<QComboBox>("Form3", "Env2")->setEditText(QString::fromStdString(env2));
    Find<QCheckBox>("Form3", "SizeCheck")->setChecked(size);
    Find<QCheckBox>("Form3", "DateCheck")->setChecked(date);
  }

  static Lines Items(platform::TListBox* list) { return HeldLines(list->Items()); }

  // The state that must hold after a comparison however it ended, by success, refusal, error or
  // cancel: no progress window, no pending cancel, and all four entry stores empty with their
  // flags down. Anything left over would leak into the next run on the same forms.
  void ExpectEnded() {
    EXPECT_FALSE(MyGUI->Visible());
    EXPECT_FALSE(Form1->bCancel);
    EXPECT_FALSE(Form1->bWinAlloc || Form1->bSysAlloc || Form3->bCmpWinAlloc || Form3->bCmpSysAlloc);
    EXPECT_TRUE(Form1->WinFiles.entries.empty() && Form1->SysFiles.entries.empty());
    EXPECT_TRUE(Form3->CmpWinFiles.entries.empty() && Form3->CmpSysFiles.entries.empty());
  }

  // The order of these members matters: prefix_ is built from dir_.Path(), and on destruction the
  // folder goes last.
  TempDir dir_;
  WinePrefix prefix_{dir_.Path() / "prefix"};
  std::unique_ptr<ProgramWindows> windows_;
};

TEST_F(ComparisonDialog, LayoutAndFirstShowingWithoutSavedEnvironments) {
  // Two boxes are expected in turn, the first on opening the dialog without saved environments and
  // the second on starting without a comparison environment.
  ModalAnswers answers;
  answers.Press("OK").Press("OK");
  Click("Form1", "RelationEnvButton");
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text, Sjis("比較条件が何も保存されていません"));

  QWidget* form = testing_support::Window("Form3");
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  testing_support::ExpectLayout("Form3", layouts::kForm3,
                                {
                                    {"Label1", "現 環 境"},
                                    {"Label2", "比較環境"},
                                    {"Label3", "検索対象"},
                                    {"CheckBox1", "ファイル名"},
                                    {"SizeCheck", "サイズ"},
                                    {"DateCheck", "日付"},
                                    {"EnvStgart", "環境の比較開始"},
                                    {"EnvEnd", "環境の比較終了"},
                                });
  auto* names = Find<QCheckBox>("Form3", "CheckBox1");
  EXPECT_FALSE(names->isEnabled());
  EXPECT_EQ(names->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(Form3->SizeCheck->Checked() || Form3->DateCheck->Checked());
  // The entry for the current environment is offered only as the first choice of Env1; Env2 takes
  // saved files alone and so starts empty.
  EXPECT_EQ(Form3->Env1->Text(), Sjis("現在の環境"));
  EXPECT_EQ(HeldLines(Form3->Env1->Items()), Lines{Sjis("現在の環境")});
  EXPECT_EQ(Form3->Env2->Items().Count(), 0);
  testing_support::SaveScreenshot(form, "Form3.png");

  Click("Form3", "EnvStgart");
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, Sjis("比較環境を指定してください。"));
  EXPECT_FALSE(MyGUI->Visible());
}

TEST_F(ComparisonDialog, OffersSavedEnvironmentsAndKeepsTheShownTexts) {
  // Empty files are enough here, as the dialog offers names without reading contents. The folder
  // "dir.WSE" and "other.txt" must stay out, while "b.wse" shows that the extension's case does
  // not matter.
  WriteFile(dir_.Path() / "a.WSE", "");
  WriteFile(dir_.Path() / "b.wse", "");
  fs::create_directory(dir_.Path() / "dir.WSE");
  WriteFile(dir_.Path() / "other.txt", "");
  Choose("b.wse", "typed", false, false);
  const std::set<std::string> saved = {"a.WSE", "b.wse"};
  Lines env1 = HeldLines(Form3->Env1->Items());
  ASSERT_EQ(env1.size(), 3u);
  EXPECT_EQ(env1[0], Sjis("現在の環境"));
  // Compared as a set because the order in which a folder is listed is not fixed; the next check
  // only asks that both boxes agree.
  EXPECT_EQ(std::set<std::string>(env1.begin() + 1, env1.end()), saved);
  EXPECT_EQ(Lines(env1.begin() + 1, env1.end()), HeldLines(Form3->Env2->Items())) << "same order in both boxes";
  Form3->Hide();
  Click("Form1", "RelationEnvButton");
  EXPECT_EQ(Form3->Env1->Text(), "b.wse");
  EXPECT_EQ(Form3->Env2->Text(), "typed");
  // One fixed entry plus two saved files: reopening replaces the items and does not append them
  // again.
  EXPECT_EQ(Form3->Env1->Items().Count(), 3);
}

// The boxes go on from the text they show, and hand back the chosen item
// exactly, whatever form it is shown in.
TEST_F(ComparisonDialog, ComboBoxesFollowTheShownTextAndHandBackTheExactItem) {
  WriteFile(dir_.Path() / "a\tb.WSE", "");
  Click("Form1", "RelationEnvButton");
  auto* env2 = Find<QComboBox>("Form3", "Env2");
  ASSERT_EQ(Form3->Env2->Items().Count(), 1);
  EXPECT_EQ(env2->currentText(), "") << "no item chosen behind an empty text";
  env2->setFocus();
  testing_support::PressKey(env2, Qt::Key_Down);
  EXPECT_EQ(Form3->Env2->Text(), "a\tb.WSE") << "the only saved file, reached with Down, tab and all";

  Form3->Hide();
  WriteFile(dir_.Path() / "c.WSE", "");
  Click("Form1", "RelationEnvButton");  // the lists rebuilt
  // Emptied after the rebuild, so that Down has to start from no item, although another one was
  // chosen before the dialog was hidden.
  Form3->Env2->SetText("");
  testing_support::PressKey(env2, Qt::Key_Down);
  EXPECT_EQ(Form3->Env2->Text(), Form3->Env2->Items()[0]) << "Down from an empty text gives the first file";
  env2->setEditText(QStringLiteral("typed"));
  EXPECT_EQ(Form3->Env2->Text(), "typed");
}

// Enter presses the focused button, else the default button; a focused
// check box stays as it is. The disabled checked box is drawn grey.
TEST_F(ComparisonDialog, EnterLeavesAFocusedCheckBoxAndTheDisabledBoxIsGrey) {
  WriteFile(dir_.Path() / "a.WSE", "");
  Click("Form1", "RelationEnvButton");
  auto* size = Find<QCheckBox>("Form3", "SizeCheck");
  const bool before = size->isChecked();
  size->setFocus();
  testing_support::PressKey(size, Qt::Key_Return);
  EXPECT_EQ(size->isChecked(), before);
  auto* names = Find<QCheckBox>("Form3", "CheckBox1");
  // The disabled colour must be the application's own, and not black, which would make the box
  // look enabled.
  EXPECT_EQ(names->palette().color(QPalette::Disabled, QPalette::WindowText),
            QApplication::palette(names).color(QPalette::Disabled, QPalette::WindowText));
  EXPECT_NE(names->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(Qt::black));
}

TEST_F(ComparisonDialog, RefusedChoicesAndUnreadableFilesStopWithTheirMessage) {
  // "good.WSE" is the smallest readable file, two headings with a count of 0 each. "short.WSE"
  // promises 2 entries and holds 1, so reading fails after the file has been opened.
  WriteFile(dir_.Path() / "good.WSE", "[* Windows Folder *]\r\n0\r\n[* System Folder *]\r\n0\r\n");
  WriteFile(dir_.Path() / "short.WSE", "[* Windows Folder *]\r\n2\r\nx \t *1 \t \\01/01/2000 \t 00:00:00\r\n");
  WriteFile(dir_.Path() / "empty.WSE", "");
  struct Case {
    const char* env1;
    const char* env2;
    const char* message;
  };
  // Equal texts are refused before any file is opened: the current environment on both sides gives
  // the "same" message, yet in Env2 alone it is taken for a file name that cannot be opened. A
  // single trailing space also turns that text into a file name in Env1.
  const Case cases[] = {
      {"good.WSE", "good.WSE", "比較する環境が同じです。"},
      {"現在の環境", "現在の環境", "比較する環境が同じです。"},
      {"good.WSE", "", "比較環境を指定してください。"},
      {"missing.WSE", "good.WSE", "元環境ファイルを開けません"},
      {"現在の環境 ", "good.WSE", "元環境ファイルを開けません"},
      {"good.WSE", "missing.WSE", "比較環境ファイルを開けません"},
      {"good.WSE", "現在の環境", "比較環境ファイルを開けません"},
      {"good.WSE", "../good.WSE", "比較環境ファイルを開けません"},
      {"short.WSE", "good.WSE", "元環境ファイル読み込み中にエラーが発生しました"},
      {"good.WSE", "short.WSE", "比較環境ファイル読み込み中にエラーが発生しました。"},
      {"good.WSE", "empty.WSE", "比較環境ファイル読み込み中にエラーが発生しました。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.env1) + " / " + c.env2);
    Choose(c.env1, c.env2, true, true);
    // Made anew for each case, so that Seen() counts the boxes of this case alone.
    ModalAnswers answers;
    answers.Press("OK");
    Click("Form3", "EnvStgart");
    ASSERT_EQ(answers.Seen().size(), 1u);
    EXPECT_EQ(answers.Seen()[0].text, Sjis(c.message));
    EXPECT_FALSE(Form4->Visible());
    ExpectEnded();
  }
}

// Clicks the progress window's cancel button at the frame change that
// follows the given progress text.
class CancelAt {
 public:
  explicit CancelAt(const std::string& progress_text) : text_(Sjis(progress_text)) {
    // The check queues itself again with a zero timer until the text shows up, so it runs whenever
    // the comparison lets the event loop turn. After the click it queues nothing more.
    poll_ = [this] {
      if (MyGUI->Visible() && MyGUI->Label1->Caption() == text_) {
        Click("MyGUI", "CancelButton");
        // Tests check this flag, since otherwise a progress text that never appeared would go
        // unnoticed.
        clicked = true;
        return;
      }
      QTimer::singleShot(0, MyGUI->CancelButton->Widget(), poll_);
    };
    QTimer::singleShot(0, MyGUI->CancelButton->Widget(), poll_);
  }
  bool clicked = false;

 private:
  std::string text_;
  std::function<void()> poll_;
};

class WholeCycle : public ComparisonDialog {
 protected:
  // The environment captured as "before".
  void SetUp() override {
    // The base class goes first: Capture needs the windows and the time zone that it sets up.
    ComparisonDialog::SetUp();
    WriteFile(Win() / "WIN.INI", std::string(10, 'w'), kJan1);
    WriteFile(Win() / "OLD.TXT", "old", kJan1);
    WriteFile(Win() / "resize.dat", "12345", kJan1);
    WriteFile(Win() / "redate.dat", "1234", kJan1);
    // The folders get no time, unlike the files, because a folder's line holds only its name and
    // the folder word.
    fs::create_directory(Win() / "Fonts");
    fs::create_directory(Win() / "thing");
    WriteFile(Win() / "表.txt", "12", kJan1);
    WriteFile(Win() / "_setup.log", "1", kJan1);
    WriteFile(Sys() / "KERNEL32.DLL", "1234", kJan1);
    WriteFile(Sys() / "ソフト.dll", "12345", kJan1);
    WriteFile(Sys() / "_gone.sys", "1", kJan1);
    Capture("before");
  }

  // Deletes, adds, resizes and re-dates; a folder becomes a file.
  void ChangeEnvironment() {
    // Each change feeds one expected list. "thing" counts twice, as a deleted folder and as an
    // added file, because an entry of another kind is no match even under the same name.
    fs::remove(Win() / "OLD.TXT");
    WriteFile(Win() / "resize.dat", "1234567", kJan1);
    WriteFile(Win() / "redate.dat", "1234", kJan2);
    fs::remove(Win() / "thing");
    WriteFile(Win() / "thing", "t", kJan1);
    WriteFile(Win() / "表.txt", "123", kJan1);
    WriteFile(Win() / "NEW.TXT", "newnew", kJan1);
    WriteFile(Win() / "_added.txt", "ad", kJan1);
    WriteFile(Sys() / "ソフト.dll", "12345", kJan2);
    fs::remove(Sys() / "_gone.sys");
  }

  void Compare(const std::string& env1, const std::string& env2, bool size, bool date) {
    // Hidden first, or a result window left from an earlier comparison would pass for the result
    // of this one.
    Form4->Hide();
    Choose(env1, env2, size, date);
    Click("Form3", "EnvStgart");
    ExpectEnded();
  }
  void CompareShown(const std::string& env1, const std::string& env2, bool size, bool date) {
    Compare(env1, env2, size, date);
    EXPECT_TRUE(Form4->Visible());
  }

  // What the comparison of the changed environment (base) with "before" lists.
  static Lines Deleted() {
    // These lines always end in a newline, as they come from "before.WSE" even when the base is
    // scanned live. Names are listed in lower case, so OLD.TXT appears as "old.txt".
    return {W, Listed("old.txt", "3", kJan1Listed, true), "thing" + kFolder + "\n", S,
            Listed("_gone.sys", "1", kJan1Listed, true)};
  }
  static Lines Added(bool base_from_file) {
    // These lines come from the base, so their newline depends on it. "_added.txt" stands last
    // because names that start with neither a digit nor a letter follow the indexed ones. The
    // System heading is listed even with nothing below it.
    return {W,
            Listed("new.txt", "6", kJan1Listed, base_from_file),
            Listed("thing", "1", kJan1Listed, base_from_file),
            Listed("_added.txt", "2", kJan1Listed, base_from_file),
            S};
  }
  static Lines Changed(bool size, bool date, bool base_from_file) {
    Lines lines;
    // With both checks off the list stays wholly empty, without even the headings.
    if (!size && !date) return lines;
    lines.push_back(W);
    // Each difference is a pair, the line of "before" first and the base's line second. A file
    // shows up only under the check that covers its change: redate.dat keeps its 4 bytes and is
    // missing when only sizes are compared.
    if (date) {
      lines.push_back(Listed("redate.dat", "4", kJan1Listed, true));
      lines.push_back(Listed("redate.dat", "4", kJan2Listed, base_from_file));
    }
    if (size) {
      lines.push_back(Listed("resize.dat", "5", kJan1Listed, true));
      lines.push_back(Listed("resize.dat", "7", kJan1Listed, base_from_file));
      lines.push_back(Listed(kHyou + ".txt", "2", kJan1Listed, true));
      lines.push_back(Listed(kHyou + ".txt", "3", kJan1Listed, base_from_file));
    }
    lines.push_back(S);
    if (date) {
      lines.push_back(Listed(kSofuto + ".dll", "5", kJan1Listed, true));
      lines.push_back(Listed(kSofuto + ".dll", "5", kJan2Listed, base_from_file));
    }
    return lines;
  }

  void ExpectLists(bool size, bool date, bool base_from_file) {
    SCOPED_TRACE(testing::Message() << "size " << size << " date " << date << " base from file " << base_from_file);
    EXPECT_EQ(Items(Form4->ListBox1), Deleted());
    EXPECT_EQ(Items(Form4->ListBox2), Added(base_from_file));
    EXPECT_EQ(Items(Form4->ListBox3), Changed(size, date, base_from_file));
    // Without a check the third list has nothing to say, and its grey colours show that.
    const bool checked = size || date;
    EXPECT_EQ(Form4->ListBox3->Color(), checked ? platform::clWindow : platform::clGrayText);
    EXPECT_EQ(Form4->Label3->FontColor(), checked ? platform::clBlack : platform::clGray);
  }
};

TEST_F(WholeCycle, IdenticalEnvironmentsListHeadingsOnly) {
  Capture("same");
  // The same files are compared once from a live scan and once from a saved capture, and both must
  // give the same lists.
  for (const char* base : {"現在の環境", "same.WSE"}) {
    CompareShown(base, "before.WSE", false, false);
    EXPECT_EQ(Items(Form4->ListBox1), (Lines{W, S})) << base;
    EXPECT_EQ(Items(Form4->ListBox2), (Lines{W, S})) << base;
    EXPECT_EQ(Items(Form4->ListBox3), Lines{}) << base;
    CompareShown(base, "before.WSE", false, true);
    EXPECT_EQ(Items(Form4->ListBox3), (Lines{W, S})) << base;
  }
}

TEST_F(WholeCycle, LiveAndSavedBaseAgainstTheEarlierCapture) {
  ChangeEnvironment();
  Capture("after");
  for (bool from_file : {false, true}) {
    // The two low bits of the counter are the checks: 0 is neither, 1 size only, 2 date only and 3
    // both.
    for (int checks = 0; checks < 4; ++checks) {
      const bool size = checks & 1, date = checks & 2;
      CompareShown(from_file ? "after.WSE" : "現在の環境", "before.WSE", size, date);
      ExpectLists(size, date, from_file);
    }
  }
}

// On the same folders and files, the command-line companion writes the
// environment file and, for every check combination, the report that the
// windows write.
TEST_F(WholeCycle, TheCommandLineWritesTheSameFilesAsTheWindows) {
  ChangeEnvironment();
  Capture("after");
  // The relative name lands in the test's folder, and the program adds ".WSE" as the windows do.
  auto capture = cli_testing::RunCli({"capture", "after-cli"});
  ASSERT_EQ(capture.status, 0) << capture.err;
  EXPECT_EQ(ReadFile(dir_.Path() / "after-cli.WSE"), ReadFile(dir_.Path() / "after.WSE"));
  for (bool from_file : {false, true}) {
    for (int checks = 0; checks < 4; ++checks) {
      const bool size = checks & 1, date = checks & 2;
      CompareShown(from_file ? "after.WSE" : "現在の環境", "before.WSE", size, date);
      ModalAnswers answers;
      answers.SaveAs((dir_.Path() / "windows").string());
      Click("Form4", "SaveButton");
      // The order is the reverse of the dialog's: the command line takes the earlier environment
      // first, while the dialog has the base in Env1 and "before" in Env2.
      std::vector<std::string> arguments = {"compare", "before.WSE", "after.WSE", "--report", "cli.TXT"};
      if (!from_file) arguments = {"compare", "--live", "before.WSE", "--report", "cli.TXT"};
      // Both checks are on by default here, so a cleared check box becomes a "--no-" option.
      if (!size) arguments.push_back("--no-size");
      if (!date) arguments.push_back("--no-date");
      auto compare = cli_testing::RunCli(arguments);
      // The status is 1 even with both checks off, since the deleted and added files are still
      // differences.
      EXPECT_EQ(compare.status, 1) << compare.err;
      EXPECT_EQ(ReadFile(dir_.Path() / "cli.TXT"), ReadFile(dir_.Path() / "windows.TXT"))
          << (from_file ? "saved" : "live") << " base, size check " << size << ", date check " << date;
    }
  }
}

TEST_F(WholeCycle, CaseTwinsArePairedInOrder) {
  // Readme.txt and README.TXT both become readme.txt; the 5-byte one comes first.
  WriteFile(Win() / "Readme.txt", "12345", kJan1);
  WriteFile(Win() / "README.TXT", "1234567", kJan1);
  Capture("twins");
  // The saved twins carry a newline and the 9-byte one does not, because it is only ever seen by
  // the live scan.
  const std::string five = Listed("readme.txt", "5", kJan1Listed, true);
  const std::string seven = Listed("readme.txt", "7", kJan1Listed, true);
  const std::string nine = Listed("readme.txt", "9", kJan1Listed, false);
  struct Step {
    const char* what;
    std::function<void()> change;
    Lines deleted, added;
  };
  // The steps build on one another and must run in this order: the third puts back what the second
  // removed, and the fourth puts back what the third removed.
  const Step steps[] = {
      {"unchanged", [] {}, {W, S}, {W, S}},
      {"one removed", [this] { fs::remove(Win() / "README.TXT"); }, {W, seven, S}, {W, S}},
      {"the other one removed", [this] { WriteFile(Win() / "README.TXT", "1234567", kJan1);
                                          // Only the 7-byte twin is left on disk, and it must pair
                                          // with the saved 7-byte line. Pairing it with the first
                                          // saved twin would report a change from 5 to 7 and the
                                          // wrong file as deleted.
                                          fs::remove(Win() / "Readme.txt"); },
       {W, five, S}, {W, S}},
      {"one added", [this] { WriteFile(Win() / "Readme.txt", "12345", kJan1);
                              WriteFile(Win() / "ReadMe.TXT", "123456789", kJan1); },
       {W, S}, {W, nine, S}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    CompareShown("現在の環境", "twins.WSE", true, true);
    EXPECT_EQ(Items(Form4->ListBox1), step.deleted);
    EXPECT_EQ(Items(Form4->ListBox2), step.added);
    EXPECT_EQ(Items(Form4->ListBox3), (Lines{W, S}));
  }
}

TEST_F(WholeCycle, JapaneseNamesAsOnDiskAndOldStyleFiles) {
  // 新規 is 90 56 8B 4B and アプリ 83 41 83 76 83 8A: second bytes in "A"-"Z".
  // Older captures lowered them too: 90 76 8B 6B and 83 61 83 76 83 8A.
  const std::string shinki = "\x90\x56\x8B\x4B", shinki_old = "\x90\x76\x8B\x6B";
  const std::string apuri = "\x83\x41\x83\x76\x83\x8A", apuri_old = "\x83\x61\x83\x76\x83\x8A";
  WriteFile(Win() / "新規.TXT", "1", kJan1);
  WriteFile(Sys() / "アプリ.dll", "12", kJan1);
  Capture("now");
  std::string now = ReadFile(dir_.Path() / "now.WSE");
  // The extension is lowered while the second bytes 0x56 and 0x4B stay, although as single
  // characters they would be "V" and "K".
  EXPECT_NE(now.find("\r\n" + shinki + ".txt \t *1 \t \\01/01/2000 \t 00:00:00\r\n"), std::string::npos);
  EXPECT_NE(now.find("\r\n" + apuri + ".dll \t *2 \t \\01/01/2000 \t 00:00:00\r\n"), std::string::npos);
  // Makes an older capture out of the new one. Old and new spellings have the same length, and the
  // entry counts stay true because no line is added or removed.
  std::string old_style = now;
  old_style.replace(old_style.find(shinki), shinki.size(), shinki_old);
  old_style.replace(old_style.find(apuri), apuri.size(), apuri_old);
  WriteFile(dir_.Path() / "old.WSE", old_style);

  for (const char* base : {"現在の環境", "now.WSE"}) {
    SCOPED_TRACE(base);
    // Both spellings must count as the same file, so the lists hold headings only.
    CompareShown(base, "old.WSE", true, true);
    EXPECT_EQ(Items(Form4->ListBox1), (Lines{W, S}));
    EXPECT_EQ(Items(Form4->ListBox2), (Lines{W, S}));
    EXPECT_EQ(Items(Form4->ListBox3), (Lines{W, S}));
  }
  WriteFile(Win() / "新規.TXT", "123", kJan1);
  CompareShown("現在の環境", "old.WSE", true, true);
  // Once the size really differs, from 1 to 3 bytes, the pair is listed with each line in the
  // spelling of its own source.
  EXPECT_EQ(Items(Form4->ListBox3), (Lines{W, Listed(shinki_old + ".txt", "1", kJan1Listed, true),
                                          Listed(shinki + ".txt", "3", kJan1Listed, false), S}));
}

TEST_F(WholeCycle, ReportOfAComparisonOfTwoFiles) {
  ChangeEnvironment();
  Capture("after");
  CompareShown("after.WSE", "before.WSE", true, true);
  ModalAnswers answers;
  answers.SaveAs((dir_.Path() / "report").string());
  Click("Form4", "SaveButton");

  std::string expected = "\r\n" + Sjis("環境より削除されたファイル群") + "\r\n";
  // An entry line still holds its own newline, so its tag lands on the next line of the report,
  // whereas a heading has none and keeps its tag beside it.
  for (const std::string& line : Deleted()) expected += line + " " + Sjis("[削除]") + "\r\n";
  expected += "\r\n" + Sjis("環境に追加されたファイル群") + "\r\n";
  // Added and changed lines end in a tab after the tag; deleted lines do not.
  for (const std::string& line : Added(true)) expected += line + " " + Sjis("[追加]") + "\t\r\n";
  expected += "\r\n" + Sjis("サイズ 又は 日付の違うファイル群") + "\r\n";
  for (const std::string& line : Changed(true, true, true)) expected += line + " " + Sjis("[ｻｲｽﾞ日付]") + "\t\r\n";
  EXPECT_EQ(ReadFile(dir_.Path() / "report.TXT"), expected);
}

TEST_F(WholeCycle, CancelDuringTheComparisonShowsTheLinesSoFar) {
  ChangeEnvironment();
  CancelAt cancel("比較中 22 ％");  // bucket "h": before "n", "o", "r" and "t"
  CompareShown("現在の環境", "before.WSE", true, true);
  EXPECT_TRUE(cancel.clicked);
  // The heading is there because the Windows folder had been started. "fonts", in an earlier
  // bucket, is unchanged and adds no line, and the System folder is never reached.
  EXPECT_EQ(Items(Form4->ListBox1), Lines{W});
  EXPECT_EQ(Items(Form4->ListBox2), Lines{W});
  EXPECT_EQ(Items(Form4->ListBox3), Lines{W});
}

TEST_F(WholeCycle, CancelWhileLoadingShowsNoResult) {
  Capture("after");
  for (const char* base : {"現在の環境", "after.WSE"}) {
    // The two texts belong to the two loading stages, the base first and then the environment it
    // is compared with.
    for (const char* text : {"元環境ﾌｧｲﾙ読み込み中", "比較環境ﾌｧｲﾙ読み込み中"}) {
      SCOPED_TRACE(std::string(base) + " / " + text);
      // Lines left from an earlier result would hide whether the cancelled run had listed
      // anything.
      Form4->ListBox1->Items().Clear();
      CancelAt cancel(text);
      Compare(base, "before.WSE", true, true);
      EXPECT_TRUE(cancel.clicked);
      EXPECT_FALSE(Form4->Visible());
      EXPECT_EQ(Form4->ListBox1->Items().Count(), 0);
    }
  }
}

TEST_F(WholeCycle, PendingCancelIsDroppedWhenAReaderCannotOpenItsFile) {
  CancelAt cancel("比較環境ﾌｧｲﾙ読み込み中");
  ModalAnswers answers;
  answers.Press("OK");
  // The cancel is clicked just before the missing file is opened. Compare ends with ExpectEnded,
  // which checks that the cancel flag is down again, so the next comparison would not stop at
  // once.
  Compare("現在の環境", "missing.WSE", false, false);
  EXPECT_TRUE(cancel.clicked);
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text, Sjis("比較環境ファイルを開けません"));
  EXPECT_FALSE(Form4->Visible());
}

TEST_F(WholeCycle, LiveScanThatCannotListAFolderStopsTheComparison) {
  // Without its System folder the live scan fails after it has been started, and the entries
  // gathered by then must be released as well.
  fs::remove_all(Sys());
  ModalAnswers answers;
  answers.Press("OK");
  Compare("現在の環境", "before.WSE", false, false);
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].text, Sjis("ファイルハンドルが得られませんでした．"));
  EXPECT_FALSE(Form4->Visible());
}

TEST_F(WholeCycle, IndexAndRemainderOnTheDialog) {
  CompareShown("現在の環境", "before.WSE", false, false);
  // Ten digits fill buckets 0 to 9 and the letters follow from 10, so "f" is 10 + 5 = 15.
  const int f = 15;  // the bucket of "f": "0" to "9" and "a" to "e" come first
  EXPECT_EQ(Form3->TopCount[0][f], 1);  // fonts
  EXPECT_EQ(Form3->TopCount[2][f], 1);
  // Bucket 35 is "z", which is empty here; its start is the place where the next entry would be,
  // 1, right after kernel32.dll at 0.
  EXPECT_EQ(Form3->TopStart[3][35], 1);  // kernel32.dll, then the remainder
  // The column after "z" stays 0 even though the System folder holds names outside the index, such
  // as "_gone.sys".
  for (int row = 0; row < compare::kRows; ++row) EXPECT_EQ(Form3->TopCount[row][36], 0);

  // A remainder comparison with a cancel pending lists nothing and leaves it.
  Form3->CmpSysFiles.entries = {"_a \t *1 \t \\01/01/2000 \t 00:00:00\n"};
  // The comparison above has emptied the stores, so entries, counts and flags are all set by hand
  // to match one another.
  Form3->CmpSysCount = 1;
  Form1->SysFiles.entries = {"_b \t *1 \t \\01/01/2000 \t 00:00:00"};
  Form1->SysCount = 1;
  Form3->bCmpSysAlloc = Form1->bSysAlloc = true;
  Form3->TopWordCheck();
  Form4->ListBox1->Items().Clear();
  // Only ListBox1 was cleared; ListBox2 still holds the two headings of the comparison above,
  // which is why they precede "_b" further down.
  Form1->bCancel = true;
  Form3->ListAddCheckJP(1, 3, 1);
  EXPECT_TRUE(Form1->bCancel);
  EXPECT_EQ(Form4->ListBox1->Items().Count(), 0);
  Form1->bCancel = false;
  Form3->ListAddCheckJP(1, 3, 1);
  EXPECT_EQ(Items(Form4->ListBox1), Lines{"_a \t  1 \t  01/01/2000 \t 00:00:00\n"});
  EXPECT_EQ(Items(Form4->ListBox2), (Lines{W, S, "_b \t  1 \t  01/01/2000 \t 00:00:00"}));
  // The entries and flags were set by hand, so they have to be released by hand before ExpectEnded
  // can hold.
  Form3->bMemFree();
  ExpectEnded();
}

TEST_F(WholeCycle, EndButtonIsRefusedWhileTheResultShows) {
  CompareShown("現在の環境", "before.WSE", false, false);
  // The dialog cannot be closed while Form4 is visible; once that is hidden, the same click closes
  // it.
  Click("Form3", "EnvEnd");
  EXPECT_TRUE(Form3->Visible());
  Form4->Hide();
  Click("Form3", "EnvEnd");
  EXPECT_FALSE(Form3->Visible());
}

}  // namespace
