/*
 * Drives the result window as a user would and checks what it leaves on the disk, on the screen
 * and in the flags that the windows share. The fixture fills the lists of Form4 as a comparison
 * does and shows it; a test then queues its answers to the coming dialogs, clicks a button, and
 * looks at the dialogs seen, the files in its own folder and flags such as bSaved and bResultShow.
 * The answers must be queued before the click, because the dialogs open and close while the click
 * is being handled. Seen() keeps growing over a test, so its indexes count from the first click.
 */
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <filesystem>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/program_windows.h"
#include "compare/comparison_dialog.h"
#include "forms/windows.h"
#include "progress/progress_window.h"
#include "results/result_window.h"
#include "support/file_size_limit.h"
#include "support/gui.h"

namespace {

using testing_support::Click;
using testing_support::Find;
using testing_support::ModalAnswers;
using testing_support::ReadFile;
using testing_support::Sjis;
using testing_support::TempDir;
namespace fs = std::filesystem;

// The report of a comparison that found one deleted file, read from an
// environment file, and nothing else.
const std::string kOneDeletedFileReport =
    "\r\n" + Sjis("環境より削除されたファイル群") + "\r\n" +
    Sjis("[Windowsﾌｫﾙﾀﾞｰ] [削除]") + "\r\n" +
    "old.dll \t  1024 \t  12/31/1999 \t 23:59:59\n " + Sjis("[削除]") + "\r\n" +
    Sjis("[Systemﾌｫﾙﾀﾞｰ] [削除]") + "\r\n" +
    "\r\n" + Sjis("環境に追加されたファイル群") + "\r\n" +
    Sjis("[Windowsﾌｫﾙﾀﾞｰ] [追加]") + "\t\r\n" +
    Sjis("[Systemﾌｫﾙﾀﾞｰ] [追加]") + "\t\r\n" +
    "\r\n" + Sjis("サイズ 又は 日付の違うファイル群") + "\r\n";

const std::string kQuestion = Sjis("結果が保存されていません\r\n結果を保存しますか?");
const std::string kQuestionCaption = Sjis("結果保存確認ウインドウ");

// The windows are reached through globals such as Form4, which SetUp already uses; the members are
// built before SetUp runs. windows_ is declared after dir_, so the windows go before the folder
// does.
class ResultWindowTest : public testing::Test {
 protected:
  void SetUp() override { ShowResultOfOneDeletedFile(); }

  // What a comparison leaves in the window.
  void ShowResultOfOneDeletedFile() {
    // Clearing first lets a test call this again for a second result. It leaves bSaved alone,
    // which the tests of a later result depend on.
    for (platform::TListBox* list : {Form4->ListBox1, Form4->ListBox2, Form4->ListBox3}) list->Items().Clear();
    for (platform::TListBox* list : {Form4->ListBox1, Form4->ListBox2}) list->Items().Add(Sjis("[Windowsﾌｫﾙﾀﾞｰ]"));
    // Added between the two headings, so it stands at index 1 of the list. ListBox3 stays empty,
    // without even the headings.
    Form4->ListBox1->Items().Add("old.dll \t  1024 \t  12/31/1999 \t 23:59:59\n");
    for (platform::TListBox* list : {Form4->ListBox1, Form4->ListBox2}) list->Items().Add(Sjis("[Systemﾌｫﾙﾀﾞｰ]"));
    Form4->Show();
  }

  fs::path Report(const char* name) const { return dir_.Path() / name; }
  std::string ChosenName(const char* name) const { return Report(name).string(); }
  // The order of the entries is unspecified, so tests compare the count, or the whole list when
  // one file is expected.
  std::vector<fs::path> Files() const {
    return {fs::directory_iterator(dir_.Path()), fs::directory_iterator()};
  }

  TempDir dir_;
  ProgramWindows windows_;
};

// Follows Qt's focus chain, which is a ring, past widgets that are hidden, disabled or not reached
// by the Tab key. Back at the start without a find, it returns `from` itself.
QWidget* NextTabStop(QWidget* from) {
  for (QWidget* w = from->nextInFocusChain(); w != from; w = w->nextInFocusChain()) {
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) return w;
  }
  return from;
}

TEST_F(ResultWindowTest, LayoutCaptionsColoursAndTabOrder) {
  QWidget* form = testing_support::Window("Form4");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().toStdString(), "環境ファイル群比較結果一覧");
  EXPECT_TRUE(form->windowFlags() & Qt::Tool);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  testing_support::ExpectLayout("Form4", layouts::kForm4,
                                {
                                    {"Label1", "環境から削除されたファイル群"},
                                    {"Label2", "環境に追加されたファイル群"},
                                    {"Label3", "サイズ　又は　日付が違うファイル群"},
                                    {"EndButton", "終　　　　了"},
                                    {"SaveButton", "結 果 保 存"},
                                    {"PrintButton", "結 果 印 刷"},
                                });
  for (const char* name : {"Label1", "Label2", "Label3"}) {
    EXPECT_TRUE(Find<QLabel>("Form4", name)->font().bold()) << name;
    EXPECT_EQ(Find<QLabel>("Form4", name)->font().pixelSize(), 15) << name;
  }
  EXPECT_EQ(Form4->Label1->FontColor(), platform::clBlack);
  EXPECT_EQ(Form4->Label2->FontColor(), platform::clBlack);
  EXPECT_EQ(Form4->Label3->FontColor(), platform::clGray);
  EXPECT_EQ(Form4->Label3->Color(), platform::clBtnFace);
  EXPECT_EQ(Form4->ListBox3->Color(), platform::clGrayText);
  EXPECT_FALSE(Form4->ListBox1->Items().Sorted());
  // Enter in the window presses the default button, so only saving may have that role, not leaving
  // or printing.
  EXPECT_TRUE(Find<QPushButton>("Form4", "SaveButton")->isDefault());
  EXPECT_FALSE(Find<QPushButton>("Form4", "EndButton")->isDefault());
  EXPECT_FALSE(Find<QPushButton>("Form4", "PrintButton")->isDefault());
  EXPECT_EQ(Form4->EndButton->FontColor(), platform::clRed);

  // ListBox1 stands at both ends to check that the order closes into a ring: seven names make six
  // steps.
  const char* tab_order[] = {"ListBox1", "ListBox2", "ListBox3", "EndButton", "SaveButton", "PrintButton", "ListBox1"};
  for (size_t i = 0; i + 1 < std::size(tab_order); ++i) {
    EXPECT_EQ(NextTabStop(Find<QWidget>("Form4", tab_order[i]))->objectName().toStdString(), tab_order[i + 1]);
  }
  testing_support::SaveScreenshot(form, "Form4.png");
}

TEST_F(ResultWindowTest, ListLinesComeBackAsAdded) {
  EXPECT_EQ(Form4->ListBox1->Items().Count(), 3);
  EXPECT_EQ(Form4->ListBox1->Items().Strings(1), "old.dll \t  1024 \t  12/31/1999 \t 23:59:59\n");
  EXPECT_EQ(Form4->ListBox3->Items().Count(), 0);
}

TEST_F(ResultWindowTest, CloseBoxHidesWithoutAQuestion) {
  // Closing by the window's own box must not ask in either state, unlike the end button, which
  // asks while bSaved is false. Each round shows the window again because the one before hid it.
  for (bool saved : {false, true}) {
    Form4->bSaved = saved;
    Form4->Show();
    EXPECT_TRUE(Form1->bResultShow);
    ModalAnswers answers;  // none expected
    testing_support::Window("Form4")->close();
    EXPECT_FALSE(Form4->Visible());
    EXPECT_FALSE(Form1->bResultShow);
    EXPECT_TRUE(answers.Seen().empty());
  }
  EXPECT_TRUE(Files().empty());
}

TEST_F(ResultWindowTest, SaveButtonWritesTheReportAndTheQuestionIsNotAskedAgain) {
  Form1->bCancel = true;  // a pending cancel does not stop a report
  // The count is set to zero so that only the ticks of this save are in it.
  Form1->HamuCount = 0;
  const std::int32_t frame_before = Form1->HamuIndex;
  ModalAnswers answers;
  answers.SaveAs(ChosenName("report"));
  Click("Form4", "SaveButton");
  EXPECT_EQ(answers.Seen().at(0).window, "SaveDialog1");
  EXPECT_EQ(ReadFile(Report("report.TXT")), kOneDeletedFileReport);
  EXPECT_TRUE(Form4->bSaved);
  EXPECT_TRUE(Form4->Visible());
  // A slow disk makes the wait for it change the frame, which starts the
  // count again.
  if (Form1->HamuIndex == frame_before) {
    // Three sections, three deleted lines and two added ones make 8 ticks; the empty third list
    // adds none of its own.
    EXPECT_EQ(Form1->HamuCount, 3 + 5) << "one tick per section and one per line";
  }
  EXPECT_FALSE(Form1->bCancel) << "a cancel the report never saw ended with it";
  // The caption stays after the progress window is hidden, and so proves that the save went
  // through it.
  EXPECT_EQ(MyGUI->Label1->Caption(), Sjis("環境ﾌｧｲﾙ群保存中"));
  EXPECT_FALSE(MyGUI->Visible());
  EXPECT_FALSE(Form1->bGuiShow);

  Click("Form4", "EndButton");
  EXPECT_FALSE(Form4->Visible());
  EXPECT_FALSE(Form1->bResultShow);
  // bSaved is still true from the save above, so the end button closes this result without a
  // question too, and the save dialog remains the only one seen.
  ShowResultOfOneDeletedFile();  // the next comparison
  Click("Form4", "EndButton");
  EXPECT_FALSE(Form4->Visible());
  EXPECT_EQ(answers.Seen().size(), 1u);
}

TEST_F(ResultWindowTest, DialogOffersTheLastNameAndAnExistingReportIsReplaced) {
  // The old file is longer than the new report, 1000 bytes against 244, so any of it left behind
  // would show in the comparison. Its name has both endings because .TXT is added to the chosen
  // "report.txt".
  testing_support::WriteFile(Report("report.txt.TXT"), std::string(1000, 'z'));
  ModalAnswers answers;
  answers.SaveAs(ChosenName("report.txt"));
  Click("Form4", "SaveButton");
  EXPECT_EQ(ReadFile(Report("report.txt.TXT")), kOneDeletedFileReport);

  // The lists now differ from the saved report, so a write after the cancelled dialog would change
  // the file.
  Form4->ListBox2->Items().Add("new.dll");
  answers.Then([this](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    // The dialog offers the name as it was chosen, without the added .TXT; otherwise each save
    // would make the name longer.
    EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), ChosenName("report.txt"));
    dialog->reject();
  });
  Click("Form4", "SaveButton");
  EXPECT_EQ(ReadFile(Report("report.txt.TXT")), kOneDeletedFileReport) << "a cancelled dialog wrote";
  EXPECT_EQ(Files().size(), 1u);
  // Cancelling a later dialog does not take back the earlier save.
  EXPECT_TRUE(Form4->bSaved);
}

// Folders whose names hold a literal "?" or characters without a CP932
// form: the report goes where the dialog says, and the dialog offers it again.
TEST_F(ResultWindowTest, ReportIsSavedInTheFolderChosenWhateverItsName) {
  for (const char* folder : {"why?", "\xED\x95\x9C\xEA\xB8\x80", "a\xE3\x80\x9C"}) {
    SCOPED_TRACE(folder);
    fs::create_directory(dir_.Path() / folder);
    const std::string chosen = (dir_.Path() / folder / "report").string();
    ModalAnswers answers;
    answers.SaveAs(chosen);
    Click("Form4", "SaveButton");
    EXPECT_EQ(ReadFile(dir_.Path() / folder / "report.TXT"), kOneDeletedFileReport);
    // Exactly one dialog means that no error box followed it.
    EXPECT_TRUE(answers.Seen().size() == 1u && answers.Seen()[0].window == "SaveDialog1");

    // The second save checks only the offered name and is then rejected. `chosen` is captured by
    // reference, which holds because the click that runs this comes in the same round of the loop.
    answers.Then([&chosen](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->selectedFiles().value(0).toStdString(), chosen);
      dialog->reject();
    });
    Click("Form4", "SaveButton");
  }
}

TEST_F(ResultWindowTest, EndButtonYesWithTheDialogCancelledKeepsTheWindow) {
  ModalAnswers answers;
  // "Yes" to the question opens the save dialog, so one click uses both answers. Cancelling there
  // returns to the result instead of leaving it.
  answers.Press("Yes").CancelDialog();
  Click("Form4", "EndButton");
  EXPECT_TRUE(Form4->Visible());
  EXPECT_TRUE(Form1->bResultShow);
  EXPECT_TRUE(Files().empty());
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[0].caption, kQuestionCaption);
  EXPECT_EQ(answers.Seen()[0].text, kQuestion);

  // The two dialogs of the first click are still counted, so this question is the third. "No"
  // leaves without writing, and bSaved stays false.
  answers.Press("No");
  Click("Form4", "EndButton");
  EXPECT_EQ(answers.Seen().size(), 3u) << "not asked again";
  EXPECT_FALSE(Form4->Visible());
  EXPECT_FALSE(Form1->bResultShow);
  EXPECT_TRUE(Files().empty());
  EXPECT_FALSE(Form4->bSaved);
}

TEST_F(ResultWindowTest, ReportThroughTheEndButtonDoesNotCountAsSaved) {
  ModalAnswers answers;
  answers.Press("Yes").SaveAs(ChosenName("report"));
  Click("Form4", "EndButton");
  EXPECT_EQ(ReadFile(Report("report.TXT")), kOneDeletedFileReport);
  EXPECT_FALSE(Form4->Visible());
  // Only the save button sets bSaved. The end button writes the same report but leaves the flag
  // false, so the next result is asked about again.
  EXPECT_FALSE(Form4->bSaved);

  ShowResultOfOneDeletedFile();  // the next comparison
  answers.Press("No");
  Click("Form4", "EndButton");
  EXPECT_EQ(answers.Seen().size(), 3u);
  // Index 0 is the first question, 1 its save dialog and 2 the question about the next result.
  EXPECT_EQ(answers.Seen()[2].text, kQuestion);
  EXPECT_FALSE(Form4->Visible());
}

TEST_F(ResultWindowTest, AReportThatCannotBeCreatedIsReportedAndNothingIsWritten) {
  // The folder "missing" does not exist, so the report fails when it is created, before any line
  // is written.
  const std::string chosen = ChosenName("missing/report");
  const std::string error = Sjis("ﾌｧｲﾙ ") + chosen + Sjis(".TXT を作成できません.");
  const std::string progress_caption = MyGUI->Label1->Caption();
  Form1->HamuCount = 0;
  ModalAnswers answers;
  answers.SaveAs(chosen).Press("OK");
  Click("Form4", "SaveButton");
  answers.Press("Yes").SaveAs(chosen).Press("OK");
  Click("Form4", "EndButton");

  ASSERT_EQ(answers.Seen().size(), 5u);
  // The save button gives the dialog (0) and the error box (1); the end button gives the question
  // (2), the dialog (3) and the error box (4).
  for (size_t box : {1u, 4u}) {
    EXPECT_EQ(answers.Seen()[box].caption, Sjis("ヌペルカ"));
    EXPECT_EQ(answers.Seen()[box].text, error);
  }
  EXPECT_FALSE(Form4->bSaved);
  EXPECT_TRUE(Form4->Visible());
  // The unchanged caption and the zero tick count show that the file is created before the
  // progress window comes up.
  EXPECT_EQ(MyGUI->Label1->Caption(), progress_caption) << "the progress window was used";
  EXPECT_EQ(Form1->HamuCount, 0);
  EXPECT_TRUE(Files().empty());
}

// The disk refuses the report half-way: the earlier report stays whole.
TEST_F(ResultWindowTest, AFailedWriteIsReportedAndNotTakenAsSaved) {
  testing_support::WriteFile(Report("report.TXT"), "earlier report");
  // The report is 244 bytes long, so the limit of 122 stops it among the deleted lines; the
  // earlier report, 14 bytes, was written before the limit applied.
  testing_support::FileSizeLimit full_disk(kOneDeletedFileReport.size() / 2);
  const std::string failed = Sjis("ファイルに書き込めませんでした");
  ModalAnswers answers;
  answers.SaveAs(ChosenName("report")).Press("OK");
  Click("Form4", "SaveButton");
  EXPECT_EQ(ReadFile(Report("report.TXT")), "earlier report");
  // The whole listing is compared, so a temporary file left by the failed write would be noticed.
  EXPECT_EQ(Files(), std::vector<fs::path>{Report("report.TXT")});
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, failed);
  EXPECT_EQ(answers.Seen()[1].caption, Sjis("ヌペルカ"));
  EXPECT_FALSE(Form4->bSaved);
  // The progress window must go away after a failure as well, and bGuiShow with it.
  EXPECT_FALSE(MyGUI->Visible());
  EXPECT_FALSE(Form1->bGuiShow);

  answers.Press("Yes").SaveAs(ChosenName("report")).Press("OK");
  Click("Form4", "EndButton");
  ASSERT_EQ(answers.Seen().size(), 5u);
  EXPECT_EQ(answers.Seen()[2].text, kQuestion) << "the end button did not ask";
  EXPECT_EQ(answers.Seen()[4].text, failed);
  EXPECT_TRUE(Form4->Visible()) << "the result was left although it could not be saved";

  // After the failure the user can still leave by declining to save.
  answers.Press("No");
  Click("Form4", "EndButton");
  EXPECT_FALSE(Form4->Visible());
}

// After a report, written whole or cut short by a full disk, the result
// window has the focus again, not the window under it.
TEST_F(ResultWindowTest, TheFocusComesBackToTheResultWindowAfterASave) {
  testing_support::WriteFile(Report("a.WSE"), "");
  // Form3 is shown first so that Form4 lies over it and there is another window that could wrongly
  // take the focus.
  Form3->Show();
  Form4->Show();
  ModalAnswers answers;
  answers.SaveAs(ChosenName("report"));
  Click("Form4", "SaveButton");
  // Qt learns of a change of the active window through events, so these must be handled before
  // activeWindow() is asked.
  QApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), testing_support::Window("Form4")) << "after a save";

  testing_support::FileSizeLimit full_disk(kOneDeletedFileReport.size() / 2);
  answers.SaveAs(ChosenName("report")).Press("OK");
  Click("Form4", "SaveButton");
  QApplication::processEvents();
  // No answer left over proves that the failure's box did appear; without it the next check would
  // say nothing about that case.
  EXPECT_EQ(answers.Pending(), 0u);
  EXPECT_EQ(QApplication::activeWindow(), testing_support::Window("Form4")) << "after the failure's box";
}

// The question box is wide enough for its caption in a caption bar's font:
// 11 full-width characters at 15 pixels, and the bar's icon and buttons.
TEST_F(ResultWindowTest, TheQuestionBoxShowsItsWholeCaption) {
  ModalAnswers answers;
  int width = 0;
  // The width can only be read while the box is open, so it is taken here. The box must then be
  // answered, or the click below would not return.
  answers.Then([&width](QWidget* box) {
    width = box->width();
    testing_support::PressMessageBoxButton(box, "No");
  });
  Click("Form4", "EndButton");
  EXPECT_EQ(answers.Seen().at(0).caption, kQuestionCaption);
  // 11 * 15 + 80 is 245 pixels. If the box never opened, width is still 0 and this fails too.
  EXPECT_GE(width, 11 * 15 + 80);
}

}  // namespace
