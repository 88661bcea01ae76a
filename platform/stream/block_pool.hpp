#pragma once

#include <cstddef>

namespace platform {

/// Memory for what a stream keeps for as long as it plays, its coroutine frame: blocks of a few
/// sizes carved from large slabs, one pool per thread. A block has no
/// allocator header, and blocks that live for hours never sit among the short-lived
/// allocations of requests, where they would keep freed memory from being used again.
namespace block_pool {

/// A block of at least `size` bytes; beyond the largest pooled size, from the heap.
void* allocate(std::size_t size);
/// Returns a block to this thread's pool; `size` is the size it was allocated with.
void deallocate(void* block, std::size_t size) noexcept;

}  // namespace block_pool
}  // namespace platform
