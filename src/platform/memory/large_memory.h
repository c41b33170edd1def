// Large blocks of memory: arrays filled once and dropped whole, and bytes
// that grow at their end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace platform {

// Memory of at least `bytes`, not filled in: large blocks are mapped on huge
// pages where the system offers them, and kept for the next ones asked for
// once given back. Throws std::bad_alloc.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* memory, size_t bytes);

// Whether this many more bytes can be had: within the memory and swap the
// system has free, within the process's limits on address space and data,
// and within what the memory cgroups it belongs to leave. True when that
// cannot be told.
bool MemoryCanHold(std::uint64_t bytes);

// What the memory cgroups of a process leave it: for its cgroup and each
// one above it, the limit less the use, with the file cache that can be
// taken back added, and the swap it may still use (up to `swap_free`, the
// system's free swap); the least of these. `membership` is the process's
// /proc/PID/cgroup, `root` where the cgroup file systems are mounted
// (/sys/fs/cgroup: version 2 there or in its "unified", version 1 in its
// "memory"). The largest number when no cgroup sets a limit.
std::uint64_t CgroupMemoryLeft(const std::string& root, const std::string& membership, std::uint64_t swap_free);

// An allocator for large arrays that are filled once and dropped whole.
template <typename T>
struct LargeAllocator {
  using value_type = T;
  LargeAllocator() = default;
  template <typename U>
  LargeAllocator(const LargeAllocator<U>&) {}
  T* allocate(size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
  void deallocate(T* memory, size_t n) { FreeLarge(memory, n * sizeof(T)); }
  friend bool operator==(const LargeAllocator&, const LargeAllocator&) { return true; }
};

// Bytes that grow at their end. Large buffers are mapped memory on huge
// pages where the system offers them, and grow without copying.
class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(const ByteBuffer& other);
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer other) noexcept;
  ~ByteBuffer();

  const char* data() const { return data_; }
  size_t size() const { return size_; }
  // Room for this many bytes in all; throws std::bad_alloc when there is none.
  void reserve(size_t bytes);
  void append(std::string_view bytes) {
    if (bytes.size() > capacity_ - size_) return AppendGrowing(bytes);
    if (!bytes.empty()) std::memcpy(data_ + size_, bytes.data(), bytes.size());
    size_ += bytes.size();
  }

 private:
  void AppendGrowing(std::string_view bytes);
  void Free();
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool mapped_ = false;
};

}  // namespace platform
