// The comparison dialog: the two environments to compare, the checks asked
// for, and the start of a comparison. It owns the comparison environment and
// the bucket index.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compare/comparison.h"
#include "compare/read_ahead.h"
#include "manage/environment_files.h"
#include "model/environment_table.h"
#include "platform/toolkit/forms.h"
#include "session/session.h"

class TForm3 : public platform::TForm {
 public:
  explicit TForm3(Session& session);

  platform::TPanel* Panel1;
  platform::TLabel* Label1;
  platform::TLabel* Label2;
  platform::TLabel* Label3;
  platform::TComboBox* Env1;  // base: "現在の環境" or a saved environment
  platform::TComboBox* Env2;  // comparison: a saved environment
  platform::TCheckBox* CheckBox1;
  platform::TCheckBox* SizeCheck;
  platform::TCheckBox* DateCheck;
  platform::TButton* EnvStgart;
  platform::TButton* EnvEnd;

  // Comparison environment.
  model::EnvironmentTable CmpWinFiles;
  model::EnvironmentTable CmpSysFiles;
  std::int32_t& CmpWinCount = CmpWinFiles.count;
  std::int32_t& CmpSysCount = CmpSysFiles.count;
  bool& bCmpWinAlloc = CmpWinFiles.owned;
  bool& bCmpSysAlloc = CmpSysFiles.owned;

 private:
  Session& session_;
  compare::BucketIndex index_;
  std::unique_ptr<compare::ReadAhead> read_ahead_;  // of the comparison environment, while the base is loaded
  std::vector<manage::EnvironmentFile> files_;  // listed in both boxes, Env1 after its first item

 public:
  // Bucket index: rows base Windows, base System, comparison Windows,
  // comparison System; slots "0"-"9", "a"-"z" and an unused 36.
  std::int32_t (&TopCount)[compare::kRows][compare::kSlots] = index_.TopCount;
  std::int32_t (&TopStart)[compare::kRows][compare::kSlots] = index_.TopStart;

  void FormShow(platform::TObject* Sender);
  void EnvStgartClick(platform::TObject* Sender);
  void EnvEndClick(platform::TObject* Sender);

  // Releases the base and the comparison tables (a reading ahead abandoned first).
  void bMemFree();
  // Read the file named in Env1 into the base tables, the one named in Env2
  // into the comparison tables. True means stop: the user has been told, or
  // the reading was cancelled.
  bool ReadFromFile1();
  bool ReadFromFile2();

  void TopWordCheck();
  void RelationStart();
  void ListAddCheckJP(int FolderKind, int CmpTable, int BaseTable);

 private:
  bool LoadAndCompare();
  bool SameEnvironments() const;
  // The listed file chosen in a box whose files start at item `first_file`.
  const manage::EnvironmentFile* ChosenFile(const platform::TComboBox& box, int first_file) const;
  void ChooseAgain(platform::TComboBox& box, int first_file, const std::optional<manage::EnvironmentFile>& chosen);
  // The file of the environment a box names: the file chosen from its list,
  // else the file its text stands for.
  std::optional<manage::EnvironmentFile> FileIn(const platform::TComboBox& box, int first_file) const;
  // What the user is told when one environment cannot be read.
  struct ReadMessages {
    const std::string& cannot_open;
    const std::string& read_error;
    const std::string& too_large;
  };
  bool ReadEnvironment(const std::optional<manage::EnvironmentFile>& file, model::EnvironmentTable& windows,
                       model::EnvironmentTable& system, const ReadMessages& messages);
  // True when the outcome means stop, after telling the user why.
  bool Stops(compare::ReadOutcome outcome, const ReadMessages& messages);
  void ShowDifferencesLook();
  // Runs a step of the comparison on the four tables, into the result window's lists.
  void WithComparison(const std::function<void(compare::Comparison&)>& step);
};
