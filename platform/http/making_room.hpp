#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <vector>

namespace platform {

/// What one loop holds that could be closed to make room for new clients.
struct LoopLoad {
  using Clock = std::chrono::steady_clock;

  std::size_t streams = 0;  ///< every stream, stalled or not
  std::size_t stalled = 0;  ///< streams whose client has taken no byte while their send waits
  Clock::time_point longestStalledSince = Clock::time_point::max();
  std::size_t waiting = 0;  ///< connections waiting for a request
  Clock::time_point longestWaitingSince = Clock::time_point::max();
};

/// What one loop is to close.
struct Closures {
  std::size_t stalled = 0;
  std::size_t waiting = 0;
  std::size_t streams = 0;  ///< playing normally, chosen at random
  bool operator==(const Closures&) const = default;
};

/// Chooses `count` connections to close among the loops, the heaviest first: stalled streams,
/// from the loop whose stall is longest first; then connections waiting for a request, from the
/// loop whose wait is longest first; and only when neither is left, playing streams, from the
/// loops that hold the most. A loop may close fewer than it is given, if what it held has
/// changed meanwhile. One entry per loop, in order.
std::vector<Closures> assignClosures(std::span<const LoopLoad> loops, std::size_t count);

}  // namespace platform
