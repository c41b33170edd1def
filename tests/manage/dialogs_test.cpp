/*
 * Drives the delete dialog (Form5) and the list dialog (Form6) through clicks and key presses, and
 * checks their lines, the message boxes and the files left on disk. Form5 is shown without
 * blocking, so a test can go on to select lines and press its buttons. A modal window blocks the
 * call that opens it, so its answer is queued in ModalAnswers beforehand and used in order of
 * appearance. The lists hold CP932 text, which is turned into UTF-8 for comparison.
 */
#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "forms/windows.h"
#include "platform/text/text_codec.h"
#include "support/gui.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Click;
using testing_support::Find;
using testing_support::HeldLines;
using testing_support::ModalAnswers;
using testing_support::Sjis;

// The first line of the delete dialog's list. It can be selected like a file name but stands for
// no file.
const std::string kGuide = "［　削除するファイルを選択　］";
const std::string kNothingSaved = "比較条件が何も保存されていません";
// The first line of the list dialog once a search has found something.
const std::string kListTitle = "登録されている環境ファイル群";

// The lines of a list box as UTF-8, the first line kept in place and the
// names after it sorted, since a directory search has no fixed order.
std::vector<std::string> Lines(const platform::TStrings& items) {
  // For example, guide, b.WSE, a.WSE becomes guide, a.WSE, b.WSE. The size is tested first because
  // begin() + 1 would lie past the end of an empty vector.
  std::vector<std::string> lines;
  for (const std::string& line : HeldLines(items)) lines.push_back(*platform::Utf8FromCp932(line));
  if (lines.size() > 1) std::sort(lines.begin() + 1, lines.end());
  return lines;
}

// Qt gives the selected indexes in no particular order, so the rows are sorted to make two
// selections comparable.
std::vector<int> SelectedRows(QListView* list) {
  std::vector<int> rows;
  for (const QModelIndex& index : list->selectionModel()->selectedIndexes()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

class ManageDialogs : public testing::Test {
 protected:
  void Touch(const std::string& name) { testing_support::WriteFile(dir_.Path() / name, "x"); }
  bool Exists(const std::string& name) const { return fs::exists(dir_.Path() / name); }

  // The delete dialog as the main window's button shows it.
  void ShowDeleteDialog() { Click("Form1", "Button1"); }
  std::vector<std::string> DeleteLines() const { return Lines(Form5->DeleteList->Items()); }
  QListView* DeleteView() const { return Find<QListView>("Form5", "DeleteList"); }

  // Clicks the line that holds `name` (UTF-8), with Ctrl to add it to the
  // selection, as the user would.
  void ClickLine(const std::string& name, Qt::KeyboardModifiers modifiers = Qt::ControlModifier) {
    // Uses the lines in the order the list holds them, since the position found is the row to
    // click. The sorted result of Lines would point to the wrong row.
    const auto& lines = HeldLines(Form5->DeleteList->Items());
    auto found = std::find(lines.begin(), lines.end(), Sjis(name));
    ASSERT_NE(found, lines.end()) << name;
    QListView* view = DeleteView();
    QModelIndex index = view->model()->index(static_cast<int>(found - lines.begin()), 0);
    // A row outside the visible part has no place in the viewport to click, so it is scrolled into
    // view before its rectangle is taken.
    view->scrollTo(index);
    QPointF at = view->visualRect(index).center();
    QPointF global = view->viewport()->mapToGlobal(at);
    // The press names the left button as held down, and the release names none, as the button is
    // up by then.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, modifiers);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, modifiers);
    // An item view takes mouse events through its viewport, not its frame. sendEvent delivers them
    // at once, so the selection is up to date when this method returns.
    QApplication::sendEvent(view->viewport(), &press);
    QApplication::sendEvent(view->viewport(), &release);
  }

  // Shows the list dialog modally and closes it with its confirm button;
  // the message that nothing is saved comes while it shows.
  std::vector<std::string> ShowListDialog(ModalAnswers& answers, bool nothing_saved = false) {
    // Queued before ShowModal, which does not return until this handler has closed the dialog.
    answers.Then([](QWidget* modal) {
      ASSERT_EQ(modal->objectName().toStdString(), "Form6");
      modal->findChild<QPushButton*>("Button1")->click();
    });
    // The message is the second modal window to appear, so its answer has to stand second in the
    // queue.
    if (nothing_saved) answers.Press("OK");
    EXPECT_EQ(Form6->ShowModal(), platform::mrOk);
    EXPECT_FALSE(Form6->Visible());
    // The lines can still be read after closing, since the form is hidden and not destroyed.
    return Lines(Form6->ListBox1->Items());
  }

  // Declared before windows_, so the directory is there before the windows are made and is removed
  // after they are gone.
  testing_support::TempDir dir_;
  ProgramWindows windows_;
};

TEST_F(ManageDialogs, LayoutAndCaptions) {
  Touch("a.WSE");
  windows_.Main().Show();
  ShowDeleteDialog();
  QWidget* form5 = testing_support::Window("Form5");
  ASSERT_NE(form5, nullptr);
  EXPECT_TRUE(form5->isVisible());
  EXPECT_FALSE(form5->isModal());
  EXPECT_EQ(form5->windowTitle().toStdString(), "登録環境の削除");
  // Without the close button in its title bar, the dialog is left by its own buttons.
  EXPECT_FALSE(form5->windowFlags() & Qt::WindowCloseButtonHint);
  testing_support::ExpectLayout("Form5", layouts::kForm5,
                                {
                                    {"Button1", "削　　　　　除"},
                                    {"Button2", "終　　　　　了"},
                                });
  EXPECT_EQ(DeleteView()->selectionMode(), QAbstractItemView::ExtendedSelection);
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "a.WSE"}));
  testing_support::SaveScreenshot(form5, "Form5.png");

  // Form6 is examined without being shown: its layout and captions exist as soon as the program's
  // windows do.
  QWidget* form6 = testing_support::Window("Form6");
  EXPECT_EQ(form6->windowTitle().toStdString(), "環境保存ファイル一覧");
  EXPECT_FALSE(form6->windowFlags() & Qt::WindowCloseButtonHint);
  testing_support::ExpectLayout("Form6", layouts::kForm6, {{"Button1", "確　　　　認"}});
  EXPECT_EQ(Find<QListView>("Form6", "ListBox1")->selectionMode(), QAbstractItemView::SingleSelection);
}

TEST_F(ManageDialogs, DeletesTheSelectedFilesButNeverTheGuideLine) {
  for (const char* name : {"a.WSE", "b.WSE", "c.WSE"}) Touch(name);
  ShowDeleteDialog();
  // The plain click starts the selection with the guide line, and the Ctrl clicks add two files to
  // it. The guide line is thus still selected when the deletion runs and has to be passed over.
  ClickLine(kGuide, Qt::NoModifier);
  ClickLine("a.WSE");
  ClickLine("c.WSE");
  ModalAnswers answers;
  answers.Press("OK");
  Click("Form5", "Button1");

  // One box, the confirmation: the selected guide line must not bring a message about a failed
  // deletion.
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_EQ(answers.Seen()[0].caption, Sjis("環境ファイルの削除確認"));
  EXPECT_EQ(answers.Seen()[0].text, Sjis("選択された環境ファイルを削除してもよろしいですね？"));
  EXPECT_FALSE(Exists("a.WSE"));
  EXPECT_TRUE(Exists("b.WSE"));
  EXPECT_FALSE(Exists("c.WSE"));
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "b.WSE"}));
  EXPECT_TRUE(SelectedRows(DeleteView()).empty());
}

TEST_F(ManageDialogs, OkWithoutASelectedFileDeletesNothing) {
  Touch("a.WSE");
  Touch("b.WSE");
  ShowDeleteDialog();
  // The first pass ends with the selection cleared, which is what lets the second one start with
  // nothing selected.
  for (bool guide_selected : {true, false}) {
    if (guide_selected) ClickLine(kGuide, Qt::NoModifier);
    ModalAnswers answers;
    answers.Press("OK");
    Click("Form5", "Button1");
    EXPECT_TRUE(Exists("a.WSE") && Exists("b.WSE"));
    EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "a.WSE", "b.WSE"}));
    EXPECT_TRUE(SelectedRows(DeleteView()).empty());
  }
}

TEST_F(ManageDialogs, CancelKeepsFilesListAndSelection) {
  Touch("a.WSE");
  Touch("b.WSE");
  ShowDeleteDialog();
  ClickLine("b.WSE", Qt::NoModifier);
  std::vector<int> selected = SelectedRows(DeleteView());
  // Kept in the list's own order, unlike DeleteLines, so that even a refill giving the same names
  // in another order would be noticed.
  std::vector<std::string> raw = HeldLines(Form5->DeleteList->Items());
  ModalAnswers answers;
  answers.Press("Cancel");
  Click("Form5", "Button1");
  EXPECT_TRUE(Exists("a.WSE") && Exists("b.WSE"));
  EXPECT_EQ(HeldLines(Form5->DeleteList->Items()), raw);
  EXPECT_EQ(SelectedRows(DeleteView()), selected);
  // Makes sure the comparison above was not between two empty selections.
  EXPECT_EQ(selected.size(), 1u);
}

TEST_F(ManageDialogs, DeletingEveryFileLeavesTheGuideLineAndSaysSo) {
  Touch("a.WSE");
  Touch("b.WSE");
  ShowDeleteDialog();
  ClickLine("a.WSE", Qt::NoModifier);
  // Shift selects from the line clicked before up to this one. Whichever way round the two files
  // are listed, they fill rows 1 and 2, so the guide line in row 0 stays out.
  ClickLine("b.WSE", Qt::ShiftModifier);
  ModalAnswers answers;
  // The first OK confirms the deletion, and the second closes the message that nothing is saved
  // any more.
  answers.Press("OK").Press("OK");
  Click("Form5", "Button1");
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, Sjis(kNothingSaved));
  EXPECT_EQ(answers.Seen()[1].caption, Sjis("ヌペルカ"));
  EXPECT_FALSE(Exists("a.WSE") || Exists("b.WSE"));
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide}));
}

TEST_F(ManageDialogs, AReadOnlyFileFailsWithItsPathTheOthersAreDeleted) {
  for (const char* name : {"a.WSE", "ro.WSE", "z.WSE"}) Touch(name);
  // On Linux, removing a file depends on the rights of its directory and not on the file's own
  // mode. The refusal therefore has to come from a check of the mode before the removal.
  chmod((dir_.Path() / "ro.WSE").c_str(), 0444);
  ShowDeleteDialog();
  for (const char* name : {"a.WSE", "ro.WSE", "z.WSE"}) ClickLine(name);
  ModalAnswers answers;
  answers.Press("OK").Press("OK");
  Click("Form5", "Button1");

  ASSERT_EQ(answers.Seen().size(), 2u) << "the confirmation and one failure";
  EXPECT_EQ(answers.Seen()[1].text, Sjis("ふぁいるが削除できませんでした。"));
  // The caption is the path in the bytes of the disk, compared without conversion, while the text
  // is CP932.
  EXPECT_EQ(answers.Seen()[1].caption, dir_.Path().string() + "/ro.WSE");
  EXPECT_FALSE(Exists("a.WSE") || Exists("z.WSE"));
  EXPECT_TRUE(Exists("ro.WSE"));
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "ro.WSE"}));
}

// A name with no CP932 form is listed with '?' and still leads back to its
// own file: that one is deleted, no other.
TEST_F(ManageDialogs, ANameWithoutACp932FormIsDeletedAndNothingElse) {
  Touch("한.WSE");
  Touch("x.WSE");
  ShowDeleteDialog();
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "?.WSE", "x.WSE"}));
  // No file is really called "?.WSE" here. Deleting by the text shown would find nothing, so the
  // line has to be tied to the name on disk.
  ClickLine("?.WSE", Qt::NoModifier);
  ModalAnswers answers;
  answers.Press("OK");
  Click("Form5", "Button1");
  ASSERT_EQ(answers.Seen().size(), 1u);
  EXPECT_FALSE(Exists("한.WSE"));
  EXPECT_TRUE(Exists("x.WSE"));
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "x.WSE"}));
}

TEST_F(ManageDialogs, FoldersAndLowerCaseExtensions) {
  // A folder with the right extension is left out of the delete dialog but named by the list
  // dialog.
  fs::create_directory(dir_.Path() / "old.WSE");
  Touch("low.wse");
  ShowDeleteDialog();
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "low.wse"}));
  ModalAnswers answers;
  EXPECT_EQ(ShowListDialog(answers), (std::vector<std::string>{kListTitle, "low.wse", "old.WSE"}));
}

TEST_F(ManageDialogs, AFolderAloneIsNoReasonForTheMessage) {
  fs::create_directory(dir_.Path() / "old.WSE");
  // The message depends on whether the search found anything at all, and the folder counts as
  // found although no line is made for it.
  ShowDeleteDialog();  // no box expected
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide}));
}

TEST_F(ManageDialogs, ListDialogWithNothingFoundKeepsItsPreviousLines) {
  ModalAnswers answers;
  // The title line is missing too: it comes with the first search that finds something.
  EXPECT_TRUE(ShowListDialog(answers, true).empty()) << "nothing at the first showing";
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[1].text, Sjis(kNothingSaved));

  Touch("a.WSE");
  EXPECT_EQ(ShowListDialog(answers), (std::vector<std::string>{kListTitle, "a.WSE"}));

  ShowDeleteDialog();
  ClickLine("a.WSE", Qt::NoModifier);
  // Deleting the last file brings two boxes, the confirmation and the message that nothing is
  // saved.
  answers.Press("OK").Press("OK");
  Click("Form5", "Button1");
  EXPECT_FALSE(Exists("a.WSE"));

  // The file is gone, yet its line remains: a search without a result leaves the list as it was
  // and just brings the message.
  EXPECT_EQ(ShowListDialog(answers, true), (std::vector<std::string>{kListTitle, "a.WSE"}));
  EXPECT_EQ(answers.Seen().back().text, Sjis(kNothingSaved));
}

TEST_F(ManageDialogs, TheNamingDialogsListButtonShowsTheListDialogModally) {
  Touch("a.WSE");
  bool list_was_modal = false;
  ModalAnswers answers;
  // This handler is still running when the next one is called, because the click on Button3 opens
  // the list dialog within it. Both must therefore be queued before Form2 is shown.
  answers.Then([](QWidget* naming) {
    ASSERT_EQ(naming->objectName().toStdString(), "Form2");
    naming->findChild<QPushButton*>("Button3")->click();  // returns once the list dialog is closed
    naming->findChild<QPushButton*>("Button2")->click();
  });
  answers.Then([&list_was_modal](QWidget* list) {
    ASSERT_EQ(list->objectName().toStdString(), "Form6");
    // Noted while the dialog is open, as it can no longer be observed once it has closed.
    list_was_modal = list->isModal();
    list->findChild<QPushButton*>("Button1")->click();
  });
  EXPECT_EQ(Form2->ShowModal(), platform::mrCancel);
  EXPECT_TRUE(list_was_modal);
  EXPECT_EQ(Lines(Form6->ListBox1->Items()), (std::vector<std::string>{kListTitle, "a.WSE"}));
}

TEST_F(ManageDialogs, ShowingTheDeleteDialogAgainDoesNotDoubleItsLines) {
  Touch("a.WSE");
  ShowDeleteDialog();
  ShowDeleteDialog();  // already shown: comes to the front
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "a.WSE"}));
  // Closing and showing again takes a new look at the directory: b.WSE appears, and the guide line
  // is still there once.
  Click("Form5", "Button2");
  Touch("b.WSE");
  ShowDeleteDialog();
  EXPECT_EQ(DeleteLines(), (std::vector<std::string>{kGuide, "a.WSE", "b.WSE"}));
}

TEST_F(ManageDialogs, TheMainWindowStaysWhileTheDeleteDialogShows) {
  Touch("a.WSE");
  TForm1& main = windows_.Main();
  main.Show();
  ShowDeleteDialog();
  EXPECT_TRUE(main.bDeleteShow);
  // While bDeleteShow is set, the main window's end button has no effect. Closing the delete
  // dialog clears the flag, and the same click then closes the main window.
  Click("Form1", "EndButton");
  EXPECT_TRUE(main.Visible());

  Click("Form5", "Button2");
  EXPECT_FALSE(Form5->Visible());
  EXPECT_FALSE(main.bDeleteShow);
  Click("Form1", "EndButton");
  EXPECT_FALSE(main.Visible());
}

// At every showing the delete dialog's list has the focus, with the focus
// mark shown, whichever button was pressed last: Enter presses nothing.
TEST_F(ManageDialogs, TheDeleteDialogsListHasTheFocusAtEveryShowing) {
  Touch("a.WSE");
  // The second showing is the real test: the first one ends with the focus on Button2, so the list
  // has to be given it anew.
  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    ShowDeleteDialog();
    QWidget* form = testing_support::Window("Form5");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->focusWidget(), DeleteView());
    EXPECT_TRUE(form->testAttribute(Qt::WA_KeyboardFocusChange)) << "no focus mark";
    Find<QPushButton>("Form5", "Button2")->setFocus();
    testing_support::PressKey(Find<QPushButton>("Form5", "Button2"), Qt::Key_Return);  // the last press
    EXPECT_FALSE(Form5->Visible());
  }
  ShowDeleteDialog();
  // With the focus in the list, Enter must reach neither button, or the dialog would close or ask
  // for a deletion.
  testing_support::PressKey(DeleteView(), Qt::Key_Return);
  EXPECT_TRUE(Form5->Visible()) << "Enter in the list closed the dialog";
}

// The list dialog's list has the focus when it shows.
TEST_F(ManageDialogs, TheListDialogsListHasTheFocus) {
  Touch("a.WSE");
  ModalAnswers answers;
  answers.Then([](QWidget* modal) {
    // Checked inside the handler, because the dialog has to be open for its focus to mean
    // anything.
    EXPECT_EQ(modal->focusWidget(), modal->findChild<QListView*>(QStringLiteral("ListBox1")));
    Click("Form6", "Button1");
  });
  EXPECT_EQ(Form6->ShowModal(), platform::mrOk);
}

}  // namespace
