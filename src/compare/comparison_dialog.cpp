#include "compare/comparison_dialog.h"

#include "app/form1.h"
#include "capture/live_scan.h"
#include "capture/progress_window.h"
#include "compare/environment_reader.h"
#include "forms/texts.h"
#include "forms/windows.h"
#include "manage/environment_files.h"
#include "platform/toolkit/application.h"
#include "platform/files/file_errors.h"
#include "results/result_window.h"

using namespace platform;

namespace {

// The progress window, the animation and the cancel flag of the main window.
class ProgressWindowHooks : public compare::ProgressHooks {
 public:
  bool CancelRequested() override { return Form1->bCancel; }
  void ClearCancel() override { Form1->bCancel = false; }
  void SetText(const std::string& text) override { MyGUI->Label1->SetCaption(text); }
  void ForcedTick() override { ForcedMoveHamu(*Form1); }
  void LetMessagesThrough() override { Application->ProcessMessages(); }
};

// A result list that hands its lines to the list box in one change when the
// comparison step ends: nothing looks at them before.
class ListBoxLines : public compare::ResultList {
 public:
  explicit ListBoxLines(TListBox& list) : items_(list.Items()) {}
  void Flush() {
    if (items_.Count() == 0) {
      items_.Assign(std::move(pending_));
      pending_.clear();
    } else {
      items_.AddLines(pending_);
    }
  }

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

// However a started comparison ends: all four tables released, the progress
// window hidden, no cancel request left over.
class EndOfComparison {
 public:
  explicit EndOfComparison(TForm3& form) : form_(form) {}
  ~EndOfComparison() {
    form_.bMemFree();
    MyGUI->Hide();
    Form1->bCancel = false;
  }
  EndOfComparison(const EndOfComparison&) = delete;
  EndOfComparison& operator=(const EndOfComparison&) = delete;

 private:
  TForm3& form_;
};

TFont BoldFont() { return {texts::kFontName, -15, true, clBlack}; }

}  // namespace

TForm3::TForm3() : TForm("Form3") {
  SetCaption(texts::kCompareCaption);
  SetBorder(TBorderStyle::None, {});
  SetClientSize(446, 112);
  SetFont({texts::kFontName, -12});

  Panel1 = Make<TPanel>(*this, "Panel1");
  Panel1->SetBounds(0, 0, 445, 111);
  Panel1->SetBevel(TBevelCut::Lowered, 5);

  auto label = [this](const char* name, const std::string& caption, int top, int width) {
    TLabel* l = Make<TLabel>(*Panel1, name);
    l->SetBounds(12, top, width, 15);
    l->SetFont(BoldFont());
    l->SetCaption(caption);
    return l;
  };
  Label1 = label("Label1", texts::kEnv1Label, 14, 61);
  Label2 = label("Label2", texts::kEnv2Label, 36, 65);
  Label3 = label("Label3", texts::kTargetLabel, 60, 65);

  Env1 = Make<TComboBox>(*Panel1, "Env1");
  Env1->SetBounds(86, 10, 350, 20);
  Env1->Items().Add(texts::kLiveEnvironment);
  Env1->SetText(texts::kLiveEnvironment);
  Env2 = Make<TComboBox>(*Panel1, "Env2");
  Env2->SetBounds(86, 34, 350, 20);

  auto check = [this](const char* name, const std::string& caption, int left, int top, int width, int height) {
    TCheckBox* c = Make<TCheckBox>(*Panel1, name);
    c->SetBounds(left, top, width, height);
    c->SetFont(BoldFont());
    c->SetCaption(caption);
    return c;
  };
  CheckBox1 = check("CheckBox1", texts::kNameCheck, 86, 58, 103, 21);
  CheckBox1->SetGrayed();  // names are always compared
  CheckBox1->SetEnabled(false);
  SizeCheck = check("SizeCheck", texts::kSizeCheck, 202, 58, 93, 23);
  DateCheck = check("DateCheck", texts::kDateCheck, 318, 56, 67, 27);

  auto button = [this](const char* name, const std::string& caption, int left) {
    TButton* b = Make<TButton>(*Panel1, name);
    b->SetBounds(left, 84, 200, 21);
    b->SetCaption(caption);
    return b;
  };
  EnvStgart = button("EnvStgart", texts::kCompareStartButton, 22);
  EnvEnd = button("EnvEnd", texts::kCompareEndButton, 222);
  SetTabOrder({Env1, Env2, CheckBox1, SizeCheck, DateCheck, EnvStgart, EnvEnd});

  EnvStgart->OnClick = [this](TObject* s) { EnvStgartClick(s); };
  EnvEnd->OnClick = [this](TObject* s) { EnvEndClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
}

// Offers the saved environments in both boxes; the texts the boxes show
// stay, and so does a file chosen from them that is still there.
void TForm3::FormShow(TObject*) {
  manage::EnvironmentSearch search = manage::SearchEnvironmentFiles(Form1->EnvDir, false);
  if (!search.found) {
    ShowMessage(texts::kNothingSaved);
    return;
  }
  auto chosen = [this](const TComboBox& box, int first_file) {
    const manage::EnvironmentFile* file = ChosenFile(box, first_file);
    return file ? std::optional(*file) : std::nullopt;
  };
  const std::optional<manage::EnvironmentFile> chosen1 = chosen(*Env1, 1), chosen2 = chosen(*Env2, 0);
  files_ = std::move(search.files);
  Env1->Items().Clear();
  Env2->Items().Clear();
  Env1->Items().Add(texts::kLiveEnvironment);
  for (const manage::EnvironmentFile& file : files_) {
    Env1->Items().Add(file.Cp932());
    Env2->Items().Add(file.Cp932());
  }
  ChooseAgain(*Env1, 1, chosen1);
  ChooseAgain(*Env2, 0, chosen2);
  bCmpWinAlloc = bCmpSysAlloc = false;
}

const manage::EnvironmentFile* TForm3::ChosenFile(const TComboBox& box, int first_file) const {
  const int index = box.ItemIndex() - first_file;
  if (index < 0 || static_cast<size_t>(index) >= files_.size()) return nullptr;
  return &files_[static_cast<size_t>(index)];
}

void TForm3::ChooseAgain(TComboBox& box, int first_file, const std::optional<manage::EnvironmentFile>& chosen) {
  if (!chosen) return;
  for (size_t i = 0; i < files_.size(); ++i) {
    if (files_[i] == *chosen) box.SetItemIndex(first_file + static_cast<int>(i));
  }
}

std::optional<manage::EnvironmentFile> TForm3::FileIn(const TComboBox& box, int first_file) const {
  if (const manage::EnvironmentFile* file = ChosenFile(box, first_file)) return *file;
  return manage::ResolveTypedName(Form1->EnvDir, box.Text());
}

void TForm3::EnvEndClick(TObject*) {
  if (Form1->bResultShow) return;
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
  if (LoadAndCompare()) Form4->Show();
}

// The same text in both boxes, unless they are two files of one look chosen
// from the lists.
bool TForm3::SameEnvironments() const {
  if (Env1->Text() != Env2->Text()) return false;
  const manage::EnvironmentFile* base = ChosenFile(*Env1, 1);
  const manage::EnvironmentFile* comparison = ChosenFile(*Env2, 0);
  return !(base && comparison && *base != *comparison);
}

// Loads both environments under the progress window and compares them;
// false when it stopped before the comparison.
bool TForm3::LoadAndCompare() {
  EndOfComparison end(*this);
  ProgressWindowHooks progress;
  MyGUI->Show();
  progress.SetText(texts::kReadingBase);
  progress.ForcedTick();
  if (const std::optional<manage::EnvironmentFile> file = FileIn(*Env2, 0)) {
    read_ahead_ = std::make_unique<compare::ReadAhead>(Form1->EnvDir, *file, CmpWinFiles, CmpSysFiles);
  }
  if (Env1->Text() == texts::kLiveEnvironment) {
    if (!capture::ScanLiveEnvironment(*Form1)) return false;
  } else if (ReadFromFile1()) {
    return false;
  }
  if (Form1->bCancel) return false;

  progress.SetText(texts::kReadingComparison);
  progress.ForcedTick();
  if (ReadFromFile2()) return false;

  ShowDifferencesLook();
  RelationStart();
  return true;
}

void TForm3::ShowDifferencesLook() {
  const bool checked = SizeCheck->Checked() || DateCheck->Checked();
  Form4->ListBox3->SetColor(checked ? clWindow : clGrayText);
  Form4->Label3->SetFontColor(checked ? clBlack : clGray);
}

void TForm3::bMemFree() {
  read_ahead_.reset();
  model::ReleaseTable(Form1->WinFiles);
  model::ReleaseTable(Form1->SysFiles);
  model::ReleaseTable(CmpWinFiles);
  model::ReleaseTable(CmpSysFiles);
}

bool TForm3::ReadFromFile1() {
  return ReadEnvironment(FileIn(*Env1, 1), Form1->WinFiles, Form1->SysFiles,
                         {texts::kBaseCannotOpen, texts::kBaseReadError, texts::kBaseTooLarge});
}

// The file read ahead while the base was loaded, unless a cancel is
// pending: the reader then stops after the counts.
bool TForm3::ReadFromFile2() {
  const ReadMessages messages{texts::kComparisonCannotOpen, texts::kComparisonReadError, texts::kComparisonTooLarge};
  if (read_ahead_ && !Form1->bCancel) {
    ProgressWindowHooks progress;
    const compare::ReadOutcome outcome = read_ahead_->Outcome([&progress] { progress.ForcedTick(); });
    read_ahead_.reset();
    return Stops(outcome, messages);
  }
  read_ahead_.reset();
  return ReadEnvironment(FileIn(*Env2, 0), CmpWinFiles, CmpSysFiles, messages);
}

bool TForm3::ReadEnvironment(const std::optional<manage::EnvironmentFile>& file, model::EnvironmentTable& windows,
                             model::EnvironmentTable& system, const ReadMessages& messages) {
  // The reader ticks after every 4 MiB it reads; a cancel pressed meanwhile
  // is seen at the next test after it, as if pressed at that test.
  ProgressWindowHooks progress;
  auto tick = [&progress] { progress.ForcedTick(); };
  return Stops(file ? compare::ReadEnvironmentFile(Form1->EnvDir, *file, windows, system, Form1->bCancel, tick)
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
    case compare::ReadOutcome::ReadFailure:
      ShowMessage(messages.read_error);
      return true;
    case compare::ReadOutcome::TooLarge:
      ShowMessage(messages.too_large);
      return true;
    case compare::ReadOutcome::OutOfMemory:
      ShowMessage(platform::OutOfMemoryMessage());
      return true;
    case compare::ReadOutcome::Cancelled:
      Form1->bCancel = false;
      return true;
  }
  return true;
}

void TForm3::WithComparison(const std::function<void(compare::Comparison&)>& step) {
  ProgressWindowHooks progress;
  ListBoxLines deleted(*Form4->ListBox1), added(*Form4->ListBox2), changed(*Form4->ListBox3);
  compare::Comparison comparison({&Form1->WinFiles, &Form1->SysFiles, &CmpWinFiles, &CmpSysFiles}, index_,
                                 {SizeCheck->Checked(), DateCheck->Checked()}, {deleted, added, changed}, progress);
  step(comparison);
  for (ListBoxLines* list : {&deleted, &added, &changed}) list->Flush();
}

void TForm3::TopWordCheck() {
  WithComparison([](compare::Comparison& c) { c.TopWordCheck(); });
}

void TForm3::RelationStart() {
  WithComparison([](compare::Comparison& c) { c.RelationStart(); });
}

void TForm3::ListAddCheck(int FolderKind, int CmpTable, int BaseTable, int Bucket) {
  WithComparison([=](compare::Comparison& c) { c.ListAddCheck(FolderKind, CmpTable, BaseTable, Bucket); });
}

void TForm3::ListAddCheckJP(int FolderKind, int CmpTable, int BaseTable) {
  WithComparison([=](compare::Comparison& c) { c.ListAddCheckJP(FolderKind, CmpTable, BaseTable); });
}
