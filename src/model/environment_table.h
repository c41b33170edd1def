// An environment table: the entry lines of one folder, with the count that
// was recorded for them and whether the table holds entries to release.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "model/entry_line.h"

namespace model {

// Memory of at least `bytes`, zero-filled: large blocks are mapped on huge
// pages where the system offers them. Throws std::bad_alloc.
void* AllocateLarge(size_t bytes);
void FreeLarge(void* memory, size_t bytes);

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
  void append(std::string_view bytes);

 private:
  void Free();
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
  bool mapped_ = false;
};

// Entry lines held end to end in one buffer, each found by where it ends.
class EntryList {
 public:
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;

    const_iterator() = default;
    const_iterator(const EntryList* list, size_t at) : list_(list), at_(at) {}
    std::string_view operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return {list_, at_++}; }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }

   private:
    const EntryList* list_ = nullptr;
    size_t at_ = 0;
  };
  using iterator = const_iterator;
  using value_type = std::string_view;

  EntryList() = default;
  EntryList& operator=(const std::vector<EntryLine>& lines);
  EntryList& operator=(std::initializer_list<std::string_view> lines);

  size_t size() const { return ends_.size(); }
  bool empty() const { return ends_.empty(); }
  std::string_view operator[](size_t slot) const {
    const size_t begin = slot == 0 ? 0 : ends_[slot - 1];
    return std::string_view(text_.data() + begin, ends_[slot] - begin);
  }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

  void push_back(std::string_view line);
  // The next entry written in pieces: Extend, then Close.
  void Extend(std::string_view piece) { text_.append(piece); }
  void Close() { ends_.push_back(text_.size()); }
  void assign(size_t entries, std::string_view line);
  // Room for this many bytes of entries more.
  void ReserveBytes(size_t bytes) { text_.reserve(text_.size() + bytes); }
  void clear();

  friend bool operator==(const EntryList& list, const std::vector<std::string>& lines);

 private:
  ByteBuffer text_;
  std::vector<size_t> ends_;
};

struct EnvironmentTable {
  // The entries held, from slot 0. A fill that stopped early holds fewer
  // entries than `count` says; nothing ever reads past what is held.
  EntryList entries;
  std::int32_t count = 0;
  bool owned = false;

  // Entries that can be read: slots 0 to count-1 that hold an entry.
  std::int32_t Readable() const {
    auto held = static_cast<std::int32_t>(entries.size());
    return count < 0 ? 0 : (count < held ? count : held);
  }
};

// Frees the entries of a table that owns them; the count stays.
void ReleaseTable(EnvironmentTable& table);

// The start directory: the directory followed by one "/".
std::string MakeEnvDir(const std::string& directory);

}  // namespace model
