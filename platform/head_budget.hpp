#pragma once

#include <atomic>
#include <cstddef>

namespace platform {

/// The memory that all connections together may hold in request heads not yet complete, so a
/// flood of slow, huge heads cannot exhaust the host. Shared by every loop, hence atomic.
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

}  // namespace platform
