// A failing disk and a file system without locks, for tests: these stand in
// for the C library's own functions, linked into a test or preloaded into a
// program (LD_PRELOAD). Each fault is asked for through the environment:
//
//   NUPELUKA_FAULT_LIST_AT=NAME    a listing that reaches NAME fails there (EIO)
//   NUPELUKA_FAULT_EXAMINE=NAME:N  examining NAME fails with error number N
//   NUPELUKA_FAULT_LOCK=N          every flock fails with error number N
//   NUPELUKA_FAULT_LOCK_ONCE=N     the next flock fails with N, the others work
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

// The error number asked for `name` by NAME:N in the variable; 0 for none.
int ExamineFault(const char* name) {
  const char* fault = std::getenv("NUPELUKA_FAULT_EXAMINE");
  if (fault == nullptr || name == nullptr) return 0;
  const std::string_view wanted(fault);
  const size_t colon = wanted.rfind(':');
  if (colon == std::string_view::npos || wanted.substr(0, colon) != name) return 0;
  return std::atoi(fault + colon + 1);
}

// Whether a listing that returns `entry` is to fail instead.
bool ListFault(const char* entry) {
  const char* fault = std::getenv("NUPELUKA_FAULT_LIST_AT");
  return fault != nullptr && std::strcmp(fault, entry) == 0;
}

int LockFault() {
  if (const char* once = std::getenv("NUPELUKA_FAULT_LOCK_ONCE")) {
    const int error = std::atoi(once);
    unsetenv("NUPELUKA_FAULT_LOCK_ONCE");
    return error;
  }
  const char* always = std::getenv("NUPELUKA_FAULT_LOCK");
  return always ? std::atoi(always) : 0;
}

template <typename Function>
Function Next(const char* symbol) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, symbol));
}

template <typename Entry>
Entry* ReadOrFail(Entry* entry) {
  if (entry != nullptr && ListFault(entry->d_name)) {
    errno = EIO;
    return nullptr;
  }
  return entry;
}

}  // namespace

extern "C" {

dirent* readdir(DIR* dir) {
  static const auto next = Next<dirent* (*)(DIR*)>("readdir");
  return ReadOrFail(next(dir));
}

dirent64* readdir64(DIR* dir) {
  static const auto next = Next<dirent64* (*)(DIR*)>("readdir64");
  return ReadOrFail(next(dir));
}

int fstatat(int folder, const char* name, struct stat* status, int flags) noexcept {
  if (const int error = ExamineFault(name)) {
    errno = error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_newfstatat, folder, name, status, flags));
}

int fstatat64(int folder, const char* name, struct stat64* status, int flags) noexcept {
  if (const int error = ExamineFault(name)) {
    errno = error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_newfstatat, folder, name, status, flags));
}

int flock(int fd, int operation) noexcept {
  if (const int error = LockFault()) {
    errno = error;
    return -1;
  }
  return static_cast<int>(syscall(SYS_flock, fd, operation));
}

}  // extern "C"
