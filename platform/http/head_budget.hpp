#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>

namespace platform {

/// The memory that all connections together may hold in requests not yet answered (heads being
/// read, heads parsed, replies being written), so a flood of huge heads cannot exhaust the host.
/// Shared by every loop, hence atomic.
class HeadBudget {
 public:
  explicit HeadBudget(std::size_t bytes) : left_(bytes) {}
  HeadBudget(const HeadBudget&) = delete;
  HeadBudget& operator=(const HeadBudget&) = delete;

  /// Takes `bytes` if that many are left; whether it did.
  bool take(std::size_t bytes) {
    std::size_t left = left_.load(std::memory_order_relaxed);
    do {
      if (left < bytes) return false;
    } while (!left_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed));
    return true;
  }
  void giveBack(std::size_t bytes) { left_.fetch_add(bytes, std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> left_;
};

/// What one connection holds of its requests: the buffer its heads are read into, the fields
/// parsed from them, the reply being written. The first `free` bytes are its own; each byte past
/// them is drawn from the shared budget. Used on the connection's loop only.
class HeadAccount {
 public:
  /// What an allocation on the account throws when the budget has no room for it.
  struct Exhausted : std::bad_alloc {
    const char* what() const noexcept override { return "the head budget is spent"; }
  };

  HeadAccount(HeadBudget& budget, std::size_t free) : budget_(budget), free_(free) {}
  HeadAccount(const HeadAccount&) = delete;
  HeadAccount& operator=(const HeadAccount&) = delete;
  ~HeadAccount() { budget_.giveBack(charged_); }

  /// Adds `bytes` to what the connection holds; false, and nothing added, when the budget has
  /// no room for them.
  bool hold(std::size_t bytes) {
    const std::size_t wanted = owed(held_ + bytes);
    if (wanted > charged_ && !budget_.take(wanted - charged_)) return false;
    charged_ = std::max(charged_, wanted);
    held_ += bytes;
    return true;
  }
  /// Takes `bytes` off what the connection holds.
  void release(std::size_t bytes) {
    held_ -= bytes;
    const std::size_t wanted = owed(held_);
    budget_.giveBack(charged_ - wanted);
    charged_ = wanted;
  }
  std::size_t held() const { return held_; }

 private:
  std::size_t owed(std::size_t held) const { return held > free_ ? held - free_ : 0; }

  HeadBudget& budget_;
  std::size_t free_;
  std::size_t held_ = 0;
  std::size_t charged_ = 0;  ///< drawn from the budget
};

/// Memory for the fields of a connection's heads: a head of a million bytes may parse into a
/// quarter of a million fields of some 65 bytes each. It is handed out from a few blocks held on
/// the connection's account, and they go back when the last field of the head goes. Freed one
/// by one, so many small fields would leave the heap riddled with holes that stay resident; a
/// large block is mapped by the allocator and leaves nothing behind.
class FieldArena {
 public:
  explicit FieldArena(HeadAccount& account) : account_(account) {}
  FieldArena(const FieldArena&) = delete;
  FieldArena& operator=(const FieldArena&) = delete;
  ~FieldArena() { releaseBlocks(); }

  /// Room for `bytes`; throws `HeadAccount::Exhausted` when the budget has none.
  void* allocate(std::size_t bytes) {
    bytes = roundUp(bytes);
    if (static_cast<std::size_t>(end_ - next_) < bytes) addBlock(bytes);
    void* given = next_;
    next_ += bytes;
    ++live_;
    return given;
  }
  void deallocate() noexcept {
    if (--live_ == 0) releaseBlocks();
  }

 private:
  struct Block {
    Block* previous;
    std::size_t size;
  };
  static constexpr std::size_t alignment = alignof(std::max_align_t);
  static constexpr std::size_t firstBlock = 4096;
  static constexpr std::size_t largestBlock = 1 << 20;

  static std::size_t roundUp(std::size_t bytes) {
    return (bytes + alignment - 1) / alignment * alignment;
  }

  void addBlock(std::size_t bytes) {
    const std::size_t header = roundUp(sizeof(Block));
    std::size_t size = last_ ? std::min(2 * last_->size, largestBlock) : firstBlock;
    size = std::max(size, header + bytes);
    if (!account_.hold(size)) throw HeadAccount::Exhausted();
    void* memory = std::malloc(size);
    if (!memory) {
      account_.release(size);
      throw std::bad_alloc();
    }
    last_ = new (memory) Block{last_, size};
    next_ = static_cast<char*>(memory) + header;
    end_ = static_cast<char*>(memory) + size;
  }

  void releaseBlocks() noexcept {
    while (Block* block = last_) {
      last_ = block->previous;
      const std::size_t size = block->size;
      std::free(block);
      account_.release(size);
    }
    next_ = end_ = nullptr;
  }

  HeadAccount& account_;
  Block* last_ = nullptr;
  char* next_ = nullptr;
  char* end_ = nullptr;
  std::size_t live_ = 0;
};

/// A standard allocator over a connection's field arena, so that a head's parsed fields count
/// against the budget. Made without an arena, it is the standard one.
template <typename T>
class HeadAllocator {
 public:
  using value_type = T;

  HeadAllocator() = default;
  explicit HeadAllocator(FieldArena& arena) noexcept : arena_(&arena) {}
  template <typename U>
  HeadAllocator(const HeadAllocator<U>& other) noexcept : arena_(other.arena()) {}

  T* allocate(std::size_t count) {
    if (!arena_) return std::allocator<T>().allocate(count);
    static_assert(alignof(T) <= alignof(std::max_align_t));
    return static_cast<T*>(arena_->allocate(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (!arena_) return std::allocator<T>().deallocate(block, count);
    arena_->deallocate();
  }

  FieldArena* arena() const noexcept { return arena_; }
  template <typename U>
  bool operator==(const HeadAllocator<U>& other) const noexcept {
    return arena_ == other.arena();
  }

 private:
  FieldArena* arena_ = nullptr;
};

}  // namespace platform
