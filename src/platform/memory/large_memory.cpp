#include "platform/memory/large_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>

namespace platform {
namespace {

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kMappedFrom = kHugePage;
constexpr size_t kPage = 4096;

size_t WholePages(size_t bytes) { return (bytes + kPage - 1) / kPage * kPage; }

// Whole pages that begin on a huge page's boundary, so that all of them can
// be huge pages.
void* MapOnHugePages(size_t bytes) {
  const size_t padded = bytes + kHugePage;
  void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(mapped);
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
  if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
  const size_t after = padded - static_cast<size_t>(aligned - start) - bytes;
  if (after > 0) munmap(aligned + bytes, after);
  madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

// Mapped blocks given back, kept for the next ones asked for: their pages
// stay with the process until the system wants them (MADV_FREE), so that
// memory used again, one comparison after another, is neither mapped nor
// zero-filled anew.
class KeptBlocks {
 public:
  // A kept block of at least `bytes` (and not much more), with its size;
  // null when there is none.
  std::pair<void*, size_t> Take(size_t bytes) {
    std::lock_guard lock(mutex_);
    auto fit = kept_.lower_bound(bytes);
    if (fit == kept_.end() || fit->first > 2 * bytes + kHugePage) return {nullptr, 0};
    const auto [size, block] = *fit;
    kept_.erase(fit);
    kept_bytes_ -= size;
    lent_[block] = size;
    return {block, size};
  }

  // Keeps a block, or unmaps it when enough is kept: its size is `size`
  // unless it was lent from here, larger.
  void Give(void* block, size_t size) {
    std::lock_guard lock(mutex_);
    if (auto lent = lent_.find(block); lent != lent_.end()) {
      size = lent->second;
      lent_.erase(lent);
    }
    if (kept_bytes_ + size > kKeptAtMost || madvise(block, size, MADV_FREE) != 0) {
      munmap(block, size);
      return;
    }
    kept_.emplace(size, block);
    kept_bytes_ += size;
  }

  // A block leaves by being moved (mremap): it is no longer lent.
  void Forget(void* block) {
    std::lock_guard lock(mutex_);
    lent_.erase(block);
  }

 private:
  static constexpr size_t kKeptAtMost = size_t{512} << 20;
  std::mutex mutex_;
  std::multimap<size_t, void*> kept_;
  std::map<void*, size_t> lent_;
  size_t kept_bytes_ = 0;
};

KeptBlocks& Kept() {
  static KeptBlocks* kept = new KeptBlocks;  // used until the process ends
  return *kept;
}

// A mapped block of at least `bytes`, and its size.
std::pair<void*, size_t> MapBlock(size_t bytes) {
  const size_t whole = WholePages(bytes);
  const auto kept = Kept().Take(whole);
  if (kept.first) return kept;
  return {MapOnHugePages(whole), whole};
}

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// A "Name: value kB" field of a /proc file, in bytes.
std::uint64_t KibField(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string field;
  std::uint64_t kib = 0;
  while (in >> field) {
    if (field == name && in >> kib) return kib * 1024;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return kUnknown;
}

// What a limit leaves beside what the process already uses.
std::uint64_t LimitLeaves(int resource, const char* used_field) {
  struct rlimit limit {};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  const std::uint64_t used = KibField("/proc/self/status", used_field);
  if (used == kUnknown) return kUnknown;
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

std::uint64_t Less(std::uint64_t from, std::uint64_t taken) { return from > taken ? from - taken : 0; }

std::uint64_t More(std::uint64_t to, std::uint64_t added) { return added > kUnknown - to ? kUnknown : to + added; }

// The number a cgroup file holds: kUnknown when it is missing, "max" or not
// a number.
std::uint64_t NumberIn(const std::string& file) {
  std::ifstream in(file);
  std::uint64_t number = 0;
  return in >> number ? number : kUnknown;
}

// A "name value" field of a cgroup's memory.stat; 0 when missing.
std::uint64_t StatField(const std::string& folder, const std::string& name) {
  std::ifstream in(folder + "/memory.stat");
  std::string field;
  std::uint64_t value = 0;
  while (in >> field >> value) {
    if (field == name) return value;
  }
  return 0;
}

// What one cgroup leaves, by its files' names: limit and use of memory,
// limit and use of swap, or of memory and swap together (version 1), and
// the reclaimable cache's field in memory.stat.
struct CgroupFiles {
  const char* limit;
  const char* usage;
  const char* swap_limit;
  const char* swap_usage;
  bool swap_counts_memory;
  const char* inactive_file;
};
constexpr CgroupFiles kVersion2{"memory.max", "memory.current", "memory.swap.max", "memory.swap.current", false,
                                "inactive_file"};
constexpr CgroupFiles kVersion1{"memory.limit_in_bytes", "memory.usage_in_bytes", "memory.memsw.limit_in_bytes",
                                "memory.memsw.usage_in_bytes", true, "total_inactive_file"};

std::uint64_t OneCgroupLeaves(const std::string& folder, const CgroupFiles& files, std::uint64_t swap_free) {
  const std::uint64_t limit = NumberIn(folder + "/" + files.limit);
  const std::uint64_t usage = NumberIn(folder + "/" + files.usage);
  const std::uint64_t reclaimable = StatField(folder, files.inactive_file);
  const std::uint64_t memory = limit == kUnknown || usage == kUnknown ? kUnknown : More(Less(limit, usage), reclaimable);
  // Swap beyond the memory limit, as far as the cgroup's swap limit allows.
  const std::uint64_t swap_limit = NumberIn(folder + "/" + files.swap_limit);
  const std::uint64_t swap_usage = NumberIn(folder + "/" + files.swap_usage);
  if (swap_limit == kUnknown || swap_usage == kUnknown) return More(memory, swap_free);
  const std::uint64_t swap = More(Less(swap_limit, swap_usage), files.swap_counts_memory ? reclaimable : 0);
  return files.swap_counts_memory ? std::min(More(memory, swap_free), swap) : More(memory, std::min(swap, swap_free));
}

// The cgroup and those above it, up to the root of what is mounted.
std::uint64_t CgroupAndAboveLeave(const std::string& mounted, std::string path, const CgroupFiles& files,
                                  std::uint64_t swap_free) {
  std::uint64_t least = kUnknown;
  while (true) {
    least = std::min(least, OneCgroupLeaves(mounted + path, files, swap_free));
    if (path.empty() || path == "/") return least;
    path.erase(path.rfind('/'));
  }
}

}  // namespace

// Each line of the membership reads "id:controllers:path": "0::path" for
// version 2, a list of controllers with "memory" in it for version 1.
std::uint64_t CgroupMemoryLeft(const std::string& root, const std::string& membership, std::uint64_t swap_free) {
  std::ifstream in(membership);
  std::string line;
  std::uint64_t least = kUnknown;
  while (std::getline(in, line)) {
    const size_t first = line.find(':'), second = line.find(':', first + 1);
    if (first == std::string::npos || second == std::string::npos) continue;
    const std::string controllers = "," + line.substr(first + 1, second - first - 1) + ",";
    const std::string path = line.substr(second + 1);
    if (controllers == ",,") {
      for (const char* mounted : {"", "/unified"}) {
        least = std::min(least, CgroupAndAboveLeave(root + mounted, path, kVersion2, swap_free));
      }
    } else if (controllers.find(",memory,") != std::string::npos) {
      least = std::min(least, CgroupAndAboveLeave(root + "/memory", path, kVersion1, swap_free));
    }
  }
  return least;
}

bool MemoryCanHold(std::uint64_t bytes) {
  const std::uint64_t available = KibField("/proc/meminfo", "MemAvailable:");
  const std::uint64_t swap = KibField("/proc/meminfo", "SwapFree:");
  const std::uint64_t system = available == kUnknown || swap == kUnknown ? kUnknown : available + swap;
  const std::uint64_t cgroups = CgroupMemoryLeft("/sys/fs/cgroup", "/proc/self/cgroup", swap == kUnknown ? 0 : swap);
  return bytes <= std::min({system, cgroups, LimitLeaves(RLIMIT_AS, "VmSize:"), LimitLeaves(RLIMIT_DATA, "VmData:")});
}

void* AllocateLarge(size_t bytes) {
  if (bytes >= kMappedFrom) return MapBlock(bytes).first;
  void* memory = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!memory) throw std::bad_alloc();
  return memory;
}

void FreeLarge(void* memory, size_t bytes) {
  if (bytes >= kMappedFrom) {
    Kept().Give(memory, WholePages(bytes));
  } else {
    std::free(memory);
  }
}

ByteBuffer::ByteBuffer(const ByteBuffer& other) {
  reserve(other.size_);
  append(std::string_view(other.data_, other.size_));
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  std::swap(capacity_, other.capacity_);
  std::swap(mapped_, other.mapped_);
  return *this;
}

ByteBuffer::~ByteBuffer() { Free(); }

void ByteBuffer::Free() {
  if (mapped_) {
    Kept().Give(data_, capacity_);
  } else {
    std::free(data_);
  }
}

void ByteBuffer::reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  if (bytes < kMappedFrom) {
    void* grown = std::realloc(data_, bytes);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = bytes;
    return;
  }
  const auto [grown, capacity] = MapBlock(bytes);
  if (mapped_) {
    // The pages move to the start of the new mapping, not copied.
    if (mremap(data_, capacity_, capacity_, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == MAP_FAILED) {
      Kept().Give(grown, capacity);
      throw std::bad_alloc();
    }
    Kept().Forget(data_);
  } else {
    if (size_ > 0) std::memcpy(grown, data_, size_);
    std::free(data_);
  }
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  mapped_ = true;
}

void ByteBuffer::AppendGrowing(std::string_view bytes) {
  // The bytes may be this buffer's own, which growing can move.
  const std::less_equal<const char*> at_or_before;
  const bool own = at_or_before(data_, bytes.data()) && !at_or_before(data_ + size_, bytes.data());
  const size_t offset = own ? static_cast<size_t>(bytes.data() - data_) : 0;
  reserve(std::max(size_ + bytes.size(), capacity_ * 2));
  if (own) bytes = std::string_view(data_ + offset, bytes.size());
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

}  // namespace platform
