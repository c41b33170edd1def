/*
 * Lets the user pick a base and a comparison environment, loads both and lists their differences
 * in the three list boxes of the result window. A click on the start button checks the two
 * choices, then one run begins reading the comparison file ahead, scans or reads the base,
 * collects the comparison and compares. The run works on four tables, two in the session and two
 * in the form, which an end-of-scope object releases however it ends. Each comparison step
 * collects its lines in memory and hands them to the list boxes when it is over.
 */
#include "compare/comparison_dialog.h"

#include "capture/live_scan.h"
#include "compare/environment_reader.h"
#include "forms/texts.h"
#include "forms/window_builder.h"
#include "forms/windows.h"
#include "manage/environment_files.h"
#include "platform/files/file_errors.h"
#include "platform/toolkit/application.h"
#include "progress/operation.h"
#include "results/result_window.h"

using namespace platform;

namespace {

// A result list that hands its lines to the list box in one change when the
// comparison step ends: nothing looks at them before.
class ListBoxLines : public compare::ResultList {
 public:
  explicit ListBoxLines(TListBox& list) : items_(list.Items()) {}
  // An empty list box takes over the whole collection by move; one that already shows lines gets
  // the new ones appended, so a step that did not call Clear adds to what is there.
  void Flush() {
    if (items_.Count() == 0) {
      items_.Assign(std::move(pending_));
      pending_.clear();
    } else {
      items_.AddLines(pending_);
    }
  }

  // Empties the box at once as well as the collected lines, so Flush later finds no items and
  // takes the cheaper move.
  void Clear() override {
    pending_.clear();
    items_.Clear();
  }
  void Add(std::string_view line) override { pending_.push_back(line); }
  void AddAll(const platform::LineList& lines) override { pending_.Append(lines); }

 private:
  TStrings& items_;
  platform::LineList pending_;
};

// However a started comparison ends: all four tables released, no cancel
// request left over.
class EndOfComparison {
 public:
  EndOfComparison(TForm3& form, progress::Progress& progress) : form_(form), progress_(progress) {}
  ~EndOfComparison() {
    form_.bMemFree();
    progress_.ClearCancel();
  }
  // A copy would release the tables when it went out of scope, perhaps while the run still uses
  // them.
  EndOfComparison(const EndOfComparison&) = delete;
  EndOfComparison& operator=(const EndOfComparison&) = delete;

 private:
  TForm3& form_;
  progress::Progress& progress_;
};

TFont BoldFont() { return {texts::kFontName, -15, true, clBlack}; }

}  // namespace

TForm3::TForm3(Session& session) : TForm("Form3"), session_(session) {
  SetCaption(texts::kCompareCaption);
  SetBorder(TBorderStyle::None, {});
  SetFont({texts::kFontName, -12});
  // The control pointers have no value before this call, so whatever touches a control has to come
  // after it.
  layouts::Build(*this, layouts::kForm3, Panel1, Label1, Label2, Label3, Env1, Env2, CheckBox1, SizeCheck, DateCheck,
                 EnvStgart, EnvEnd);
  Panel1->SetBevel(TBevelCut::Lowered, 5);
  for (TControl* bold : std::initializer_list<TControl*>{Label1, Label2, Label3, CheckBox1, SizeCheck, DateCheck}) {
    bold->SetFont(BoldFont());
  }
  // The live environment is item 0 of Env1, which is why its files are counted from item 1 and
  // those of Env2 from item 0.
  Env1->Items().Add(texts::kLiveEnvironment);
  Env1->SetText(texts::kLiveEnvironment);
  CheckBox1->SetGrayed();  // names are always compared
  CheckBox1->SetEnabled(false);
  SetTabOrder({Env1, Env2, CheckBox1, SizeCheck, DateCheck, EnvStgart, EnvEnd});

  EnvStgart->OnClick = [this](TObject* s) { EnvStgartClick(s); };
  EnvEnd->OnClick = [this](TObject* s) { EnvEndClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Offers the saved environments in both boxes; the texts the boxes show
// stay, and so does a file chosen from them that is still there.
void TForm3::FormShow(TObject*) {
  manage::EnvironmentSearch search = manage::SearchEnvironmentFiles(session_.EnvDir, false);
  if (!search.found) {
    ShowMessage(texts::kNothingSaved);
    return;
  }
  // Returns a copy, because a pointer into files_ would dangle once the vector is replaced below.
  auto chosen = [this](const TComboBox& box, int first_file) {
    const manage::EnvironmentFile* file = ChosenFile(box, first_file);
    return file ? std::optional(*file) : std::nullopt;
  };
  // Has to run while files_ and the items of the boxes still belong together.
  const std::optional<manage::EnvironmentFile> chosen1 = chosen(*Env1, 1), chosen2 = chosen(*Env2, 0);
  files_ = std::move(search.files);
  Env1->Items().Clear();
  Env2->Items().Clear();
  Env1->Items().Add(texts::kLiveEnvironment);
  // Both boxes get the files in the order of files_, so that an item index can be turned back into
  // a file.
  for (const manage::EnvironmentFile& file : files_) {
    Env1->Items().Add(file.Cp932());
    Env2->Items().Add(file.Cp932());
  }
  ChooseAgain(*Env1, 1, chosen1);
  ChooseAgain(*Env2, 0, chosen2);
  bCmpWinAlloc = bCmpSysAlloc = false;
}

// In Env1, item 3 is files_[2], while item 0 gives -1 and so nullptr. The pointer holds until
// FormShow next replaces files_.
const manage::EnvironmentFile* TForm3::ChosenFile(const TComboBox& box, int first_file) const {
  const int index = box.ItemIndex() - first_file;
  if (index < 0 || static_cast<size_t>(index) >= files_.size()) return nullptr;
  return &files_[static_cast<size_t>(index)];
}

// Looks for the file itself, not its old position, since files may have come or gone in between.
// Without a match the box is left alone.
void TForm3::ChooseAgain(TComboBox& box, int first_file, const std::optional<manage::EnvironmentFile>& chosen) {
  if (!chosen) return;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == *chosen) box.SetItemIndex(first_file + static_cast<int>(i));
  }
}

std::optional<manage::EnvironmentFile> TForm3::FileIn(const TComboBox& box, int first_file) const {
  if (const manage::EnvironmentFile* file = ChosenFile(box, first_file)) return *file;
  return manage::ResolveTypedName(session_.EnvDir, box.Text());
}

void TForm3::EnvEndClick(TObject*) {
  if (session_.bResultShow) return;
  Hide();
}

void TForm3::EnvStgartClick(TObject*) {
  if (Env2->Text().empty()) {
    ShowMessage(texts::kNoComparisonEnv);
    return;
  }
  if (SameEnvironments()) {
    ShowMessage(texts::kSameEnvironments);
    return;
  }
  // A cancel during the comparison itself still counts as true, so the result window opens with
  // the lines listed until then.
  if (LoadAndCompare()) Form4->Show();
}

// The same text in both boxes, unless they are two files of one look chosen
// from the lists.
bool TForm3::SameEnvironments() const {
  // Equal texts can stand for two files, as names that differ on disk may look alike in code page
  // 932. If either text is not a list choice, equal texts count as the same environment.
  if (Env1->Text() != Env2->Text()) return false;
  const manage::EnvironmentFile* base = ChosenFile(*Env1, 1);
  const manage::EnvironmentFile* comparison = ChosenFile(*Env2, 0);
  return !(base && comparison && *base != *comparison);
}

// Loads both environments under the progress window and compares them;
// false when it stopped before the comparison. The progress window is the
// progress of every step.
bool TForm3::LoadAndCompare() {
  // Declared before the operation and so destroyed after it: the tables are released once the
  // operation has ended.
  EndOfComparison end(*this, *MyGUI);
  progress::Operation operation(*MyGUI, texts::kReadingBase);
  MyGUI->ForcedTick();
  // Started before the base so that both loads can overlap. Without a file nothing is started, and
  // ReadFromFile2 reports it once the base is loaded.
  if (const std::optional<manage::EnvironmentFile> file = FileIn(*Env2, 0)) {
    read_ahead_ = std::make_unique<compare::ReadAhead>(session_.EnvDir, *file, CmpWinFiles, CmpSysFiles);
  }
  // Tests the text, not the item index, so typing the live entry's name also starts a scan.
  if (Env1->Text() == texts::kLiveEnvironment) {
    if (!capture::ScanLiveEnvironment(session_, *MyGUI)) return false;
  } else if (ReadFromFile1()) {
    return false;
  }
  if (MyGUI->CancelRequested()) return false;

  MyGUI->SetText(texts::kReadingComparison);
  MyGUI->ForcedTick();
  if (ReadFromFile2()) return false;

  ShowDifferencesLook();
  RelationStart();
  return true;
}

// Greys the third list when neither size nor date is checked, as it holds files that differ in one
// of these.
void TForm3::ShowDifferencesLook() {
  const bool checked = SizeCheck->Checked() || DateCheck->Checked();
  Form4->ListBox3->SetColor(checked ? clWindow : clGrayText);
  Form4->Label3->SetFontColor(checked ? clBlack : clGray);
}

void TForm3::bMemFree() {
  // Goes first because the reader was given the comparison tables to fill, which are released
  // below.
  read_ahead_.reset();
  model::ReleaseTable(session_.WinFiles);
  model::ReleaseTable(session_.SysFiles);
  model::ReleaseTable(CmpWinFiles);
  model::ReleaseTable(CmpSysFiles);
}

bool TForm3::ReadFromFile1() {
  return ReadEnvironment(FileIn(*Env1, 1), session_.WinFiles, session_.SysFiles,
                         {texts::kBaseCannotOpen, texts::kBaseReadError, texts::kBaseTooLarge});
}

// The file read ahead while the base was loaded, unless a cancel is
// pending: the reader then stops after the counts.
bool TForm3::ReadFromFile2() {
  const ReadMessages messages{texts::kComparisonCannotOpen, texts::kComparisonReadError, texts::kComparisonTooLarge};
  if (read_ahead_ && !MyGUI->CancelRequested()) {
    const compare::ReadOutcome outcome = read_ahead_->Outcome(*MyGUI);
    read_ahead_.reset();
    return Stops(outcome, messages);
  }
  // Drops the reader before the same two tables are filled by the direct call.
  read_ahead_.reset();
  return ReadEnvironment(FileIn(*Env2, 0), CmpWinFiles, CmpSysFiles, messages);
}

// After every 4 MiB it reads the reader lets the windows breathe; a cancel
// pressed meanwhile is seen at the next test after it, as if pressed there.
bool TForm3::ReadEnvironment(const std::optional<manage::EnvironmentFile>& file, model::EnvironmentTable& windows,
                             model::EnvironmentTable& system, const ReadMessages& messages) {
  // A name that stands for no file is reported like a file that cannot be opened.
  return Stops(file ? compare::ReadEnvironmentFile(session_.EnvDir, *file, windows, system, *MyGUI)
                    : compare::ReadOutcome::CannotOpen,
               messages);
}

bool TForm3::Stops(compare::ReadOutcome outcome, const ReadMessages& messages) {
  switch (outcome) {
    case compare::ReadOutcome::Loaded:
      return false;
    case compare::ReadOutcome::CannotOpen:
      ShowMessage(messages.cannot_open);
      return true;
    // Also the outcome when a file ends early, for example with three entries after a count of 5.
    case compare::ReadOutcome::ReadFailure:
      ShowMessage(messages.read_error);
      return true;
    // Decided before any line is read: memory must hold twice the file size, so a 300 MB file
    // needs room for 600 MB.
    case compare::ReadOutcome::TooLarge:
      ShowMessage(messages.too_large);
      return true;
    case compare::ReadOutcome::OutOfMemory:
      ShowMessage(platform::OutOfMemoryMessage());
      return true;
    case compare::ReadOutcome::Cancelled:
      // Uses up the request without a message, since the user asked for the stop.
      MyGUI->ClearCancel();
      return true;
  }
  return true;
}

// Builds a new Comparison for each step, but index_ belongs to the form, so what TopWordCheck
// counts outlasts its step. The table order is that of the index rows: for folder kind 1, row 1 is
// the base and row 3 the comparison.
void TForm3::WithComparison(const std::function<void(compare::Comparison&)>& step) {
  ListBoxLines deleted(*Form4->ListBox1), added(*Form4->ListBox2), changed(*Form4->ListBox3);
  compare::Comparison comparison({&session_.WinFiles, &session_.SysFiles, &CmpWinFiles, &CmpSysFiles}, index_,
                                 {SizeCheck->Checked(), DateCheck->Checked()}, {deleted, added, changed}, *MyGUI);
  step(comparison);
  // Not reached if the step throws; the collected lines are then dropped.
  for (ListBoxLines* list : {&deleted, &added, &changed}) list->Flush();
}

void TForm3::TopWordCheck() {
  WithComparison([](compare::Comparison& c) { c.TopWordCheck(); });
}

void TForm3::RelationStart() {
  WithComparison([](compare::Comparison& c) { c.RelationStart(); });
}

void TForm3::ListAddCheckJP(int FolderKind, int CmpTable, int BaseTable) {
  WithComparison([=](compare::Comparison& c) { c.ListAddCheckJP(FolderKind, CmpTable, BaseTable); });
}
