#include "capture/folder_scan.h"

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/files/file_system.h"
#include "platform/text/text_codec.h"

namespace capture {
namespace {

// TAB, CR and LF would split the entry line or the environment file, and
// "*" marks where the name ends; no control byte (DEL included) is shown.
void HideUnshownBytes(std::string& name) {
  for (char& c : name) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || c == '*') c = '?';
  }
}

// Entry lines made one after another in the same room.
class LineMaker {
 public:
  // The line of an entry, valid until the next call.
  std::string_view Of(const char* disk_name, const platform::FileFacts& facts) {
    name_ = platform::Cp932FromUtf8(disk_name);
    HideUnshownBytes(name_);
    if (facts.directory) {
      model::WriteFolderLine(line_, name_);
    } else {
      model::WriteFileLine(line_, name_, facts.size, clock_.At(facts.last_write));
    }
    return line_;
  }

 private:
  platform::LocalClock clock_;
  std::string name_;
  model::EntryLine line_;
};

// Names of a folder read in one go, examined by either thread.
struct Batch {
  static constexpr size_t kNames = 256;

  std::string names;  // each followed by a zero byte
  size_t count = 0;
  std::vector<platform::Examined> examined;  // empty until examined

  bool empty() const { return count == 0; }
};

// "." and ".." are folders, known without asking (which a folder that may
// be read but not searched would refuse).
platform::Examined ExamineEntry(int folder_fd, const char* name) {
  if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) {
    return {platform::Examined::Outcome::Found, {true, 0, 0}, 0};
  }
  return platform::Examine(folder_fd, name);
}

Batch ReadBatch(platform::FolderReader& reader) {
  Batch batch;
  bool hint = false;
  while (batch.count < Batch::kNames) {
    const char* name = reader.Next(hint);
    if (name == nullptr) break;
    batch.names.append(name).push_back('\0');
    ++batch.count;
  }
  return batch;
}

void ExamineBatch(int folder_fd, Batch& batch) {
  const char* name = batch.names.data();
  for (size_t i = 0; i < batch.count; ++i, name += std::strlen(name) + 1) {
    batch.examined.push_back(ExamineEntry(folder_fd, name));
  }
}

// A second thread that examines the batches handed to it, the slowest part
// of a walk, while the walk's own thread reads names and makes lines.
class Examiner {
 public:
  explicit Examiner(int folder_fd) : folder_fd_(folder_fd), thread_([this] { Run(); }) {}
  ~Examiner() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }
  Examiner(const Examiner&) = delete;
  Examiner& operator=(const Examiner&) = delete;

  // Batches handed over and not yet started.
  size_t Waiting() {
    std::lock_guard lock(mutex_);
    return handed_.size();
  }
  void Hand(Batch batch) {
    {
      std::lock_guard lock(mutex_);
      handed_.push_back(std::move(batch));
    }
    changed_.notify_all();
  }
  // The last batch handed over and not yet started, taken back.
  std::optional<Batch> TakeBack() {
    std::lock_guard lock(mutex_);
    if (handed_.empty()) return std::nullopt;
    Batch batch = std::move(handed_.back());
    handed_.pop_back();
    return batch;
  }
  // A batch examined, if one is; with `wait`, waits for one while any is
  // being examined.
  std::optional<Batch> TakeExamined(bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) changed_.wait(lock, [this] { return !examined_.empty() || (handed_.empty() && !working_); });
    if (examined_.empty()) return std::nullopt;
    Batch batch = std::move(examined_.front());
    examined_.pop_front();
    return batch;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return closed_ || !handed_.empty(); });
      if (closed_) return;
      Batch batch = std::move(handed_.front());
      handed_.pop_front();
      working_ = true;
      lock.unlock();
      ExamineBatch(folder_fd_, batch);
      lock.lock();
      examined_.push_back(std::move(batch));
      working_ = false;
      changed_.notify_all();
    }
  }

  const int folder_fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Batch> handed_;
  std::deque<Batch> examined_;
  bool working_ = false;
  bool closed_ = false;
  std::thread thread_;
};

// One walk: every name read is examined (by this thread or the examiner),
// ticked and turned into its line here, in whatever order batches finish;
// the sort decides the order later.
class Walk {
 public:
  Walk(std::string_view folder, platform::FolderReader& reader, const EntryTick& tick, FolderWalk& result)
      : folder_(folder), reader_(reader), tick_(tick), result_(result) {}

  // False when a tick stopped it or something could not be read, which
  // the result then names.
  bool Run() {
    Batch batch;
    // A small folder is walked by this thread alone, each entry examined
    // just before its tick.
    if (!ReadOn(batch) || !Take(batch)) return false;
    if (batch.count < Batch::kNames) return true;
    Examiner examiner(reader_.Descriptor());
    while (true) {
      if (!ReadOn(batch)) return false;
      if (batch.empty()) break;
      if (!TakeExamined(examiner, false)) return false;
      if (examiner.Waiting() < 2) {
        examiner.Hand(std::move(batch));
      } else if (!Take(batch)) {
        return false;
      }
    }
    while (std::optional<Batch> back = examiner.TakeBack()) {
      if (!Take(*back)) return false;
    }
    return TakeExamined(examiner, true);
  }

 private:
  bool TakeExamined(Examiner& examiner, bool wait) {
    while (std::optional<Batch> examined = examiner.TakeExamined(wait)) {
      if (!Take(*examined)) return false;
    }
    return true;
  }

  // Reads the next batch of names; false, with the failure noted, when the
  // reading ended on an error rather than at the end of the folder.
  bool ReadOn(Batch& batch) {
    batch = ReadBatch(reader_);
    if (reader_.ReadError() == 0) return true;
    Fail(std::string(folder_), reader_.ReadError());
    return false;
  }

  void Fail(std::string path, int error) {
    result_.failed_path = std::move(path);
    result_.error = error;
  }

  // Ticks once per entry still there, and makes its line; false when a
  // tick stops the walk, before that entry, or when an entry cannot be
  // examined.
  bool Take(const Batch& batch) {
    const char* name = batch.names.data();
    for (size_t i = 0; i < batch.count; name += std::strlen(name) + 1, ++i) {
      const platform::Examined examined =
          batch.examined.empty() ? ExamineEntry(reader_.Descriptor(), name) : batch.examined[i];
      if (examined.outcome == platform::Examined::Outcome::Gone) continue;  // gone since the folder was read
      if (examined.outcome == platform::Examined::Outcome::Failed) {
        Fail(std::string(folder_) + "/" + name, examined.error);
        return false;
      }
      if (tick_()) return false;
      const platform::FileFacts& facts = examined.facts;
      if (!(facts.directory && name[0] == '.')) result_.lines.push_back(maker_.Of(name, facts));
    }
    return true;
  }

  std::string_view folder_;
  platform::FolderReader& reader_;
  const EntryTick& tick_;
  FolderWalk& result_;
  LineMaker maker_;
};

}  // namespace

FolderWalk WalkFolder(std::string_view folder, const EntryTick& tick) {
  FolderWalk walk;
  platform::FolderReader reader;
  if (!reader.Open(folder)) {
    walk.failed_path = folder;
    walk.error = errno;
    return walk;
  }
  if (Walk(folder, reader, tick, walk).Run()) {
    walk.end = WalkEnd::Complete;
  } else {
    walk.end = walk.error != 0 ? WalkEnd::ReadFailed : WalkEnd::Stopped;
  }
  return walk;
}

// The lines of the buckets stand together in the middle of a list in byte
// order; they are taken in one pass, and the others after them.
model::EntryList BucketKeysFirst(const platform::TStrings& sorted, const std::function<void()>& pause) {
  constexpr size_t kStep = size_t{1} << 15;
  size_t bytes = 0;
  for (std::string_view line : sorted) bytes += line.size();
  model::EntryList table;
  table.ReserveBytes(bytes);
  auto take = [&table, &pause](std::string_view line) {
    table.push_back(line);
    if (table.size() % kStep == 0) pause();
  };
  std::vector<int> others;
  for (int index = 0; index < sorted.Count(); ++index) {
    if (model::StartsWithBucketKey(sorted[index])) {
      take(sorted[index]);
    } else {
      others.push_back(index);
    }
  }
  for (int index : others) take(sorted[index]);
  return table;
}

void StoreInTableOrder(platform::TStrings& sorted, model::EntryList lines, model::EnvironmentTable& table,
                       const std::function<void()>& pause) {
  sorted.Assign(std::move(lines), pause);
  table.entries = BucketKeysFirst(sorted, pause);
  table.owned = !table.entries.empty();
  table.count = static_cast<std::int32_t>(table.entries.size());
}

void StoreInTableOrder(model::EntryList lines, model::EnvironmentTable& table) {
  platform::TStrings sorted;
  sorted.SetSorted(true);
  StoreInTableOrder(sorted, std::move(lines), table);
}

}  // namespace capture
