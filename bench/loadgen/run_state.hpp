/*
 * Carries the window and the stop signal to the loops, and counts of streams back from them. The
 * numbers and the flag are atomics and need no lock; only the text of the first loss is guarded by
 * the mutex. Both window bounds start at the clock's largest value, so nothing counts before the
 * window opens, and an opened window has no end until it is closed.
 */
#pragma once

#include <atomic>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>
#include <string_view>

#include "bench/loadgen/chunked_reader.hpp"

namespace loadgen {

// What the main thread and the loops share: the measuring window, the stop signal, and how
// many streams are going and gone.
class RunState {
 public:
  void openWindow(Clock::time_point start) { windowStart_ = start.time_since_epoch().count(); }
  void closeWindow(Clock::time_point end) { windowEnd_ = end.time_since_epoch().count(); }
  // The start is inside and the end outside: for 100 to 200, tick 199 counts and tick 200 does
  // not.
  bool inWindow(Clock::time_point moment) const {
    const auto ticks = moment.time_since_epoch().count();
    return ticks >= windowStart_.load(std::memory_order_relaxed) &&
           ticks < windowEnd_.load(std::memory_order_relaxed);
  }

  void stop() { stopping_ = true; }
  bool stopping() const { return stopping_.load(std::memory_order_relaxed); }

  void noteFirstFrame() { ++streamsWithFrames_; }
  void noteLost(std::string_view reason) {
    // Counted before the reason is stored, so a reader may briefly see a loss with no reason yet.
    ++streamsLost_;
    const std::lock_guard lock(reasonMutex_);
    if (firstLossReason_.empty()) firstLossReason_ = reason;
  }
  std::uint32_t streamsWithFrames() const { return streamsWithFrames_; }
  std::uint32_t streamsLost() const { return streamsLost_; }
  std::string firstLossReason() const {
    const std::lock_guard lock(reasonMutex_);
    return firstLossReason_;
  }

 private:
  using Ticks = Clock::rep;
  std::atomic<Ticks> windowStart_ = std::numeric_limits<Ticks>::max();
  std::atomic<Ticks> windowEnd_ = std::numeric_limits<Ticks>::max();
  std::atomic<bool> stopping_ = false;
  std::atomic<std::uint32_t> streamsWithFrames_ = 0;
  std::atomic<std::uint32_t> streamsLost_ = 0;
  mutable std::mutex reasonMutex_;
  std::string firstLossReason_;
};

}  // namespace loadgen
