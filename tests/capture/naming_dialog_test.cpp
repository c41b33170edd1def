/*
 * Shows the naming dialog Form2 as a user would see it and checks its title bar, captions, tab
 * order, focus and selection. Each test makes a temporary folder and then ProgramWindows before it
 * touches Form2, and finds the widgets by form and object name. No capture is started: the dialog
 * is only shown, edited and hidden.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/program_windows.h"
#include "forms/windows.h"
#include "support/gui.h"

namespace {

using testing_support::Find;
using testing_support::TempDir;

TEST(NamingDialog, LayoutCaptionsAndTabOrder) {
  TempDir dir;
  ProgramWindows windows;
  Form2->Show();
  QWidget* form = testing_support::Window("Form2");
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->windowTitle().toStdString(), "環境ファイル群名保存！！");
  EXPECT_FALSE(form->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMaximizeButtonHint);

  testing_support::ExpectLayout("Form2", layouts::kForm2,
                                {
                                    {"Label1", "ファイル名を入力してください。"},
                                    {"Label2", "この名前が比較する時の表示に使われるので、"},
                                    {"Label3", "分かりやすい名前にしておいたほうがよいと思います。"},
                                    {"Edit1", "*.WES"},
                                    {"Button1", "O　　　　K"},
                                    {"Button2", "C a n c e l"},
                                    {"Button3", "一　　　　覧"},
                                });
  // Walks the focus chain from the text box: each button must directly follow the widget before
  // it, so an extra widget in between fails too. None may be a default button, because Enter would
  // press that one in a Qt dialog.
  QWidget* previous = Find<QLineEdit>("Form2", "Edit1");
  for (const char* name : {"Button1", "Button2", "Button3"}) {
    auto* button = Find<QPushButton>("Form2", name);
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isDefault()) << name;
    EXPECT_EQ(previous->nextInFocusChain(), button) << name << " out of tab order";
    previous = button;
  }
  testing_support::SaveScreenshot(form, "Form2.png");
  form->close();  // as from the title bar
  EXPECT_TRUE(form->isVisible()) << "the dialog has no close box";
}

// At each showing the box has the focus with its whole text selected, the
// name typed last time too, wherever the focus was left.
TEST(NamingDialog, EachShowingSelectsTheWholeText) {
  TempDir dir;
  ProgramWindows windows;
  auto* edit = Find<QLineEdit>("Form2", "Edit1");
  ASSERT_NE(edit, nullptr);
  for (const char* text : {"*.WES", "myenv"}) {
    Form2->Show();
    EXPECT_EQ(testing_support::Window("Form2")->focusWidget(), edit) << text;
    EXPECT_EQ(edit->selectedText().toStdString(), text);
    edit->setText(QStringLiteral("myenv"));
    // Moves the focus off the text box before hiding. Otherwise the second round would find it
    // there anyway and prove nothing about the next showing.
    Find<QPushButton>("Form2", "Button2")->setFocus();
    Form2->Hide();
  }
}

}  // namespace
