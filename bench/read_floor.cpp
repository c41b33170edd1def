// The least a capture of one folder reads: every name in it, and the facts
// of each (one lstat-like call per name), the names examined by as many
// threads as this process has processors. Nothing is formatted, sorted or
// written.
//
//   read_floor DIR
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  DIR* folder = opendir(argv[1]);
  if (folder == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<std::string> names;
  while (const dirent* entry = readdir(folder)) names.emplace_back(entry->d_name);

  cpu_set_t cpus;
  const size_t threads = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  std::vector<size_t> examined(threads);
  std::vector<std::thread> examiners;
  for (size_t t = 0; t < threads; ++t) {
    examiners.emplace_back([&, t] {
      struct stat facts;
      size_t count = 0;  // counted here: counters side by side would share a cache line
      for (size_t i = t * names.size() / threads; i < (t + 1) * names.size() / threads; ++i) {
        if (fstatat(dirfd(folder), names[i].c_str(), &facts, AT_SYMLINK_NOFOLLOW) == 0) ++count;
      }
      examined[t] = count;
    });
  }
  for (std::thread& examiner : examiners) examiner.join();
  closedir(folder);

  size_t total = 0;
  for (size_t count : examined) total += count;
  return total == names.size() ? 0 : 1;
}
