/*
 * Checks the progress window's animation, its cancel button and its hold on the other windows.
 * Form1->MoveHamu is the tick: it counts in HamuCount, and the 301st call puts the next of five
 * hidden frames into Image1, advances HamuIndex and starts the count again. A frame change can
 * also let waiting messages through, which is how a click on the cancel button gets to set
 * Form1->bCancel during a long operation.
 */
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/program_windows.h"
#include "forms/windows.h"
#include "progress/progress_window.h"
#include "support/gui.h"

namespace {

using testing_support::Find;
using testing_support::TempDir;

TEST(ProgressWindow, LayoutAndCaptions) {
  TempDir dir;
  ProgramWindows windows;
  MyGUI->Show();
  QWidget* form = testing_support::Window("MyGUI");
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
  testing_support::ExpectLayout("MyGUI", layouts::kMyGUI,
                                {
                                    {"Label1", "環境ファイル群調査中です"},
                                    {"CancelButton", "中止"},
                                });
  auto* label = Find<QLabel>("MyGUI", "Label1");
  EXPECT_TRUE(label->wordWrap());
  EXPECT_TRUE(label->alignment() & Qt::AlignBottom);
  EXPECT_TRUE(Find<QPushButton>("MyGUI", "CancelButton")->isDefault());

  const platform::TImage* frames[] = {MyGUI->Image2, MyGUI->Image3, MyGUI->Image4, MyGUI->Image5, MyGUI->Image6};
  const QSize sizes[] = {{117, 131}, {110, 141}, {110, 141}, {111, 139}, {111, 139}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(QSize(frames[i]->Picture()->Width, frames[i]->Picture()->Height), sizes[i]) << i;
    EXPECT_FALSE(frames[i]->Visible());
  }
  // With the count already at 301 the next tick changes the frame at once, so the screenshot has a
  // picture in it.
  Form1->HamuCount = 301;
  Form1->MoveHamu();
  testing_support::SaveScreenshot(form, "MyGUI.png");
}

TEST(ProgressWindow, TickChangesTheFrameEvery301stCallInOrder) {
  TempDir dir;
  ProgramWindows windows;
  MyGUI->Show();
  const platform::TImage* frames[] = {MyGUI->Image2, MyGUI->Image3, MyGUI->Image4, MyGUI->Image5, MyGUI->Image6};
  EXPECT_EQ(MyGUI->Image1->Picture(), nullptr);
  // Six rounds for five frames, to see the wrap: round 5 shows frames[0] again and leaves
  // HamuIndex at 1.
  for (int cycle = 0; cycle < 6; ++cycle) {
    for (int i = 0; i < 300; ++i) Form1->MoveHamu();
    EXPECT_EQ(Form1->HamuCount, 300);
    EXPECT_EQ(MyGUI->Image1->Picture(), cycle == 0 ? nullptr : frames[(cycle - 1) % 5]->Picture());
    Form1->MoveHamu();
    EXPECT_EQ(Form1->HamuCount, 0);
    EXPECT_EQ(MyGUI->Image1->Picture(), frames[cycle % 5]->Picture()) << "cycle " << cycle;
    EXPECT_EQ(Form1->HamuIndex, (cycle + 1) % 5);
  }
}

TEST(ProgressWindow, ForcedTickChangesTheFrameAndLetsAClickThrough) {
  TempDir dir;
  ProgramWindows windows;
  MyGUI->Show();
  // The click waits in the event queue until something processes messages, so bCancel tells which
  // tick did so.
  QTimer::singleShot(0, [] { testing_support::Click("MyGUI", "CancelButton"); });
  Form1->MoveHamu();  // only counts: the click waits
  EXPECT_FALSE(Form1->bCancel);
  Form1->HamuCount = 301;
  Form1->MoveHamu();
  EXPECT_TRUE(Form1->bCancel);
  EXPECT_EQ(Form1->HamuCount, 0);
  EXPECT_EQ(MyGUI->Image1->Picture(), MyGUI->Image2->Picture());
  EXPECT_TRUE(MyGUI->Visible()) << "the cancel button only sets the flag";
}

// A frame change of the count lets messages through when the last tick
// that did so is old enough; a fast operation's frame changes in between
// only change the frame.
TEST(ProgressWindow, CountedFrameChangeLetsAClickThroughOnceTheLastPassIsOld) {
  TempDir dir;
  ProgramWindows windows;
  MyGUI->Show();
  // Makes the last pass a recent one and uses up the first frame, which is why Image3 is expected
  // at the end. It comes before the click is queued, or it would let the click through itself.
  MyGUI->ForcedMoveHamu();
  QTimer::singleShot(0, [] { testing_support::Click("MyGUI", "CancelButton"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The pause is already over, yet these 300 calls deliver nothing: a pass needs a frame change as
  // well as the age.
  for (int i = 0; i < 300; ++i) Form1->MoveHamu();
  EXPECT_FALSE(Form1->bCancel);
  Form1->MoveHamu();
  EXPECT_TRUE(Form1->bCancel);
  EXPECT_EQ(MyGUI->Image1->Picture(), MyGUI->Image3->Picture());
}

TEST(ProgressWindow, EnterPressesCancel) {
  TempDir dir;
  ProgramWindows windows;
  MyGUI->Show();
  // The key goes to the window, not to the button, which gets it as the default button.
  testing_support::PressKey(testing_support::Window("MyGUI"), Qt::Key_Return);
  EXPECT_TRUE(Form1->bCancel);
}

TEST(ProgressWindow, VisibilityDrivesTheFlagAndDisablesTheOtherWindows) {
  TempDir dir;
  ProgramWindows windows;
  Form1->Show();
  MyGUI->Show();
  EXPECT_TRUE(Form1->bGuiShow);
  // Showing and hiding alone switch the flag and the main window; the test sets neither by hand.
  EXPECT_FALSE(testing_support::Window("Form1")->isEnabled());
  EXPECT_TRUE(testing_support::Find<QWidget>("MyGUI", "CancelButton")->isEnabled());
  MyGUI->Hide();
  EXPECT_FALSE(Form1->bGuiShow);
  EXPECT_TRUE(testing_support::Window("Form1")->isEnabled());
}

}  // namespace
