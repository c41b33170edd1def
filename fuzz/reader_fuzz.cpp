// Any bytes as an environment file: read back, then compared with its own
// sections crossed over, both checks on. Nothing may crash, leak, hang or
// grow without bound.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "compare/comparison.h"
#include "compare/environment_reader.h"

namespace {

class Lines : public compare::ResultList {
 public:
  void Clear() override { count_ = 0; }
  void Add(std::string_view line) override { count_ += line.size(); }

 private:
  size_t count_ = 0;
};

// The bytes as a file that lives in memory only.
class MemoryFile {
 public:
  MemoryFile(const std::uint8_t* data, size_t size) : fd_(memfd_create("environment.WSE", MFD_CLOEXEC)) {
    if (fd_ < 0 || (size > 0 && write(fd_, data, size) != static_cast<ssize_t>(size))) __builtin_trap();
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  std::string Path() const { return "/proc/self/fd/" + std::to_string(fd_); }

 private:
  int fd_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  MemoryFile file(data, size);
  model::EnvironmentTable windows, system;
  struct Reading : progress::NoProgress {
    explicit Reading(bool pending) : cancel(pending) {}
    bool CancelRequested() override { return cancel; }
    bool cancel;
  } reading(size > 0 && data[0] == 'C');
  compare::ReadEnvironmentContent(file.Path(), windows, system, reading);

  compare::BucketIndex index;
  Lines deleted, added, changed;
  progress::NoProgress hooks;
  compare::Comparison({&windows, &system, &system, &windows}, index, {true, true}, {deleted, added, changed}, hooks)
      .RelationStart();
  return 0;
}
