#include "platform/stream/block_pool.hpp"

#include <array>
#include <cstdlib>

namespace platform::block_pool {

namespace {

constexpr std::size_t granule = 16;
constexpr std::size_t largestBlock = 1024;
constexpr std::size_t slabBytes = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

// One free list per block size. Slabs are never given back: the pool holds what the most
// streams at once needed, and no more.
struct Pool {
  std::array<FreeBlock*, largestBlock / granule + 1> freeBlocks{};

  void carveSlab(std::size_t index) {
    const std::size_t blockSize = index * granule;
    char* slab = static_cast<char*>(std::malloc(slabBytes));
    if (!slab) throw std::bad_alloc();
    for (std::size_t at = 0; at + blockSize <= slabBytes; at += blockSize) {
      auto* block = reinterpret_cast<FreeBlock*>(slab + at);
      block->next = freeBlocks[index];
      freeBlocks[index] = block;
    }
  }
};

thread_local Pool pool;

std::size_t indexOf(std::size_t size) { return (size + granule - 1) / granule; }

// Under AddressSanitizer every block comes from the heap, so that it can watch each one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool pooled = false;
#else
constexpr bool pooled = true;
#endif

}  // namespace

void* allocate(std::size_t size) {
  if (!pooled || size == 0 || size > largestBlock) return ::operator new(size);
  const std::size_t index = indexOf(size);
  if (!pool.freeBlocks[index]) pool.carveSlab(index);
  FreeBlock* block = pool.freeBlocks[index];
  pool.freeBlocks[index] = block->next;
  return block;
}

void deallocate(void* block, std::size_t size) noexcept {
  if (!pooled || size == 0 || size > largestBlock) {
    ::operator delete(block);
    return;
  }
  auto* freed = static_cast<FreeBlock*>(block);
  const std::size_t index = indexOf(size);
  freed->next = pool.freeBlocks[index];
  pool.freeBlocks[index] = freed;
}

}  // namespace platform::block_pool
