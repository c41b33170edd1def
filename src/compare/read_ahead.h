// An environment file read on a thread of its own while the user-interface
// thread does something else.
#pragma once

#include <atomic>
#include <future>
#include <string>

#include "compare/environment_reader.h"
#include "model/environment_table.h"
#include "platform/files/file_system.h"
#include "progress/progress.h"

namespace compare {

// Reads `name` in `env_dir` into the two tables, which nothing else may touch
// until the outcome has been taken or the reading abandoned.
class ReadAhead {
 public:
  ReadAhead(std::string env_dir, platform::NativePath name, model::EnvironmentTable& windows,
            model::EnvironmentTable& system);
  // Abandons the reading at its next 4 MiB and waits for it to end.
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The reading's outcome, waited for with a forced tick of `progress`
  // every few milliseconds meanwhile. Once only.
  ReadOutcome Outcome(progress::Progress& progress);

 private:
  ReadOutcome Read();

  std::string env_dir_;
  platform::NativePath name_;
  model::EnvironmentTable& windows_;
  model::EnvironmentTable& system_;
  std::atomic<bool> abandoned_ = false;
  std::future<ReadOutcome> outcome_;  // not valid: read when the outcome is asked for
};

}  // namespace compare
