/*
 * Drives windows built on the TForm toolkit by clicks, keys and focus, and checks what the toolkit
 * objects and the Qt widgets beneath them then show. A test builds a TestForm and reaches its
 * widgets through the form's pointers or by name through testing_support; where focus or painting
 * matters it lets Qt's messages pass before it looks. Modal boxes hold up the code that opens
 * them, so their answers are queued in ModalAnswers beforehand. The list tests compare two views
 * of one line: the bytes held in Items() and the text the Qt model gives for display.
 */
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QListView>
#include <QRawFont>
#include <QTextLayout>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "forms/texts.h"
#include "platform/lists/list_items.h"
#include "platform/text/error.h"
#include "platform/toolkit/application.h"
#include "platform/toolkit/forms.h"
#include "support/gui.h"

namespace {

using namespace platform;
using platform::literals::operator""_sjis;
using testing_support::HeldLines;
using testing_support::ModalAnswers;

// A small window of the test's own.
struct TestForm : TForm {
  // The tests hand these same names to Click, Find and Window, so a name changed here breaks those
  // lookups at run time, not the build.
  TestForm() : TForm("TestForm") {
    Button = Make<TButton>(*this, "Button");
    Edit = Make<TEdit>(*this, "Edit");
    Combo = Make<TComboBox>(*this, "Combo");
    List = Make<TListBox>(*this, "List");
  }
  TButton* Button;
  TEdit* Edit;
  TComboBox* Combo;
  TListBox* List;
};

TEST(ErrorReport, ErrorEscapingAHandlerIsShownAndTheProgramGoesOn) {
  TestForm form;
  form.Show();
  int clicks = 0;
  form.Button->OnClick = [&](TObject*) {
    ++clicks;
    throw Error("ﾌｧｲﾙ /x/y.WSE を作成できません"_sjis);
  };
  ModalAnswers answers;
  // One answer for each of the two error boxes, queued before the clicks that raise them.
  answers.Press("OK").Press("OK");
  testing_support::Click("TestForm", "Button");
  testing_support::Click("TestForm", "Button");
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(answers.Seen().size(), 2u);
  EXPECT_EQ(answers.Seen()[0].caption, texts::kAppTitle);
  // The box shows the error's text with a full stop added at its end.
  EXPECT_EQ(answers.Seen()[0].text, "ﾌｧｲﾙ /x/y.WSE を作成できません."_sjis);
}

TEST(MessageBoxes, AnswerIsTheButtonPressed) {
  ModalAnswers answers;
  // Answers are used up in the order queued, one to a box; the fifth belongs to ShowMessage, whose
  // box is therefore Seen()[4].
  answers.Press("Yes").Press("No").Press("OK").Press("Cancel").Press("OK");
  EXPECT_EQ(Application->MessageBox("q"_sjis, "c"_sjis, MB_YESNO), IDYES);
  EXPECT_EQ(Application->MessageBox("q"_sjis, "c"_sjis, MB_YESNO), IDNO);
  EXPECT_EQ(Application->MessageBox("q"_sjis, "c"_sjis, MB_OKCANCEL), IDOK);
  EXPECT_EQ(Application->MessageBox("q"_sjis, "c"_sjis, MB_OKCANCEL), IDCANCEL);
  ShowMessage("結果"_sjis);
  EXPECT_EQ(answers.Seen()[4].caption, texts::kAppTitle);
  EXPECT_EQ(answers.Seen()[4].text, "結果"_sjis);
}

TEST(Forms, ModalShowingEndsWithTheModalResult) {
  TestForm form;
  form.Button->OnClick = [&](TObject*) { form.SetModalResult(mrOk); };
  ModalAnswers answers;
  // ShowModal returns only once the form has its modal result, so the click must be queued to run
  // while it waits; written after the call it would not be reached.
  answers.Then([](QWidget*) { testing_support::Click("TestForm", "Button"); });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_FALSE(form.Visible());
}

TEST(Forms, CloseBoxOnlyWhereTheBorderIconsGiveOne) {
  TestForm form;
  form.SetBorder(TBorderStyle::Single, {.SystemMenu = false, .Minimize = true});
  form.Show();
  // Without a system menu the form must refuse Qt's close request and stay visible.
  testing_support::Window("TestForm")->close();
  EXPECT_TRUE(form.Visible());
  form.SetBorder(TBorderStyle::ToolWindow, {.SystemMenu = true, .Minimize = true});
  form.Show();
  int hides = 0;
  // Set after Show, so the count covers just the close that follows.
  form.OnHide = [&](TObject*) { ++hides; };
  testing_support::Window("TestForm")->close();
  EXPECT_FALSE(form.Visible());
  EXPECT_EQ(hides, 1);
}

TEST(Forms, EnterPressesTheDefaultButtonOrTheFocusedOne) {
  TestForm form;
  auto* other = form.Make<TButton>(form, "Other");
  int default_clicks = 0, other_clicks = 0;
  form.Button->SetDefault(true);
  form.Button->OnClick = [&](TObject*) { ++default_clicks; };
  other->OnClick = [&](TObject*) { ++other_clicks; };
  form.Show();
  testing_support::PressKey(testing_support::Window("TestForm"), Qt::Key_Return);
  EXPECT_EQ(default_clicks, 1);
  other->Widget()->setFocus();
  testing_support::PressKey(other->Widget(), Qt::Key_Return);
  EXPECT_EQ(other_clicks, 1);
  // Still 1: an Enter that the focused button has taken must not reach the default button as well.
  EXPECT_EQ(default_clicks, 1);
}

// Counts the times a widget is painted.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    // False passes the event on, so the widget still paints itself as usual.
    return false;
  }
};

// Lets messages through for `ms`, or until `done` holds.
void PassMessagesFor(int ms, const std::function<bool()>& done = [] { return false; }) {
  // Messages run in turns of about 10 ms, so that the clock and `done` are asked again between
  // them. `done` is asked first: if it already holds, no message is passed at all.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms && !done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Gives `form` the focus as a window manager would; whether it came.
bool MadeActive(TestForm& form) {
  form.Widget()->activateWindow();
  PassMessagesFor(5000, [&] { return QGuiApplication::focusWindow() == form.Widget()->windowHandle(); });
  // PassMessagesFor does not say whether the condition or the 5 seconds ended it, so the focus is
  // looked up once more.
  return QGuiApplication::focusWindow() == form.Widget()->windowHandle();
}

// While the windows take no input (under the progress window), one the
// window manager makes active does not become the window the focus goes
// back to; once they take input again, the person's choice counts.
TEST(Forms, AWindowMadeActiveWhileNoneTakesInputIsNotThePersons) {
  // Both windows bear the name TestForm, so this test goes through the objects and not through a
  // lookup by name.
  TestForm person, other;
  person.Show();
  other.Show();
  ASSERT_TRUE(MadeActive(other));
  ASSERT_TRUE(MadeActive(person));
  Application->EnableFormsExcept(nullptr, false);
  ASSERT_TRUE(MadeActive(other));
  Application->EnableFormsExcept(nullptr, true);
  // The focus is on `other` by now, but it came there while input was off; `person` was the last
  // one made active before that.
  EXPECT_EQ(Application->PersonsWindow(nullptr), &person);
  // Activating `other` at once would change nothing, as it already has the focus. Going to
  // `person` first makes the next step a real change of window.
  ASSERT_TRUE(MadeActive(person));
  ASSERT_TRUE(MadeActive(other));
  EXPECT_EQ(Application->PersonsWindow(nullptr), &other);
}

TEST(Forms, ChangesWithinTheDrawingIntervalAreDrawnTogetherOnceItIsOver) {
  TestForm form;
  form.SetDrawingInterval(std::chrono::milliseconds(400));
  form.Show();
  auto* edit = testing_support::Find<QLineEdit>("TestForm", "Edit");
  PaintCounter counter;
  edit->installEventFilter(&counter);
  PassMessagesFor(500);  // shown and drawn, the interval over
  // Paints from showing the form do not count; from here one paint is one drawing of changed text.
  counter.paints = 0;

  form.Edit->SetText("one");
  Application->ProcessMessages();
  EXPECT_EQ(counter.paints, 1) << "a change after the interval is drawn at once";

  form.Edit->SetText("two");
  Application->ProcessMessages();
  form.Edit->SetText("three");
  Application->ProcessMessages();
  EXPECT_EQ(counter.paints, 1) << "changes within the interval wait";

  // Waits for the second paint, then 100 ms more, so that a separate paint for "two" and for
  // "three" would show up as a count of 3.
  PassMessagesFor(3000, [&] { return counter.paints > 1; });
  PassMessagesFor(100);
  EXPECT_EQ(counter.paints, 2) << "the waiting changes are drawn, together";
  EXPECT_EQ(edit->text(), "three");
}

TEST(Lists, LinesComeBackExactlyAsAdded) {
  TestForm form;
  TStrings& items = form.List->Items();
  items.Add("b \t *1 \t \\x\n"_sjis);
  items.Add("表示"_sjis);
  EXPECT_EQ(items[0], "b \t *1 \t \\x\n");
  // The second byte of 表 is 0x5C, the backslash, so code that treats single bytes as characters
  // would spoil this line.
  EXPECT_EQ(items[1], std::string("\x95\x5C\x8E\xA6"));
  form.List->SetSorted(true);
  EXPECT_EQ(items[0], "b \t *1 \t \\x\n");
  // Assign on a sorted list sorts too: z, 0, a becomes 0, a, z. Adding b then puts it at index 2
  // and moves z to 3, the line the loop below copies.
  items.Assign({"z", "0", "a"});
  EXPECT_EQ(HeldLines(items), (std::vector<std::string>{"0", "a", "z"}));
  items.Add("b");
  EXPECT_EQ(items[2], "b");
  // A line of the list itself, added while the list's storage grows.
  for (int i = 0; i < 5000; ++i) items.Add(items[3]);
  EXPECT_EQ(items[4], "z");
  // Four lines and 5000 copies of z make 5004, so 5003 is the last index.
  EXPECT_EQ(items[5003], "z");
}

TEST(Lists, ShownOnOneLineWithTabsAsSpacesUncut) {
  TestForm form;
  form.List->Items().Add("old.dll \t *1024 \t \\12/31/1999 \t 23:59:59\n"_sjis);
  auto* view = qobject_cast<QListView*>(form.List->Widget());
  ASSERT_NE(view, nullptr);
  // A blank, a tab and a blank become three blanks; the closing line feed is dropped and the
  // backslash stays.
  EXPECT_EQ(view->model()->index(0, 0).data().toString().toStdString(), "old.dll   *1024   \\12/31/1999   23:59:59");
  EXPECT_EQ(view->textElideMode(), Qt::ElideNone);
}

// One gothic for every character of a list line, its descenders inside the
// 12-pixel row.
TEST(Lists, OneGothicForLatinAndJapaneseFittingTheRow) {
  TestForm form;
  form.List->SetFont({texts::kFontName, -12});
  QFont font = form.List->Widget()->font();
  const QString line = QString::fromUtf8("bb_readme.txt ヌペルカ gjpqy");
  QTextLayout layout(line, font);
  // QTextLayout has glyph runs only for lines made between beginLayout and endLayout.
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  // Qt starts a new run where it takes glyphs from another font, so a fallback for either script
  // would appear here as a different family.
  for (const QGlyphRun& run : layout.glyphRuns()) EXPECT_EQ(run.rawFont().familyName(), QStringLiteral("IPAPGothic"));
  // Measures the ink of this very text, not the font's nominal line height.
  EXPECT_LE(QFontMetrics(font).tightBoundingRect(line).height(), 12);
}

// Of a long line the list shows only the beginning, cut between two
// characters; the line itself stays whole.
TEST(Lists, ALongLineIsShownByItsBeginning) {
  TestForm form;
  const std::string kanji = "\x8a\xbf";  // 漢
  // The single-byte "a" puts every kanji at an odd offset, so an even byte limit falls in the
  // middle of one.
  std::string long_line = "a" + kanji;
  while (long_line.size() < 16 * 1024 * 1024) long_line += kanji;
  form.List->Items().Add(long_line + "\n");
  auto* view = qobject_cast<QListView*>(form.List->Widget());
  ASSERT_NE(view, nullptr);
  QString shown = view->model()->index(0, 0).data().toString();
  // With a limit of 4096 bytes: one "a" and 4095 / 2 = 2047 kanji, 2048 characters in 4095 bytes.
  // The last byte stays unused because half a kanji may not be shown.
  EXPECT_EQ(shown.size(), 1 + (platform::kShownBytes - 1) / 2);
  EXPECT_EQ(shown.back(), QChar(0x6F22));
  EXPECT_EQ(form.List->Items()[0], long_line + "\n");
  EXPECT_EQ(platform::ShownForm("x\ty\r\n"), "x y");
}

// A long sort lets the caller pause between its steps and gives byte order,
// twins and double-byte characters included, lines that agree in a long
// beginning or differ only past it, and lines that end in zero bytes.
TEST(Lists, ALongSortPausesBetweenItsStepsAndEndsInByteOrder) {
  TestForm form;
  form.List->SetSorted(true);
  // Built by count, since a literal taken as a C string would end at its first zero byte.
  const std::string zeros(3, '\0');
  const std::string ends[] = {"a", "\x83\x41", "", zeros, "\xff", " \t *1"};
  const std::string starts[] = {"", "windows_folder_", "0123456789ab", "0123456789a"};
  std::vector<std::string> lines;
  // A fixed seed gives the same lines on every run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 200000; ++i) {
    const std::string& start = starts[random() % std::size(starts)];
    const std::string& end = ends[random() % std::size(ends)];
    lines.push_back(start + std::to_string(random() % 50000) + end);
    // Lines without a number, some just a bare beginning or empty; the cut may also leave a lead
    // byte without its second half.
    if (i % 1000 == 0) lines.push_back(start + end.substr(0, random() % (end.size() + 1)));
  }
  std::vector<std::string> sorted = lines;
  // std::string compares its characters as unsigned bytes, so "\xff" sorts after the ASCII lines
  // and this result can serve as the measure.
  std::sort(sorted.begin(), sorted.end());
  // As generated, and newest first, as a folder may be read.
  for (const std::vector<std::string>& given : {lines, std::vector<std::string>(sorted.rbegin(), sorted.rend())}) {
    int pauses = 0;
    form.List->Items().Assign(platform::LineList(given), [&pauses] { ++pauses; });
    EXPECT_EQ(HeldLines(form.List->Items()), sorted);
    EXPECT_GE(pauses, 6);
  }
}

TEST(Lists, EmptyingComboItemsKeepsItsText) {
  TestForm form;
  form.Combo->Items().Add("現在の環境"_sjis);
  // A text that is not among the items, so it cannot come from the list.
  form.Combo->SetText("old.WSE"_sjis);
  form.Combo->Items().Clear();
  EXPECT_EQ(form.Combo->Text(), "old.WSE");
  EXPECT_EQ(form.Combo->Items().Count(), 0);
}

TEST(Lists, MultiSelection) {
  TestForm form;
  form.List->SetMultiSelect(true);
  form.List->Items().Assign({"a", "b", "c"});
  form.List->SetSelected(0, true);
  form.List->SetSelected(2, true);
  EXPECT_TRUE(form.List->Selected(0));
  EXPECT_FALSE(form.List->Selected(1));
  EXPECT_TRUE(form.List->Selected(2));
  // The same lines are put back at the same indexes, which would reveal a selection remembered by
  // index.
  form.List->Items().Clear();
  form.List->Items().Assign({"a", "b", "c"});
  EXPECT_FALSE(form.List->Selected(0));
}

}  // namespace
