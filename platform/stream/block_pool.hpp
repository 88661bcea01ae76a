#pragma once

#include <cstddef>
#include <new>

namespace platform {

/// Memory for what a stream keeps for as long as it plays (its coroutine frame, its waits on the
/// socket): blocks of a few sizes carved from large slabs, one pool per thread. A block has no
/// allocator header, and blocks that live for hours never sit among the short-lived
/// allocations of requests, where they would keep freed memory from being used again.
namespace block_pool {

/// A block of at least `size` bytes; beyond the largest pooled size, from the heap.
void* allocate(std::size_t size);
/// Returns a block to this thread's pool; `size` is the size it was allocated with.
void deallocate(void* block, std::size_t size) noexcept;

/// A standard allocator over the pool, for handlers whose operations Asio allocates.
template <typename T>
struct Allocator {
  using value_type = T;
  Allocator() = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}
  T* allocate(std::size_t count) {
    return static_cast<T*>(block_pool::allocate(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    block_pool::deallocate(block, count * sizeof(T));
  }
  template <typename U>
  bool operator==(const Allocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace block_pool
}  // namespace platform
