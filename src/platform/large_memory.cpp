/*
 * Hands out zeroed blocks and a growing byte buffer, with sizes from 2 MiB up mapped on huge page
 * boundaries and smaller ones taken from the C heap. The size alone decides how a block is freed,
 * while the buffer remembers it in a flag. A separate check estimates whether an amount would fit
 * in free memory and the process's limits.
 */
#include "platform/large_memory.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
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
  // One huge page more than needed leaves room to align. For 3 MiB mapped 1 MiB past a boundary, 5
  // MiB are mapped, 1 MiB is cut in front and 1 MiB behind. The size must be whole pages, since
  // the cut behind has to start on a page.
  const size_t padded = bytes + kHugePage;
  void* mapped = mmap(nullptr, padded, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  char* start = static_cast<char*>(mapped);
  char* aligned = reinterpret_cast<char*>((reinterpret_cast<std::uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
  if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
  const size_t after = padded - static_cast<size_t>(aligned - start) - bytes;
  if (after > 0) munmap(aligned + bytes, after);
  // This is advice only; when it is refused the memory works with ordinary pages, so the result is
  // not checked.
  madvise(aligned, bytes, MADV_HUGEPAGE);
  return aligned;
}

constexpr std::uint64_t kUnknown = std::numeric_limits<std::uint64_t>::max();

// A "Name: value kB" field of a /proc file, in bytes.
std::uint64_t KibField(const char* file, const std::string& name) {
  std::ifstream in(file);
  std::string field;
  std::uint64_t kib = 0;
  while (in >> field) {
    // The name includes its colon, as the file writes it.
    if (field == name && in >> kib) return kib * 1024;
    in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  }
  return kUnknown;
}

// What a limit leaves beside what the process already uses.
std::uint64_t LimitLeaves(int resource, const char* used_field) {
  struct rlimit limit {};
  // No limit counts as unknown, the largest number, which drops out of the minimum in
  // MemoryCanHold.
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
  const std::uint64_t used = KibField("/proc/self/status", used_field);
  if (used == kUnknown) return kUnknown;
  return limit.rlim_cur > used ? limit.rlim_cur - used : 0;
}

}  // namespace

bool MemoryCanHold(std::uint64_t bytes) {
  const std::uint64_t available = KibField("/proc/meminfo", "MemAvailable:");
  const std::uint64_t swap = KibField("/proc/meminfo", "SwapFree:");
  // Adding to the unknown mark would wrap round to a small number, so it is kept apart.
  const std::uint64_t system = available == kUnknown || swap == kUnknown ? kUnknown : available + swap;
  return bytes <= std::min({system, LimitLeaves(RLIMIT_AS, "VmSize:"), LimitLeaves(RLIMIT_DATA, "VmData:")});
}

void* AllocateLarge(size_t bytes) {
  if (bytes >= kMappedFrom) return MapOnHugePages(WholePages(bytes));
  // Zero bytes ask for one, so that null can only mean failure. calloc clears the block, as a
  // fresh mapping is clear.
  void* memory = std::calloc(bytes == 0 ? 1 : bytes, 1);
  if (!memory) throw std::bad_alloc();
  return memory;
}

// The size must be the one given to AllocateLarge, since it chooses between the two ways of
// freeing and gives the length to unmap.
void FreeLarge(void* memory, size_t bytes) {
  if (bytes >= kMappedFrom) {
    munmap(memory, WholePages(bytes));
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

// The argument is already a copy or a moved buffer; after the swap it carries the old memory away
// and frees it.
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
    munmap(data_, capacity_);
  } else {
    std::free(data_);
  }
}

void ByteBuffer::reserve(size_t bytes) {
  if (bytes <= capacity_) return;
  if (bytes < kMappedFrom) {
    // A capacity below this size is never a mapping, so realloc gets heap memory or null. On
    // failure the old block stays valid and the buffer unchanged.
    void* grown = std::realloc(data_, bytes);
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = bytes;
    return;
  }
  const size_t capacity = WholePages(bytes);
  void* grown = MapOnHugePages(capacity);
  // The move replaces the front of the new mapping and gives up the old range, so nothing is left
  // to unmap. If it fails, only the new mapping is released and the buffer keeps its bytes.
  if (mapped_) {
    // The pages move to the start of the new mapping, not copied.
    if (mremap(data_, capacity_, capacity_, MREMAP_MAYMOVE | MREMAP_FIXED, grown) == MAP_FAILED) {
      munmap(grown, capacity);
      throw std::bad_alloc();
    }
  } else {
    if (size_ > 0) std::memcpy(grown, data_, size_);
    std::free(data_);
  }
  data_ = static_cast<char*>(grown);
  capacity_ = capacity;
  mapped_ = true;
}

void ByteBuffer::append(std::string_view bytes) {
  if (bytes.empty()) return;
  if (size_ + bytes.size() > capacity_) {
    // The bytes may be this buffer's own, which growing can move.
    const std::less_equal<const char*> at_or_before;
    // The library's comparison orders unrelated pointers too, which the plain operator does not
    // promise. The offset outlives the move, so the view can be rebuilt on the new memory.
    const bool own = at_or_before(data_, bytes.data()) && !at_or_before(data_ + size_, bytes.data());
    const size_t offset = own ? static_cast<size_t>(bytes.data() - data_) : 0;
    // Doubling keeps repeated small appends from copying each time: with 90 of 100 bytes used, 20
    // more grow it to 200, but 300 more to 390.
    reserve(std::max(size_ + bytes.size(), capacity_ * 2));
    if (own) bytes = std::string_view(data_ + offset, bytes.size());
  }
  std::memcpy(data_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
}

}  // namespace platform
